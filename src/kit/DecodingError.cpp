/*
 * Builds a DecodingError's message once, when the error is constructed, from its kind, coding path
 * and detail; the static makers only choose the kind. Each path key has its control characters
 * stripped, and the keys are joined with dots. reason() hands back that stored message.
 */
#include "kit/DecodingError.h"

#include "base/Joined.h"
#include "kit/MessageText.h"

namespace corvel {
namespace {

std::string pathText(const std::vector<std::string>& path) {
    std::vector<std::string> keys;
    keys.reserve(path.size());
    for (const auto& key : path) {
        keys.push_back(messageText(key));
    }
    // An empty path means the top-level value: {} gives "root", and {"colors", "Index 2"} gives
    // "colors.Index 2".
    return keys.empty() ? "root" : joined(keys, ".");
}

std::string reasonOf(DecodingError::Kind kind, const std::vector<std::string>& path,
                     const std::string& detail) {
    switch (kind) {
    case DecodingError::Kind::typeMismatch:
        return "wrong type at " + pathText(path) + ".";
    case DecodingError::Kind::valueNotFound:
        return "missing value at " + pathText(path) + ".";
    case DecodingError::Kind::keyNotFound:
        return "missing field \"" + detail + "\".";
    case DecodingError::Kind::dataCorrupted:
        break;
    }
    // Only dataCorrupted reaches here; path {} and detail "bad" give "root: bad".
    return pathText(path) + ": " + detail;
}

} // namespace

// The runtime_error base is built before the members, so reasonOf still sees codingPath before it
// is moved into codingPath_.
DecodingError::DecodingError(Kind kind, std::vector<std::string> codingPath, std::string detail)
    : std::runtime_error(reasonOf(kind, codingPath, detail)), kind_(kind), codingPath_(std::move(codingPath)),
      detail_(std::move(detail)) {}

DecodingError DecodingError::typeMismatch(std::vector<std::string> codingPath) {
    return DecodingError(Kind::typeMismatch, std::move(codingPath), "");
}

DecodingError DecodingError::valueNotFound(std::vector<std::string> codingPath) {
    return DecodingError(Kind::valueNotFound, std::move(codingPath), "");
}

DecodingError DecodingError::keyNotFound(std::vector<std::string> codingPath, std::string key) {
    return DecodingError(Kind::keyNotFound, std::move(codingPath), std::move(key));
}

DecodingError DecodingError::dataCorrupted(std::vector<std::string> codingPath, std::string detail) {
    return DecodingError(Kind::dataCorrupted, std::move(codingPath), std::move(detail));
}

std::string DecodingError::reason() const {
    return what();
}

} // namespace corvel
