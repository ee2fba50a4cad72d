// Leftovers that this program did not make, or that the developer changed
// after a crash: recovery never follows a link, never takes a file from
// outside the transaction directory and never deletes what it cannot put back.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

#include "cli/CLIError.h"
#include "install/FileTransaction.h"
#include "install/TransactionFixture.h"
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

    EXPECT_EQ(FileTransaction::recover(Project(f.root)).count, 1);
    EXPECT_EQ(readFile(f.temp / "secret.txt"), "private\n");
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
}

TEST(FileTransactionLeftovers, MalformedJournalAndStrayFileAreRemovedAndCounted) {
    TransactionFixture f;
    writeFile(f.root / ".corvel-staging/A/journal.json", R"({"entries":[{"path":"corvel.json",)");
    writeFile(f.root / ".corvel-staging/A/new/0", "x");
    writeFile(f.root / ".corvel-staging/stray", "x");
    EXPECT_EQ(FileTransaction::recover(Project(f.root)).count, 2);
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
        EXPECT_NE(snapshot(f.root), f.before) << failing;

        const FileTransaction::Recovered again = FileTransaction::recover(project);
        EXPECT_EQ(again.count, 1) << failing;
        EXPECT_TRUE(again.unfinished.empty()) << failing;
        EXPECT_EQ(snapshot(f.root), f.before) << failing;
        EXPECT_FALSE(f.stagingRootExists()) << failing;
    }
}

} // namespace
} // namespace corvel
