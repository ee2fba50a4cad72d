#pragma once
// A TCP relay on 127.0.0.1 in front of another local port. What the client
// sends passes at once; what the server answers reaches the client in small
// pieces, with a pause before each of the first pieces, so that a transfer
// can be made slow at any stage: the TLS handshake, the head or the body.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/FileDescriptor.h"

namespace corvel::test {

class PacedRelay {
  public:
    /// Relays to `upstreamPort`: pieces of `piece` bytes, the k-th piece
    /// preceded by `pauses[k]`; once the pauses are used up, the rest as it comes.
    PacedRelay(int upstreamPort, std::size_t piece, std::vector<std::chrono::milliseconds> pauses);
    ~PacedRelay();
    PacedRelay(const PacedRelay&) = delete;
    PacedRelay& operator=(const PacedRelay&) = delete;

    /// "https://127.0.0.1:<port>" of the relay.
    std::string baseURL() const;

  private:
    void serve(int client);
    /// Keeps a socket to shut it down at the end; false (and the socket
    /// closed) when it is none or the relay is stopping.
    bool adopt(int socket);
    /// Waits `pause` unless the relay is being stopped; false when it is.
    bool wait(std::chrono::milliseconds pause);

    FileDescriptor listener_;
    int port_ = 0;
    int upstreamPort_ = 0;
    std::size_t piece_ = 0;
    std::vector<std::chrono::milliseconds> pauses_;

    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<int> sockets_; // every socket a connection uses, to shut them down at the end
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace corvel::test
