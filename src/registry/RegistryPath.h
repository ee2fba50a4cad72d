#pragma once
// The safe relative path rule of the registry library: a path from outside is
// checked here before it becomes a file location or a registry address.

#include <cstddef>
#include <string_view>

namespace corvel::RegistryPath {

/// The greatest length of a path in UTF-8 bytes.
inline constexpr std::size_t maximumLength = 240;
/// The greatest number of components of a path.
inline constexpr std::size_t maximumDepth = 12;

/// Throws `RegistryError::unsafePath` with the reason of the first rule the path breaks.
void validate(std::string_view path);

} // namespace corvel::RegistryPath
