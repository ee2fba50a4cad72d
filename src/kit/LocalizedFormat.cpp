#include "kit/LocalizedFormat.h"

#include <charconv>
#include <cstddef>
#include <optional>

namespace corvel::LocalizedFormat {
namespace {

constexpr std::string_view kLengths[] = {"hh", "ll", "h", "l", "q", "j", "z", "t"};

struct Placeholder {
    std::size_t length = 0;              ///< bytes from the "%" to the conversion, inclusive
    std::optional<std::size_t> position; ///< 1-based, when written as "%n$"
};

/// The placeholder that starts at `text[0]` (a "%"), or none when the text
/// there is not one this formatter knows.
std::optional<Placeholder> placeholderAt(std::string_view text) {
    Placeholder placeholder;
    std::size_t i = 1;
    std::size_t digits = 0;
    while (i + digits < text.size() && text[i + digits] >= '0' && text[i + digits] <= '9')
        ++digits;
    if (digits > 0 && i + digits < text.size() && text[i + digits] == '$') {
        std::size_t position = 0;
        // Positions beyond any argument list are kept as "no argument".
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + digits, position);
        placeholder.position = error == std::errc() && end == text.data() + i + digits ? position : 0;
        i += digits + 1;
    }
    for (std::string_view length : kLengths) {
        if (text.substr(i).starts_with(length)) {
            i += length.size();
            break;
        }
    }
    if (i >= text.size())
        return std::nullopt;
    const char conversion = text[i];
    if (conversion != '@' && conversion != 'd' && conversion != 'i' && conversion != 'u')
        return std::nullopt;
    placeholder.length = i + 1;
    return placeholder;
}

void append(std::string& out, const VelinFormatArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument)) {
        out += *text;
        return;
    }
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::get<int64_t>(argument));
    out.append(digits, end);
}

} // namespace

std::string format(std::string_view format, std::span<const VelinFormatArgument> arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0; // the argument of the next placeholder without a position
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        out.append(format.substr(i, percent - i));
        if (percent == std::string_view::npos)
            break;
        const std::string_view rest = format.substr(percent);
        if (rest.starts_with("%%")) {
            out.push_back('%');
            i = percent + 2;
            continue;
        }
        const std::optional<Placeholder> placeholder = placeholderAt(rest);
        if (!placeholder) {
            out.push_back('%');
            i = percent + 1;
            continue;
        }
        std::optional<std::size_t> index; // none for position 0, which names no argument
        if (!placeholder->position) {
            index = next++;
        } else if (*placeholder->position > 0) {
            index = *placeholder->position - 1;
        }
        if (index && *index < arguments.size()) {
            append(out, arguments[*index]);
        } else {
            out.append(rest.substr(0, placeholder->length));
        }
        i = percent + placeholder->length;
    }
    return out;
}

} // namespace corvel::LocalizedFormat
