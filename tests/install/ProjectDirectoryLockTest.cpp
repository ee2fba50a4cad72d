#include "install/ProjectDirectoryLock.h"

#include <gtest/gtest.h>

#include <chrono>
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

    // Released while it waits: it gets the lock.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        first.reset();
    });
    const auto second = ProjectDirectoryLock::acquire(project, std::make_shared<CancellationToken>());
    releaser.join();
    EXPECT_FALSE(first.has_value());
}

TEST(ProjectDirectoryLock, MissingProjectDirectoryIsAnError) {
    test::TempDir temp;
    EXPECT_THROW(ProjectDirectoryLock::acquire(Project(temp / "missing"), nullptr), fs::filesystem_error);
}

} // namespace
} // namespace corvel
