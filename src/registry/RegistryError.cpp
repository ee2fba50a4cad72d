/*
 * Builds every RegistryError value and its message. Each named factory makes an error of one Kind
 * through the private constructor, stores its arguments in the payload fields, then calls
 * finish(), which composes the English description from the kind and payload once. what() and
 * description() return that stored text, and code() maps the kind to a fixed machine code. Outside
 * text that passes through quoted() or clip() is cut to messageLimit scalars with control scalars
 * dropped, so a hostile identifier cannot flood or break a message.
 */
#include "registry/RegistryError.h"

#include "base/UnicodeText.h"

namespace corvel {
namespace {

// Wraps the cleaned text in double quotes. Because clip drops control scalars, an input of a, TAB,
// b becomes the four characters "ab" with its quotes.
std::string quoted(std::string_view text) {
    // Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) on "\"" + std::string&&.
    std::string out = "\"";
    out += RegistryError::clip(text);
    out += '"';
    return out;
}

} // namespace

// Delegates to UnicodeText::clip with messageLimit (120), so a 200-scalar identifier keeps only
// its first 120 scalars.
std::string RegistryError::clip(std::string_view text) {
    return UnicodeText::clip(text, messageLimit);
}

// Every factory follows this shape: the payload is set before finish(), because finish() reads it
// to build the description. finish() returns a reference to the local, so the returned value is a
// copy of the finished error.
RegistryError RegistryError::invalidIdentifier(std::string text) {
    RegistryError e(Kind::invalidIdentifier);
    e.first_ = std::move(text);
    return e.finish();
}
RegistryError RegistryError::invalidVersion(std::string text) {
    RegistryError e(Kind::invalidVersion);
    e.first_ = std::move(text);
    return e.finish();
}
RegistryError RegistryError::unsafePath(std::string path, std::string reason) {
    RegistryError e(Kind::unsafePath);
    e.first_ = std::move(path);
    e.second_ = std::move(reason);
    return e.finish();
}
RegistryError RegistryError::pathCollision(std::string first, std::string second) {
    RegistryError e(Kind::pathCollision);
    e.first_ = std::move(first);
    e.second_ = std::move(second);
    return e.finish();
}
// The size goes in number1 and the limit in number2. For example, tooLarge("The manifest", 2000,
// 1000) reads "The manifest is 2000 bytes; the limit is 1000."
RegistryError RegistryError::tooLarge(std::string what, int64_t bytes, int64_t limit) {
    RegistryError e(Kind::tooLarge);
    e.first_ = std::move(what);
    e.number1_ = bytes;
    e.number2_ = limit;
    return e.finish();
}
RegistryError RegistryError::tooDeep(std::string what, int64_t limit) {
    RegistryError e(Kind::tooDeep);
    e.first_ = std::move(what);
    e.number1_ = limit;
    return e.finish();
}
RegistryError RegistryError::malformed(std::string what, std::string detail) {
    RegistryError e(Kind::malformed);
    e.first_ = std::move(what);
    e.second_ = std::move(detail);
    return e.finish();
}
RegistryError RegistryError::unsupportedSchema(std::string what, int64_t version) {
    RegistryError e(Kind::unsupportedSchema);
    e.first_ = std::move(what);
    e.number1_ = version;
    return e.finish();
}
RegistryError RegistryError::invalidManifest(std::string id, std::string detail) {
    RegistryError e(Kind::invalidManifest);
    e.first_ = std::move(id);
    e.second_ = std::move(detail);
    return e.finish();
}
RegistryError RegistryError::hashMismatch(std::string path, std::string expected, std::string actual) {
    RegistryError e(Kind::hashMismatch);
    e.first_ = std::move(path);
    e.second_ = std::move(expected);
    e.third_ = std::move(actual);
    return e.finish();
}
RegistryError RegistryError::sizeMismatch(std::string path, int64_t expected, int64_t actual) {
    RegistryError e(Kind::sizeMismatch);
    e.first_ = std::move(path);
    e.number1_ = expected;
    e.number2_ = actual;
    return e.finish();
}
RegistryError RegistryError::unknownItem(std::string id) {
    RegistryError e(Kind::unknownItem);
    e.first_ = std::move(id);
    return e.finish();
}
RegistryError RegistryError::unknownVersion(std::string id, std::string version) {
    RegistryError e(Kind::unknownVersion);
    e.first_ = std::move(id);
    e.second_ = std::move(version);
    return e.finish();
}
// Only the list field is set. The other payload fields keep their defaults, so == compares two
// cycles by their lists alone.
RegistryError RegistryError::dependencyCycle(std::vector<std::string> cycle) {
    RegistryError e(Kind::dependencyCycle);
    e.list_ = std::move(cycle);
    return e.finish();
}
RegistryError RegistryError::invalidKey(std::string sentence) {
    RegistryError e(Kind::invalidKey);
    e.first_ = std::move(sentence);
    return e.finish();
}
RegistryError RegistryError::immutableVersion(std::string id, std::string version) {
    RegistryError e(Kind::immutableVersion);
    e.first_ = std::move(id);
    e.second_ = std::move(version);
    return e.finish();
}
// Carries no payload, so any two signatureMissing errors compare equal under ==.
RegistryError RegistryError::signatureMissing() {
    return RegistryError(Kind::signatureMissing).finish();
}
RegistryError RegistryError::signatureInvalid() {
    return RegistryError(Kind::signatureInvalid).finish();
}

// Gives one fixed snake_case code for each Kind, for callers that match on errors without parsing
// English text.
std::string RegistryError::code() const {
    switch (kind_) {
    case Kind::invalidIdentifier:
        return "invalid_identifier";
    case Kind::invalidVersion:
        return "invalid_version";
    case Kind::unsafePath:
        return "unsafe_path";
    case Kind::pathCollision:
        return "path_collision";
    case Kind::tooLarge:
        return "too_large";
    case Kind::tooDeep:
        return "too_deep";
    case Kind::malformed:
        return "malformed";
    case Kind::unsupportedSchema:
        return "unsupported_schema";
    case Kind::invalidManifest:
        return "invalid_manifest";
    case Kind::hashMismatch:
        return "hash_mismatch";
    case Kind::sizeMismatch:
        return "size_mismatch";
    case Kind::unknownItem:
        return "unknown_item";
    case Kind::unknownVersion:
        return "unknown_version";
    case Kind::dependencyCycle:
        return "dependency_cycle";
    case Kind::invalidKey:
        return "invalid_key";
    case Kind::immutableVersion:
        return "immutable_version";
    case Kind::signatureMissing:
        return "signature_missing";
    case Kind::signatureInvalid:
        return "signature_invalid";
    }
    // Reached only for a Kind value outside the enumerators, for example one produced by a cast,
    // because each listed case returns.
    return "unexpected";
}

// Sets description_ from kind_ and the payload. Every factory calls it last, so the message always
// matches the stored fields.
RegistryError& RegistryError::finish() {
    // Prints decimal text, with a leading minus sign for negative values.
    const auto num = [](int64_t v) { return std::to_string(v); };
    switch (kind_) {
    case Kind::invalidIdentifier:
        description_ =
            quoted(first_) +
            " is not a valid identifier (lower-case letters, digits and single hyphens, at most 64 "
            "characters).";
        break;
    case Kind::invalidVersion:
        description_ = quoted(first_) + " is not a semantic version (MAJOR.MINOR.PATCH).";
        break;
    case Kind::unsafePath:
        description_ = "Unsafe path " + quoted(first_) + ": " + second_ + ".";
        break;
    case Kind::pathCollision:
        description_ = "Paths " + quoted(first_) + " and " + quoted(second_) + " collide.";
        break;
    case Kind::tooLarge:
        // first_ is a caller-given subject such as "The previous manifest". It starts the sentence
        // unquoted.
        description_ = first_ + " is " + num(number1_) + " bytes; the limit is " + num(number2_) + ".";
        break;
    case Kind::tooDeep:
        description_ = first_ + " nests more than " + num(number1_) + " levels.";
        break;
    case Kind::malformed:
        // The detail is appended as given, with no closing period added here.
        description_ = first_ + " cannot be read: " + second_;
        break;
    case Kind::unsupportedSchema:
        description_ =
            first_ + " uses schema version " + num(number1_) + ", which this version does not support.";
        break;
    case Kind::invalidManifest:
        description_ = "Manifest " + quoted(first_) + " is invalid: " + second_;
        break;
    case Kind::hashMismatch:
        // Shows only the first 12 characters of each checksum, each followed by an ellipsis, so
        // two 64-digit checksums stay short but can still be told apart.
        description_ = "Checksum mismatch for " + quoted(first_) + ": expected " +
                       UnicodeText::characterPrefix(second_, 12) + "\u2026, got " +
                       UnicodeText::characterPrefix(third_, 12) + "\u2026.";
        break;
    case Kind::sizeMismatch:
        description_ = "Size mismatch for " + quoted(first_) + ": expected " + num(number1_) +
                       " bytes, got " + num(number2_) + ".";
        break;
    case Kind::unknownItem:
        description_ = quoted(first_) + " is not in the registry.";
        break;
    case Kind::unknownVersion:
        // The version is clipped but not quoted, while the identifier is quoted.
        description_ = "Version " + clip(second_) + " of " + quoted(first_) + " is not in the registry.";
        break;
    case Kind::dependencyCycle: {
        std::string joined;
        // Joins the entries with arrows. For example, the cycle a, b, a reads "Dependency cycle: a
        // → b → a."
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (i)
                joined += " \u2192 ";
            joined += clip(list_[i]);
        }
        description_ = "Dependency cycle: " + joined + ".";
        break;
    }
    case Kind::invalidKey:
        description_ = "Invalid key: " + first_;
        break;
    case Kind::immutableVersion:
        // The identifier is wrapped in quote characters directly here rather than through
        // quoted().
        description_ = "Version " + second_ + " of \"" + first_ +
                       "\" is already published with different content. Published versions are immutable: "
                       "release a new version.";
        break;
    case Kind::signatureMissing:
        description_ = "The registry index is not signed, but a public key is configured.";
        break;
    case Kind::signatureInvalid:
        description_ = "The signature of the registry index does not match the configured public key.";
        break;
    }
    return *this;
}

} // namespace corvel
