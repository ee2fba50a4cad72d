#include "support/PacedRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace corvel::test {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE. Because send may
// take only part of the data, the loop advances until all of it is gone, and an error or a zero
// return ends it with false.
bool sendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

PacedRelay::PacedRelay(int upstreamPort, std::size_t piece, std::vector<std::chrono::milliseconds> pauses)
    : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), upstreamPort_(upstreamPort), piece_(piece),
      pauses_(std::move(pauses)) {
    // Port 0 lets the system pick a free port, which getsockname then reads back into address.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (!listener_ || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.get(), 8) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    // The acceptor ends when accept4 fails, as it does once the destructor shuts the listener
    // down, or when adopt refuses because the relay is stopping.
    acceptor_ = std::thread([this] {
        for (;;) {
            const int client = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (!adopt(client))
                return;
            // Only this thread adds to threads_, and it ends before anyone reads them.
            threads_.emplace_back([this, client] { serve(client); });
        }
    });
}

// The order matters. The sockets are shut down under the lock so that blocked recv and send calls
// return, and the notify ends any pause. The descriptors are closed only after every thread is
// joined, so no thread still uses a number once it is closed.
PacedRelay::~PacedRelay() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (const int socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
    }
    stopped_.notify_all();
    ::shutdown(listener_.get(), SHUT_RDWR); // wakes the accept
    acceptor_.join();
    for (auto& thread : threads_)
        thread.join();
    for (const int socket : sockets_)
        ::close(socket);
}

std::string PacedRelay::baseURL() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

// stopping_ is checked under the same lock as the destructor's shutdown loop, so each socket is
// either shut down there or closed here, never missed.
bool PacedRelay::adopt(int socket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (socket >= 0 && !stopping_) {
        sockets_.push_back(socket);
        return true;
    }
    if (socket >= 0)
        ::close(socket);
    return false;
}

bool PacedRelay::wait(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns the predicate's value, which is true when stopping_ was set, so the result
    // is negated.
    return !stopped_.wait_for(lock, pause, [this] { return stopping_; });
}

void PacedRelay::serve(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!adopt(server))
        return;
    const sockaddr_in address = loopback(upstreamPort_);
    // A failed connect leaves the server socket in sockets_, and the destructor closes it.
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    // The client's bytes pass at once.
    std::thread requests([client, server] {
        char buffer[4096];
        for (;;) {
            // Once the client stops sending or a send fails, the loop stops and the server's write
            // side is shut, which passes the end of the request upstream while the answer can
            // still come back.
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(server, buffer, static_cast<std::size_t>(got)))
                break;
        }
        ::shutdown(server, SHUT_WR);
    });
    // The server's bytes in pieces, paced.
    std::size_t pieces = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        bool open = true;
        for (std::size_t at = 0; open && at < static_cast<std::size_t>(got);) {
            std::size_t size = static_cast<std::size_t>(got) - at;
            // pieces is counted per connection. For example, with piece 5, pauses of 100 and 200
            // ms and 12 bytes from one recv: wait 100 ms and send 5, wait 200 ms and send 5, then
            // the last 2 go at once.
            if (pieces < pauses_.size()) {
                open = wait(pauses_[pieces++]);
                size = std::min(size, piece_);
            }
            open = open && sendAll(client, buffer + at, size);
            at += size;
        }
        if (!open)
            break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    // Shutting the client down above also wakes the request thread's recv, so this join returns.
    requests.join();
}

} // namespace corvel::test
