/*
 * Fetches registry files over HTTPS, making one GET per transfer through performHTTPTransfer.
 * Redirects are followed here, one hop at a time and only to https addresses. The constructor
 * refuses any base that is not an https URL with a host and no user information. addressOf turns a
 * registry path into percent-encoded components placed before the base's query or fragment. fetch
 * bounds the whole fetch, redirects included, by a deadline of three idle timeouts, then maps the
 * transfer result to a CLIError: 404 becomes a missing file, other statuses and transport failures
 * become network errors, and a missing libcurl becomes a failure of its own.
 */
#include "client/HTTPRegistrySource.h"

#include <curl/curl.h>

#include <chrono>
#include <string_view>

#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "client/FetchFailure.h"
#include "client/HTTPSOnlyRedirects.h"
#include "client/HTTPTransfer.h"
#include "client/LibCurl.h"
#include "client/StrictURL.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"

namespace corvel {
namespace {

constexpr const char* networkHint = "Check the connection, or use --offline to work from the cache.";

bool isAcceptedBase(const std::string& text) {
    const auto parts = StrictURL::parse(text);
    return parts && StrictURL::isHTTPS(parts->scheme) && parts->hasAuthority && !parts->host.empty() &&
           !parts->userInfo;
}

std::string withoutTrailingSlashes(std::string_view text) {
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    return std::string(text);
}

// A path component with every byte outside the unreserved and sub-delimiter
// characters (and ":" "@") percent-encoded.
void appendEncoded(std::string& out, std::string_view piece) {
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view kept = "-._~!$&'()*+,;=:@";
    // The byte is cast to unsigned char so that non-ASCII bytes index the table correctly: a space
    // (0x20) becomes "%20" and byte 0xC3 becomes "%C3", the high nibble first.
    for (char c : piece) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           kept.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
}

enum class Hint { none, checkConnection };

// Every failure built here carries the network exit code that FetchFailure::isNetworkFailure
// recognises, which is what lets the cache stand in for it.
CLIError networkError(std::string message, Hint hint = Hint::none) {
    return CLIError("network", std::move(message),
                    hint == Hint::checkConnection ? std::optional<std::string>(networkHint) : std::nullopt,
                    std::nullopt, ExitCode::network);
}

CLIError timedOut(double timeout) {
    // The idle timeout is printed as whole seconds, truncated, and this same message reports the
    // three-times-longer deadline running out in fetch.
    return networkError("Network error: the request timed out after " +
                            std::to_string(static_cast<int64_t>(timeout)) + " seconds.",
                        Hint::checkConnection);
}

// Without libcurl nothing can be fetched over HTTPS; that is no network
// failure, so nothing falls back to a cached copy.
CLIError libraryMissing() {
    return CLIError("https_unavailable",
                    "The HTTPS library could not be loaded: " +
                        RegistryText::clip(LibCurl::loadFailure(), RegistryText::messageLimit) + ".",
                    "Install libcurl (" + std::string(LibCurl::fileName) +
                        ") to reach an HTTPS registry, or use a registry in a local directory.",
                    std::nullopt, ExitCode::failure);
}

CLIError unreachable(int code) {
    // The number is the libcurl error code, such as 47 for too many redirects.
    return networkError("Network error: the registry is unreachable (" + std::to_string(code) + ").",
                        Hint::checkConnection);
}

} // namespace

HTTPRegistrySource::HTTPRegistrySource(std::string baseURL, double timeout,
                                       const CancellationToken& cancellation,
                                       std::optional<std::filesystem::path> caFile)
    : baseURL_(std::move(baseURL)), timeout_(timeout), cancellation_(&cancellation),
      caFile_(std::move(caFile)) {
    // The check runs after the members are set, on the stored copy of the base.
    if (!isAcceptedBase(baseURL_))
        throw CLIError("insecure_registry",
                       "The registry must be an https:// URL without credentials, or a local directory.",
                       std::nullopt, std::nullopt, ExitCode::usage);
}

std::string HTTPRegistrySource::identity() const {
    return withoutTrailingSlashes(baseURL_);
}

std::string HTTPRegistrySource::addressOf(const std::string& path) const {
    const auto tail = baseURL_.find_first_of("?#");
    std::string address = withoutTrailingSlashes(std::string_view(baseURL_).substr(0, tail));
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        if (!piece.empty()) {
            address += '/';
            appendEncoded(address, piece);
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    if (tail != std::string::npos)
        address += baseURL_.substr(tail);
    return address;
}

std::string HTTPRegistrySource::fetch(const std::string& path, int64_t limit) {
    // The path is validated and cancellation is checked before libcurl is looked for, so an
    // invalid path or a cancelled run never starts a transfer.
    RegistryPath::validate(path);
    cancellation_->check();
    if (LibCurl::get() == nullptr)
        throw libraryMissing();

    using Clock = std::chrono::steady_clock;
    // With the default timeout of 20 seconds, the whole fetch, every redirect included, must end
    // within 60 seconds of this point.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(3 * timeout_));
    HTTPTransferRequest request{addressOf(path), timeout_, deadline, limit, caFile_, cancellation_};
    HTTPTransferResult result;
    for (int redirects = 0;; ++redirects) {
        if (Clock::now() >= deadline)
            throw timedOut(timeout_);
        result = performHTTPTransfer(request);
        // A response that is not a followed redirect status, has no Location, cannot be resolved,
        // or points away from https ends the loop and is judged below with its own status.
        if (!HTTPSOnlyRedirects::isRedirectStatus(result.status) || !result.location)
            break;
        auto next = HTTPSOnlyRedirects::resolve(request.url, *result.location);
        if (!next || !HTTPSOnlyRedirects::followRedirect(*next))
            break;
        // The count is checked after resolving: redirects 0 to 15 are followed, and a 17th
        // redirect response throws with code 47.
        if (redirects == maximumRedirects)
            throw unreachable(CURLE_TOO_MANY_REDIRECTS);
        // A cancellation requested between hops stops the fetch before the next request.
        cancellation_->check();
        request.url = std::move(*next);
    }
    if (result.succeeded())
        return std::move(result.body);

    // Errors of our own first, then cancellation, then the transport's verdict.
    if (result.status == 404)
        throw FetchFailure::missingFile(path);
    // Any other status the server answered, including an unfollowed 3xx, is a network failure, so
    // a cached copy may stand in for it.
    if (result.status != 0 && result.status != 200)
        throw networkError("The registry answered HTTP " + std::to_string(result.status) + " for \"" +
                           RegistryError::clip(path) + "\".");
    if (result.tooLarge)
        throw CLIError(RegistryError::tooLarge(path, *result.tooLarge, limit));
    // libcurl reported success, yet no status was recorded and no flag explains why, so the answer
    // is treated as malformed rather than a transport error.
    if (result.curlCode == CURLE_OK && result.status == 0 && !result.cancelled && !result.internalFailure &&
        !result.idleTimedOut)
        throw networkError("Unexpected response from the registry.");
    // Cancellation is checked on the token as well, so a request that arrives after the transfer
    // stopped for another reason still wins over that reason.
    if (result.cancelled || cancellation_->isCancelled())
        throw Cancelled();
    if (result.internalFailure)
        throw networkError("Network error while reading the registry.");
    // The driving loop's idle check and libcurl's own timeout, which is set to the remaining
    // deadline, both produce the same time-out message.
    if (result.idleTimedOut || result.curlCode == CURLE_OPERATION_TIMEDOUT)
        throw timedOut(timeout_);
    if (result.curlCode != CURLE_OK)
        throw unreachable(result.curlCode);
    throw networkError("Network error while reading the registry.");
}

} // namespace corvel
