/*
 * Compile-time constants naming the kit's release, its schema number and its two web locations,
 * usable in constant expressions.
 */
#pragma once
// The kit's identity.

#include <cstdint>
#include <string_view>

namespace corvel::VelinKitInfo {

inline constexpr std::string_view version = "1.0.0";
inline constexpr int64_t schemaVersion = 1;
inline constexpr std::string_view repositoryURL = "https://source.corvel.dev/corvel-kit";
inline constexpr std::string_view websiteURL = "https://kit.corvel.dev";

} // namespace corvel::VelinKitInfo
