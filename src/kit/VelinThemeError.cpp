/*
 * Builds each kind of theme error from its English description and the numbers or texts that
 * identify it; equality compares kind, numbers and texts, never the description.
 */
#include "kit/VelinThemeError.h"

#include "base/Joined.h"

namespace corvel {

VelinThemeError::VelinThemeError(Kind kind, std::vector<int64_t> numbers, std::vector<std::string> texts,
                                 std::string description)
    : kind_(kind), numbers_(std::move(numbers)), texts_(std::move(texts)),
      description_(std::move(description)) {}

// Both sizes are stored as numbers: tooLarge(300000, 262144) reads "The theme file is 300000
// bytes; the limit is 262144."
VelinThemeError VelinThemeError::tooLarge(int64_t bytes, int64_t limit) {
    return VelinThemeError(Kind::tooLarge, {bytes, limit}, {},
                           "The theme file is " + std::to_string(bytes) + " bytes; the limit is " +
                               std::to_string(limit) + ".");
}

VelinThemeError VelinThemeError::tooDeep(int limit) {
    return VelinThemeError(Kind::tooDeep, {limit}, {},
                           "The theme file nests more than " + std::to_string(limit) + " levels.");
}

VelinThemeError VelinThemeError::unsupportedSchema(int64_t version) {
    return VelinThemeError(Kind::unsupportedSchema, {version}, {},
                           "Schema version " + std::to_string(version) +
                               " is newer than this version of VelinKit (1).");
}

// The reason is kept alone, for equality, and after the prefix: malformed("unexpected structure.")
// reads "The theme file cannot be read: unexpected structure."
VelinThemeError VelinThemeError::malformed(std::string reason) {
    std::string description = "The theme file cannot be read: " + reason;
    return VelinThemeError(Kind::malformed, {}, {std::move(reason)}, std::move(description));
}

// The messages are kept whole and joined with single spaces for display: ["A.", "B."] gives "The
// theme is invalid: A. B."
VelinThemeError VelinThemeError::invalid(std::vector<std::string> messages) {
    std::string description = "The theme is invalid: " + joined(messages, " ");
    return VelinThemeError(Kind::invalid, {}, std::move(messages), std::move(description));
}

VelinThemeError VelinThemeError::notAnObject() {
    return VelinThemeError(Kind::notAnObject, {}, {}, "The theme file is not a JSON object.");
}

} // namespace corvel
