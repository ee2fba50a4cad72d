#pragma once

#include <cstdint>
#include <string_view>

namespace corvel::CLIVersion {

/// The program version, printed by --version and sent as the HTTPS user agent.
/// CMakeLists.txt reads the project's version from this line.
inline constexpr std::string_view current = "1.0.0";

/// The version of the shape of the program's JSON output, reported beside
/// `current` by `--version --json`.
inline constexpr int64_t schemaVersion = 1;

} // namespace corvel::CLIVersion
