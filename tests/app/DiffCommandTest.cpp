// corvel diff over the whole command line: missing and modified files in both
// forms, the diff from the registry copy of the installed version to the
// local file, the cases that show no diff, the refusals, and that the
// registry is not read while nothing is modified.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CommandFixture.h"
#include "app/Rendering.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

// Four lines, so a hunk covering the whole of Button.swift counts 4 on each side.
const std::string kButton = "struct Button {\n    var title: String\n    var role: Role\n}\n";
const std::string kStyle = "enum Style {\n    case plain\n}\n";
const std::string kTokens = "let spacing = 8\n";

// Only Button.swift's content varies between releases; velin-core and Style.swift stay fixed.
void publishRelease(const test::CommandFixture& f, const std::string& version, const std::string& button) {
    f.publish(version, {test::component("velin-core", {{"Core/Tokens.swift", kTokens}}),
                        test::component("velin-button",
                                        {{"Button/Button.swift", button}, {"Button/Style.swift", kStyle}},
                                        {"velin-core"})});
}

struct Installed : test::CommandFixture {
    Installed() {
        publishRelease(*this, "1.0.0", kButton);
        EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
        // velin-button depends on velin-core, so adding it installs both components at 1.0.0.
        EXPECT_EQ(run({"add", "velin-button"}).exitCode, 0);
    }
    // From here on, any read of the registry index fails.
    void breakIndex() const { test::writeFile(registry / "registry.json", "not json"); }
};

// For example, header("X") gives "--- registry/X (1.0.0)" and "+++ local/X" on separate lines, so
// the registry copy is the old side.
std::string header(const std::string& path, const std::string& version = "1.0.0") {
    return "--- registry/" + path + " (" + version + ")\n+++ local/" + path + "\n";
}

TEST(DiffCommand, ShowsMissingAndModifiedFilesFromRegistryToLocal) {
    Installed f;
    const std::string button = kit("Button/Button.swift");
    const std::string tokens = kit("Core/Tokens.swift");
    f.write(button, "struct Button {\n    var title: String // mine\n    var role: Role\n}\n");
    fs::remove(f.project / kit("Button/Style.swift"));
    f.write(tokens, "let spacing = 8\nlet extra = 1\n");

    // One line changes among four: the hunk spans four lines on each side, with the old line
    // removed and the new one added.
    const std::string buttonDiff = header(button) +
                                   "@@ -1,4 +1,4 @@\n struct Button {\n-    var title: String\n"
                                   "+    var title: String // mine\n     var role: Role\n }\n";
    // One line becomes two, so the new side counts 2 lines.
    const std::string tokensDiff = header(tokens) + "@@ -1,1 +1,2 @@\n let spacing = 8\n+let extra = 1\n";
    // Two spaces after "missing" make it nine characters, the same width as "modified ".
    const std::string missing = "missing  " + kit("Button/Style.swift") + "\n";

    const auto before = test::snapshot(f.project);
    CLIOutcome outcome = f.run({"diff"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // With no names given, velin-button's entries come first, its files by path, then
    // velin-core's.
    EXPECT_EQ(outcome.standardOutput, buttonDiff + missing + tokensDiff);
    // diff must leave every file of the project exactly as it was.
    EXPECT_EQ(test::snapshot(f.project), before);

    // Named components in the order given, a repeat reported twice.
    outcome = f.run({"diff", "velin-core", "velin-button", "velin-core"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, tokensDiff + buttonDiff + missing + tokensDiff);

    const auto change = [](const std::string& id, const std::string& path, const std::string& state,
                           const std::string& diff) {
        // Keys are listed alphabetically. A missing file has an empty diff.
        return JSONValue::object({{"diff", diff}, {"id", id}, {"path", path}, {"state", state}});
    };
    outcome = f.run({"diff", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(
        outcome.standardOutput,
        CLI::encode(JSONValue::object(
            {{"command", "diff"},
             {"ok", true},
             {"result", JSONValue::object(
                            {{"changes", JSONValue::Array{
                                             change("velin-button", button, "modified", buttonDiff),
                                             change("velin-button", kit("Button/Style.swift"), "missing", ""),
                                             change("velin-core", tokens, "modified", tokensDiff),
                                         }}})}})));
    EXPECT_EQ(test::snapshot(f.project), before);
}

TEST(DiffCommand, ModifiedFilesWithoutAShownDiff) {
    struct Case {
        const char* name;
        std::function<void(const test::CommandFixture&)> change;
        std::string standardOutput;
        std::string diff;
    };
    const std::string style = kit("Button/Style.swift");
    // Each case makes Style.swift differ from the registry copy in a way that counts as modified.
    // The first three give no diff text in either form. In the invalid UTF-8 case, the two bad
    // bytes show as one U+FFFD and the diff text is the same in both forms.
    const Case cases[] = {
        {"carriage returns only",
         [&](const test::CommandFixture& f) { f.write(style, "enum Style {\r\n    case plain\r\n}\r\n"); },
         "modified " + style + "\n", ""},
        {"final line feed only",
         [&](const test::CommandFixture& f) { f.write(style, "enum Style {\n    case plain\n}"); },
         "modified " + style + "\n", ""},
        {"no counterpart under another sources folder",
         [&](const test::CommandFixture& f) {
             f.write(style, "mine\n");
             std::string config = f.read("corvel.json");
             // 21 is the length of Sources/App/VelinKit" including its closing quote, so exactly
             // that value becomes Sources/Other/VelinKit".
             config.replace(config.find("Sources/App/VelinKit\""), 21, "Sources/Other/VelinKit\"");
             f.write("corvel.json", config);
         },
         "modified " + style + "\n", ""},
        {"not UTF-8",
         [&](const test::CommandFixture& f) { f.write(style, "enum Style {\n    case pl\xE2\x82n\n}\n"); },
         header(style) + "@@ -1,3 +1,3 @@\n enum Style {\n-    case plain\n+    case pl\uFFFDn\n }\n",
         header(style) + "@@ -1,3 +1,3 @@\n enum Style {\n-    case plain\n+    case pl\uFFFDn\n }\n"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh fixture, so no case sees another's edits.
        Installed f;
        c.change(f);
        CLIOutcome outcome = f.run({"diff"});
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, c.standardOutput) << c.name;
        outcome = f.run({"diff", "--json"});
        const JSONValue change = JSONValue::object(
            {{"diff", c.diff}, {"id", "velin-button"}, {"path", style}, {"state", "modified"}});
        EXPECT_EQ(outcome.standardOutput,
                  CLI::encode(JSONValue::object(
                      {{"command", "diff"},
                       {"ok", true},
                       {"result", JSONValue::object({{"changes", JSONValue::Array{change}}})}})))
            << c.name;
    }
}

TEST(DiffCommand, ComparesWithTheInstalledVersionAndReadsTheRegistryOnlyForModifiedFiles) {
    Installed f;
    // A newer release does not change what the installed files are compared with.
    publishRelease(f, "1.1.0", "struct Button {}\n");
    const std::string button = kit("Button/Button.swift");
    f.write(button, kButton + "// mine\n");
    EXPECT_EQ(f.run({"diff", "velin-button"}).standardOutput,
              header(button) +
                  "@@ -2,3 +2,4 @@\n     var title: String\n     var role: Role\n }\n+// mine\n");

    // Unchanged and missing files need no registry at all.
    f.write(button, kButton);
    fs::remove(f.project / kit("Core/Tokens.swift"));
    // Now the only change is a missing file, so a successful run with a broken index shows the
    // index is never read.
    f.breakIndex();
    CLIOutcome outcome = f.run({"diff"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, "missing  " + kit("Core/Tokens.swift") + "\n");
    // Without the lock nothing counts as installed, so there is nothing to compare.
    fs::remove(f.project / "corvel.lock.json");
    outcome = f.run({"diff"});
    EXPECT_EQ(outcome.standardOutput, "No local change.\n");
    // The literal is the encoder's form of an empty array: the brackets on separate lines with a
    // blank line between them.
    EXPECT_EQ(
        f.run({"diff", "--json"}).standardOutput,
        "{\n  \"command\" : \"diff\",\n  \"ok\" : true,\n  \"result\" : {\n    \"changes\" : [\n\n    ]\n"
        "  }\n}\n");
}

TEST(DiffCommand, RefusalsReportOnlyTheError) {
    struct Case {
        const char* name;
        std::function<void(const Installed&)> prepare;
        std::vector<std::string> arguments;
        int exitCode;
        std::string standardError;
    };
    const std::string style = kit("Button/Style.swift");
    const auto modify = [&](const Installed& f) { f.write(style, "mine\n"); };
    // Each case gives only the start of its error. The second case shows that a control character
    // in a name is dropped from the message.
    const Case cases[] = {
        // Earlier output is dropped, and there is no hint.
        {"not installed",
         modify,
         {"diff", "velin-button", "velin-x"},
         6,
         "error: \"velin-x\" is not installed.\n"},
        {"not an identifier", modify, {"diff", "Velin\x01X"}, 6, "error: \"VelinX\" is not installed.\n"},
        {"a directory in the way",
         [&](const Installed& f) {
             fs::remove(f.project / style);
             // A directory now stands at the path of an installed file.
             fs::create_directories(f.project / style);
         },
         {"diff"},
         7,
         "error: Unsafe path \"" + style + "\": a directory is in the way.\n"},
        {"an index that cannot be read",
         [&](const Installed& f) {
             // The modification makes diff need the registry copy, and so read the index. With
             // only unchanged files it would not read it.
             modify(f);
             f.breakIndex();
         },
         {"diff"},
         7,
         "error: The registry index cannot be read: "},
        {"the installed version withdrawn",
         [&](const Installed& f) {
             modify(f);
             // The registry is rebuilt holding only 2.0.0, so the installed 1.0.0 is no longer
             // published.
             fs::remove_all(f.registry);
             fs::create_directories(f.registry);
             publishRelease(f, "2.0.0", kButton);
         },
         {"diff"},
         6,
         "error: "},
        {"no configuration",
         [](const Installed& f) { fs::remove(f.project / "corvel.json"); },
         {"diff"},
         6,
         "error: No corvel.json in "},
        {"a lock that is there but cannot be read",
         [&](const Installed& f) {
             modify(f);
             test::makeLockUnreadable(f);
         },
         {"diff"},
         1,
         test::unreadableLockError},
        {"a directory at the lock",
         [&](const Installed& f) {
             modify(f);
             test::putDirectoryAtLock(f);
         },
         {"diff"},
         7,
         test::directoryAtLockError},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh fixture, so the prepared damage does not carry over.
        Installed f;
        c.prepare(f);
        const CLIOutcome outcome = f.run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
        // A refusal writes nothing to standard output, even when earlier components had changes to
        // show.
        EXPECT_EQ(outcome.standardOutput, "") << c.name;
        // rfind at position 0 is a prefix test, so a case may give just the start of the message,
        // such as "error: ".
        EXPECT_EQ(outcome.standardError.rfind(c.standardError, 0), 0u)
            << c.name << ": " << outcome.standardError;
    }
}

} // namespace
} // namespace corvel
