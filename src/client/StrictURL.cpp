/*
 * Splits an absolute URL strictly. parse first refuses the whole text for forbidden characters or
 * bad percent escapes, then takes the scheme. It then peels off the fragment, the query and any
 * "//" authority in that order, and keeps what is left as the path. Brackets are accepted only
 * around an IP-literal host. maskingPassword works on the raw text and does not use parse.
 */
#include "client/StrictURL.h"

#include "client/CaselessText.h"

namespace corvel::StrictURL {
namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters that may appear nowhere in a URL, not even percent-encoded as they are.
bool isForbidden(char c) {
    // Cast to unsigned so that UTF-8 bytes (0x80 and up) compare as large and are refused; 0x20 is
    // the space and 0x7F is DEL.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

bool isValidScheme(std::string_view scheme) {
    // "svn+ssh" passes; "1http" fails on its first character.
    if (scheme.empty() || !isAlpha(scheme.front()))
        return false;
    for (char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// Every "%" starts an escape of two hexadecimal digits.
bool hasValidEscapes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return false;
    return true;
}

bool isAllDigits(std::string_view text) {
    for (char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// An IP literal between brackets: an IPv6 address (hex digits, ":" and the
// dots of an embedded IPv4 address) or "v<hex>.<text>".
bool isValidIPLiteral(std::string_view inside) {
    if (inside.empty())
        return false;
    // The "v" form needs at least one hex digit before the dot and text after it: "v1.x" passes,
    // while "v.x" (dot at 1) and "v1." fail.
    if (inside.front() == 'v' || inside.front() == 'V') {
        const auto dot = inside.find('.');
        if (dot == std::string_view::npos || dot == 1 || dot + 1 == inside.size())
            return false;
        for (char c : inside.substr(1, dot - 1))
            if (!isHex(c))
                return false;
        for (char c : inside.substr(dot + 1))
            if (c == '[' || c == ']' || c == '/' || c == '?' || c == '#' || c == '@')
                return false;
        return true;
    }
    // Only the character set and at least one ":" are checked, not how the IPv6 groups are laid
    // out.
    if (inside.find(':') == std::string_view::npos)
        return false;
    for (char c : inside)
        if (!isHex(c) && c != ':' && c != '.')
            return false;
    return true;
}

// Splits "host[:port]" into the parts; false when malformed.
bool splitHostPort(std::string_view hostPort, URLParts& parts) {
    std::string_view rest;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        // For "[::1]:80", close is 4, the inside "::1" is checked, and the host keeps its
        // brackets.
        if (close == std::string_view::npos || !isValidIPLiteral(hostPort.substr(1, close - 1)))
            return false;
        parts.host = std::string(hostPort.substr(0, close + 1));
        rest = hostPort.substr(close + 1);
        // After "]" only a ":" and a port may follow.
        if (!rest.empty() && rest.front() != ':')
            return false;
    } else {
        const auto colon = hostPort.find(':');
        // With no colon, substr(0, npos) takes the whole text as the host.
        parts.host = std::string(hostPort.substr(0, colon));
        if (parts.host.find_first_of("[]") != std::string::npos)
            return false;
        if (colon != std::string_view::npos)
            rest = hostPort.substr(colon);
    }
    if (!rest.empty()) {
        // Drops the ":"; "host:" leaves an empty port, which isAllDigits accepts, so the port is
        // present but empty.
        const std::string_view port = rest.substr(1);
        if (!isAllDigits(port))
            return false;
        parts.port = std::string(port);
    }
    return true;
}

} // namespace

std::optional<URLParts> parse(std::string_view text) {
    for (char c : text)
        if (isForbidden(c))
            return std::nullopt;
    // Escapes are checked on the whole text before splitting, so every part is covered.
    if (!hasValidEscapes(text))
        return std::nullopt;

    auto schemeText = scheme(text);
    if (!schemeText)
        return std::nullopt;
    URLParts parts;
    parts.scheme = std::move(*schemeText);
    // scheme() found the colon at exactly scheme.size(), so this skips the scheme and its ":".
    std::string_view rest = text.substr(parts.scheme.size() + 1);

    // The first "#" starts the fragment; any later "#" is refused just below.
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        if (parts.fragment->find_first_of("#[]") != std::string::npos)
            return std::nullopt;
        rest = rest.substr(0, hash);
    }
    // The query is searched for only before the fragment, so a "?" inside the fragment stays
    // there.
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        if (parts.query->find_first_of("[]") != std::string::npos)
            return std::nullopt;
        rest = rest.substr(0, question);
    }

    // Without "//" the whole rest is the path: "https:/host" gives the path "/host" and an empty
    // host.
    if (rest.substr(0, 2) == "//") {
        parts.hasAuthority = true;
        rest = rest.substr(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" ends the user info, so an earlier "@" stays part of it.
        const auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            parts.userInfo = std::string(authority.substr(0, at));
            if (parts.userInfo->find_first_of("[]") != std::string::npos)
                return std::nullopt;
            authority = authority.substr(at + 1);
        }
        if (!splitHostPort(authority, parts))
            return std::nullopt;
    }
    parts.path = std::string(rest);
    if (parts.path.find_first_of("[]") != std::string::npos)
        return std::nullopt;
    return parts;
}

std::optional<std::string> scheme(std::string_view text) {
    // The first colon is used, so "a:b:c" gives the scheme "a".
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || !isValidScheme(text.substr(0, colon)))
        return std::nullopt;
    return std::string(text.substr(0, colon));
}

bool isHTTPS(std::string_view scheme) {
    return CaselessText::equal(scheme, "https");
}

std::string maskingPassword(std::string_view text) {
    const auto marker = text.find("://");
    if (marker == std::string_view::npos)
        return std::string(text);
    const std::size_t start = marker + 3;
    const auto slash = text.find('/', start);
    const std::string_view authority =
        text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return std::string(text);
    const auto colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return std::string(text);
    std::string masked(text.substr(0, start + colon + 1));
    masked += "***";
    masked += text.substr(start + at);
    return masked;
}

} // namespace corvel::StrictURL
