#pragma once
// The identifier rule and the safe relative path rules: every identifier and
// every relative path that comes from outside passes through these before it
// names a file or a registry address.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::RegistryPath {

/// The greatest length of a path in UTF-8 bytes.
inline constexpr std::size_t maximumLength = 240;
/// The greatest number of components of a path.
inline constexpr std::size_t maximumDepth = 12;

/// 1 to 64 bytes of "a"-"z", "0"-"9" and single inner hyphens.
bool isValidIdentifier(std::string_view text);

/// Throws `RegistryError::invalidIdentifier(text)` when the text is not an identifier.
void validateIdentifier(std::string_view text);

/// Throws `RegistryError::unsafePath(path, reason)` with the reason of the
/// first rule the path breaks.
void validate(std::string_view path);

/// Validates every path in order, then refuses two paths that differ only in
/// letter case and a path that would have to be both a file and a directory.
/// Throws the first `unsafePath` or `pathCollision` in list order.
void validateSet(const std::vector<std::string>& paths);

/// The path lower-cased.
std::string collisionKey(std::string_view path);

/// The components of a path that passed `validate`, in order.
std::vector<std::string> components(std::string_view path);

} // namespace corvel::RegistryPath
