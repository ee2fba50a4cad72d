#pragma once
// Decides whether a decoded index or manifest may be used: schema version,
// identifiers, versions, texts, vocabularies, counts, paths, checksums, the
// content digest and the dependency list. The first failing rule is thrown.

#include <cstdint>
#include <set>
#include <string>

#include "registry/ComponentManifest.h"
#include "registry/RegistryIndex.h"

namespace corvel::RegistryValidator {

inline constexpr int64_t maximumFilesPerItem = 96;
inline constexpr int64_t maximumDependencies = 32;
/// For the component list and for the theme list of the index alike.
inline constexpr int64_t maximumItems = 512;

/// "native-wrapper", "custom-velin", "content-component", "primitive".
const std::set<std::string, std::less<>>& knownKinds();
/// "MIT".
const std::set<std::string, std::less<>>& knownLicenses();

/// Throws the RegistryError of the first manifest rule that fails.
void validate(const ComponentManifest& manifest);

/// Throws the RegistryError of the first index rule that fails.
void validate(const RegistryIndex& index);

} // namespace corvel::RegistryValidator
