#include "install/ProjectDirectoryLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "support/TestSupport.h"

namespace corvel {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(ProjectDirectoryLock, SecondHolderWaitsUntilReleaseOrCancellation) {
    test::TempDir temp;
    const Project project(temp.path());
    std::optional<ProjectDirectoryLock> first = ProjectDirectoryLock::acquire(project, nullptr);
    EXPECT_TRUE(fs::is_empty(temp.path())); // no lock file

    // Cancelled while it waits: "interrupted", and it never got the lock.
    const auto token = std::make_shared<CancellationToken>();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        token->cancel();
    });
    const auto start = Clock::now();
    EXPECT_THROW(ProjectDirectoryLock::acquire(project, token), Cancelled);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80));
    canceller.join();

    // Released while it waits: it gets the lock, and not before the release.
    // Should it never get it, the watchdog cancels the wait instead of the
    // test hanging.
    std::atomic<bool> released = false;
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        released = true;
        first.reset();
    });
    const auto bound = std::make_shared<CancellationToken>();
    std::promise<void> acquired;
    std::thread watchdog([&, done = acquired.get_future()] {
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout)
            bound->cancel();
    });
    std::optional<ProjectDirectoryLock> second;
    EXPECT_NO_THROW(second = ProjectDirectoryLock::acquire(project, bound)) << "not acquired within 20 s";
    const bool waitedForTheRelease = released;
    acquired.set_value();
    watchdog.join();
    releaser.join();
    EXPECT_TRUE(second.has_value());
    EXPECT_TRUE(waitedForTheRelease);
}

TEST(ProjectDirectoryLock, MissingProjectDirectoryIsAnError) {
    test::TempDir temp;
    EXPECT_THROW(ProjectDirectoryLock::acquire(Project(temp / "missing"), nullptr), fs::filesystem_error);
}

} // namespace
} // namespace corvel
