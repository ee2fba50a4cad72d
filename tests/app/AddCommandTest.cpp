// add and update: the early ends and refusals, the JSON result, a plan with
// nothing to do but a new lock, and the wait for the project's lock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "install/FileTransaction.h"
#include "install/ProjectDirectoryLock.h"
#include "registry/RegistrySignature.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

// Suffix that the usage refusals below (exit code 2) add after their error line.
const std::string kHelp = "hint: Run `corvel --help`.\n";

// Each test starts from a project initialised against release 1.0.0, in which velin-button depends
// on velin-core, with nothing added yet.
struct Installed : test::CommandFixture {
    Installed() {
        publish("1.0.0", {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"}}),
                          test::component("velin-button", {{"Button/Button.swift", "struct B {}\n"}},
                                          {"velin-core"})});
        // EXPECT rather than ASSERT, since googletest's fatal assertions cannot be used inside a
        // constructor.
        EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
    }
};

// Each row gives a setup, the arguments, the expected exit code, standard output and standard
// error; the table covers plain early ends (exit 0), usage errors (2), missing things (6), an
// unreadable lock (1) and a lock that does not parse (7).
TEST(AddCommand, EarlyEndsAndRefusalsChangeNothing) {
    // Setup that leaves the freshly initialised project as it is.
    const auto nothing = [](const test::CommandFixture&) {};
    // Returns a setup that writes `text` as the lock; the inner lambda captures the text by value
    // so it still holds it when the row is run later.
    const auto lockText = [](const std::string& text) {
        return [text](const test::CommandFixture& f) { f.write("corvel.lock.json", text); };
    };
    // The second row's lock lists only velin-core with "requested" false, so update has no root to
    // act on and ends like having no lock at all, even with --version given.
    const test::Refusal cases[] = {
        {"update without a lock", nothing, {"update"}, 0, "Nothing is installed.\n", ""},
        {"update of dependencies only",
         lockText("{\"schemaVersion\":1,\"registry\":\"x\",\"themes\":[],\"items\":[{\"id\":\"velin-core\","
                  "\"version\":\"1.0.0\",\"kind\":\"primitive\",\"requested\":false,\"dependencies\":[],"
                  "\"digest\":\"d\",\"files\":[]}]}"),
         {"update", "--version", "9.9.9"},
         0,
         "Nothing is installed.\n",
         ""},
        {"update of a component not installed",
         nothing,
         {"update", "velin-button", "--dry-run"},
         6,
         "",
         "error: \"velin-button\" is not installed.\nhint: Use `corvel add velin-button`.\n"},
        {"version with two roots",
         nothing,
         {"add", "velin-button", "velin-button", "--version", "1.0.0"},
         2,
         "",
         "error: --version applies to exactly one component.\n" + kHelp},
        {"version with no root",
         nothing,
         {"update", "velin-x", "--version", "1.0.0"},
         6,
         "",
         "error: \"velin-x\" is not installed.\nhint: Use `corvel add velin-x`.\n"},
        {"both ways past a conflict",
         nothing,
         {"add", "velin-button", "--overwrite", "--write-incoming"},
         2,
         "",
         "error: --overwrite and --write-incoming are mutually exclusive.\n" + kHelp},
        {"invalid identifier",
         nothing,
         {"add", "Velin_Button"},
         2,
         "",
         "error: \"Velin_Button\" is not a valid identifier (lower-case letters, digits and single hyphens, "
         "at most "
         "64 characters).\n"},
        {"unknown component",
         nothing,
         {"add", "velin-slider"},
         6,
         "",
         "error: \"velin-slider\" is not in the registry.\n"},
        {"lock that cannot be read",
         [](const test::CommandFixture& f) {
             // A relative link named corvel.lock.json pointing at corvel.lock.json resolves to
             // itself, so opening it fails with ELOOP: the file exists but cannot be read.
             fs::create_symlink("corvel.lock.json", f.project / "corvel.lock.json");
         },
         {"add", "velin-button"},
         1,
         "",
         "error: corvel.lock.json exists but could not be read (Too many levels of symbolic links). Nothing "
         "was "
         "changed.\n"},
        {"lock that is not JSON", lockText("{"), {"update"}, 7, "", ""},
        {"registry directory missing",
         nothing,
         {"add", "velin-button", "--registry", "nowhere"},
         6,
         "",
         "error: The registry directory \"nowhere\" does not exist.\n"},
        {"no configuration",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.json"); },
         {"add", "velin-button"},
         6,
         "",
         ""},
    };
    // A fresh fixture per row, so a setup that deletes corvel.json or writes a broken lock cannot
    // leak into the next row.
    for (const auto& c : cases) {
        Installed f;
        test::expectRefusal(f, c);
    }
}

// Signs the published index with a generated key and configures the matching public key, then
// checks the JSON of a conflicting dry run, an --overwrite, and a refusal under a different key.
TEST(AddCommand, JsonResultAndAnAuthenticatedIndex) {
    test::CommandFixture f;
    const std::string key = RegistrySignature::generatePrivateKey();
    f.publish("1.0.0", {test::component("velin-core", {{"Core/A.swift", "a\n"}, {"Core/B.swift", "b\n"}})},
              key);
    // The public key given to init matches the signing key, which is why the JSON below reports
    // "authenticated" as true.
    ASSERT_EQ(f.run({"init", "--registry", "../registry", "--public-key", RegistrySignature::publicKey(key)})
                  .exitCode,
              0);
    // Core/B.swift matches the registry byte for byte and is planned "unchanged"; Core/A.swift
    // differs and becomes the one conflict.
    f.write(kit("Core/B.swift"), "b\n"); // already the registry's file
    f.write(kit("Core/A.swift"), "mine\n");

    // Builds the expected "files" array, where `first` is the action planned for Core/A.swift:
    // "conflict" in the dry run.
    const auto files = [](const std::string& first) {
        return JSONValue(JSONValue::Array{
            JSONValue::object({{"action", first}, {"path", kit("Core/A.swift")}}),
            JSONValue::object({{"action", "unchanged"}, {"path", kit("Core/B.swift")}}),
        });
    };
    const auto item = [&](const std::string& first) {
        return JSONValue::object({{"action", "install"},
                                  {"files", files(first)},
                                  {"id", "velin-core"},
                                  {"name", "Name of velin-core"},
                                  {"requested", true},
                                  {"toVersion", "1.0.0"}});
    };
    // A conflict ends the dry run with exit 3 and "ok" false, yet the result is still printed in
    // full, with "applied" false.
    CLIOutcome outcome = f.run({"add", "velin-core", "--dry-run", "--json"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardOutput,
              CLI::encode(JSONValue::object(
                  {{"command", "add"},
                   {"ok", false},
                   {"result", JSONValue::object({{"applied", false},
                                                 {"authenticated", true},
                                                 {"conflicts", JSONValue::strings({kit("Core/A.swift")})},
                                                 {"dryRun", true},
                                                 {"items", JSONValue::Array{item("conflict")}}})}})));

    // With a key there is no note about an unauthenticated index.
    outcome = f.run({"add", "velin-core", "--overwrite"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, "install    velin-core 1.0.0\n    overwrite      " +
                                          kit("Core/A.swift") + "\n\nDone. corvel.lock.json updated.\n");

    // A wrong key stops before anything is planned.
    outcome = f.run({"update", "--json", "--public-key",
                     RegistrySignature::publicKey(RegistrySignature::generatePrivateKey())});
    // A key unrelated to the one that signed the index makes update fail with exit 4 and code
    // "signature_invalid".
    EXPECT_EQ(outcome.exitCode, 4) << outcome.standardOutput;
    EXPECT_NE(outcome.standardOutput.find("\"signature_invalid\""), std::string::npos);
}

// Points update at a byte-identical copy of the registry: no file changes, but the lock must
// switch to naming the other registry.
TEST(AddCommand, PlanWithNothingToDoStillRecordsAnotherRegistry) {
    Installed f;
    ASSERT_EQ(f.run({"add", "velin-button"}).exitCode, 0);
    // The mirror holds the same releases and files, so only its location differs from the
    // configured registry.
    fs::copy(f.registry, f.temp / "mirror", fs::copy_options::recursive);
    const std::string unchanged =
        "unchanged  velin-core 1.0.0  (dependency)\nunchanged  velin-button 1.0.0\n";

    CLIOutcome outcome = f.run({"update", "--registry", "../mirror", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    // "applied" is true even though every item is unchanged, because the lock itself was
    // rewritten.
    EXPECT_NE(outcome.standardOutput.find("\"applied\" : true"), std::string::npos) << outcome.standardOutput;
    const std::string mirror = "file://" + fs::canonical(f.temp / "mirror").string();
    EXPECT_NE(f.read("corvel.lock.json").find("\"registry\" : \"" + mirror + "\""), std::string::npos);

    outcome = f.run({"update", "--registry", "../mirror"});
    // The lock already names the mirror, so this time there is nothing to write at all.
    EXPECT_EQ(outcome.standardOutput, unchanged + "\nEverything is up to date.\n");
    outcome = f.run({"update"}); // the configured registry again: only the lock changes
    EXPECT_EQ(outcome.standardOutput, unchanged + "\nDone. corvel.lock.json updated.\n");
}

// Leaves a half-committed transaction in the staging directory, puts a directory where its backup
// must return, and checks that every command refuses without touching anything until the way is
// clear.
TEST(AddCommand, LeftoverThatCannotBeRolledBackStopsTheCommandBeforeAnythingElse) {
    Installed f;
    ASSERT_EQ(f.run({"add", "velin-button"}).exitCode, 0);
    const std::string button = kit("Button/Button.swift");
    // An update killed in the middle of its commit: the old file is in the
    // backup, the new one in its place.
    FileTransaction killed{Project(f.project)};
    // With 1, only the first of the two changes is carried out before the transaction is
    // abandoned: the button file is replaced and the lock is left alone.
    killed.abandonAfterChanges = 1;
    killed.apply({FileChange::write(button, "struct B2 {}\n"), FileChange::write("corvel.lock.json", "{}")});
    // The abandoned transaction leaves exactly one directory under .corvel-staging; its relative
    // name appears in the refusal text.
    const std::string leftover =
        ".corvel-staging/" +
        fs::directory_iterator(f.project / ".corvel-staging")->path().filename().string();
    // Then something came to stand where the old file must go back.
    fs::remove(f.project / button);
    // Writing a file beneath the button's path creates a directory there, which blocks the move of
    // the backup back into place.
    f.write(button + "/notes.txt", "mine\n");
    const std::string config = f.read("corvel.json");
    fs::remove(f.project / "corvel.json"); // never read: it would say "not_initialized"
    const auto before = test::snapshot(f.project);

    const std::string refusal =
        "error: The interrupted operation in \"" + leftover +
        "\" could not be rolled back: a directory is in the way at \"" + button +
        "\".\nhint: Make the project writable, or move what stands in the way, then run "
        "the command again.\n";
    // Dry runs, a real add and a remove all fail the same way, with exit 1: the leftover is dealt
    // with before the command's own work, and before the missing corvel.json is noticed.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"update", "--dry-run"},
                                                                       {"add", "velin-button", "--dry-run"},
                                                                       {"add", "velin-button"},
                                                                       {"remove", "velin-button"}}) {
        const CLIOutcome outcome = f.run(arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments[0];
        EXPECT_EQ(outcome.standardOutput, "");
        EXPECT_EQ(outcome.standardError, refusal);
        EXPECT_EQ(test::snapshot(f.project), before);
    }
    // The same refusal in JSON form carries the code "recovery_incomplete".
    EXPECT_NE(f.run({"update", "--json"}).standardOutput.find("\"code\" : \"recovery_incomplete\""),
              std::string::npos);

    // With the way clear the same leftover is rolled back and counted.
    fs::remove_all(f.project / button);
    f.write("corvel.json", config);
    // Even a dry run performs the roll-back; only the command's own plan is then left unapplied.
    const CLIOutcome outcome = f.run({"update", "--dry-run"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // rfind with position 0 equal to 0 checks that the output begins with the recovery line.
    EXPECT_EQ(outcome.standardOutput.rfind("Recovered 1 interrupted operation: ", 0), 0u);
    EXPECT_EQ(f.read(button), "struct B {}\n");
    EXPECT_FALSE(fs::exists(f.project / ".corvel-staging"));
}

TEST(AddCommand, DirectoryWhereACommandWouldWriteIsRefusedBeforeAnythingChanges) {
    Installed f;
    ASSERT_EQ(f.run({"add", "velin-button"}).exitCode, 0);
    // Release 1.1.0 gives update real changes, and the local edit below makes the button a
    // conflict, so --overwrite would write a .orig and --write-incoming a .incoming beside it.
    f.publish("1.1.0",
              {test::component("velin-core", {{"Core/Tokens.swift", "let a = 2\n"}}),
               test::component("velin-button", {{"Button/Button.swift", "struct B2 {}\n"}}, {"velin-core"})});
    const std::string button = kit("Button/Button.swift");
    f.write(button, "struct Mine {}\n");
    const std::string lockText = f.read("corvel.lock.json");

    struct Case {
        std::string directory;
        std::vector<std::string> arguments;
    };
    // A directory stands at the backup path, the incoming path, or the lock's path; each command,
    // dry run or not, must find it before any change and refuse with exit 7.
    const Case cases[] = {
        {button + ".orig", {"update", "--overwrite"}},
        {button + ".orig", {"update", "--overwrite", "--dry-run"}},
        {button + ".incoming", {"update", "velin-button", "--write-incoming"}},
        {button + ".incoming", {"update", "--write-incoming", "--dry-run"}},
        {"corvel.lock.json", {"add", "velin-button"}},
        {"corvel.lock.json", {"add", "velin-button", "--dry-run"}},
    };
    for (const Case& c : cases) {
        // Label for failure messages, such as "…Button.swift.orig --dry-run".
        const std::string command = c.directory + " " + c.arguments.back();
        // The lock file is removed first so that a directory can take its name; it is written back
        // at the end of the iteration.
        if (c.directory == "corvel.lock.json")
            fs::remove(f.project / "corvel.lock.json");
        f.write(c.directory + "/notes.txt", "precious\n");
        const auto before = test::snapshot(f.project);

        const CLIOutcome outcome = f.run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 7) << command;
        EXPECT_EQ(outcome.standardOutput, "") << command;
        EXPECT_EQ(outcome.standardError,
                  "error: Unsafe path \"" + c.directory + "\": a directory is in the way.\n")
            << command;
        EXPECT_EQ(test::snapshot(f.project), before) << command;
        // Clears the blocking directory and restores the lock, so every row starts from the same
        // installed project.
        fs::remove_all(f.project / c.directory);
        f.write("corvel.lock.json", lockText);
    }
}

// A command waits while another holder has the project lock; cancelling its token ends the wait
// with exit 130 and no change.
TEST(AddCommand, WaitsForTheProjectLockAndAnInterruptionEndsTheWait) {
    Installed f;
    // Kept in an optional so that reset() later releases the lock from this thread while the
    // command waits on another.
    auto held = std::make_optional(ProjectDirectoryLock::acquire(Project(f.project), nullptr));
    const auto token = std::make_shared<CancellationToken>();
    auto waiting = std::async(std::launch::async, [&] {
        return f.run({"add", "velin-button"}, std::nullopt, token);
    });
    // Still running after 300 ms shows the add is blocked on the lock rather than finished or
    // failed.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    token->cancel();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const CLIOutcome interrupted = waiting.get();
    EXPECT_EQ(interrupted.exitCode, 130);
    EXPECT_EQ(interrupted.standardError, "error: Interrupted. No change was kept.\n");
    // The add never got past the wait, so no lock file was written.
    EXPECT_FALSE(fs::exists(f.project / "corvel.lock.json"));

    // Once the holder is done the next command goes through.
    auto second = std::async(std::launch::async, [&] { return f.run({"add", "velin-button"}); });
    // Gives the second run time to start waiting before the lock is released, so the release, not
    // a free lock, lets it through.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held.reset();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(second.get().exitCode, 0);
}

} // namespace
} // namespace corvel
