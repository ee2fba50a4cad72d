#pragma once
// A registry published on an HTTPS server: a registry path becomes a GET
// request below the base address. Nothing is kept between fetches (a fresh
// connection, no cookies, no cache); every HTTP and network failure becomes a
// fixed CLIError.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/Cancellation.h"
#include "client/RegistrySource.h"

namespace corvel {

class HTTPRegistrySource : public RegistrySource {
  public:
    /// Redirects followed within one fetch; one more fails as libcurl's
    /// "too many redirects" (47).
    static constexpr int maximumRedirects = 16;

    /// Accepts only an https address with a non-empty host and no user
    /// information (an empty one counts); else throws the "insecure_registry"
    /// CLIError (exit code 2). `timeout` is the longest wait for more data in
    /// seconds; a whole fetch, redirects included, may take three times as
    /// long. A fetch stops with `Cancelled` soon after `cancellation` is
    /// requested; the token must outlive the source. `caFile` replaces the
    /// system's trusted certificates; only tests pass it.
    HTTPRegistrySource(std::string baseURL, double timeout, const CancellationToken& cancellation,
                       std::optional<std::filesystem::path> caFile = std::nullopt);

    const std::string& baseURL() const { return baseURL_; }
    double timeout() const { return timeout_; }

    /// The base address as given, with every trailing "/" removed.
    std::string identity() const override;

    std::string fetch(const std::string& path, int64_t limit) override;

    /// The address of a registry path: each non-empty piece of the path
    /// appended to the base address as one encoded path component, before any
    /// query or fragment of the base.
    std::string addressOf(const std::string& path) const;

  private:
    std::string baseURL_;
    double timeout_;
    const CancellationToken* cancellation_;
    std::optional<std::filesystem::path> caFile_;
};

} // namespace corvel
