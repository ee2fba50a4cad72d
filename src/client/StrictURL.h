#pragma once
// A strict split of an absolute URL into its parts (RFC 3986), for the checks
// made on a registry address before any request. Unlike libcurl's parser it
// repairs nothing: "https:/host" has no host, "https:///x" an empty one.

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

struct URLParts {
    std::string scheme;        ///< as written (not lower-cased)
    bool hasAuthority = false; ///< "//" follows the scheme
    std::optional<std::string>
        userInfo;     ///< the text before the last "@" of the authority; present even when empty
    std::string host; ///< without port; an IPv6 literal keeps its brackets
    std::optional<std::string> port; ///< the digits after the host's ":"; present even when empty
    std::string path;
    std::optional<std::string> query;    ///< without the "?"
    std::optional<std::string> fragment; ///< without the "#"
};

namespace StrictURL {

/// The parts of an absolute URL, or nothing when the text is not one: no
/// scheme, a space, control or non-ASCII character, one of "<>\^`{|}, a "%"
/// not followed by two hexadecimal digits, a bracket outside a bracketed host,
/// a second "#", a malformed bracketed host or a port that is not all digits. An empty host
/// and empty user information are accepted; the caller decides on them.
std::optional<URLParts> parse(std::string_view text);

/// The scheme of a URL as written: the text before the first ":" when it is a
/// valid scheme, else nothing.
std::optional<std::string> scheme(std::string_view text);

/// Whether a scheme, in lower case, is "https".
bool isHTTPS(std::string_view scheme);

/// The text with a password hidden: when the text after the first "://" holds
/// an "@" before the next "/", and the part before that "@" holds a ":", the
/// characters between that ":" and the "@" become "***".
std::string maskingPassword(std::string_view text);

} // namespace StrictURL
} // namespace corvel
