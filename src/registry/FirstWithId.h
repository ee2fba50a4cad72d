#pragma once
// The lookup shared by the registry index and the lock file: the first entry
// of a list whose id equals a text (canonically equal text, as the registry
// compares texts; no case folding or trimming).

#include <string_view>
#include <vector>

#include "base/UnicodeText.h"

namespace corvel {

template <class Entry> const Entry* firstWithId(const std::vector<Entry>& entries, std::string_view id) {
    for (const auto& entry : entries) {
        if (UnicodeText::canonicallyEqual(entry.id, id))
            return &entry;
    }
    return nullptr;
}

} // namespace corvel
