#pragma once
// What one registry build did with its items; themes and the index files are
// never reported.

#include <string>
#include <vector>

namespace corvel {

struct RegistryBuildReport {
    /// Items whose version this build wrote (new, or replaced under allowOverwrite), ascending.
    std::vector<std::string> written;
    /// Items whose version was already published with identical manifest and files, ascending.
    std::vector<std::string> unchanged;

    friend bool operator==(const RegistryBuildReport&, const RegistryBuildReport&) = default;
};

} // namespace corvel
