#pragma once
// Constants of the registry format: the schema version written into every
// index and manifest, and the two index files at the registry root.
//
// Layout below a registry root (all paths relative, "/" separated):
//   registry.json                                   the index
//   registry.json.sig                               base64 Ed25519 signature of registry.json + LF
//   components/<id>/<version>/manifest.json         one published component version
//   components/<id>/<version>/files/<path>          one file of that version
//   themes/<id>/<version>/theme.json                one published theme version

#include <cstdint>
#include <string_view>

namespace corvel::RegistrySchema {

inline constexpr int64_t version = 1;
inline constexpr std::string_view indexFileName = "registry.json";
inline constexpr std::string_view signatureFileName = "registry.json.sig";

} // namespace corvel::RegistrySchema
