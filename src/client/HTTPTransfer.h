#pragma once
// One GET request over HTTPS on a fresh libcurl handle: no redirect followed,
// no proxy, nothing kept afterwards. The body is read only for a 200 answer
// and never beyond `limit` + 1 bytes; the caller classifies the outcome.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/Cancellation.h"

namespace corvel {

struct HTTPTransferRequest {
    std::string url;
    /// The longest wait for more data, in seconds.
    double idleTimeout = 0;
    /// When the whole transfer must be over.
    std::chrono::steady_clock::time_point deadline;
    int64_t limit = 0;
    /// A CA bundle to trust instead of the system store (tests only).
    std::optional<std::filesystem::path> caFile;
    const CancellationToken* cancellation = nullptr;
};

struct HTTPTransferResult {
    /// libcurl's result code (0 for success).
    int curlCode = 0;
    /// The status of the last response head, 0 when none arrived.
    long status = 0;
    /// The Location header of that head.
    std::optional<std::string> location;
    /// Set when the body was refused as too large: the byte count to report.
    std::optional<int64_t> tooLarge;
    bool idleTimedOut = false;
    bool cancelled = false;
    /// libcurl could not be set up, or memory ran out.
    bool internalFailure = false;
    std::string body;

    bool succeeded() const {
        return curlCode == 0 && status == 200 && !tooLarge && !idleTimedOut && !cancelled && !internalFailure;
    }
};

/// Performs the request; never throws.
HTTPTransferResult performHTTPTransfer(const HTTPTransferRequest& request) noexcept;

} // namespace corvel
