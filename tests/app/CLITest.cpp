/*
 * Runs CLI::run in the test process and checks the exit status and exact bytes on each stream for
 * help, version, usage errors and paths that cannot be resolved. It also checks the rendering
 * calls CLI::failure, CLI::success and CLI::encode on their own, and that every command in
 * ArgumentParser's table has an entry in Dispatch. Expected help text is taken from
 * ArgumentParser, so these tests follow its wording instead of copying it.
 */
#include "app/CLI.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"

#include "app/Dispatch.h"
#include "app/Rendering.h"
#include "cli/ArgumentParser.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

using test::TempDir;

std::string generalHelp() {
    return ArgumentParser::helpText();
}

// Builds the JSON error envelope with its keys in sorted order and details null. `hint` is
// inserted as raw JSON, so callers pass either a quoted string or the literal null.
std::string jsonError(const std::string& code, const std::string& message, const std::string& hint) {
    return "{\n  \"error\" : {\n    \"code\" : \"" + code +
           "\",\n    \"details\" : null,\n    \"hint\" : " + hint + ",\n    \"message\" : \"" + message +
           "\"\n  },\n  \"ok\" : false\n}\n";
}

const std::string kHelpHint = "Run `corvel --help`.";

struct Case {
    std::vector<std::string> arguments;
    CLIOutcome expected;
};

TEST(CLI, AnswersHelpVersionAndUsageErrorsWithExactBytes) {
    TempDir dir;
    test::writeFile(dir / "file.txt", "x");
    // Dereferences the optional help without checking, so "add" must be a command that has help.
    const std::string addHelp = *ArgumentParser::help("add");
    // A command that runs to an error of its own, without the network: list
    // over an empty registry directory.
    std::filesystem::create_directory(dir / "empty");
    // A registry directory that exists but holds no registry.json gives this error with exit 6,
    // and needs no network.
    const std::string noIndex = "error: The registry has no file \"registry.json\".\n";
    // Among these cases, --version wins over --help, and a control byte in a --cwd value does not
    // appear in the JSON message, which shows "nowhere".
    const Case cases[] = {
        {{}, {0, generalHelp(), ""}},
        {{"--help"}, {0, generalHelp(), ""}},
        {{"-h", "list"}, {0, *ArgumentParser::help("list"), ""}},
        {{"--version"}, {0, "corvel 1.0.0\n", ""}},
        {{"--help", "--version"}, {0, "corvel 1.0.0\n", ""}},
        {{"--version", "--json"},
         {0,
          "{\n  \"command\" : \"version\",\n  \"ok\" : true,\n  \"result\" : {\n    \"schemaVersion\" : 1,\n"
          "    \"version\" : \"1.0.0\"\n  }\n}\n",
          ""}},
        // --version after a command without that value option is the ignored flag.
        {{"list", "--version", "--registry", "empty"}, {6, "", noIndex}},
        {{"add", "velin-button", "--version"},
         {2, "", "error: Option --version needs a value.\nhint: " + kHelpHint + "\n"}},
        // Help wins before the project or --cwd is looked at.
        {{"add", "--help", "--cwd", "missing"}, {0, addHelp, ""}},
        {{"--cwd", "nowhere", "list"},
         {2, "", "error: --cwd \"nowhere\" is not a directory.\nhint: " + kHelpHint + "\n"}},
        {{"--cwd", "file.txt", "list"},
         {2, "", "error: --cwd \"file.txt\" is not a directory.\nhint: " + kHelpHint + "\n"}},
        {{"--cwd", "no\x01where", "list", "--json"},
         {2, jsonError("usage", "--cwd \\\"nowhere\\\" is not a directory.", "\"" + kHelpHint + "\""), ""}},
        {{"--cwd", ".", "list", "--registry", "empty"}, {6, "", noIndex}},
        {{"--bogus", "--json"},
         {2, jsonError("usage", "Unknown option --bogus.", "\"" + kHelpHint + "\""), ""}},
        // "--json" as the value of another option still selects JSON mode.
        {{"--registry", "--json", "list"},
         {6, jsonError("registry_not_found", "The registry directory \\\"--json\\\" does not exist.", "null"),
          ""}},
        {{"frobnicate"}, {2, "", "error: Unknown command \"frobnicate\".\nhint: " + kHelpHint + "\n"}},
    };
    // Joins the arguments, each followed by a space, to label the case in a failure.
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.arguments)
            line += a + " ";
        SCOPED_TRACE(line);
        const CLIOutcome outcome = CLI::run(c.arguments, dir.path(), {});
        EXPECT_EQ(outcome.exitCode, c.expected.exitCode);
        EXPECT_EQ(outcome.standardOutput, c.expected.standardOutput);
        EXPECT_EQ(outcome.standardError, c.expected.standardError);
    }
}

// A path that cannot be resolved (a name over 255 bytes, a whole path over
// 4096, a loop of links or a path through one) names no directory: --cwd is
// refused as a usage error and a local registry is not found, whether it comes
// from --registry or from corvel.json.
TEST(CLI, APathThatCannotBeResolvedNamesNoDirectory) {
    test::CommandFixture f;
    f.publish("1.0.0", {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"}})});
    ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    const std::string configuration = f.read("corvel.json");
    // The link points at itself, so any path through "loop" cannot be resolved.
    std::filesystem::create_symlink("loop", f.project / "loop");
    // Within the limit of an argument (4096 bytes) and of a name, but over
    // 4096 bytes once joined to the project's path.
    std::string deep;
    // Twenty names of 199 bytes plus a slash make 4000 bytes, plus 90 gives 4090. That is under
    // the 4096-byte argument limit with every name under 255 bytes, but the path passes 4096 once
    // joined to the project's path.
    for (int i = 0; i < 20; ++i)
        deep += std::string(199, 'd') + "/";
    deep += std::string(90, 'd');

    const struct {
        std::string path;
        // The deep path is kept out of corvel.json because it is over that 2048-byte limit.
        bool inConfiguration; // corvel.json holds no registry address over 2048 bytes
    } cases[] = {
        {std::string(256, 'n'), true},
        {std::string(256, 'n') + "/below", true},
        {deep, false},
        {"loop", true},
        {"loop/below", true},
    };
    for (const auto& [path, inConfiguration] : cases) {
        SCOPED_TRACE(path.substr(0, 40) + " (" + std::to_string(path.size()) + " bytes)");
        // Messages quote at most the first 120 bytes of the path, so a 256-byte name is shown as
        // 120 'n's.
        const std::string shown = path.substr(0, 120);
        const std::string notFound = "error: The registry directory \"" + shown + "\" does not exist.\n";

        const CLIOutcome cwd = f.run({"--cwd", path, "list"});
        EXPECT_EQ(cwd.exitCode, 2);
        EXPECT_EQ(cwd.standardOutput, "");
        EXPECT_EQ(cwd.standardError,
                  "error: --cwd \"" + shown + "\" is not a directory.\nhint: " + kHelpHint + "\n");

        const CLIOutcome option = f.run({"list", "--registry", path});
        EXPECT_EQ(option.exitCode, 6);
        EXPECT_EQ(option.standardOutput, "");
        EXPECT_EQ(option.standardError, notFound);

        if (!inConfiguration)
            continue;
        std::string changed = configuration;
        // Puts the path in place of the registry address, then restores corvel.json before the
        // assertions, so a failing case does not leave a broken configuration for the next one.
        changed.replace(changed.find("../registry"), std::string("../registry").size(), path);
        f.write("corvel.json", changed);
        const CLIOutcome configured = f.run({"add", "velin-core"});
        f.write("corvel.json", configuration);
        EXPECT_EQ(configured.exitCode, 6);
        EXPECT_EQ(configured.standardOutput, "");
        EXPECT_EQ(configured.standardError, notFound);
    }
}

TEST(CLI, JsonHelpCarriesTheGeneralHelpText) {
    // --json with no command is a help request answered in JSON, and "/" as the directory shows no
    // project is read.
    const CLIOutcome outcome = CLI::run({"--json"}, "/", {});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError, "");
    const JSONValue expected = JSONValue::object({
        {"command", "help"},
        {"ok", true},
        {"result", JSONValue::object({{"help", generalHelp()}})},
    });
    // The expected bytes come from CLI::encode itself, so only the object's content is checked,
    // not its layout.
    EXPECT_EQ(outcome.standardOutput, CLI::encode(expected));
}

TEST(CLI, EveryCommandOfTheTableIsDispatched) {
    for (const CommandRow& command : ArgumentParser::commands())
        EXPECT_TRUE(Dispatch::find(command.name)) << command.name;
    // Pins the table at 12 commands, so adding or dropping one must update this test.
    EXPECT_EQ(ArgumentParser::commands().size(), 12u);
}

TEST(Rendering, TextFailurePutsDetailsBetweenMessageAndHint) {
    // Text mode with ExitCode::conflict, which these outcomes show as status 3.
    const auto render = [](std::optional<std::string> hint, std::optional<std::string> details) {
        return CLI::failure(CLIError("c", "Broken.", std::move(hint), std::move(details), ExitCode::conflict),
                            false);
    };
    // Non-empty details go after a blank line and before the hint, empty details are left out, an
    // empty hint still prints "hint: ", and an absent hint prints nothing.
    EXPECT_EQ(render("b", "a"), (CLIOutcome{3, "", "error: Broken.\n\na\nhint: b\n"}));
    EXPECT_EQ(render("b", ""), (CLIOutcome{3, "", "error: Broken.\nhint: b\n"}));
    EXPECT_EQ(render("", std::nullopt), (CLIOutcome{3, "", "error: Broken.\nhint: \n"}));
    EXPECT_EQ(render(std::nullopt, std::nullopt), (CLIOutcome{3, "", "error: Broken.\n"}));
}

// The stray \xff, the truncated \xc3 and the truncated \xe2\x80 each become one U+FFFD.
TEST(Rendering, TextReportsAreValidUTF8) {
    // A path taken from the disk may carry bytes that are not UTF-8; what is
    // printed is text, with each ill-formed sequence replaced.
    EXPECT_EQ(CLI::failure(CLIError("c",
                                    "No corvel.json in /p/a\xff"
                                    "b.",
                                    "h\xc3", "d\xe2\x80", ExitCode::notFound),
                           false),
              (CLIOutcome{6, "", "error: No corvel.json in /p/a\uFFFDb.\n\nd\uFFFD\nhint: h\uFFFD\n"}));
    // The literal is split so that "b" is not read as part of the \xff hex escape.
    const CommandOutput output("sources: a\xff"
                               "b\n",
                               JSONValue::object({}), ExitCode::success);
    EXPECT_EQ(CLI::success(output, "init", false), (CLIOutcome{0, "sources: a\uFFFDb\n", ""}));
}

TEST(Rendering, JsonFailureKeepsAbsentMembersAsNullAndEmptyDetailsAsText) {
    // In JSON mode an absent hint becomes null, while empty details stay an empty string. The em
    // dash is written as is, and the quotes are escaped.
    const CLIOutcome outcome =
        CLI::failure(CLIError("c", "a/b \u2014 \"q\"", std::nullopt, "", ExitCode::integrity), true);
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.standardOutput,
              "{\n  \"error\" : {\n    \"code\" : \"c\",\n    \"details\" : \"\",\n"
              "    \"hint\" : null,\n    \"message\" : \"a/b \u2014 \\\"q\\\"\"\n  },\n"
              "  \"ok\" : false\n}\n");
}

TEST(Rendering, ResultWithAFailingExitCodeIsStillAResult) {
    const CommandOutput output("2 files missing\n", JSONValue::object({{"missing", 2}}), ExitCode::integrity);
    // A success carrying a failing exit code still reports "ok" false in JSON and keeps status 4.
    EXPECT_EQ(CLI::success(output, "verify", false), (CLIOutcome{4, "2 files missing\n", ""}));
    EXPECT_EQ(CLI::success(output, "verify", true),
              (CLIOutcome{
                  4,
                  "{\n  \"command\" : \"verify\",\n  \"ok\" : false,\n  \"result\" : {\n    \"missing\" : 2\n"
                  "  }\n}\n",
                  ""}));
}

TEST(Rendering, UnwritableValueFallsBackToTheFixedObject) {
    // For a bare 1.5 value, encode gives the compact fixed object instead of the value.
    EXPECT_EQ(CLI::encode(JSONValue::number(1.5)), "{\"ok\":false}\n");
}

} // namespace
} // namespace corvel
