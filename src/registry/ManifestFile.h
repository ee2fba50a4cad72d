#pragma once
// One file of a component: its path, checksum text and exact size. The lock
// file uses the same record for each installed file.

#include <cstdint>
#include <string>

#include "base/HashCombine.h"

namespace corvel {

struct ManifestFile {
    std::string path;
    std::string sha256;
    int64_t bytes = 0;

    friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

} // namespace corvel

template <> struct std::hash<corvel::ManifestFile> {
    std::size_t operator()(const corvel::ManifestFile& file) const noexcept {
        std::size_t seed = 0;
        corvel::hashCombine(seed, file.path);
        corvel::hashCombine(seed, file.sha256);
        corvel::hashCombine(seed, file.bytes);
        return seed;
    }
};
