// The real binary with file-system calls that fail or race (a library loaded
// before it makes a look at a file fail, or lets a file appear right after
// the look): whatever fails, the project ends exactly as it was or exactly as
// the finished command leaves it, the exit status tells which, and nothing
// the command did not write is ever removed.

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "InjectedRun.h"
#include "install/FileTransaction.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using test::kit;

using test::Fault;
using test::runWithFault;

struct Installed : test::CommandFixture {
    // velin-core and velin-button installed from release 1.0.0; velin-card published too.
    Installed() {
        publish("1.0.0", {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"}}),
                          test::component("velin-button", {{"Button/Button.swift", "struct Button {}\n"}},
                                          {"velin-core"}),
                          test::component("velin-card", {{"Card/Card.swift", "struct Card {}\n"}})});
        EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
        EXPECT_EQ(run({"add", "velin-button"}).exitCode, 0);
        pristine = temp / "pristine";
        fs::copy(project, pristine, fs::copy_options::recursive);
    }

    void reset() const {
        fs::remove_all(project);
        fs::copy(pristine, project, fs::copy_options::recursive);
    }

    test::ProcessResult run(const std::vector<std::string>& arguments, const Fault& fault) const {
        return runWithFault(*this, arguments, fault);
    }
    using test::CommandFixture::run;

    // The command's finished state, worked out from the pristine copy.
    Snapshot finished(const std::vector<std::string>& arguments) const {
        reset();
        const CLIOutcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
        return test::snapshot(project);
    }

    fs::path pristine;
};

// Runs `arguments` once per n = 1 … `runs`, the n-th call of `fault` hit, each
// from the pristine project: a run that fails leaves the old state, one that
// succeeds the finished one, and the next command that recovers keeps it.
// Returns how many runs failed.
int sweep(const Installed& f, const std::vector<std::string>& arguments, Fault fault, int runs) {
    const Snapshot before = test::snapshot(f.pristine);
    const Snapshot after = f.finished(arguments);
    int failed = 0;
    for (int n = 1; n <= runs; ++n) {
        f.reset();
        fault.at = n;
        const test::ProcessResult run = f.run(arguments, fault);
        const std::string where = fault.calls + " " + std::to_string(n) + ": " + run.standardError;
        EXPECT_EQ(run.signal, 0) << where;
        const Snapshot expected = run.exitCode == 0 ? after : before;
        failed += run.exitCode != 0;
        EXPECT_EQ(test::projectFiles(f.project), expected) << where;
        // A leftover, if any, is rolled back by the next command without undoing what was kept.
        const CLIOutcome next = f.run({"update", "--dry-run"});
        EXPECT_EQ(next.exitCode, 0) << where << next.standardError;
        EXPECT_EQ(test::snapshot(f.project), expected) << where;
    }
    return failed;
}

TEST(BinaryFault, ALookAtTheLockThatFailsNeverLosesIt) {
    Installed f;
    const std::string lock = (f.project / "corvel.lock.json").string();
    // Every look at the lock, in turn, fails with EIO: the commit must not take the lock for absent.
    const int failed = sweep(f, {"remove", "velin-button"}, {.calls = "stat", .path = lock}, 12);
    EXPECT_GT(failed, 0);
    EXPECT_GT(sweep(f, {"add", "velin-card"}, {.calls = "stat", .path = lock}, 12), 0);
}

TEST(BinaryFault, AFileThatAppearsBeforeTheMoveIsNeverRemoved) {
    Installed f;
    const std::string card = (f.project / kit("Card/Card.swift")).string();
    int refused = 0;
    for (int n = 1; n <= 8; ++n) {
        f.reset();
        const test::ProcessResult run =
            f.run({"add", "velin-card"}, {.calls = "stat", .path = card, .at = n, .appear = "theirs\n"});
        if (run.exitCode == 0) {
            // It came before the commit looked (and was replaced, as planned), or too late to appear.
            EXPECT_EQ(f.read(kit("Card/Card.swift")), "struct Card {}\n") << n;
            continue;
        }
        ++refused;
        EXPECT_EQ(f.read(kit("Card/Card.swift")), "theirs\n") << n << ": " << run.standardError;
        Snapshot expected = test::snapshot(f.pristine);
        expected[kit("Card/Card.swift")] = "theirs\n";
        EXPECT_EQ(test::projectFiles(f.project), expected) << n;
    }
    EXPECT_GT(refused, 0) << "no run saw the file appear between the look and the move";
}

TEST(BinaryFault, AFailureAfterTheCommitPointIsNoFailure) {
    Installed f;
    const std::string staging = (f.project / FileTransaction::stagingDirectoryName).string() + "*";
    // Flushes of the staging area, and the opens that come before them.
    EXPECT_GT(sweep(f, {"add", "velin-card"}, {.calls = "fsync", .path = staging}, 14), 0);
    EXPECT_GT(sweep(f, {"add", "velin-card"}, {.calls = "open", .path = staging}, 14), 0);
    EXPECT_GT(sweep(f, {"remove", "velin-button"}, {.calls = "fsync", .path = staging}, 10), 0);
}

TEST(BinaryFault, RemoveRefusesAFileItCannotLookAt) {
    Installed f;
    const Snapshot before = test::snapshot(f.project);
    // The open below the root fails, then the look by path: the file is not "missing".
    const test::ProcessResult run =
        f.run({"remove", "velin-button"},
              {.calls = "openat2,stat", .path = (f.project / kit("Button/Button.swift")).string()});
    EXPECT_EQ(run.exitCode, 1) << run.standardOutput;
    EXPECT_NE(run.standardError.find("Input/output error"), std::string::npos) << run.standardError;
    EXPECT_EQ(test::snapshot(f.project), before);
}

// The one regular file of `directory`'s tree named `name`.
fs::path found(const fs::path& directory, const std::string& name) {
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        if (entry.path().filename() == name && entry.is_regular_file())
            return entry.path();
    ADD_FAILURE() << "no " << name << " under " << directory;
    return directory / name;
}

// The registry's Card.swift made an absolute link to a copy beside it, which
// the lookup below the registry does not follow: the file is then found the
// long way, which resolves the link first (one look at its target), then
// looks at the target. Returns the link.
fs::path linkedRegistryFile(const Installed& f) {
    const fs::path file = found(f.registry, "Card.swift");
    fs::rename(file, file.string() + ".target");
    fs::create_symlink(file.string() + ".target", file);
    return file;
}

TEST(BinaryFault, ALookThatFailsIsNeverNothingThere) {
    // Each look fails with EIO. Taken for "nothing there", it would let the
    // command go ahead and move a directory away as the backup of a file, let
    // a link on the way pass that look unseen, or report a published file as
    // missing (exit 6) instead of unreadable.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<Fault(const Installed&)> prepare;
        std::string message;
    };
    const std::string io = "Input/output error";
    const Case cases[] = {
        {"the look for a directory where the backup goes",
         {"add", "velin-card", "--overwrite"},
         [](const Installed& f) {
             f.write(kit("Card/Card.swift"), "mine\n");
             f.write(kit("Card/Card.swift.orig/kept.txt"), "kept\n");
             // The first look is the one for a link on the way; the second, for a directory.
             return Fault{
                 .calls = "stat", .path = (f.project / kit("Card/Card.swift.orig")).string(), .at = 2};
         },
         io},
        {"the look for a link on the way",
         {"add", "velin-card"},
         [](const Installed& f) {
             fs::create_directories(f.temp / "outside");
             fs::create_directory_symlink(f.temp / "outside", f.project / kit("Card"));
             // The first look at it is the walk's, which alone tells a link on the way.
             return Fault{.calls = "stat", .path = (f.project / kit("Card")).string(), .at = 1};
         },
         io},
        {"every look at a registry file",
         {"add", "velin-card"},
         [](const Installed& f) {
             return Fault{.calls = "openat2,stat", .path = found(f.registry, "Card.swift").string()};
         },
         "could not be read from the registry (" + io + ")"},
        {"the look at a registry file once its links are resolved",
         {"add", "velin-card"},
         [](const Installed& f) {
             return Fault{.calls = "stat", .path = linkedRegistryFile(f).string() + ".target", .at = 2};
         },
         "could not be read from the registry (" + io + ")"},
        {"the reading of a link in the registry",
         {"add", "velin-card"},
         [](const Installed& f) {
             return Fault{.calls = "readlink", .path = linkedRegistryFile(f).string()};
         },
         "could not be read from the registry (" + io + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installed f;
        const Fault fault = c.prepare(f);
        const Snapshot before = test::snapshot(f.project);
        const test::ProcessResult run = f.run(c.arguments, fault);
        EXPECT_EQ(run.exitCode, 1) << run.standardOutput << run.standardError;
        EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
        EXPECT_EQ(test::snapshot(f.project), before);
        if (fs::exists(f.temp / "outside")) {
            EXPECT_TRUE(fs::is_empty(f.temp / "outside"));
        }
    }
}

TEST(BinaryFault, DiffReadsTheFileItHashed) {
    Installed f;
    f.write(kit("Button/Button.swift"), "struct Button { let mine = 1 }\n");
    // Any open of the file by its path fails: only the one below the project root may be used.
    const test::ProcessResult run =
        f.run({"diff"}, {.calls = "open", .path = (f.project / kit("Button/Button.swift")).string()});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput,
              "--- registry/" + kit("Button/Button.swift") + " (1.0.0)\n+++ local/" +
                  kit("Button/Button.swift") +
                  "\n@@ -1,1 +1,1 @@\n-struct Button {}\n+struct Button { let mine = 1 }\n");
}

const std::string kRecovered =
    "Recovered 1 interrupted operation: the project was restored to its previous state.\n";

// An update with --overwrite killed in the middle of its commit, over an
// edited file: until its leftover is rolled back, the edit lives only there.
TEST(BinaryFault, AStagingAreaThatCannotBeLookedAtStopsEveryCommandThatChangesTheProject) {
    Installed f;
    f.publish("1.1.0", {test::component("velin-core", {{"Core/Tokens.swift", "let a = 2\n"}}),
                        test::component("velin-button", {{"Button/Button.swift", "struct Button2 {}\n"}},
                                        {"velin-core"}),
                        test::component("velin-card", {{"Card/Card.swift", "struct Card {}\n"}})});
    const std::string button = kit("Button/Button.swift");
    const std::string edited = "struct Button {}\n// mine\n";
    f.write(button, edited);
    // The first kill after the new content took the edited file's place.
    const auto replaced = [&] {
        return fs::exists(f.project / button) && f.read(button) == "struct Button2 {}\n";
    };
    for (int n = 1; n <= 20 && !replaced(); ++n) {
        f.reset();
        f.write(button, edited);
        const test::ProcessResult killed =
            test::runKilled(f, {"update", "--overwrite"}, "CORVEL_CRASH_RENAME", n);
        ASSERT_EQ(killed.signal, SIGKILL) << killed.standardError;
    }
    ASSERT_TRUE(replaced());
    const Snapshot left = test::snapshot(f.project);

    const std::string staging = (f.project / FileTransaction::stagingDirectoryName).string();
    const std::vector<std::string> update = {"update", "--overwrite"};
    const struct {
        std::vector<std::string> arguments;
        Fault fault;
    } cases[] = {
        {update, {.calls = "stat", .path = staging}},
        {update, {.calls = "open", .path = staging}},
        {update, {.calls = "readdir", .path = staging}},
        {update, {.calls = "readdir", .path = staging, .at = 2}}, // a listing cut short
        {update, {.calls = "stat", .path = staging + "/*"}},      // the look at the leftover itself
        {{"add", "velin-card"}, {.calls = "readdir", .path = staging}},
        {{"remove", "velin-button"}, {.calls = "readdir", .path = staging}},
    };
    for (const auto& c : cases) {
        const std::string where =
            c.arguments[0] + " with " + c.fault.calls + " " + c.fault.path + " " + std::to_string(c.fault.at);
        const test::ProcessResult run = f.run(c.arguments, c.fault);
        EXPECT_EQ(run.exitCode, 1) << where << ": " << run.standardOutput;
        EXPECT_EQ(run.standardOutput, "") << where;
        EXPECT_EQ(run.standardError.rfind("error: \".corvel-staging", 0), 0u)
            << where << ": " << run.standardError;
        EXPECT_NE(
            run.standardError.find(" could not be read (Input/output error).\nhint: Nothing was changed"),
            std::string::npos)
            << where << ": " << run.standardError;
        EXPECT_EQ(test::snapshot(f.project), left) << where;
    }

    // doctor never says there are none.
    const test::ProcessResult doctor = f.run({"doctor"}, {.calls = "readdir", .path = staging});
    EXPECT_EQ(doctor.exitCode, 1);
    EXPECT_NE(
        doctor.standardOutput.find("\u2717 interrupted operations   \".corvel-staging\" could not be read "
                                   "(Input/output error).\n"),
        std::string::npos)
        << doctor.standardOutput;

    // Once it can be read, the leftover is rolled back first and the edit is kept.
    const CLIOutcome next = f.run(update);
    EXPECT_EQ(next.exitCode, 0) << next.standardError;
    EXPECT_EQ(next.standardOutput.rfind(kRecovered, 0), 0u) << next.standardOutput;
    EXPECT_EQ(f.read(button + ".orig"), edited);
    EXPECT_EQ(f.read(button), "struct Button2 {}\n");
}

// A disk that fills up at any write of the staging area: a command either
// finishes or leaves the project exactly as it was, with no leftover, and
// says so without a word about a partial restore or a staged file.
TEST(BinaryFault, AFullDiskAtAnyPointLeavesNothingBehind) {
    Installed f;
    const std::string staging = (f.project / FileTransaction::stagingDirectoryName).string() + "*";
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"add", "velin-card"}, {"remove", "velin-button"}}) {
        const Snapshot before = test::snapshot(f.pristine);
        const Snapshot after = f.finished(arguments);
        int failed = 0;
        for (int n = 1; n <= 30; ++n) {
            f.reset();
            const test::ProcessResult run =
                f.run(arguments,
                      {.calls = "write", .path = staging, .at = n, .errorNumber = ENOSPC, .onward = true});
            const std::string where = arguments[0] + " " + std::to_string(n) + ": " + run.standardError;
            EXPECT_EQ(run.signal, 0) << where;
            if (run.exitCode == 0) {
                EXPECT_EQ(test::snapshot(f.project), after) << where;
                break;
            }
            ++failed;
            EXPECT_EQ(run.exitCode, 1) << where;
            EXPECT_EQ(test::snapshot(f.project), before) << where;
            EXPECT_NE(run.standardError.find("No space left on device"), std::string::npos) << where;
            EXPECT_EQ(run.standardError.find("partly restored"), std::string::npos) << where;
            EXPECT_EQ(run.standardError.find("/new/"), std::string::npos) << where;
            EXPECT_EQ(run.standardError.find("journal"), std::string::npos) << where;
        }
        EXPECT_GT(failed, 2) << arguments[0];
    }
}

// A leftover whose roll-back must first read its journal, on a disk that
// fails: nothing is changed, its backups stay, and the error says why and what
// to do. On a full disk it goes through: a roll-back writes no file.
TEST(BinaryFault, ARollBackThatCannotUseItsJournalKeepsTheLeftover) {
    const std::string button = kit("Button/Button.swift");
    const std::string refused =
        "error: The interrupted operation in \".corvel-staging/A\" could not be rolled back: ";
    const struct {
        Fault fault;
        std::string standardError;
    } cases[] = {
        {{.calls = "write", .errorNumber = ENOSPC}, ""},
        {{.calls = "open"},
         refused +
             "its journal could not be read (Input/output error).\nhint: Make the project writable, or move "
             "what stands in the way, then run the command again.\n"},
        {{.calls = "stat"},
         refused + "it stopped at \".corvel-staging/A/backup\" (Input/output error).\nhint: Make the project "
                   "writable, or move what stands in the way, then run the command again.\n"},
    };
    for (const auto& c : cases) {
        Installed f;
        // What a power cut leaves of a remove killed after its first move: the
        // file in backup/0, the list of changes, the lock still staged, and no journal.
        const fs::path leftover = f.project / ".corvel-staging/A";
        fs::create_directories(leftover / "backup");
        fs::rename(f.project / button, leftover / "backup/0");
        test::writeFile(leftover / "new/1", "{}\n");
        test::writeFile(leftover / "changes.json",
                        R"({"entries":[{"action":"delete","path":")" + button +
                            R"("},{"action":"write","path":"corvel.lock.json"}]})");
        const Snapshot left = test::snapshot(f.project);

        Fault fault = c.fault;
        fault.path = leftover.string() + "/*";
        fault.onward = true;
        const test::ProcessResult run = f.run({"add", "velin-card"}, fault);
        if (c.standardError.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.standardError;
            EXPECT_EQ(run.standardOutput.rfind(kRecovered, 0), 0u) << run.standardOutput;
            EXPECT_EQ(f.read(button), "struct Button {}\n");
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << c.fault.calls;
        EXPECT_EQ(run.standardError, c.standardError);
        EXPECT_EQ(test::snapshot(f.project), left) << c.fault.calls;

        const CLIOutcome next = f.run({"add", "velin-card"});
        EXPECT_EQ(next.exitCode, 0) << next.standardError;
        EXPECT_EQ(next.standardOutput.rfind(kRecovered, 0), 0u) << next.standardOutput;
        EXPECT_EQ(f.read(button), "struct Button {}\n");
    }
}

// The names in the project folder that are left over temporary files of a write.
std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".corvel.json.tmp-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// After the rename, init flushes the project folder; when that flush (or the
// open of the folder for it) fails, corvel.json is in place and the error says
// so. A failure before the rename leaves the old file and says nothing of the kind.
TEST(BinaryFault, InitSaysWhetherCorvelJsonIsInPlaceWhenAFlushFails) {
    test::CommandFixture f;
    const std::string root = fs::canonical(f.project).string();
    const std::string oldConfig = "{\"registry\" : \"old\"}\n";
    const std::string hint = "hint: It may not survive a power cut: once the disk is sound, run `corvel "
                             "init --force` to write it "
                             "again.\n";
    struct Case {
        Fault fault;
        bool replacing; // an old corvel.json is there and --force is given
        std::string reason;
    };
    const Case cases[] = {
        {{.calls = "fsync", .path = root}, false, "Input/output error"},
        {{.calls = "fsync", .path = root}, true, "Input/output error"},
        {{.calls = "fsync", .path = root, .errorNumber = ENOSPC}, true, "No space left on device"},
        // The first open of the folder is its listing, the project being detected.
        {{.calls = "open", .path = root, .at = 2}, false, "Input/output error"},
        {{.calls = "open", .path = root, .at = 2}, true, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.calls + (c.replacing ? " --force" : ""));
        fs::remove(f.project / "corvel.json");
        std::vector<std::string> arguments = {"init", "--registry", "https://new.test/r"};
        if (c.replacing) {
            f.write("corvel.json", oldConfig);
            arguments.push_back("--force");
        }
        const test::ProcessResult run = runWithFault(f, arguments, c.fault);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, std::string("error: corvel.json was written ") +
                                         (c.replacing ? "and replaced the old one, but" : "but") +
                                         " could not be flushed to disk (" + c.reason + ").\n" + hint);
        EXPECT_NE(f.read("corvel.json").find("https://new.test/r"), std::string::npos);
        EXPECT_EQ(temporaryFiles(f.project), std::vector<std::string>{});
    }

    // Before the rename: the new file's own flush fails; the old one stays whole.
    f.write("corvel.json", oldConfig);
    const test::ProcessResult run = runWithFault(f, {"init", "--force", "--registry", "https://new.test/r"},
                                                 {.calls = "fsync", .path = root + "/.corvel.json.tmp-*"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError.rfind(
                  "error: Unexpected error: Input/output error (" + root + "/.corvel.json.tmp-", 0),
              0u)
        << run.standardError;
    EXPECT_EQ(f.read("corvel.json"), oldConfig);
    EXPECT_EQ(temporaryFiles(f.project), std::vector<std::string>{});
}

// A look at corvel.json that fails is never "nothing there": init without
// --force refuses, and a replacing init keeps the old file's mode or stops.
TEST(BinaryFault, InitNeverWritesOverACorvelJsonItCouldNotLookAt) {
    test::CommandFixture f;
    const std::string config = (f.project / "corvel.json").string();
    const std::string oldConfig = "{\"registry\" : \"old\"}\n";
    const auto prepare = [&] {
        f.write("corvel.json", oldConfig);
        fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    };
    const auto mode = [&] { return fs::status(config).permissions() & fs::perms::all; };

    prepare();
    const test::ProcessResult refused = runWithFault(f, {"init", "--registry", "https://new.test/r"},
                                                     {.calls = "stat", .path = config, .at = 1});
    EXPECT_EQ(refused.exitCode, 1) << refused.standardOutput;
    EXPECT_NE(refused.standardError.find("Input/output error"), std::string::npos) << refused.standardError;
    EXPECT_EQ(f.read("corvel.json"), oldConfig);

    int replaced = 0;
    for (int n = 1; n <= 6; ++n) {
        prepare();
        const test::ProcessResult run =
            runWithFault(f, {"init", "--force", "--registry", "https://new.test/r"},
                         {.calls = "stat", .path = config, .at = n});
        const bool written = f.read("corvel.json") != oldConfig;
        EXPECT_EQ(written, run.exitCode == 0) << n << ": " << run.standardError;
        EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write) << n;
        replaced += written;
    }
    EXPECT_GT(replaced, 0);
}

} // namespace
} // namespace corvel
