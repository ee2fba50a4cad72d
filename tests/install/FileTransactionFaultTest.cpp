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

// One recovery brings the project to `expected`; the leftover counts as a
// recovered operation only when it had a step to undo.
void expectRecovered(const TransactionFixture& f, const test::Snapshot& expected, const std::string& where) {
    const Project project(f.root);
    const bool undoes = snapshot(f.root) != expected;
    EXPECT_EQ(FileTransaction::recover(project).count, undoes ? 1 : 0) << where;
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

// A file made by someone else at a path after the transaction looked at it:
// the move into place fails, and the roll-back leaves that file alone. It
// stops there: the steps before it wait in the staging area until the file is
// moved elsewhere, and the next recovery then puts back exactly the old state.
TEST(FileTransactionFaults, AFileThatAppearsAtAPathIsNeverRolledBackAway) {
    struct Case {
        const char* name;
        Point point; // when the file appears
        std::size_t index;
    };
    const Case cases[] = {
        {"a new path, after the look", Point::journalWritten, 0},
        {"a replaced path, after the old file went to the backup", Point::backupMoved, 1},
        {"the lock, after the old lock went to the backup", Point::backupMoved, 7},
    };
    for (const Case& c : cases) {
        TransactionFixture f;
        const std::string path = f.changes[c.index].path;
        FileTransaction transaction{Project(f.root)};
        transaction.checkpoint = [&](Point point, std::size_t index) {
            if (point == c.point && index == c.index)
                test::writeFile(f.root / path, "theirs\n");
        };
        try {
            transaction.apply(f.changes);
            ADD_FAILURE() << c.name;
        } catch (...) {
            const CLIError error = CLIError::wrap(std::current_exception());
            // Before the first change nothing was left to undo.
            EXPECT_EQ(error.hint.has_value(), c.index > 0) << c.name;
            if (error.hint) {
                EXPECT_EQ(error.hint->rfind("The project is only partly restored (\"" + path +
                                                "\" could not be put back (File exists))",
                                            0),
                          0u)
                    << c.name << ": " << *error.hint;
            }
        }
        EXPECT_EQ(test::readFile(f.root / path), "theirs\n") << c.name;
        EXPECT_EQ(f.stagingRootExists(), c.index > 0) << c.name;

        fs::rename(f.root / path, f.temp / "theirs");
        FileTransaction::recover(Project(f.root));
        EXPECT_EQ(snapshot(f.root), f.before) << c.name;
        EXPECT_FALSE(f.stagingRootExists()) << c.name;
        EXPECT_EQ(test::readFile(f.temp / "theirs"), "theirs\n") << c.name;
        EXPECT_EQ(snapshot(f.outside), f.outsideBefore) << c.name;
    }
}

TEST(FileTransactionFaults, ARollBackThatCannotFinishKeepsTheErrorAndSaysSo) {
    struct Case {
        const char* name;
        bool cancel;    // cancelled after two changes, or an injected failure there
        CLIError error; // its hint is the roll-back's
    };
    const Case cases[] = {
        {"an injected failure", false,
         CLIError("injected_failure", "Injected failure after 2 changes.", std::nullopt, std::nullopt,
                  ExitCode::failure)},
        {"a cancellation", true,
         CLIError("interrupted", "Interrupted. No change was kept.", std::nullopt, std::nullopt,
                  ExitCode::interrupted)},
    };
    for (const Case& c : cases) {
        TransactionFixture f;
        FileTransaction transaction{Project(f.root)};
        const auto token = std::make_shared<CancellationToken>();
        transaction.cancellation = token;
        if (!c.cancel)
            transaction.failAfterChanges = 2;
        const std::string blocked = f.changes[0].path;
        transaction.checkpoint = [&](Point point, std::size_t index) {
            if (c.cancel && point == Point::contentMoved && index == 1)
                token->cancel();
            // The undo of the first change finds a directory where it put a file.
            if (point == Point::restoring && index == 0) {
                fs::remove(f.root / blocked);
                fs::create_directories(f.root / blocked);
            }
        };
        try {
            transaction.apply(f.changes);
            ADD_FAILURE() << c.name;
        } catch (const CLIError& error) {
            CLIError expected = c.error;
            expected.hint = "The project is only partly restored (a directory is in the way at \"" + blocked +
                            "\"); the next add, update, remove, theme add or export finishes restoring it.";
            EXPECT_EQ(error, expected) << c.name;
        }
        // The second change was undone; the first waits for the next recovery.
        EXPECT_EQ(test::readFile(f.root / "Sources/Kit/Button.swift"), "button 1\n") << c.name;
        EXPECT_TRUE(f.stagingRootExists()) << c.name;
        fs::remove(f.root / blocked);
        expectRecovered(f, f.before, c.name);
    }
}

// A step fails on the transaction's own file (its staged content, its
// journal): the error names the project file the step was for.
TEST(FileTransactionFaults, AStepsErrorNamesTheProjectFile) {
    struct Case {
        const char* name;
        Point point;
        std::function<void(const fs::path& directory)> damage;
    };
    const Case cases[] = {
        {"the staged content gone", Point::parentCreated,
         [](const fs::path& directory) { fs::remove(directory / "new/1"); }},
        {"a folder where the journal goes", Point::journalWriting,
         [](const fs::path& directory) {
             fs::remove(directory / "journal.json");
             test::writeFile(directory / "journal.json/x", "x");
         }},
    };
    for (const Case& c : cases) {
        TransactionFixture f;
        FileTransaction transaction{Project(f.root)};
        fs::path directory;
        transaction.checkpoint = [&](Point point, std::size_t index) {
            if (point == c.point && index == 1)
                c.damage(directory = test::onlyLeftover(f.root));
        };
        try {
            transaction.apply(f.changes);
            ADD_FAILURE() << c.name;
        } catch (...) {
            const std::string message = CLIError::wrap(std::current_exception()).message;
            const std::string named = " (" + (f.root / f.changes[1].path).string() + ")";
            EXPECT_TRUE(message.ends_with(named)) << c.name << ": " << message;
        }
        // The folder in the journal's place keeps the roll-back from finishing.
        fs::remove_all(directory / "journal.json");
        FileTransaction::recover(Project(f.root));
        EXPECT_EQ(snapshot(f.root), f.before) << c.name;
    }
}

// Every project file was put back and only the transaction's directory could
// not be cleared away: the error is the command's own, with no word of a
// partial restore; the next recovery clears the directory away.
TEST(FileTransactionFaults, ADirectoryLeftWithEveryFileBackIsNoPartialRestore) {
    TransactionFixture f;
    FileTransaction transaction{Project(f.root)};
    transaction.failAfterChanges = 2;
    fs::path directory;
    transaction.checkpoint = [&](Point point, std::size_t index) {
        // The last undo done: the journal cannot be removed any more.
        if (point == Point::restored && index == 0) {
            directory = test::onlyLeftover(f.root);
            fs::remove(directory / "journal.json");
            test::writeFile(directory / "journal.json/x", "x");
        }
    };
    try {
        transaction.apply(f.changes);
        ADD_FAILURE();
    } catch (const CLIError& error) {
        EXPECT_EQ(error, CLIError("injected_failure", "Injected failure after 2 changes.", std::nullopt,
                                  std::nullopt, ExitCode::failure));
    }
    test::Snapshot files = snapshot(f.root);
    std::erase_if(files, [](const auto& entry) { return entry.first.rfind(".corvel-staging/", 0) == 0; });
    EXPECT_EQ(files, f.before);
    ASSERT_TRUE(fs::is_directory(directory));
    // With nothing left to undo, the next recovery clears it away without counting it.
    fs::remove_all(directory / "journal.json");
    EXPECT_EQ(FileTransaction::recover(Project(f.root)).count, 0);
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
}

} // namespace
} // namespace corvel
