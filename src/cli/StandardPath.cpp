/*
 * Implements the textual path standardisation declared in StandardPath.h.
 */
#include "cli/StandardPath.h"

#include <string>

namespace corvel {

std::filesystem::path standardisedPath(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    // Keeps one character, so "/" survives; "a/b/" becomes "a/b".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace corvel
