// corvel.json: bounded reading, decoding and the configuration's rules.

#include "FuzzSupport.h"
#include "cli/ProjectConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    // The decoded configuration goes through validate; its refusal is fine, and the canonical
    // round trip still runs on what decoded.
    fuzz::checkDocument<ProjectConfig>(fuzz::bytesOf(data, size), ProjectConfig::fileName,
                                       ProjectConfig::maximumBytes,
                                       [](const ProjectConfig& config) { config.validate(); });
    return 0;
}
