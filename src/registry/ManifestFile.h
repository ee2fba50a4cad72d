#pragma once
// One file of a component: its path, checksum text and exact size. The lock
// file uses the same record for each installed file.

#include <cstdint>
#include <string>

namespace corvel {

struct ManifestFile {
    std::string path;
    std::string sha256;
    int64_t bytes = 0;

    friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

} // namespace corvel
