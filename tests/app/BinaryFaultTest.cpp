// The real binary with file-system calls that fail or race (a library loaded
// before it makes a look at a file fail, or lets a file appear right after
// the look): whatever fails, the project ends exactly as it was or exactly as
// the finished command leaves it, the exit status tells which, and nothing
// the command did not write is ever removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandFixture.h"
#include "install/FileTransaction.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using test::kit;

// What a fault run is told: which calls, on which paths, the n-th of them (0: all).
struct Fault {
    std::string calls{};
    std::string path{};
    int at = 0;
    std::string appear{}; // set: no failure, this file appears after the call
    int errorNumber = 0;  // the errno of the failure; 0: EIO
};

// The binary run in the fixture's project with `fault` injected.
test::ProcessResult runWithFault(const test::CommandFixture& f, const std::vector<std::string>& arguments,
                                 const Fault& fault) {
    std::map<std::string, std::string> variables = {{"CORVEL_CACHE_DIR", (f.temp / "cache").string()},
                                                    {"HOME", f.temp.path().string()}};
    variables["LD_PRELOAD"] = CORVEL_FAULT_PRELOAD;
    variables["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
    variables["CORVEL_FAULT_CALL"] = fault.calls;
    variables["CORVEL_FAULT_PATH"] = fault.path;
    variables["CORVEL_FAULT_AT"] = std::to_string(fault.at);
    if (fault.errorNumber != 0)
        variables["CORVEL_FAULT_ERRNO"] = std::to_string(fault.errorNumber);
    if (!fault.appear.empty())
        variables["CORVEL_FAULT_APPEAR"] = fault.appear;
    const fs::path scratch = f.temp / "scratch";
    fs::create_directories(scratch);
    return test::runBinary(arguments, f.project, variables, scratch);
}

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

// The project without its staging area.
Snapshot files(const fs::path& project) {
    Snapshot all = test::snapshot(project);
    std::erase_if(all, [](const auto& entry) {
        return entry.first.rfind(std::string(FileTransaction::stagingDirectoryName) + "/", 0) == 0;
    });
    return all;
}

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
        EXPECT_EQ(files(f.project), expected) << where;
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
        EXPECT_EQ(files(f.project), expected) << n;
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
    const std::string hint =
        "hint: It may not survive a power cut: once the disk is sound, run `corvel init --force` to write it "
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
        {{.calls = "open", .path = root}, false, "Input/output error"},
        {{.calls = "open", .path = root}, true, "Input/output error"},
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

} // namespace
} // namespace corvel
