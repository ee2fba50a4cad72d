#pragma once

#include <string_view>

namespace corvel::CLIVersion {

/// The program version, printed by --version and sent as the HTTPS user agent.
inline constexpr std::string_view current = "1.0.0";

} // namespace corvel::CLIVersion
