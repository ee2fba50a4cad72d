#include "client/HTTPSOnlyRedirects.h"

#include <curl/curl.h>

#include <memory>

#include "client/StrictURL.h"

namespace corvel {
namespace {

struct URLHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

} // namespace

bool HTTPSOnlyRedirects::isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> HTTPSOnlyRedirects::resolve(const std::string& current, const std::string& location) {
    std::unique_ptr<CURLU, URLHandleDeleter> url(curl_url());
    if (!url) return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, current.c_str(), 0) != CURLUE_OK) return std::nullopt;
    // Any scheme is resolved so that the rule below, not the parser, refuses it.
    if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) !=
        CURLUE_OK)
        return std::nullopt;
    char* raw = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    std::unique_ptr<char, CurlTextDeleter> text(raw);
    return std::string(text.get());
}

bool HTTPSOnlyRedirects::followRedirect(std::string_view resolvedURL) {
    const auto scheme = StrictURL::scheme(resolvedURL);
    return scheme && StrictURL::isHTTPS(*scheme);
}

} // namespace corvel
