#pragma once
// Cooperative cancellation: a sticky flag that the signal thread sets and that
// the work checks only at its cancellation points (a network fetch, each commit
// step of a file transaction).

#include <atomic>
#include <exception>

namespace corvel {

/// Thrown at a cancellation point once cancellation was requested.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

class CancellationToken {
  public:
    void cancel() noexcept { flag_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return flag_.load(std::memory_order_relaxed); }
    /// Throws `Cancelled` when cancellation was requested.
    void check() const {
        if (isCancelled())
            throw Cancelled();
    }

  private:
    std::atomic<bool> flag_{false};
};

} // namespace corvel
