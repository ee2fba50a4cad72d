#pragma once
// The redirect rule of the HTTPS registry source: a redirect is followed only
// to an https address. libcurl does not follow redirects for us; the source
// resolves each Location here and asks the rule.

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

struct HTTPSOnlyRedirects {
    /// The status codes that are followed at all (300 and 304 are not redirects to follow).
    static bool isRedirectStatus(long status);

    /// The absolute address a Location header names, resolved against the
    /// address that answered; nothing when it cannot be resolved.
    static std::optional<std::string> resolve(const std::string& current, const std::string& location);

    /// Whether to follow a redirect to the resolved address: only when its
    /// scheme, in lower case, is "https". Looks at nothing else.
    static bool followRedirect(std::string_view resolvedURL);
};

} // namespace corvel
