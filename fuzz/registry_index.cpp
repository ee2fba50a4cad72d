// registry.json: bounded reading, decoding and validation of the index.

#include "FuzzSupport.h"
#include "registry/RegistryIndex.h"
#include "registry/RegistryValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    fuzz::checkDocument<RegistryIndex>(
        fuzz::bytesOf(data, size), "The registry index", RegistryJSON::maximumDocumentBytes,
        [](const RegistryIndex& index) { RegistryValidator::validate(index); });
    return 0;
}
