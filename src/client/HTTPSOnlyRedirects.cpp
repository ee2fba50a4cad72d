/*
 * Resolves a Location header against the address that answered, using libcurl's URL parser, and
 * decides whether the resolved address may be followed. resolve returns nothing on any parser
 * failure or when libcurl is not loaded. The deleters hand the URL handle and the returned text
 * back to libcurl.
 */
#include "client/HTTPSOnlyRedirects.h"

#include <memory>

#include "client/LibCurl.h"
#include "client/StrictURL.h"

namespace corvel {
namespace {

struct URLHandleDeleter {
    void operator()(CURLU* handle) const { LibCurl::get()->urlCleanup(handle); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { LibCurl::get()->free(text); }
};

} // namespace

bool HTTPSOnlyRedirects::isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> HTTPSOnlyRedirects::resolve(const std::string& current,
                                                       const std::string& location) {
    const LibCurl* curl = LibCurl::get();
    if (curl == nullptr)
        return std::nullopt;
    // A fresh handle is made on each call. The current address is set first so that a relative
    // Location resolves against it.
    std::unique_ptr<CURLU, URLHandleDeleter> url(curl->url());
    if (!url)
        return std::nullopt;
    if (curl->urlSet(url.get(), CURLUPART_URL, current.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    // Any scheme is resolved so that the rule below, not the parser, refuses it.
    if (curl->urlSet(url.get(), CURLUPART_URL, location.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK)
        return std::nullopt;
    char* raw = nullptr;
    // urlGet allocates the text. The unique_ptr takes it at once so that libcurl's free releases
    // it after the copy into std::string.
    if (curl->urlGet(url.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK || raw == nullptr)
        return std::nullopt;
    std::unique_ptr<char, CurlTextDeleter> text(raw);
    return std::string(text.get());
}

bool HTTPSOnlyRedirects::followRedirect(std::string_view resolvedURL) {
    const auto scheme = StrictURL::scheme(resolvedURL);
    return scheme && StrictURL::isHTTPS(*scheme);
}

} // namespace corvel
