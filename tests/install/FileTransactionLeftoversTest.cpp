// Leftovers that this program did not make, or that the developer changed
// after a crash: recovery never follows a link, never takes a file from
// outside the transaction directory and never deletes what it cannot put back.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cli/CLIError.h"
#include "install/FileTransaction.h"
#include "install/TransactionFixture.h"
#include "support/OtherUser.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::snapshot;
using test::TransactionFixture;
using test::writeFile;

// Commits the first `steps` changes and stops as a killed process would.
void abandonAfter(const Project& project, std::int64_t steps, const std::vector<FileChange>& changes) {
    FileTransaction transaction{project};
    transaction.abandonAfterChanges = steps;
    transaction.apply(changes);
}

TEST(FileTransactionLeftovers, SymbolicallyLinkedStagingRootIsNeverFollowed) {
    TransactionFixture f;
    writeFile(f.outside / "TX/journal.json", R"({"entries":[{"path":"corvel.json","action":"write"}]})");
    writeFile(f.outside / "stray.txt", "outside file\n");
    fs::create_directory_symlink(f.outside, f.root / ".corvel-staging");
    const auto outside = snapshot(f.outside);
    const auto before = snapshot(f.root);

    EXPECT_EQ(FileTransaction::recover(Project(f.root)).count, 0);
    EXPECT_EQ(snapshot(f.outside), outside);
    EXPECT_EQ(snapshot(f.root), before);

    FileTransaction transaction{Project(f.root)};
    try {
        transaction.apply(f.changes);
        FAIL();
    } catch (const CLIError& e) {
        EXPECT_EQ(e.code, "unsafe_path");
        EXPECT_EQ(e.message, R"(Unsafe path ".corvel-staging": ".corvel-staging" is a symbolic link.)");
    }
    EXPECT_EQ(snapshot(f.outside), outside);
    EXPECT_EQ(snapshot(f.root), before);
}

TEST(FileTransactionLeftovers, LinkedTransactionDirectoryOrBackupIsLeftAlone) {
    TransactionFixture f;
    // Followed, either would remove corvel.json or move an outside file into the project.
    writeFile(f.outside / "TX/journal.json", R"({"entries":[{"path":"corvel.json","action":"write"}]})");
    writeFile(f.outside / "backups/0", "outside file\n");
    writeFile(f.root / ".corvel-staging/Y/journal.json",
              R"({"entries":[{"path":"corvel.json","action":"write","backup":"backup\/0"}]})");
    fs::create_directory_symlink(f.outside / "TX", f.root / ".corvel-staging/X");
    fs::create_directory_symlink(f.outside / "backups", f.root / ".corvel-staging/Y/backup");
    const auto outside = snapshot(f.outside);
    const auto before = snapshot(f.root);

    const FileTransaction::Recovered recovered = FileTransaction::recover(Project(f.root));
    EXPECT_EQ(recovered.count, 0);
    ASSERT_EQ(recovered.unfinished.size(), 1u);
    EXPECT_EQ(recovered.unfinished[0].directory, f.root / ".corvel-staging/Y");
    EXPECT_EQ(recovered.unfinished[0].reason, "its backup folder is a symbolic link");
    EXPECT_EQ(snapshot(f.outside), outside);
    EXPECT_EQ(readFile(f.root / "corvel.json"), "{}\n");
    EXPECT_TRUE(fs::is_symlink(f.root / ".corvel-staging/X"));
}

TEST(FileTransactionLeftovers, OnlyTheEntrysOwnBackupIsTaken) {
    TransactionFixture f;
    writeFile(f.temp / "secret.txt", "private\n");
    const fs::path directory = f.root / ".corvel-staging/A";
    writeFile(directory / "journal.json",
              R"({"entries":[)"
              R"({"path":"stolen.txt","action":"write","backup":"..\/..\/..\/secret.txt"},)"
              R"({"path":"Sources\/Kit\/Button.swift","action":"write","backup":"backup\/0"}]})");
    writeFile(directory / "backup/0", "not entry 1's backup\n");

    // Neither entry had a backup of its own, nor staged content that left: nothing to undo.
    EXPECT_EQ(FileTransaction::recover(Project(f.root)).count, 0);
    EXPECT_EQ(readFile(f.temp / "secret.txt"), "private\n");
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
}

// The list of changes is written whole and flushed before the first step, so
// one that is there but is not one this program wrote is damage, as is a
// journal that cannot be decoded with no list to rebuild it from: the
// roll-back stops and the backups stay. Beside a good list, a bad journal is
// rebuilt from the list and the disk.
TEST(FileTransactionLeftovers, ADamagedListOfChangesKeepsTheBackups) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& directory)> damage;
        std::string reason; // empty: rolled back
    };
    const auto cutRecord = [](const fs::path& directory) {
        fs::remove(directory / "journal.json");
        const std::string record = readFile(directory / "changes.json");
        writeFile(directory / "changes.json", record.substr(0, record.size() / 2));
    };
    const auto replaceRecord = [](std::string text) {
        return [text](const fs::path& directory) {
            fs::remove(directory / "journal.json");
            writeFile(directory / "changes.json", text);
        };
    };
    const Case cases[] = {
        {"the list cut short", cutRecord, "its list of changes is damaged (it cannot be decoded)"},
        {"the list empty", replaceRecord(""), "its list of changes is damaged (it cannot be decoded)"},
        {"the list no list", replaceRecord(R"({"not": "a list"})"),
         "its list of changes is damaged (it cannot be decoded)"},
        {"a checksum this program never writes",
         replaceRecord(R"({"entries":[{"action":"write","path":"corvel.lock.json","sha256":"ABC"}]})"),
         "its list of changes is damaged (it cannot be decoded)"},
        {"a folder in the list's place",
         [](const fs::path& directory) {
             fs::remove(directory / "changes.json");
             fs::create_directory(directory / "changes.json");
         },
         "its list of changes is damaged (it is not a regular file)"},
        {"a link in the list's place",
         [](const fs::path& directory) {
             fs::rename(directory / "changes.json", directory.parent_path().parent_path() / "list.json");
             fs::create_symlink("../../list.json", directory / "changes.json");
         },
         "its list of changes is damaged (it is not a regular file)"},
        {"the list changed after it was written",
         [](const fs::path& directory) {
             std::string record = readFile(directory / "changes.json");
             record.replace(record.find("Card.swift.orig"), 15, "Card.swift.orgi");
             writeFile(directory / "changes.json", record);
         },
         "its list of changes is damaged (it does not match its checksum)"},
        {"the list's checksum removed",
         [](const fs::path& directory) {
             std::string record = readFile(directory / "changes.json");
             record.erase(record.find(",\"sha256\":\"", record.rfind(']')));
             writeFile(directory / "changes.json", record + "}");
         },
         "its list of changes is damaged (its checksum is missing)"},
        {"no list beside a journal with checksums",
         [](const fs::path& directory) { fs::remove(directory / "changes.json"); },
         "its list of changes is missing"},
        {"no list and a journal cut short",
         [](const fs::path& directory) {
             fs::remove(directory / "changes.json");
             writeFile(directory / "journal.json", R"({"entries":[{"path":"corvel.json",)");
         },
         "its journal is damaged (it cannot be decoded)"},
        {"a journal cut short beside a good list",
         [](const fs::path& directory) {
             writeFile(directory / "journal.json", R"({"entries":[{"path":"corvel.json",)");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransactionFixture f;
        const Project project(f.root);
        abandonAfter(project, 3, f.changes); // the replace and the delete have backups
        const fs::path directory = test::onlyLeftover(f.root);
        c.damage(directory);
        const auto left = snapshot(f.root);

        const FileTransaction::Recovered recovered = FileTransaction::recover(project);
        if (c.reason.empty()) {
            EXPECT_EQ(recovered.count, 1);
            EXPECT_TRUE(recovered.unfinished.empty());
            EXPECT_EQ(snapshot(f.root), f.before);
            continue;
        }
        EXPECT_EQ(recovered.count, 0);
        ASSERT_EQ(recovered.unfinished.size(), 1u);
        EXPECT_EQ(recovered.unfinished[0].reason, c.reason);
        EXPECT_EQ(recovered.unfinished[0].cause, FileTransaction::Unfinished::Cause::damaged);
        EXPECT_FALSE(recovered.unfinished[0].projectRestored);
        EXPECT_EQ(snapshot(f.root), left);
        EXPECT_EQ(readFile(directory / "backup/1"), "button 1\n");
        EXPECT_EQ(readFile(directory / "backup/2"), "only file of its folder\n");
    }
}

// What holds no record of a begun step is cleared away, and no operation was
// recovered: a run that died while staging, one that died in the clean-up after
// its commit, and a stray file.
TEST(FileTransactionLeftovers, WhatHasNothingToUndoIsRemovedUncounted) {
    TransactionFixture f;
    writeFile(f.root / ".corvel-staging/A/new/0", "x");
    writeFile(f.root / ".corvel-staging/B/backup/1", "an old file of a finished transaction");
    writeFile(f.root / ".corvel-staging/stray", "x");
    const FileTransaction::Recovered recovered = FileTransaction::recover(Project(f.root));
    EXPECT_EQ(recovered.count, 0);
    EXPECT_TRUE(recovered.unfinished.empty());
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
}

TEST(FileTransactionLeftovers, TwoLeftoversAreUndoneNewestFirst) {
    TransactionFixture f;
    const Project project(f.root);
    abandonAfter(project, 1,
                 {FileChange::write("corvel.lock.json", "lock 2\n"), FileChange::write("other.txt", "o")});
    fs::last_write_time(test::onlyLeftover(f.root), fs::file_time_type::clock::now() - std::chrono::hours(1));
    // A command that commits without recovering first, killed as well.
    abandonAfter(project, 1,
                 {FileChange::write("corvel.lock.json", "lock 3\n"), FileChange::write("other.txt", "o")});
    ASSERT_EQ(readFile(f.root / "corvel.lock.json"), "lock 3\n");

    EXPECT_EQ(FileTransaction::recover(project).count, 2);
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
}

TEST(FileTransactionLeftovers, WhatCannotBePutBackKeepsTheTransactionForALaterRecovery) {
    TransactionFixture f;
    const Project project(f.root);
    abandonAfter(project, 3,
                 {FileChange::write("Sources/Kit/Button.swift", "button 2\n"),
                  FileChange::write("Sources/Made/By/Us.txt", "u"), FileChange::write("Fresh.txt", "f"),
                  FileChange::write("corvel.lock.json", "l")});

    // After the crash the developer put a folder where a new file was, and
    // a link where the folder of the replaced file was.
    fs::remove(f.root / "Sources/Made/By/Us.txt");
    writeFile(f.root / "Sources/Made/By/Us.txt/mine.txt", "mine");
    fs::rename(f.root / "Sources/Kit", f.root / "Kit.moved");
    fs::create_directory_symlink(f.root / "Kit.moved", f.root / "Sources/Kit");

    const FileTransaction::Recovered first = FileTransaction::recover(project);
    EXPECT_EQ(first.count, 0);
    const fs::path kept = test::onlyLeftover(f.root);
    ASSERT_EQ(first.unfinished.size(), 1u);
    EXPECT_EQ(first.unfinished[0].directory, kept);
    // The last entry comes first: the roll-back goes backwards.
    EXPECT_EQ(first.unfinished[0].reason, R"(a directory is in the way at "Sources/Made/By/Us.txt")");
    EXPECT_EQ(readFile(f.root / "Sources/Made/By/Us.txt/mine.txt"), "mine");
    EXPECT_FALSE(fs::exists(f.root / "Fresh.txt"));
    EXPECT_EQ(readFile(kept / "backup/0"), "button 1\n");

    // Once the way is clear again, the next recovery finishes the job and
    // leaves alone what was undone the first time.
    writeFile(f.root / "Fresh.txt", "the developer's own\n");
    fs::remove(f.root / "Sources/Kit");
    fs::rename(f.root / "Kit.moved", f.root / "Sources/Kit");
    fs::remove_all(f.root / "Sources/Made/By/Us.txt");
    const FileTransaction::Recovered second = FileTransaction::recover(project);
    EXPECT_EQ(second.count, 1);
    EXPECT_TRUE(second.unfinished.empty());
    auto expected = f.before;
    expected["Fresh.txt"] = "f:the developer's own\n";
    EXPECT_EQ(snapshot(f.root), expected);
    EXPECT_FALSE(f.stagingRootExists());
}

// After a crash the developer changed a file that the interrupted transaction
// had written: the roll-back leaves it in place and stops there, and once it is
// moved elsewhere the next recovery finishes.
TEST(FileTransactionLeftovers, AFileChangedAfterTheCrashIsNeverRolledBackAway) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void(const fs::path& file)> change;
    };
    const auto edit = [](const fs::path& file) { writeFile(file, readFile(file) + "// mine\n"); };
    const Case cases[] = {
        {"a new file edited", "Sources/Kit/Deep/Er/New.swift", edit},
        {"a replaced file edited", "Sources/Kit/Button.swift", edit},
        {"the saved copy edited", "Sources/Kit/Card.swift.orig", edit},
        {"a replaced file emptied", "Sources/Kit/Card.swift",
         [](const fs::path& file) { writeFile(file, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransactionFixture f;
        const Project project(f.root);
        // Stopped before the last change, the lock's: every file is in place.
        abandonAfter(project, static_cast<std::int64_t>(f.changes.size()) - 1, f.changes);
        const fs::path file = f.root / c.path;
        c.change(file);
        const auto changed = snapshot(f.root);

        const FileTransaction::Recovered first = FileTransaction::recover(project);
        EXPECT_EQ(first.count, 0);
        ASSERT_EQ(first.unfinished.size(), 1u);
        const FileTransaction::Unfinished& unfinished = first.unfinished[0];
        EXPECT_EQ(unfinished.cause, FileTransaction::Unfinished::Cause::fileChanged);
        EXPECT_EQ(unfinished.file, c.path);
        EXPECT_EQ(unfinished.reason, "\"" + c.path + "\" changed after the interrupted operation wrote it");
        EXPECT_EQ(snapshot(f.root).at(c.path), changed.at(c.path));

        // Moved elsewhere, it is kept; everything else is as before the transaction.
        fs::rename(file, f.temp / "kept");
        const bool left = snapshot(f.root) != f.before;
        EXPECT_EQ(FileTransaction::recover(project).count, left ? 1 : 0);
        EXPECT_EQ(snapshot(f.root), f.before);
        EXPECT_FALSE(f.stagingRootExists());
    }
}

TEST(FileTransactionLeftovers, AFaultInTheRollBackIsReportedAndTheNextRecoveryFinishes) {
    const std::vector<FileChange> changes = {
        FileChange::write("Sources/Kit/Button.swift", "button 2\n"), // replaces a file
        FileChange::write("Fresh.txt", "f"),                         // creates one
        FileChange::delete_("Sources/Kit/Old/Only.swift"),           // deletes one
    };
    const std::string reasons[] = {
        R"("Sources/Kit/Button.swift" could not be put back (Read-only file system))",
        R"("Fresh.txt" could not be removed (Read-only file system))",
        R"("Sources/Kit/Old/Only.swift" could not be put back (Read-only file system))",
    };
    for (std::size_t failing = 0; failing < changes.size(); ++failing) {
        TransactionFixture f;
        const Project project(f.root);
        // Stopped after every step but the lock's.
        std::vector<FileChange> all = changes;
        all.push_back(FileChange::write("corvel.lock.json", "lock 2\n"));
        abandonAfter(project, static_cast<std::int64_t>(changes.size()), all);
        const fs::path leftover = test::onlyLeftover(f.root);
        const FileTransaction::Checkpoint fault = [&](FileTransaction::Point point, std::size_t index) {
            if (point == FileTransaction::Point::restoring && index == failing)
                throw fs::filesystem_error("cannot", std::make_error_code(std::errc::read_only_file_system));
        };

        const FileTransaction::Recovered recovered = FileTransaction::recover(project, fault);
        EXPECT_EQ(recovered.count, 0) << failing;
        ASSERT_EQ(recovered.unfinished.size(), 1u) << failing;
        EXPECT_EQ(recovered.unfinished[0].directory, leftover);
        EXPECT_EQ(recovered.unfinished[0].reason, reasons[failing]);
        EXPECT_TRUE(fs::is_directory(leftover)) << failing;
        // Undone from the last change back to the failing one only: the
        // changes before it are still as the interrupted run left them.
        const auto left = snapshot(f.root);
        EXPECT_EQ(left.at("Sources/Kit/Button.swift"), "f:button 2\n") << failing;
        EXPECT_EQ(left.count("Fresh.txt"), failing >= 1 ? 1u : 0u) << failing;
        EXPECT_EQ(left.count("Sources/Kit/Old/Only.swift"), failing < 2 ? 1u : 0u) << failing;

        const FileTransaction::Recovered again = FileTransaction::recover(project);
        EXPECT_EQ(again.count, 1) << failing;
        EXPECT_TRUE(again.unfinished.empty()) << failing;
        EXPECT_EQ(snapshot(f.root), f.before) << failing;
        EXPECT_FALSE(f.stagingRootExists()) << failing;
    }
}

using Cause = FileTransaction::Unfinished::Cause;

// What the killed run left, changed by `change`, and why the roll-back stops
// on it (none: it undoes every step).
struct AgreementCase {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& directory)> change;
    std::string reason; // empty: rolled back
    Cause cause = Cause::failed;
    /// The file of the entry the roll-back stops at, which stays where the killed run left it.
    std::string kept{};
};

// A roll-back's outcome as lines of text, so that a child process can hand it
// back: why it stops (empty: it does not), its cause, the changed file, and
// whether steps were undone.
std::string described(const std::optional<FileTransaction::Unfinished>& unfinished, bool undid = false) {
    if (!unfinished)
        return undid ? "undid steps" : "";
    return unfinished->reason + "\n" + std::to_string(static_cast<int>(unfinished->cause)) + "\n" +
           unfinished->file;
}

// `work` run here, or as another user when file modes must bind; none when
// that user cannot be had.
std::optional<std::string> runAs(bool otherUser, const TransactionFixture& f,
                                 const std::function<std::string()>& work) {
    if (!otherUser)
        return work();
    return test::OtherUser::runOn(f.temp.path(), work);
}

// foresee() names exactly the reason at which rollBack() then stops, or none
// when it goes through, and writes nothing itself. False when the other user
// could not be had.
bool expectAgreement(const AgreementCase& c, bool otherUser) {
    SCOPED_TRACE(c.name);
    TransactionFixture f;
    const Project project(f.root);
    abandonAfter(project, static_cast<std::int64_t>(f.changes.size()) - 1, f.changes);
    const fs::path directory = test::onlyLeftover(f.root);
    c.change(f.root, directory);
    const auto left = snapshot(f.root, true);

    const std::optional<std::string> foreseen =
        runAs(otherUser, f, [&] { return described(FileTransaction::foresee(directory, project)); });
    if (!foreseen)
        return false;
    EXPECT_EQ(snapshot(f.root, true), left);
    const std::optional<std::string> rolledBack = runAs(otherUser, f, [&] {
        const FileTransaction::RolledBack done = FileTransaction::rollBack(directory, project);
        return described(done.unfinished, done.stepsUndone > 0);
    });
    if (!rolledBack)
        return false;
    if (c.reason.empty()) {
        EXPECT_EQ(*foreseen, "");
        EXPECT_EQ(*rolledBack, "undid steps");
        return true;
    }
    EXPECT_EQ(*foreseen, *rolledBack);
    EXPECT_EQ(foreseen->rfind(c.reason + "\n" + std::to_string(static_cast<int>(c.cause)) + "\n", 0), 0u)
        << *foreseen;
    if (!c.kept.empty()) {
        const auto after = snapshot(f.root);
        const auto found = after.find(c.kept);
        EXPECT_TRUE(found != after.end() && found->second == left.at(c.kept)) << c.kept << " was moved";
    }
    return true;
}

// What doctor reports and what the roll-back does come from one decision.
TEST(FileTransactionLeftovers, ForeseeingARollBackAgreesWithIt) {
    const AgreementCase cases[] = {
        {"as the killed run left it", [](const fs::path&, const fs::path&) {}, ""},
        {"a placed file edited",
         [](const fs::path& root, const fs::path&) { writeFile(root / "Sources/Kit/Card.swift", "mine\n"); },
         R"("Sources/Kit/Card.swift" changed after the interrupted operation wrote it)", Cause::fileChanged},
        {"a saved copy deleted",
         [](const fs::path&, const fs::path& directory) { fs::remove(directory / "backup/1"); },
         R"(the saved copy of "Sources/Kit/Button.swift" is missing)", Cause::damaged},
        {"a saved copy made a folder",
         [](const fs::path&, const fs::path& directory) {
             fs::remove(directory / "backup/2");
             fs::create_directory(directory / "backup/2");
         },
         R"(the saved copy of "Sources/Kit/Old/Only.swift" is not a regular file)", Cause::damaged},
        {"a file where a deleted one was",
         [](const fs::path& root, const fs::path&) {
             writeFile(root / "Sources/Kit/Old/Only.swift", "new\n");
         },
         R"("Sources/Kit/Old/Only.swift" could not be put back (File exists))"},
        {"a folder where a new file was",
         [](const fs::path& root, const fs::path&) {
             fs::remove(root / "Sources/Kit/Deep/Er/New.swift");
             fs::create_directory(root / "Sources/Kit/Deep/Er/New.swift");
         },
         R"(a directory is in the way at "Sources/Kit/Deep/Er/New.swift")"},
        {"a link on the way to a replaced file",
         [](const fs::path& root, const fs::path&) {
             fs::rename(root / "Sources/Kit", root / "Kit.moved");
             fs::create_directory_symlink(root / "Kit.moved", root / "Sources/Kit");
         },
         R"(there is no safe way back to "Sources/Kit/Card.swift")"},
        {"a list of changes with another entry",
         [](const fs::path&, const fs::path& directory) {
             std::string record = readFile(directory / "changes.json");
             record.insert(record.find("]"), R"(,{"action":"write","path":"corvel.json"})");
             writeFile(directory / "changes.json", record);
         },
         "its list of changes is damaged (it does not match its checksum)", Cause::damaged},
        {"a journal out of step with its list",
         [](const fs::path&, const fs::path& directory) {
             std::string journal = readFile(directory / "journal.json");
             journal.replace(journal.find("Button.swift"), 12, "Buttoo.swift");
             writeFile(directory / "journal.json", journal);
         },
         ""},
        // The roll-back makes the folder again in the one above it.
        {"the folder of a deleted file removed since",
         [](const fs::path& root, const fs::path&) { fs::remove(root / "Sources/Kit/Old"); }, ""},
    };
    for (const AgreementCase& c : cases)
        EXPECT_TRUE(expectAgreement(c, false));
}

// A move that the process may not make: a folder it leaves or enters that it
// may not write in. The decision asks before anything of that step is moved,
// so the file of the step stays where it is. Where file modes do not bind the
// test's process (root), the cases run as another user.
TEST(FileTransactionLeftovers, ForeseeingAMoveTheProcessMayNotMakeAgreesWithTheRollBack) {
    const auto inProject = [](std::string folder) {
        return [=](const fs::path& root, const fs::path&) { test::OtherUser::writeProtect(root / folder); };
    };
    const auto inLeftover = [](std::string folder) {
        return [=](const fs::path&, const fs::path& directory) {
            test::OtherUser::writeProtect(directory / folder);
        };
    };
    const AgreementCase cases[] = {
        {"the folder of a new file", inProject("Sources/Kit/Deep/Er"),
         R"("Sources/Kit/Deep/Er/New.swift" could not be removed (Permission denied))", Cause::failed,
         "Sources/Kit/Deep/Er/New.swift"},
        {"the folder a deleted file goes back to", inProject("Sources/Kit/Old"),
         R"("Sources/Kit/Old/Only.swift" could not be put back (Permission denied))"},
        {"the transaction's folder of new contents", inLeftover("new"),
         R"("corvel.json" could not be put back (Permission denied))", Cause::failed, "corvel.json"},
        {"the transaction's folder of saved copies", inLeftover("backup"),
         R"("corvel.json" could not be put back (Permission denied))", Cause::failed, "corvel.json"},
    };
    for (const AgreementCase& c : cases)
        if (!expectAgreement(c, true))
            GTEST_SKIP() << "no other user to run as";
}

} // namespace
} // namespace corvel
