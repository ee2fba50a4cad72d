#include "client/HTTPTransfer.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "cli/CLIVersion.h"
#include "client/CaselessText.h"
#include "client/LibCurl.h"

namespace corvel {
namespace {

using Clock = std::chrono::steady_clock;

// How long the driving loop waits for socket activity before it looks at the
// cancellation token again.
constexpr int pollMilliseconds = 100;

// "corvel/<version>".
std::string userAgent() {
    return "corvel/" + std::string(CLIVersion::current);
}

// The loaded library; performHTTPTransfer checks that it loaded before anything below runs.
const LibCurl& curl() {
    return *LibCurl::get();
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl().easyCleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl().multiCleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl().slistFreeAll(list); }
};

// What the callbacks share with the driving loop during one transfer.
struct TransferState {
    CURL* easy = nullptr;
    const HTTPTransferRequest* request = nullptr;
    HTTPTransferResult* result = nullptr;
    /// When bytes last arrived, of the TLS handshake, a head or a body.
    Clock::time_point lastActivity;
    bool headDone = false;
    /// The connection sockets libcurl opened and has not closed (one, or two
    /// while it tries IPv6 and IPv4 at once); -1 in the unused places.
    std::array<curl_socket_t, 4> sockets{-1, -1, -1, -1};
    /// The bytes the kernel had received on them when last looked at.
    std::uint64_t received = 0;
};

curl_socket_t onOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    const curl_socket_t socket =
        ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD && purpose == CURLSOCKTYPE_IPCXN)
        if (const auto free = std::find(state.sockets.begin(), state.sockets.end(), -1);
            free != state.sockets.end())
            *free = socket;
    return socket;
}

int onCloseSocket(void* user, curl_socket_t socket) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    std::replace(state.sockets.begin(), state.sockets.end(), socket, curl_socket_t{-1});
    return ::close(socket);
}

// Restarts the idle timer when the kernel has received anything since the last
// look, whatever libcurl made of it so far: a TLS record arrives in pieces
// that reach no callback until the record is whole.
void noteReceivedBytes(TransferState& state) {
    std::uint64_t received = 0;
    for (const curl_socket_t socket : state.sockets) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (socket != -1 && ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
            length >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            received += info.tcpi_bytes_received;
    }
    if (received != state.received) {
        state.received = received;
        state.lastActivity = Clock::now();
    }
}

bool idleTooLong(const TransferState& state) {
    return std::chrono::duration<double>(Clock::now() - state.lastActivity).count() >
           state.request->idleTimeout;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// At the end of a response head: decides whether the body is read at all.
bool acceptHead(TransferState& state) {
    long status = 0;
    curl().easyGetinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return true; // an interim answer; the real head follows
    state.headDone = true;
    state.result->status = status;
    // Only a 200 has a body worth reading; this also bounds an endless error page.
    if (status != 200)
        return false;
    curl_off_t length = -1;
    curl().easyGetinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const int64_t limit = state.request->limit;
    if (length > limit) {
        state.result->tooLarge = static_cast<int64_t>(length);
        return false;
    }
    state.result->body.reserve(static_cast<std::size_t>(std::clamp<int64_t>(length, 0, limit)));
    return true;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    state.lastActivity = Clock::now();
    try {
        const std::string_view line(data, bytes);
        if (line.substr(0, 5) == "HTTP/") {
            state.headDone = false;
            state.result->location.reset();
        } else if (state.headDone) {
            // Trailers after a chunked body.
        } else if (trimmed(line).empty()) {
            if (!acceptHead(state))
                return 0;
        } else if (CaselessText::startsWith(line, "location:")) {
            state.result->location = std::string(trimmed(line.substr(9)));
        }
    } catch (const std::bad_alloc&) {
        state.result->internalFailure = true;
        return 0;
    }
    return bytes;
}

size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    state.lastActivity = Clock::now();
    auto& body = state.result->body;
    const int64_t limit = state.request->limit;
    if (static_cast<int64_t>(body.size()) + static_cast<int64_t>(bytes) > limit) {
        state.result->tooLarge = limit + 1;
        return 0;
    }
    try {
        body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        state.result->internalFailure = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    if (state.request->cancellation->isCancelled()) {
        state.result->cancelled = true;
        return 1;
    }
    if (idleTooLong(state)) {
        state.result->idleTimedOut = true;
        return 1;
    }
    return 0;
}

long millisecondsOf(double seconds) {
    return static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 2147483647.0));
}

// Sets every option of the request; false when libcurl refuses one.
bool configure(CURL* easy, const HTTPTransferRequest& request, curl_slist* headers, TransferState& state) {
    const double remaining = std::chrono::duration<double>(request.deadline - Clock::now()).count();
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl().easySetopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROXY, "");                // never a proxy from the environment
    const std::string agent = userAgent(); // libcurl keeps its own copy
    set(CURLOPT_USERAGENT, agent.c_str());
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_ACCEPT_ENCODING, ""); // every coding libcurl can decode; the limit counts decoded bytes
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.caFile)
        set(CURLOPT_CAINFO, request.caFile->c_str());
    // Only the whole transfer has a fixed end: a connection that stops
    // receiving is ended by the idle check of the driving loop.
    set(CURLOPT_CONNECTTIMEOUT_MS, millisecondsOf(remaining));
    set(CURLOPT_TIMEOUT_MS, millisecondsOf(remaining));
    set(CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(&state));
    set(CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
    set(CURLOPT_CLOSESOCKETDATA, static_cast<void*>(&state));
    set(CURLOPT_HEADERFUNCTION, onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&state));
    set(CURLOPT_WRITEFUNCTION, onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&state));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, onProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&state));
    return ok;
}

// Drives the transfer until it ends or cancellation is requested.
void drive(CURLM* multi, TransferState& state) {
    int running = 0;
    if (curl().multiPerform(multi, &running) != CURLM_OK) {
        state.result->internalFailure = true;
        return;
    }
    while (running > 0) {
        if (state.request->cancellation->isCancelled()) {
            state.result->cancelled = true;
            return;
        }
        if (curl().multiPoll(multi, nullptr, 0, pollMilliseconds, nullptr) != CURLM_OK) {
            state.result->internalFailure = true;
            return;
        }
        // Here as well as in the progress function, which libcurl may not call while it connects.
        noteReceivedBytes(state);
        if (idleTooLong(state)) {
            state.result->idleTimedOut = true;
            return;
        }
        if (curl().multiPerform(multi, &running) != CURLM_OK) {
            state.result->internalFailure = true;
            return;
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl().multiInfoRead(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == state.easy)
            state.result->curlCode = static_cast<int>(message->data.result);
    }
}

} // namespace

HTTPTransferResult performHTTPTransfer(const HTTPTransferRequest& request) noexcept {
    HTTPTransferResult result;
    if (LibCurl::get() == nullptr) {
        result.internalFailure = true;
        return result;
    }
    try {
        // Made first and gone last: libcurl closes the sockets, through the
        // state, as late as the clean-up of its handles.
        TransferState state{nullptr, &request, &result, Clock::now(), false};
        std::unique_ptr<CURL, EasyDeleter> easy(curl().easyInit());
        std::unique_ptr<CURLM, MultiDeleter> multi(curl().multiInit());
        std::unique_ptr<curl_slist, ListDeleter> headers(curl().slistAppend(nullptr, "Accept: */*"));
        state.easy = easy.get();
        if (!easy || !multi || !headers || !configure(easy.get(), request, headers.get(), state) ||
            curl().multiAddHandle(multi.get(), easy.get()) != CURLM_OK) {
            result.internalFailure = true;
            return result;
        }
        drive(multi.get(), state);
        curl().multiRemoveHandle(multi.get(), easy.get());
    } catch (const std::bad_alloc&) {
        result.internalFailure = true;
    }
    return result;
}

} // namespace corvel
