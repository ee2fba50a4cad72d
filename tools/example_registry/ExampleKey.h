#pragma once
// The private key of the example registry, kept in a file of the build tree so
// that every publication of the registry is signed with the same key.

#include <filesystem>
#include <string>

namespace corvel::example {

/// The private key in `file`. When there is no such file, a new key is made
/// and written there first, readable by its owner only (mode 0600). Throws
/// RegistryError::invalidKey when the file holds no valid key,
/// std::filesystem::filesystem_error when it cannot be read or written.
std::string privateKey(const std::filesystem::path& file);

} // namespace corvel::example
