#include "base/JSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "base/JSONError.h"
#include "base/UnicodeText.h"

namespace corvel {
namespace {

// The canonical layout (pretty, "/" as it is, one final line feed) or the
// compact one (no white space, "/" escaped, no final line feed).
class CanonicalWriter {
  public:
    CanonicalWriter(bool compact, bool fractions, bool finalLineFeed)
        : compact_(compact), fractions_(fractions), finalLineFeed_(finalLineFeed) {}

    std::string finish(const JSONValue& value) {
        write(value, 0);
        if (!compact_ && finalLineFeed_)
            out_ += '\n';
        return std::move(out_);
    }

  private:
    void write(const JSONValue& value, std::size_t level) {
        switch (value.kind()) {
        case JSONValue::Kind::Bool:
            out_ += *value.boolValue() ? "true" : "false";
            break;
        case JSONValue::Kind::Int:
            out_ += std::to_string(*value.intValue());
            break;
        case JSONValue::Kind::String:
            writeString(*value.stringValue());
            break;
        case JSONValue::Kind::Array:
            writeArray(*value.arrayValue(), level);
            break;
        case JSONValue::Kind::Object:
            writeObject(*value.objectValue(), level);
            break;
        case JSONValue::Kind::Null:
            out_ += "null";
            break;
        case JSONValue::Kind::Double:
            writeNumber(*value.doubleValue());
            break;
        }
    }

    void writeArray(const JSONValue::Array& elements, std::size_t level) {
        writeContainer('[', ']', elements.size(), level,
                       [&](std::size_t i) { write(elements[i], level + 1); });
    }

    void writeObject(const JSONValue::Object& members, std::size_t level) {
        // The map holds its keys in byte order already. Keys that are not valid
        // UTF-8 are repaired first; two that repair to the same text keep the
        // member that came first.
        std::vector<std::pair<std::string_view, const JSONValue*>> sorted;
        sorted.reserve(members.size());
        std::map<std::string, const JSONValue*, std::less<>> repaired;
        const bool allValid = std::all_of(members.begin(), members.end(),
                                          [](const auto& m) { return UnicodeText::isValid(m.first); });
        if (allValid) {
            for (const auto& [key, value] : members) {
                sorted.emplace_back(key, &value);
            }
        } else {
            for (const auto& [key, value] : members) {
                repaired.emplace(UnicodeText::repair(key), &value);
            }
            for (const auto& [key, value] : repaired) {
                sorted.emplace_back(key, value);
            }
        }
        writeContainer('{', '}', sorted.size(), level, [&](std::size_t i) {
            writeString(sorted[i].first);
            out_ += compact_ ? ":" : " : ";
            write(*sorted[i].second, level + 1);
        });
    }

    // One item per line, indented one level deeper than the line of the
    // opening bracket; an empty container still spans three lines.
    template <class WriteItem>
    void writeContainer(char opening, char closing, std::size_t count, std::size_t level,
                        WriteItem writeItem) {
        if (compact_) {
            out_ += opening;
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    out_ += ',';
                writeItem(i);
            }
            out_ += closing;
            return;
        }
        out_ += opening;
        out_ += '\n';
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                out_ += ",\n";
            }
            indent(level + 1);
            writeItem(i);
        }
        out_ += '\n';
        indent(level);
        out_ += closing;
    }

    void indent(std::size_t level) { out_.append(2 * level, ' '); }

    void writeString(std::string_view text) {
        if (!UnicodeText::isValid(text)) {
            writeEscaped(UnicodeText::repair(text));
        } else {
            writeEscaped(text);
        }
    }

    void writeEscaped(std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        for (char c : text) {
            switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '/':
                out_ += compact_ ? "\\/" : "/";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[(c >> 4) & 0xF];
                    out_ += kHex[c & 0xF];
                } else {
                    out_ += c;
                }
            }
        }
        out_ += '"';
    }

    // The shortest digits that read back as the same number: in decimal
    // notation from 1e-4 up to 2^53, in exponential notation ("1e-05",
    // "1e+16") outside; a whole number has no fraction ("4"). Zero is "0",
    // whatever its sign: "-0" would read back as the integer 0. The C locale
    // plays no part.
    void writeNumber(double number) {
        if (!fractions_ || !std::isfinite(number)) {
            throw JSONError(JSONError::Reason::unencodable);
        }
        if (number == 0) {
            out_ += '0';
            return;
        }
        const double magnitude = std::fabs(number);
        const auto format = magnitude < 1e-4 || magnitude > 9007199254740992.0 ? std::chars_format::scientific
                                                                               : std::chars_format::fixed;
        char digits[64];
        const auto written = std::to_chars(digits, digits + sizeof digits, number, format);
        out_.append(digits, written.ptr);
    }

    const bool compact_;
    const bool fractions_;
    const bool finalLineFeed_;
    std::string out_;
};

} // namespace

std::string JSONWriter::write(const JSONValue& value, Layout layout, Fractions fractions,
                              FinalLineFeed ending) {
    return CanonicalWriter(layout == Layout::compact, fractions == Fractions::shortest,
                           ending == FinalLineFeed::written)
        .finish(value);
}

} // namespace corvel
