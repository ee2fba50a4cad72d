// Semantic versions: a version that parses prints back to its input, parses
// again to the same value, and precedence never holds both ways.

#include "FuzzSupport.h"
#include "registry/SemanticVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    // Two versions, separated by the first NUL: a text with a NUL never parses.
    const auto texts = fuzz::split(fuzz::bytesOf(data, size), '\0', 2);
    std::vector<SemanticVersion> versions;
    for (const std::string& text : texts) {
        std::optional<SemanticVersion> version;
        if (!fuzz::accepted([&] { version.emplace(text); }))
            continue;
        fuzz::require(version->description() == text, "a parsed version prints back to its input");
        fuzz::require(SemanticVersion(version->description()) == *version,
                      "a printed version parses to itself");
        fuzz::require(!(*version < *version), "no version precedes itself");
        versions.push_back(std::move(*version));
    }
    if (versions.size() == 2) {
        const SemanticVersion& a = versions[0];
        const SemanticVersion& b = versions[1];
        fuzz::require(!(a < b && b < a), "precedence never holds both ways");
        fuzz::require(a != b || (!(a < b) && !(b < a)), "equal versions have equal precedence");
        fuzz::require(std::hash<SemanticVersion>()(a) == std::hash<SemanticVersion>()(b) || a != b,
                      "equal versions hash alike");
    }
    return 0;
}
