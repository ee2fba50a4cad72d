#include "kit/VelinThemeCodec.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/JSONError.h"
#include "base/JSONReader.h"
#include "base/JSONWriter.h"
#include "kit/KitDecoder.h"
#include "kit/VelinThemeValidator.h"

// Reading choices:
// - A UTF-8 byte-order mark is skipped; text in any other encoding is not
//   valid JSON.
// - Of two members with the same key the first wins, as everywhere else in
//   the program; a palette's keys are examined in byte order.
// - A literal the parser cannot hold (beyond the range of a double, or an
//   integer of 2^64 or more) and nesting past the parser's own limit are not
//   valid JSON, so every number that reaches the migration is finite. A number
//   that the migration makes infinite (a huge legacy "cornerRadius") is
//   "unexpected structure.", as a document that cannot be written out.

namespace corvel {
namespace {

const std::string kNotJSON = "it is not valid JSON.";
const std::string kUnexpected = "unexpected structure.";

/// Whether the value nests deeper than `limit`: a scalar has depth 0, a
/// container one more than its deepest member. Stops at the first branch
/// that goes past the limit.
bool deeperThan(const JSONValue& value, int limit) {
    if (limit < 0) {
        return true;
    }
    if (const auto* members = value.objectValue()) {
        return limit == 0 || std::any_of(members->begin(), members->end(),
                                         [&](const auto& m) { return deeperThan(m.second, limit - 1); });
    }
    if (const auto* elements = value.arrayValue()) {
        return limit == 0 || std::any_of(elements->begin(), elements->end(),
                                         [&](const JSONValue& e) { return deeperThan(e, limit - 1); });
    }
    return false;
}

/// A JSON number with a whole value inside the signed 64-bit range (1.0 is 1).
std::optional<int64_t> wholeNumber(const JSONValue& value) {
    try {
        return KitDecoder(value).wholeNumber();
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

/// The file of an older format in the current one: "colors" becomes both
/// palettes and "cornerRadius" the four radii, each where the file does not
/// have them already.
JSONValue converted(const JSONValue::Object& legacy) {
    JSONValue::Object object = legacy;
    if (const auto colors = object.find("colors"); colors != object.end()) {
        JSONValue palette = std::move(colors->second);
        object.erase(colors);
        object.try_emplace("light", palette);
        object.try_emplace("dark", std::move(palette));
    }
    if (const auto corner = object.find("cornerRadius"); corner != object.end()) {
        const JSONValue radius = std::move(corner->second);
        object.erase(corner);
        const auto whole = radius.intValue();
        const auto fraction = radius.doubleValue();
        if ((whole || fraction) && !object.contains("radii")) {
            const double x = whole ? static_cast<double>(*whole) : *fraction;
            const double radii[] = {x * 0.5, x, x * 1.5, x * 2};
            if (!std::all_of(std::begin(radii), std::end(radii), [](double r) { return std::isfinite(r); })) {
                throw VelinThemeError::malformed(kUnexpected);
            }
            object.emplace("radii", JSONValue::object({{"small", JSONValue::number(radii[0])},
                                                       {"medium", JSONValue::number(radii[1])},
                                                       {"large", JSONValue::number(radii[2])},
                                                       {"extraLarge", JSONValue::number(radii[3])}}));
        }
    }
    object.insert_or_assign("schemaVersion", JSONValue(1));
    return JSONValue(std::move(object));
}

/// The object in the current format: the converted copy of an older file, or
/// none when the file is current. A current file's "schemaVersion" (absent, 1
/// or 1.0) already reads as 1, so it is decoded as it is.
std::optional<JSONValue> migrated(const JSONValue::Object& object) {
    if (const auto schema = object.find("schemaVersion"); schema != object.end()) {
        const auto version = wholeNumber(schema->second);
        if (!version) {
            throw VelinThemeError::malformed("schemaVersion is not an integer.");
        }
        if (*version > 1) {
            throw VelinThemeError::unsupportedSchema(*version);
        }
        if (*version < 0) {
            throw VelinThemeError::malformed("schemaVersion is negative.");
        }
        return *version == 0 ? std::optional(converted(object)) : std::nullopt;
    }
    return object.contains("colors") ? std::optional(converted(object)) : std::nullopt;
}

VelinTheme decoded(const JSONValue& object) {
    try {
        return VelinTheme::decode(KitDecoder(object));
    } catch (const DecodingError& error) {
        throw VelinThemeError::malformed(error.reason());
    }
}

} // namespace

VelinTheme VelinThemeCodec::decode(std::string_view bytes) {
    const auto size = static_cast<int64_t>(bytes.size());
    if (size > maximumBytes) {
        throw VelinThemeError::tooLarge(size, maximumBytes);
    }
    JSONValue root;
    try {
        root = JSONReader::parse(bytes);
    } catch (const JSONError&) {
        throw VelinThemeError::malformed(kNotJSON);
    }
    // A lone string, number, boolean or null is no theme document at all.
    if (!root.objectValue() && !root.arrayValue()) {
        throw VelinThemeError::malformed(kNotJSON);
    }
    const auto* object = root.objectValue();
    if (!object) {
        throw VelinThemeError::notAnObject();
    }
    if (deeperThan(root, maximumDepth)) {
        throw VelinThemeError::tooDeep(maximumDepth);
    }
    const auto current = migrated(*object);
    VelinTheme theme = decoded(current ? *current : root);

    std::vector<std::string> errors;
    for (auto& issue : VelinThemeValidator::validate(theme)) {
        if (issue.severity == VelinThemeIssue::Severity::error) {
            errors.push_back(std::move(issue.message));
        }
    }
    if (!errors.empty()) {
        throw VelinThemeError::invalid(std::move(errors));
    }
    return theme;
}

std::string VelinThemeCodec::encode(const VelinTheme& theme) {
    try {
        return JSONWriter::write(theme.toJSON(), JSONWriter::Layout::pretty, JSONWriter::Fractions::shortest,
                                 JSONWriter::FinalLineFeed::omitted);
    } catch (const JSONError&) {
        throw VelinThemeError::malformed("the theme could not be encoded.");
    }
}

} // namespace corvel
