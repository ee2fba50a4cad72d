// The real binary with file-system calls that fail or race (a library loaded
// before it makes a look at a file fail, or lets a file appear right after
// the look): whatever fails, the project ends exactly as it was or exactly as
// the finished command leaves it, the exit status tells which, and nothing
// the command did not write is ever removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
};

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

    std::map<std::string, std::string> environment() const {
        return {{"CORVEL_CACHE_DIR", (temp / "cache").string()}, {"HOME", temp.path().string()}};
    }

    void reset() const {
        fs::remove_all(project);
        fs::copy(pristine, project, fs::copy_options::recursive);
    }

    test::ProcessResult run(const std::vector<std::string>& arguments, const Fault& fault) const {
        auto variables = environment();
        variables["LD_PRELOAD"] = CORVEL_FAULT_PRELOAD;
        variables["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
        variables["CORVEL_FAULT_CALL"] = fault.calls;
        variables["CORVEL_FAULT_PATH"] = fault.path;
        variables["CORVEL_FAULT_AT"] = std::to_string(fault.at);
        if (!fault.appear.empty())
            variables["CORVEL_FAULT_APPEAR"] = fault.appear;
        const fs::path scratch = temp / "scratch";
        fs::create_directories(scratch);
        return test::runBinary(arguments, project, variables, scratch);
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

} // namespace
} // namespace corvel
