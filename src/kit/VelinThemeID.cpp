/*
 * Checks, byte by byte, whether a theme identifier may name a theme file.
 */
#include "kit/VelinThemeID.h"

namespace corvel {

bool VelinThemeID::isValid() const {
    if (rawValue.empty() || rawValue.size() > 64 || rawValue.front() == '-' || rawValue.back() == '-') {
        return false;
    }
    // Any non-ASCII byte fails; "a--b" passes, "-a" does not.
    for (const char c : rawValue) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

} // namespace corvel
