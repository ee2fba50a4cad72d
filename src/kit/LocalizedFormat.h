#pragma once
// The printf-style formatting of localised texts, made safe: every argument is
// written by its own type, and no argument is ever read that was not given.
//
// Placeholders: "%@" (an object), "%d", "%i" and "%u" with an optional length
// ("%lld", "%ld", "%hd", …), each optionally positional ("%2$@", "%1$lld"),
// and "%%" for a percent sign. An integer is written in plain decimal digits
// and a text as it is, whichever of these placeholders stands for it, so no
// conversion depends on the locale. A placeholder with no argument (past the
// end of the list, or position 0) and any other "%" sequence are written
// unchanged. Arguments left over are ignored.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace corvel {

using VelinFormatArgument = std::variant<int64_t, std::string>;

namespace LocalizedFormat {

std::string format(std::string_view format, std::span<const VelinFormatArgument> arguments);

} // namespace LocalizedFormat
} // namespace corvel
