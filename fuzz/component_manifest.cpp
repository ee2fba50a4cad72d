// manifest.json: bounded reading, decoding and validation of a component manifest.

#include "FuzzSupport.h"
#include "registry/ComponentManifest.h"
#include "registry/RegistryValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    fuzz::checkDocument<ComponentManifest>(
        fuzz::bytesOf(data, size), "Manifest", RegistryJSON::maximumDocumentBytes,
        [](const ComponentManifest& manifest) { RegistryValidator::validate(manifest); });
    return 0;
}
