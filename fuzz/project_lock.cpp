// corvel.lock.json: bounded reading, decoding and the lock's rules.

#include "FuzzSupport.h"
#include "cli/ProjectLock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    fuzz::checkDocument<ProjectLock>(fuzz::bytesOf(data, size), ProjectLock::fileName,
                                     ProjectLock::maximumBytes, [](const ProjectLock& lock) {
                                         // Both checks share one lambda, so a refusal from
                                         // validate skips owners; either refusing is fine and the
                                         // canonical round trip still follows.
                                         lock.validate();
                                         lock.owners();
                                     });
    return 0;
}
