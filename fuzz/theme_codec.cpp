// Theme files: any bytes decode to a theme or fail with a theme error; a
// decoded theme encodes to bytes that decode to the same theme, and encoding
// that theme again gives the same bytes.

#include "FuzzSupport.h"
#include "kit/VelinThemeCodec.h"
#include "kit/VelinThemeError.h"
#include "kit/VelinThemeValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    std::optional<VelinTheme> theme;
    try {
        theme.emplace(VelinThemeCodec::decode(fuzz::bytesOf(data, size)));
    } catch (const VelinThemeError&) {
        return 0;
    }
    VelinThemeValidator::validate(*theme);
    std::string written;
    try {
        written = VelinThemeCodec::encode(*theme);
    } catch (const VelinThemeError& error) {
        fuzz::require(false, "a decoded theme encodes");
    }
    std::optional<VelinTheme> again;
    try {
        again.emplace(VelinThemeCodec::decode(written));
    } catch (const VelinThemeError&) {
        fuzz::require(false, "an encoded theme decodes");
    }
    fuzz::require(*again == *theme, "an encoded theme decodes to the same theme");
    fuzz::require(VelinThemeCodec::encode(*again) == written, "a theme's encoding is a fixed point");
    return 0;
}
