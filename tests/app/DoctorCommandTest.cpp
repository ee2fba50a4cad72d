// corvel doctor over the whole command line: every row in each of its
// states, in text and JSON, the verdict and exit code they give, that a
// failing check never ends the run (an unexpected error and an interrupted
// index fetch included), and that the project is left exactly as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "client/RegistrySource.h"
#include "install/FileTransaction.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistrySignature.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

// Package.swift for the fixture: a tools-version line and a comment holding the
// `.process("VelinKit/Core/Resources")` text. The healthy run shows that this text passes the
// resources check even though it sits in a comment. With the tools-version line alone, the
// "resources" warning appears instead.
const std::string kDeclares = "// swift-tools-version:5.9\n"
                              "// resources: [.process(\"VelinKit/Core/Resources\")]\n";
// Detail of the authenticity row when no public key is given. The row is a warning, so on its own
// it never turns the verdict into "Problems were found." and never changes exit code 0.
const std::string kNoKey = "no public key configured: files are checksummed, the index is not authenticated";
const std::string kAuthenticated = "the index signature matches the configured public key";
// Detail of the resources row when Package.swift lacks the declaration. It is a warning too, so
// every case that expects it still expects exit 0.
const std::string kResourcesMissing = "Package.swift does not seem to declare "
                                      "`.process(\"VelinKit/Core/Resources\")`; VelinKit's localised strings "
                                      "would be missing";

// A package whose target declares the kit's resources, with velin-button and
// its dependency velin-foundation installed from a local registry.
struct Installed : test::CommandFixture {
    // When `signingKey` holds a private key, the published index is signed with it, and
    // `--public-key` with the matching public key can then verify it. The setup uses EXPECT rather
    // than ASSERT, so a failed init or add is recorded and the test goes on to its own checks.
    explicit Installed(const std::optional<std::string>& signingKey = std::nullopt) {
        write("Package.swift", kDeclares);
        publish("1.0.0",
                {test::component("velin-foundation", {{"Core/Strings.swift", "let a = 1\n"}}),
                 test::component("velin-button",
                                 {{"Button/Button.swift", "struct B {}\n"}, {"Button/Style.swift", "s\n"}},
                                 {"velin-foundation"})},
                signingKey);
        // add installs velin-button together with its dependency velin-foundation, which gives the
        // "2 components" of the installed files row and the "2 items" of the registry row.
        EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
        EXPECT_EQ(run({"add", "velin-button"}).exitCode, 0);
    }
};

// One line of doctor's report. Only "ok" and "warning" get their own marks; any other status is
// shown as an error and fails the verdict.
struct Row {
    std::string status;
    std::string name;
    std::string detail;
};

// Builds the exact text doctor should print. Each name is padded to 24 characters and followed by
// one more space. "project" has 7 characters, so it gets 17 spaces of padding plus the separator,
// and its detail starts at the same column as that of "interrupted operations" (22 characters, 2
// spaces of padding). The healthy test pins this layout against literal output.
std::string textOf(const std::vector<Row>& rows) {
    std::string text;
    bool failed = false;
    for (const Row& row : rows) {
        const std::string mark = row.status == "ok" ? "\u2713" : row.status == "warning" ? "!" : "\u2717";
        text += mark + " " + row.name + std::string(24 - row.name.size(), ' ') + " " + row.detail + "\n";
        // Only an "error" row flips the verdict; any number of warnings still ends in "No blocking
        // problem.".
        failed = failed || row.status == "error";
    }
    return text + (failed ? "\nProblems were found.\n" : "\nNo blocking problem.\n");
}

// The rows of a run that loaded the configuration of `Installed`.
std::vector<Row> head(const test::CommandFixture& f) {
    return {{"ok", "project", "swiftPackage at " + f.project.string()},
            {"ok", "interrupted operations", "none"},
            {"ok", "configuration",
             "corvel.json: sources in Sources/App/VelinKit, themes in Sources/App/VelinKit/CustomThemes"}};
}

// The installed files row turns "error" only when a file is missing; modified files keep it "ok".
// For example, installed(1, 1) gives "error" with "2 components; 1 file(s) modified locally; 1
// missing".
Row installed(int modified, int missing, int components = 2) {
    return {missing > 0 ? "error" : "ok", "installed files",
            std::to_string(components) + " components; " + std::to_string(modified) +
                " file(s) modified locally; " + std::to_string(missing) + " missing"};
}

// Registry row for the fixture's own published registry: its two components and no themes.
// `suffix` is appended after the counts, such as " (from cache)" for --offline.
Row localRegistry(const test::CommandFixture& f, const std::string& suffix = "") {
    return {"ok", "registry", f.identity() + ": 2 items, 0 themes" + suffix};
}

const Row kResourcesOk{"ok", "resources", "the target declares VelinKit's resources"};
const Row kNotAuthenticated{"warning", "authenticity", kNoKey};

// The left operand is taken by value, so chained sums like `head(f) + std::vector{...}` build a
// new list and leave both operands unchanged.
std::vector<Row> operator+(std::vector<Row> rows, const std::vector<Row>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Runs doctor and checks its whole text, its exit code, an empty standard
// error and, unless the project holds a FIFO that a snapshot would wait on,
// a project left exactly as it was.
void expectReport(const test::CommandFixture& f, const std::vector<std::string>& arguments,
                  const std::vector<Row>& rows, int exitCode, const std::string& name, bool compare = true) {
    // The map stays empty when `compare` is false and is then never compared.
    const auto before = compare ? test::snapshot(f.project) : std::map<std::string, std::string>();
    const CLIOutcome outcome = f.run(arguments);
    EXPECT_EQ(outcome.standardOutput, textOf(rows)) << name;
    EXPECT_EQ(outcome.exitCode, exitCode) << name;
    // Failing checks must appear as rows on standard output, never as messages on standard error.
    EXPECT_EQ(outcome.standardError, "") << name;
    if (compare) {
        EXPECT_EQ(test::snapshot(f.project), before) << name;
    }
}

// Compares literal bytes rather than going through textOf, so a drift between textOf's padding and
// doctor's real layout shows up here first.
TEST(DoctorCommand, AHealthyProjectPadsEveryNameToOneColumn) {
    Installed f;
    const CLIOutcome outcome = f.run({"doctor"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput,
              "\u2713 project                  swiftPackage at " + f.project.string() +
                  "\n"
                  "\u2713 interrupted operations   none\n"
                  "\u2713 configuration            corvel.json: sources in Sources/App/VelinKit, themes in "
                  "Sources/App/VelinKit/CustomThemes\n"
                  "\u2713 installed files          2 components; 0 file(s) modified locally; 0 missing\n"
                  "\u2713 resources                the target declares VelinKit's resources\n"
                  "\u2713 registry                 " +
                  f.identity() +
                  ": 2 items, 0 themes\n"
                  "! authenticity             " +
                  kNoKey + "\n\nNo blocking problem.\n");
}

TEST(DoctorCommand, ProjectFilesAndResources) {
    // Each case gives the rows between "configuration" and "registry"; in the
    // lock file messages "<project>" stands for the project's path.
    struct Case {
        const char* name;
        std::function<void(const test::CommandFixture&)> prepare;
        std::vector<Row> lockRows;
        int exitCode;
        // Project kind shown in row 0; only the Xcode case changes it.
        std::string kind = "swiftPackage";
    };
    const Row resourcesMissing{"warning", "resources", kResourcesMissing};
    const Case cases[] = {
        {"nothing changed", [](const test::CommandFixture&) {}, {installed(0, 0), kResourcesOk}, 0},
        {"a modified file leaves the row ok",
         [](const test::CommandFixture& f) { f.write(kit("Button/Style.swift"), "mine\n"); },
         {installed(1, 0), kResourcesOk},
         0},
        {"a missing file is an error, and the later checks still run",
         [](const test::CommandFixture& f) {
             // The edited file alone would leave the row ok; the removed file makes it an error
             // with exit 1. The resources, registry and authenticity rows still follow.
             f.write(kit("Button/Style.swift"), "mine\n");
             fs::remove(f.project / kit("Core/Strings.swift"));
         },
         {installed(1, 1), kResourcesOk},
         1},
        {"no lock: nothing installed and no resources row",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.lock.json"); },
         {installed(0, 0, 0)},
         0},
        // A lock that is there but cannot be read is never taken for no lock.
        {"a directory where the lock belongs",
         test::putDirectoryAtLock,
         {{"error", "lock file", "Unsafe path \"corvel.lock.json\": a directory is in the way."}},
         1},
        {"a lock that cannot be read",
         test::makeLockUnreadable,
         {{"error", "lock file",
           "corvel.lock.json exists but could not be read (Too many levels of symbolic links). Nothing was "
           "changed."}},
         1},
        {"a directory in the way replaces both rows by the lock file row",
         [](const test::CommandFixture& f) {
             // A directory where an installed file is recorded turns the lock check into a single
             // "lock file" error row, and the resources row is gone as well.
             fs::remove(f.project / kit("Button/Style.swift"));
             fs::create_directories(f.project / kit("Button/Style.swift"));
         },
         {{"error", "lock file",
           "Unsafe path \"" + kit("Button/Style.swift") + "\": a directory is in the way."}},
         1},
        {"a lock that is not JSON",
         [](const test::CommandFixture& f) { f.write("corvel.lock.json", "{"); },
         {{"error", "lock file", "corvel.lock.json cannot be read: it is not valid JSON."}},
         1},
        {"a recorded file that cannot be read is an unexpected error of the lock check",
         [](const test::CommandFixture& f) {
             // A FIFO is not a regular file, so reading it fails with an error doctor has no
             // specific message for. It is reported under "lock file" with the absolute path.
             fs::remove(f.project / kit("Core/Strings.swift"));
             test::makeFifo(f.project / kit("Core/Strings.swift"));
         },
         {{"error", "lock file",
           "Unexpected error: not a regular file (<project>/" + kit("Core/Strings.swift") + ")"}},
         1},
        {"a package that does not declare the resources",
         [](const test::CommandFixture& f) { f.write("Package.swift", "// swift-tools-version:5.9\n"); },
         {installed(0, 0), resourcesMissing},
         0},
        {"a Package.swift that is not UTF-8 reads as empty",
         [](const test::CommandFixture& f) { f.write("Package.swift", kDeclares + "\xff\n"); },
         {installed(0, 0), resourcesMissing},
         0},
        {"an Xcode project has no resources row",
         [](const test::CommandFixture& f) {
             // Without Package.swift but with an .xcodeproj folder, the project is detected as
             // "xcodeProject" and no resources row is produced.
             fs::remove(f.project / "Package.swift");
             fs::create_directories(f.project / "App.xcodeproj");
         },
         {installed(0, 0)},
         0,
         "xcodeProject"},
        {"without the foundation there is no resources row",
         [](const test::CommandFixture& f) {
             // Renames velin-foundation's id inside the lock. The row still counts 2 components,
             // but the resources row disappears, so the resources check only runs when
             // velin-foundation is recorded.
             std::string lock = f.read("corvel.lock.json");
             const std::string from = "\"id\" : \"velin-foundation\"";
             f.write("corvel.lock.json",
                     lock.replace(lock.find(from), from.size(), "\"id\" : \"velin-other\""));
         },
         {installed(0, 0)},
         0},
    };
    // Each case builds a fresh Installed project, so what one case breaks never reaches the next.
    for (const Case& c : cases) {
        Installed f;
        c.prepare(f);
        std::vector<Row> rows = head(f);
        rows[0].detail = c.kind + " at " + f.project.string();
        for (Row row : c.lockRows) {
            // Replaces only the first "<project>"; 9 is the length of that placeholder.
            if (const auto at = row.detail.find("<project>"); at != std::string::npos)
                row.detail.replace(at, 9, f.project.string());
            rows.push_back(row);
        }
        // The registry and authenticity rows are appended in every case, which shows that no lock
        // failure stops the later checks.
        rows.push_back(localRegistry(f));
        rows.push_back(kNotAuthenticated);
        // A snapshot would wait on the FIFO.
        const bool holdsFifo = fs::is_fifo(f.project / kit("Core/Strings.swift"));
        expectReport(f, {"doctor"}, rows, c.exitCode, c.name, !holdsFifo);
    }
}

TEST(DoctorCommand, InterruptedOperationsAreCountedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const test::CommandFixture&)> prepare;
        std::string detail;
    };
    // Leftovers are looked for in the staging folder that FileTransaction uses, relative to the
    // project root.
    const fs::path staging(FileTransaction::stagingDirectoryName);
    const Case cases[] = {
        {"an interrupted transaction", [](const test::CommandFixture& f) { test::leaveInterruptedRun(f); },
         "1 found; the next add, update or remove rolls them back"},
        {"a folder and a hidden file",
         [&](const test::CommandFixture& f) {
             fs::create_directories(f.project / staging / "A1");
             // Each entry is counted, a plain dot-file as well as a folder, which gives "2 found".
             f.write((staging / ".hidden").string(), "x");
         },
         "2 found; the next add, update or remove rolls them back"},
        {"an empty staging folder",
         [&](const test::CommandFixture& f) { fs::create_directories(f.project / staging); }, "none"},
        {"a file in place of the staging folder",
         [&](const test::CommandFixture& f) { f.write(staging.string(), "x"); }, "none"},
        // What recovery would not touch is not reported as waiting for it.
        {"a symlink in place of the staging folder",
         [&](const test::CommandFixture& f) {
             fs::create_directories(f.project / "elsewhere" / "A1");
             // The relative target is resolved from the link's own folder, so the staging link
             // points at `<project>/elsewhere`, whose A1 folder is then not counted.
             fs::create_directory_symlink("elsewhere", f.project / staging);
         },
         "none"},
        {"a symlink beside a folder",
         [&](const test::CommandFixture& f) {
             fs::create_directories(f.project / staging / "A1");
             // B2 links to its sibling A1. Only the real folder is counted, giving "1 found".
             fs::create_directory_symlink("A1", f.project / staging / "B2");
         },
         "1 found; the next add, update or remove rolls them back"},
    };
    for (const Case& c : cases) {
        Installed f;
        c.prepare(f);
        std::vector<Row> rows =
            head(f) + std::vector{installed(0, 0), kResourcesOk, localRegistry(f), kNotAuthenticated};
        // Replaces the "none" row from head. Found leftovers give a warning, never an error, so
        // every case still expects exit 0.
        rows[1] = {c.detail == "none" ? "ok" : "warning", "interrupted operations", c.detail};
        // The snapshot check of expectReport shows that nothing was rolled back.
        expectReport(f, {"doctor"}, rows, 0, c.name);
    }
}

TEST(DoctorCommand, WithoutAConfigurationNothingAfterItRuns) {
    // A bare fixture with no init: there is no corvel.json, and removing Package.swift and Sources
    // leaves a project of kind "unknown", reported as a warning.
    test::CommandFixture f;
    fs::remove(f.project / "Package.swift");
    fs::remove_all(f.project / "Sources");
    // A lock and a registry that would fail their checks, were they run.
    f.write("corvel.lock.json", "{");
    const std::vector<Row> first = {{"warning", "project", "unknown at " + f.project.string()},
                                    {"ok", "interrupted operations", "none"}};
    // The missing registry and the broken lock would each give an error. Only three rows and exit
    // 0 are expected, so a missing configuration is a warning that skips every later check.
    expectReport(f, {"doctor", "--registry", "../nowhere"},
                 first + std::vector<Row>{{"warning", "configuration",
                                           "No corvel.json in " + f.project.string() + "."}},
                 0, "missing");

    f.write("corvel.json", "{ not json");
    expectReport(f, {"doctor"},
                 first + std::vector<Row>{{"error", "configuration",
                                           "corvel.json cannot be read: it is not valid JSON."}},
                 1, "malformed");

    // There, but not to be read: never "not initialized".
    fs::remove(f.project / "corvel.json");
    // A symlink named corvel.json that points to itself, so opening it loops. It must read as
    // "exists but could not be read", not as a missing configuration.
    fs::create_symlink("corvel.json", f.project / "corvel.json");
    expectReport(f, {"doctor"},
                 first + std::vector<Row>{{"error", "configuration",
                                           "corvel.json exists but could not be read (Too many levels of "
                                           "symbolic links). Nothing was changed."}},
                 1, "a link to itself");
    fs::remove(f.project / "corvel.json");
    // A directory at the configuration path is refused as an unsafe path rather than read as no
    // configuration.
    fs::create_directory(f.project / "corvel.json");
    expectReport(f, {"doctor"},
                 first + std::vector<Row>{{"error", "configuration",
                                           "Unsafe path \"corvel.json\": a directory is in the way."}},
                 1, "a directory");
}

TEST(DoctorCommand, RegistryAndAuthenticity) {
    // Two different private keys: the project's index is signed with `key`, and `otherKey`'s
    // public key is used to make the signature check fail.
    const std::string key = RegistrySignature::generatePrivateKey();
    const std::string otherKey = RegistrySignature::generatePrivateKey();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<std::vector<Row>(const test::CommandFixture&)> rows;
        int exitCode;
    };
    const Case cases[] = {
        {"a key on the command line",
         {"doctor", "--public-key", RegistrySignature::publicKey(key)},
         [](const test::CommandFixture& f) {
             return std::vector<Row>{localRegistry(f), {"ok", "authenticity", kAuthenticated}};
         },
         0},
        {"offline says from cache whatever the source",
         {"doctor", "--offline"},
         [](const test::CommandFixture& f) {
             return std::vector<Row>{localRegistry(f, " (from cache)"), kNotAuthenticated};
         },
         0},
        {"a signature that does not verify is an error",
         {"doctor", "--public-key", RegistrySignature::publicKey(otherKey)},
         [](const test::CommandFixture&) {
             // When the signature fails, the registry row is an error and no authenticity row
             // follows.
             return std::vector<Row>{
                 {"error", "registry",
                  "The signature of the registry index does not match the configured public key."}};
         },
         1},
        {"no registry directory is an error",
         {"doctor", "--registry", "../nowhere"},
         [](const test::CommandFixture&) {
             // A registry that cannot be loaded also drops the authenticity row.
             return std::vector<Row>{
                 {"error", "registry", "The registry directory \"../nowhere\" does not exist."}};
         },
         1},
        {"a network failure is a warning",
         {"doctor", "--registry", "https://registry.invalid/registry", "--offline"},
         [](const test::CommandFixture&) {
             // With --offline and an address whose index is not in the local cache, the failure is
             // a warning, so the run still exits 0.
             return std::vector<Row>{{"warning", "registry", "\"registry.json\" is not in the local cache."}};
         },
         0},
    };
    for (const Case& c : cases) {
        // A fresh project signed with `key` for each case, since the cases differ only in their
        // arguments.
        Installed f(key);
        expectReport(f, c.arguments, head(f) + std::vector{installed(0, 0), kResourcesOk} + c.rows(f),
                     c.exitCode, c.name);
    }
}

TEST(DoctorCommand, OutsideTextReachesTheTerminalWithoutControlCharacters) {
    Installed f;
    // A registry whose address sets the terminal's title and rings its bell.
    const std::string name = "reg\x1b]0;owned\x07istry";
    // Copies the published registry into a sibling folder whose name carries the escape sequence,
    // so `--registry ../<name>` reaches a working registry.
    fs::copy(f.registry, f.temp / name, fs::copy_options::recursive);
    const std::string folder = "file://" + fs::canonical(f.temp.path()).string() + "/";
    const std::vector<std::string> doctor = {"doctor", "--registry", "../" + name};
    // In text output only the control bytes (ESC and BEL) are removed; the printable part of the
    // sequence, "]0;owned", stays in the name.
    const Row registry{"ok", "registry", folder + "reg]0;ownedistry: 2 items, 0 themes"};
    expectReport(f, doctor,
                 head(f) + std::vector<Row>{installed(0, 0), kResourcesOk, registry, kNotAuthenticated}, 0,
                 "text");

    // JSON keeps the text whole: its writer escapes what a terminal would act on.
    const CLIOutcome outcome = f.run({"doctor", "--registry", "../" + name, "--json"});
    // The report is parsed with a size limit of 1 << 20, which is 1048576 bytes.
    const JSONValue report = RegistryJSON::parse(outcome.standardOutput, "report", 1 << 20);
    const JSONValue& rows = *(*report["result"])["checks"];
    // Index 5 is the registry row: project, interrupted operations, configuration, installed files
    // and resources come before it.
    const JSONValue& row = (*rows.arrayValue())[5];
    EXPECT_EQ(*row["name"]->stringValue(), "registry");
    EXPECT_EQ(*row["detail"]->stringValue(), folder + name + ": 2 items, 0 themes");
    // The JSON output holds the name whole, yet no raw ESC byte appears in it, because the writer
    // escapes it.
    EXPECT_EQ(outcome.standardOutput.find('\x1b'), std::string::npos);
}

// A source whose every fetch fails in a way no registry error describes.
struct BrokenSource : RegistrySource {
    std::string identity() const override { return "broken"; }
    std::string fetch(const std::string&, int64_t) override {
        throw std::runtime_error("the disk caught fire");
    }
};

TEST(DoctorCommand, AnUnexpectedErrorOrAnInterruptionBecomesTheRegistryRow) {
    Installed f;
    const auto before = test::snapshot(f.project);
    const std::vector<Row> rows = head(f) + std::vector{installed(0, 0), kResourcesOk};

    // Calls CLI::run directly to inject the broken source, with HOME pointed at the fixture's
    // temporary folder.
    CLIOutcome outcome =
        CLI::run({"doctor"}, f.project, {{"HOME", f.temp.path().string()}}, std::make_shared<BrokenSource>());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(
        outcome.standardOutput,
        textOf(rows + std::vector<Row>{{"error", "registry", "Unexpected error: the disk caught fire"}}));
    EXPECT_EQ(outcome.standardError, "");

    // An interruption of the index fetch is reported, not passed on as exit 130.
    const auto cancelled = std::make_shared<CancellationToken>();
    // The token is cancelled before the run starts. The checks before the registry still give
    // their normal rows, so the cancellation only shows when the index is fetched.
    cancelled->cancel();
    outcome = f.run({"doctor", "--registry", "https://registry.invalid/registry"}, std::nullopt, cancelled);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.standardOutput,
              textOf(rows + std::vector<Row>{{"error", "registry", "Interrupted. No change was kept."}}));
    EXPECT_EQ(outcome.standardError, "");
    // After both runs, the project is byte for byte what it was before the first one.
    EXPECT_EQ(test::snapshot(f.project), before);
}

TEST(DoctorCommand, JsonListsTheChecksAndOkFollowsTheErrors) {
    Installed f;
    // Builds the expected report with the same encoder the command uses, so the output is compared
    // byte for byte. Each check is an object with its detail, name and status.
    const auto expected = [&f](bool ok, const std::vector<Row>& rows) {
        JSONValue::Array checks;
        for (const Row& row : rows)
            checks.push_back(
                JSONValue::object({{"detail", row.detail}, {"name", row.name}, {"status", row.status}}));
        return CLI::encode(
            JSONValue::object({{"command", "doctor"},
                               {"ok", ok},
                               {"result", JSONValue::object({{"checks", JSONValue(checks)}})}}));
    };
    // A modified file keeps the installed files row ok, so "ok" is true and the exit code is 0.
    f.write(kit("Button/Style.swift"), "mine\n");
    CLIOutcome outcome = f.run({"doctor", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardOutput,
              expected(true, head(f) + std::vector{installed(1, 0), kResourcesOk, localRegistry(f),
                                                   kNotAuthenticated}));

    // A missing file makes that row an error, which sets "ok" to false and the exit code to 1. The
    // earlier edit is still counted as modified.
    fs::remove(f.project / kit("Button/Button.swift"));
    outcome = f.run({"doctor", "--json"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.standardOutput,
              expected(false, head(f) + std::vector{installed(1, 1), kResourcesOk, localRegistry(f),
                                                    kNotAuthenticated}));
    EXPECT_EQ(outcome.standardError, "");
}

} // namespace
} // namespace corvel
