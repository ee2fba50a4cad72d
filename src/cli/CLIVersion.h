#pragma once

#include <string_view>

namespace corvel::CLIVersion {

/// The program version, printed by --version and sent as the HTTPS user agent.
/// CMakeLists.txt reads the project's version from this line.
inline constexpr std::string_view current = "1.0.0";

} // namespace corvel::CLIVersion
