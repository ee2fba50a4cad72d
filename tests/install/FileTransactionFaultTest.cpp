// Faults at every step of a transaction: injected failures, the process killed
// at each named point of apply, of a roll-back and of a recovery. After the
// fault and one recovery the project holds exactly its old files, or exactly
// its new ones once the journal was gone; a second recovery finds nothing.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "cli/CLIError.h"
#include "install/FileTransaction.h"
#include "install/TransactionFixture.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {
namespace fs = std::filesystem;
using Point = FileTransaction::Point;
using test::snapshot;
using test::TransactionFixture;

// Runs `work` in a child process that kills itself at the `stopAt`-th
// checkpoint (from 0) whose point `counts` accepts. True when it was killed
// there; false when the work ended first.
bool killedAt(const std::function<void(const FileTransaction::Checkpoint&)>& work, std::size_t stopAt,
              const std::function<bool(Point)>& counts, const std::function<void(Point)>& lastWords = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::size_t seen = 0;
        const FileTransaction::Checkpoint checkpoint = [&](Point point, std::size_t) {
            if (!counts(point) || seen++ != stopAt)
                return;
            if (lastWords)
                lastWords(point);
            ::raise(SIGKILL);
        };
        try {
            work(checkpoint);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool any(Point) {
    return true;
}

// A process killed while it writes the next journal leaves the old journal and
// a partly written temporary file beside it.
void leavePartialJournal(Point point, const fs::path& root) {
    if (point == Point::journalWriting)
        test::writeFile(test::onlyLeftover(root) / ".journal.json.tmp-Xy12Zq", R"({"entries":[{"pa)");
}

void expectRecovered(const TransactionFixture& f, const test::Snapshot& expected, const std::string& where) {
    const Project project(f.root);
    EXPECT_EQ(FileTransaction::recover(project).count, 1) << where;
    EXPECT_EQ(snapshot(f.root), expected) << where;
    EXPECT_FALSE(f.stagingRootExists()) << where;
    EXPECT_EQ(FileTransaction::recover(project).count, 0) << where;
    EXPECT_EQ(snapshot(f.root), expected) << where;
    EXPECT_EQ(snapshot(f.outside), f.outsideBefore) << where;
}

TEST(FileTransactionFaults, InjectedFailureAtEveryStepLeavesTheProjectAsItWas) {
    const std::size_t steps = TransactionFixture().changes.size();
    for (std::size_t k = 0; k <= steps; ++k) {
        TransactionFixture f;
        FileTransaction transaction{Project(f.root)};
        transaction.failAfterChanges = static_cast<std::int64_t>(k);
        if (k == steps) {
            transaction.apply(f.changes);
            EXPECT_EQ(snapshot(f.root), f.after);
        } else {
            try {
                transaction.apply(f.changes);
                ADD_FAILURE() << k;
            } catch (const CLIError& e) {
                EXPECT_EQ(e, CLIError("injected_failure",
                                      "Injected failure after " + std::to_string(k) + " changes.",
                                      std::nullopt, std::nullopt, ExitCode::failure));
            }
            EXPECT_EQ(snapshot(f.root), f.before) << k;
        }
        EXPECT_FALSE(f.stagingRootExists()) << k;
    }
}

TEST(FileTransactionFaults, ProcessKilledAtEveryPointOfApply) {
    std::vector<std::pair<Point, std::size_t>> points;
    {
        TransactionFixture f;
        FileTransaction transaction{Project(f.root)};
        transaction.checkpoint = [&](Point point, std::size_t index) { points.emplace_back(point, index); };
        transaction.apply(f.changes);
    }
    std::size_t commitPoint = points.size();
    for (std::size_t c = 0; c < points.size(); ++c)
        if (points[c].first == Point::journalRemoved)
            commitPoint = std::min(commitPoint, c);
    ASSERT_LT(commitPoint, points.size());
    ASSERT_EQ(points.back().first, Point::cleaningUp);

    for (std::size_t c = 0; c < points.size(); ++c) {
        TransactionFixture f;
        const bool killed = killedAt(
            [&](const FileTransaction::Checkpoint& checkpoint) {
                FileTransaction transaction{Project(f.root)};
                transaction.checkpoint = checkpoint;
                transaction.apply(f.changes);
            },
            c, any, [&](Point point) { leavePartialJournal(point, f.root); });
        ASSERT_TRUE(killed) << c;
        expectRecovered(f, c >= commitPoint ? f.after : f.before,
                        "killed at call " + std::to_string(c) + " (point " +
                            std::to_string(static_cast<int>(points[c].first)) + ", change " +
                            std::to_string(points[c].second) + ")");
    }
}

TEST(FileTransactionFaults, ProcessKilledDuringARollBack) {
    const std::size_t steps = TransactionFixture().changes.size();
    for (std::size_t k = 1; k < steps; ++k) {
        for (std::size_t j = 0;; ++j) {
            TransactionFixture f;
            const bool killed = killedAt(
                [&](const FileTransaction::Checkpoint& checkpoint) {
                    FileTransaction transaction{Project(f.root)};
                    transaction.failAfterChanges = static_cast<std::int64_t>(k);
                    transaction.checkpoint = checkpoint;
                    transaction.apply(f.changes);
                },
                j, [](Point point) { return point == Point::restored; });
            if (!killed) {
                EXPECT_EQ(j, k); // one point per journal entry
                EXPECT_EQ(snapshot(f.root), f.before);
                break;
            }
            expectRecovered(f, f.before,
                            "fail after " + std::to_string(k) + ", killed at restore " + std::to_string(j));
        }
    }
}

TEST(FileTransactionFaults, ProcessKilledDuringARecovery) {
    for (std::size_t j = 0;; ++j) {
        TransactionFixture f;
        // A transaction that finished every step but never cleaned up.
        ASSERT_TRUE(killedAt(
            [&](const FileTransaction::Checkpoint& checkpoint) {
                FileTransaction transaction{Project(f.root)};
                transaction.checkpoint = checkpoint;
                transaction.apply(f.changes);
            },
            0, [](Point point) { return point == Point::lastStep; }));
        ASSERT_EQ(snapshot(f.root), f.after);
        const bool killed = killedAt(
            [&](const FileTransaction::Checkpoint& checkpoint) {
                FileTransaction::recover(Project(f.root), checkpoint);
            },
            j, [](Point point) { return point == Point::restored; });
        if (!killed) {
            EXPECT_EQ(j, f.changes.size()); // one point per journal entry
            EXPECT_EQ(snapshot(f.root), f.before);
            break;
        }
        expectRecovered(f, f.before, "recovery killed at restore " + std::to_string(j));
    }
}

} // namespace
} // namespace corvel
