/*
 * Each test drives FileTransaction::apply over a fixture project and compares snapshots of the
 * tree with the expected state. The tests also check that no staging folder is left behind. The
 * transaction's checkpoint callback, which gets a Point and a change index, lets a test stop it at
 * chosen steps. So do failAfterChanges, abandonAfterChanges and a cancellation token. Through
 * these hooks the tests reach undo, recovery from a journal left on disk, and cancellation.
 * TransactionFiles::moveNoReplace and the Journal's encode and decode round trip are tested on
 * their own.
 */
#include "install/FileTransaction.h"
#include "registry/RegistryHash.h"

#include <gtest/gtest.h>

#include <regex>

#include "cli/CLIError.h"
#include "install/TransactionFiles.h"
#include "install/TransactionFixture.h"
#include "registry/RegistryError.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::snapshot;
using test::TransactionFixture;
using test::writeFile;

// One apply with the fixture's full list of writes, replacements and deletes; the one snapshot
// comparison covers every kind of change at once.
TEST(FileTransaction, AppliesEveryKindOfChangeAndLeavesNoStaging) {
    TransactionFixture f;
    FileTransaction transaction{Project(f.root)};
    transaction.apply(f.changes);
    EXPECT_EQ(snapshot(f.root), f.after);
    EXPECT_FALSE(f.stagingRootExists());
    // The emptied folder of the deleted file went; the new nested folders stay.
    EXPECT_FALSE(fs::exists(f.root / "Sources/Kit/Old"));
    // New files nested more than one level down need their missing parent folders made, and those
    // folders must remain after the staging area is cleared.
    EXPECT_TRUE(fs::is_directory(f.root / "Sources/Kit/Deep/Er"));
    // The tree beside the project is compared too, so anything written or deleted outside the root
    // shows up here.
    EXPECT_EQ(snapshot(f.outside), f.outsideBefore);
}

// Refusals must happen before any disk work: nothing is staged for an empty list, and each refused
// case leaves the tree as it was.
TEST(FileTransaction, EmptyListAndRefusedPathSetsCreateNothing) {
    TransactionFixture f;
    FileTransaction transaction{Project(f.root)};
    transaction.apply({});
    EXPECT_FALSE(f.stagingRootExists());

    // The three refused sets are two paths differing only in letter case, a file path that is also
    // another path's parent folder, and a path with "..".
    const struct {
        std::vector<FileChange> changes;
        RegistryError error;
    } cases[] = {
        {{FileChange::write("a/b.txt", "x"), FileChange::delete_("A/B.txt")},
         RegistryError::pathCollision("a/b.txt", "A/B.txt")},
        {{FileChange::write("a/b", "x"), FileChange::write("a/b/c", "y")},
         RegistryError::pathCollision("a/b", "a/b/c")},
        {{FileChange::write("ok.txt", "x"), FileChange::write("../escape.txt", "y")},
         RegistryError::unsafePath("../escape.txt", "it contains \"..\"")},
    };
    // The one transaction object is reused for every case, so a refusal must not leave state that
    // changes the next apply.
    for (const auto& c : cases) {
        try {
            transaction.apply(c.changes);
            // Reached only when apply returned normally; the expected error's description names
            // the case that slipped through.
            ADD_FAILURE() << c.error.description();
        } catch (const RegistryError& e) {
            // Only the error code is compared, so the wording of the description may differ from
            // the expected error's.
            EXPECT_EQ(e.code(), c.error.code()) << e.description();
        }
        EXPECT_FALSE(f.stagingRootExists());
        EXPECT_EQ(snapshot(f.root), f.before);
    }
}

// The first change is valid and is applied before the second reaches the link into the outside
// tree, so the refusal must also undo the first one.
TEST(FileTransaction, SymbolicLinkOnTheWayIsRefusedAndEarlierStepsUndone) {
    TransactionFixture f;
    fs::create_directory_symlink(f.outside, f.root / "Linked");
    // The snapshot is taken after the link is made, so the link itself is part of the state that
    // must survive.
    const auto before = snapshot(f.root);
    FileTransaction transaction{Project(f.root)};
    try {
        transaction.apply(
            {FileChange::write("corvel.lock.json", "lock 2\n"), FileChange::write("Linked/x.txt", "x")});
        FAIL();
    } catch (const CLIError& e) {
        // The message names the offending path and the path segment that is a link.
        EXPECT_EQ(e.message, R"(Unsafe path "Linked/x.txt": "Linked" is a symbolic link.)");
        EXPECT_EQ(e.exitCode, ExitCode::invalidData);
    }
    EXPECT_EQ(snapshot(f.root), before);
    // The outside tree being unchanged shows that nothing was written through the link.
    EXPECT_EQ(snapshot(f.outside), f.outsideBefore);
    EXPECT_FALSE(f.stagingRootExists());
}

// The staging folder is inspected at lastStep, when every backup still exists but the folder has
// not yet been removed.
TEST(FileTransaction, StagingUsesAFreshUpperCaseUUIDAndNumbersWritesAndDeletesAlike) {
    TransactionFixture f;
    FileTransaction transaction{Project(f.root)};
    std::vector<std::string> staged;
    fs::path directory;
    // The index argument is ignored here; only the point matters.
    transaction.checkpoint = [&](FileTransaction::Point point, std::size_t) {
        if (point != FileTransaction::Point::lastStep)
            return;
        // onlyLeftover returns the single folder left in the project's staging root.
        directory = test::onlyLeftover(f.root);
        for (const auto& entry : fs::directory_iterator(directory / "backup"))
            staged.push_back(entry.path().filename().string());
    };
    transaction.apply(f.changes);
    // The pattern is an upper-case version 4 UUID: the third group starts with 4 and the fourth
    // with 8, 9, A or B.
    EXPECT_TRUE(
        std::regex_match(directory.filename().string(),
                         std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << directory;
    // directory_iterator gives no order, so the names are sorted; with single-digit names the
    // string order equals the numeric order.
    std::sort(staged.begin(), staged.end());
    // Backups of the replace (1), the delete (2), Card.swift (5), corvel.json (6) and the lock (7).
    EXPECT_EQ(staged, (std::vector<std::string>{"1", "2", "5", "6", "7"}));
}

// abandonAfterChanges makes apply return normally after two changes, leaving the half-done files,
// the staging folder and its journal on disk as a crash would.
TEST(FileTransaction, AbandonedTransactionIsRecoveredOnce) {
    TransactionFixture f;
    const Project project(f.root);
    FileTransaction transaction{project};
    transaction.abandonAfterChanges = 2;
    transaction.apply(f.changes);
    // The second change's content is already in place, so the later recovery has real work to
    // undo.
    EXPECT_EQ(readFile(f.root / "Sources/Kit/Button.swift"), "button 2\n");

    // Each write with the checksum of the bytes it put in place.
    EXPECT_EQ(readFile(test::onlyLeftover(f.root) / "journal.json"),
              R"({"entries":[{"action":"write","path":"Sources\/Kit\/Deep\/Er\/New.swift",)"
              R"("sha256":")" +
                  RegistryHash::sha256("new file\n") +
                  R"("},)"
                  R"({"action":"write","backup":"backup\/1","path":"Sources\/Kit\/Button.swift",)"
                  R"("sha256":")" +
                  RegistryHash::sha256("button 2\n") + R"("}]})");

    // recover needs only the project; its count is the number of abandoned transactions it rolled
    // back.
    EXPECT_EQ(FileTransaction::recover(project).count, 1);
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
    // The first recovery removed the staging folder, so a second call finds nothing to do.
    EXPECT_EQ(FileTransaction::recover(project).count, 0);
}

// Both hooks trigger after the third change; the thrown failure takes precedence, so everything is
// undone instead of being left for recovery.
TEST(FileTransaction, InjectedFailureWinsOverAbandonment) {
    TransactionFixture f;
    FileTransaction transaction{Project(f.root)};
    // The count is compared against changes already made, so 3 stops the transaction after three
    // of the fixture's changes.
    transaction.failAfterChanges = 3;
    transaction.abandonAfterChanges = 3;
    try {
        transaction.apply(f.changes);
        FAIL();
    } catch (const CLIError& e) {
        EXPECT_EQ(e, CLIError("injected_failure", "Injected failure after 3 changes.", std::nullopt,
                              std::nullopt, ExitCode::failure));
    }
    // Nothing of the three applied changes remains.
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());
}

// The token is shared with the transaction; apply checks it between steps, and the result depends
// on whether a commit step has passed.
TEST(FileTransaction, CancellationCountsOnlyBeforeACommitStep) {
    TransactionFixture f;
    const auto token = std::make_shared<CancellationToken>();
    FileTransaction transaction{Project(f.root)};
    transaction.cancellation = token;

    // Cancelled while the step 3 waits: everything before it is undone.
    transaction.checkpoint = [&](FileTransaction::Point point, std::size_t index) {
        // The callback only flags the token; apply notices the flag at its next check and throws
        // Cancelled.
        if (point == FileTransaction::Point::contentMoved && index == 1)
            token->cancel();
    };
    // Cancelled here means every earlier step is rolled back before the exception leaves apply.
    EXPECT_THROW(transaction.apply(f.changes), Cancelled);
    EXPECT_EQ(snapshot(f.root), f.before);
    EXPECT_FALSE(f.stagingRootExists());

    // Cancelled after the last step: the transaction stands.
    const auto late = std::make_shared<CancellationToken>();
    // A fresh token is needed because the first one stays cancelled.
    transaction.cancellation = late;
    transaction.checkpoint = [&](FileTransaction::Point point, std::size_t) {
        if (point == FileTransaction::Point::lastStep)
            late->cancel();
    };
    // Although the token is cancelled at lastStep, apply returns normally and the full result
    // stays in place.
    transaction.apply(f.changes);
    EXPECT_EQ(snapshot(f.root), f.after);
    EXPECT_FALSE(f.stagingRootExists());
}

// Deleting a/b/c/file.txt leaves c and then b empty, so both go, deepest first; a still holds
// keep.txt and stops the walk.
TEST(FileTransaction, RemovesEmptyParentsOfDeletesDeepestFirstUpToTheFirstFullOne) {
    test::TempDir temp;
    writeFile(temp / "a/keep.txt", "k");
    writeFile(temp / "a/b/c/file.txt", "f");
    writeFile(temp / "top.txt", "t");
    FileTransaction transaction{Project(temp.path())};
    // The delete of a path that never existed must not make apply throw.
    transaction.apply({FileChange::delete_("a/b/c/file.txt"), FileChange::delete_("top.txt"),
                       FileChange::delete_("x/y/never-there.txt")});
    // The absence of a/b implies that a/b/c is gone too.
    EXPECT_FALSE(fs::exists(temp / "a/b"));
    EXPECT_TRUE(fs::exists(temp / "a/keep.txt"));
    // The project root itself stays.
    EXPECT_TRUE(fs::exists(temp.path()));
    EXPECT_FALSE(fs::exists(temp / "top.txt"));
}

// moveNoReplace refuses any existing entry at the target, even a dangling link that a check
// following links would report as absent.
TEST(TransactionFiles, MovesNeverReplaceWhatIsThere) {
    test::TempDir temp;
    writeFile(temp / "from", "new");
    writeFile(temp / "file", "old");
    // The link points at a name that does not exist, so only a check that does not follow links
    // sees it.
    fs::create_symlink(temp / "nowhere", temp / "dangling");
    for (const char* target : {"file", "dangling"}) {
        try {
            TransactionFiles::moveNoReplace(temp / "from", temp / target);
            ADD_FAILURE() << target;
        } catch (const fs::filesystem_error& e) {
            // Each refusal is a filesystem_error carrying file_exists.
            EXPECT_EQ(e.code(), std::errc::file_exists) << target;
        }
    }
    EXPECT_EQ(readFile(temp / "file"), "old");
    // is_symlink does not follow the link, so this shows that the link itself was left untouched.
    EXPECT_TRUE(fs::is_symlink(temp / "dangling"));
    // A target with nothing at it is accepted, and the source is gone afterwards, so the move is a
    // rename and not a copy.
    TransactionFiles::moveNoReplace(temp / "from", temp / "fresh");
    EXPECT_EQ(readFile(temp / "fresh"), "new");
    EXPECT_FALSE(fs::exists(temp / "from"));
}

// The journal encodes compactly, with keys in sorted order, forward slashes escaped and an absent
// backup left out. decode returns an empty optional for any text it cannot read.
TEST(FileTransactionJournal, WritesTheCompactFormAndReadsWhatOthersMayWrite) {
    const FileTransaction::Journal journal{
        {{"Sources/App/Button.swift", FileChange::Action::write, "backup/0"},
         {"corvel.lock.json", FileChange::Action::delete_, std::nullopt}}};
    const std::string text = journal.encode();
    EXPECT_EQ(text,
              R"({"entries":[{"action":"write","backup":"backup\/0","path":"Sources\/App\/Button.swift"},)"
              R"({"action":"delete","path":"corvel.lock.json"}]})");
    // Encoding and then decoding gives back an equal journal.
    EXPECT_EQ(FileTransaction::Journal::decode(text), journal);

    // Readable input may list keys in any order, give a null backup and add unknown keys.
    // Unreadable input has an unknown action, no path, a backup that is not a string, entries that
    // are not an array, no entries at all, cut-off JSON or empty text.
    const struct {
        const char* text;
        bool readable;
    } cases[] = {
        {R"({"entries":[{"path":"Sources/App/Button.swift","action":"write","backup":"backup/0"},)"
         R"({"path":"corvel.lock.json","action":"delete","backup":null,"extra":1}],"more":[]})",
         true},
        {R"({"entries":[]})", true},
        {R"({"entries":[{"path":"a","action":"move"}]})", false},
        {R"({"entries":[{"action":"write"}]})", false},
        {R"({"entries":[{"path":"a","action":"write","backup":3}]})", false},
        {R"({"entries":{}})", false},
        {R"({})", false},
        {R"({"entries":[{"path":"a","action":"write"})", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto read = FileTransaction::Journal::decode(c.text);
        EXPECT_EQ(read.has_value(), c.readable) << c.text;
    }
    // The null backup and the unknown keys are dropped, so the loose first case decodes to the
    // same journal.
    EXPECT_EQ(FileTransaction::Journal::decode(cases[0].text), journal);
}

} // namespace
} // namespace corvel
