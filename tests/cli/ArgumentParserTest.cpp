/*
 * Runs a table of command lines through ArgumentParser::parse. Each Case pairs arguments with
 * either the expected ParsedArguments or the expected CLIError. Generic usage errors carry a "Run
 * `corvel --help`." hint, while argument-count errors carry the command's usage line. The table
 * covers global and per-command options, positional counts, "--", short options, the order of
 * end-of-line checks and the byte length limit. The parser must refuse with the exact message and
 * hint shown. A second test covers ParsedArguments accessors and equality.
 */
#include "cli/ArgumentParser.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/CLIError.h"

namespace corvel {
namespace {

using Args = std::vector<std::string>;

// Fields are given in the order command, positionals, flags, options; flags are a set, so a flag
// given twice still appears once.
ParsedArguments parsed(std::string command, Args positionals = {}, std::set<std::string> flags = {},
                       std::map<std::string, std::string> options = {}) {
    return {std::move(command), std::move(positionals), std::move(flags), std::move(options)};
}

CLIError usage(std::string message) {
    return CLIError::usage(std::move(message), "Run `corvel --help`.");
}

// Count errors put the command's full usage line in the hint.
CLIError count(std::string message, const std::string& usageLine) {
    return CLIError::usage(std::move(message), "Usage: " + usageLine);
}

// Produces distinct ids "id-0" to "id-(n-1)", used to hit the 64-argument limit exactly and one
// past it.
Args ids(std::size_t n) {
    Args out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back("id-" + std::to_string(i));
    return out;
}

Args concat(Args head, const Args& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Builds the trace label, cutting arguments longer than 40 bytes so the 4096-byte cases stay
// readable.
std::string show(const Args& args) {
    std::string out;
    for (const std::string& a : args)
        out += (out.empty() ? "[" : " [") + (a.size() > 40 ? a.substr(0, 40) + "..." : a) + "]";
    return out;
}

struct Case {
    Args arguments;
    std::variant<ParsedArguments, CLIError> expected;
};

TEST(ArgumentParser, ParsesOrRefusesEachCommandLine) {
    // 4096 bytes is accepted and 4097 refused, so the limit is at most 4096.
    const std::string maxArg(4096, 'a');
    const std::string overArg(4097, 'a');
    // 1400 euro signs of 3 UTF-8 bytes each make 4200 bytes; this is refused although it is only
    // 1400 characters, because length is counted in bytes.
    std::string euros;
    for (int i = 0; i < 1400; ++i)
        euros += "\u20ac";
    // 300 'w' with a tab and DEL before every 50th; the expected message shows 120 'w', so control
    // characters are dropped and the echoed name is cut to 120.
    std::string longWord;
    for (int i = 0; i < 300; ++i)
        longWord += (i % 50 == 0) ? "\t\x7f"
                                    "w"
                                  : "w";

    const Case cases[] = {
        // Global flags and options, no command.
        {{}, parsed("")},
        {{"--json"}, parsed("", {}, {"json"})},
        {{"--version"}, parsed("", {}, {"version"})},
        {{"--version", "--help", "-h", "--offline"}, parsed("", {}, {"version", "help", "offline"})},
        {{"--registry="}, parsed("", {}, {}, {{"registry", ""}})},
        {{"--registry=a=b"}, parsed("", {}, {}, {{"registry", "a=b"}})},
        {{"--json=1"}, usage("Option --json does not take a value.")},
        {{"--=x"}, usage("Unknown option --.")},
        {{"--"}, parsed("")},

        // A pending value takes whatever comes next.
        {{"--registry", "--json"}, parsed("", {}, {}, {{"registry", "--json"}})},
        {{"--cwd", "-h", "--timeout", "--"}, parsed("", {}, {}, {{"cwd", "-h"}, {"timeout", "--"}})},
        {{"--public-key", "-x", "add", "a"}, parsed("add", {"a"}, {}, {{"public-key", "-x"}})},
        {{"--registry", "r", "--registry=s"}, usage("Option --registry is given twice.")},
        {{"--registry", "--registry", "--registry"}, usage("Option --registry is given twice.")},

        // Command words and their positionals.
        {{"add"},
         count("`corvel add` takes 1 to 64 arguments.",
               "corvel add <id>\u2026 [--version <x.y.z>] [--dry-run] [--overwrite] [--write-incoming]")},
        {{"add", "--help"}, parsed("add", {}, {"help"})},
        {{"add", "-h"}, parsed("add", {}, {"help"})},
        {{"info", "a", "b"},
         count("`corvel info` takes 1 argument.", "corvel info <id> [--version <x.y.z>]")},
        {{"info", "a", "b", "--help"}, parsed("info", {"a", "b"}, {"help"})},
        {{"init", "x"},
         count("`corvel init` takes no argument.",
               "corvel init [--path <dir>] [--themes-path <dir>] [--force]")},
        {{"theme", "list", "x"}, count("`corvel theme list` takes no argument.", "corvel theme list")},
        {{"remove"},
         count("`corvel remove` takes 1 to 64 arguments.",
               "corvel remove <id>\u2026 [--dry-run] [--force] [--prune]")},
        {{"update"}, parsed("update")},
        {concat({"diff"}, ids(64)), parsed("diff", ids(64))},
        {concat({"diff"}, ids(65)),
         count("`corvel diff` takes at most 64 arguments.", "corvel diff [<id>\u2026]")},
        {{"-h", "verify", "extra"}, parsed("verify", {"extra"}, {"help"})},
        {{"theme", "add", "a", "b"}, parsed("theme add", {"a", "b"})},
        {{"ADD"}, usage("Unknown command \"ADD\".")},
        {{""}, usage("Unknown command \"\".")},
        {{"-"}, usage("Unknown command \"-\".")},
        {{"add", "-"}, parsed("add", {"-"})},
        {{longWord}, usage("Unknown command \"" + std::string(120, 'w') + "\".")},

        // "theme" waits for its subcommand.
        {{"theme"}, usage("`corvel theme` needs a subcommand: add or list.")},
        {{"theme", "--help"}, usage("`corvel theme` needs a subcommand: add or list.")},
        {{"theme", "foo"}, usage("Unknown command \"theme foo\".")},
        {{"theme", "--dry-run", "add", "x"}, usage("Unknown option --dry-run for `corvel theme`.")},
        {{"theme", "--json", "list"}, parsed("theme list", {}, {"json"})},

        // "--" makes every later argument a word, a command word included.
        {{"--", "add", "-x"}, parsed("add", {"-x"})},
        {{"add", "--", "--force", "-h"}, parsed("add", {"--force", "-h"})},
        {{"--", "theme", "add", "--", "a"}, parsed("theme add", {"--", "a"})},

        // Options of a command exist only once its word has been read.
        {{"info", "velin-button", "--version", "1.2.0"},
         parsed("info", {"velin-button"}, {}, {{"version", "1.2.0"}})},
        {{"--version", "add", "velin-button"}, parsed("add", {"velin-button"}, {"version"})},
        {{"list", "--version"}, parsed("list", {}, {"version"})},
        {{"theme", "add", "--version", "2.0.0", "t"}, parsed("theme add", {"t"}, {}, {{"version", "2.0.0"}})},
        {{"add", "x", "--version=1.0.0", "--version", "2.0.0"}, usage("Option --version is given twice.")},
        {{"list", "--themes", "--themes", "--kind=k"}, parsed("list", {}, {"themes"}, {{"kind", "k"}})},
        {{"add", "x", "--overwrite=yes"}, usage("Option --overwrite does not take a value.")},
        {{"--dry-run", "add", "x"}, usage("Unknown option --dry-run.")},
        {{"add", "x", "--prune"}, usage("Unknown option --prune for `corvel add`.")},
        {{"add", "--bogus", "--help"}, usage("Unknown option --bogus for `corvel add`.")},
        {{"--" + std::string(200, 'n') + "=v"}, usage("Unknown option --" + std::string(120, 'n') + ".")},
        {{"export", "--format", "json", "--theme", "t", "--output=out", "--overwrite", "--cwd", "/p"},
         parsed("export", {}, {"overwrite"},
                {{"format", "json"}, {"theme", "t"}, {"output", "out"}, {"cwd", "/p"}})},

        // Short options.
        {{"-v"}, usage("Unknown option \"-v\".")},
        {{"-hx"}, usage("Unknown option \"-hx\".")},
        {{"add", "x", "-\x01q"}, usage("Unknown option \"-q\".")},

        // End rules run in order: missing value, then missing subcommand, then the count.
        {{"add", "velin-button", "--version"}, usage("Option --version needs a value.")},
        {{"theme", "--registry"}, usage("Option --registry needs a value.")},
        {{"add", "--cwd"}, usage("Option --cwd needs a value.")},

        // Argument length in UTF-8 bytes.
        {{"add", maxArg}, parsed("add", {maxArg})},
        {{"add", overArg}, usage("An argument is too long.")},
        {{"--registry", overArg}, usage("An argument is too long.")},
        {{"add", "--", overArg}, usage("An argument is too long.")},
        {{"add", euros}, usage("An argument is too long.")},
    };

    // Each case runs independently; a wrong outcome is recorded, and the loop goes on to the rest
    // of the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.arguments));
        if (const auto* want = std::get_if<ParsedArguments>(&c.expected)) {
            try {
                EXPECT_EQ(ArgumentParser::parse(c.arguments), *want);
            } catch (const CLIError& e) {
                // A thrown CLIError is caught and reported so one failing case does not abort the
                // others.
                ADD_FAILURE() << "unexpected error: " << e.message;
            }
        } else {
            const CLIError& want_error = std::get<CLIError>(c.expected);
            try {
                ArgumentParser::parse(c.arguments);
                // Reaching this line means parse returned although an error was expected.
                ADD_FAILURE() << "expected: " << want_error.message;
            } catch (const CLIError& e) {
                EXPECT_EQ(e.message, want_error.message);
                EXPECT_EQ(e.hint, want_error.hint);
                // Full equality also covers the fields beyond message and hint, such as code and
                // exit code.
                EXPECT_EQ(e, want_error);
            }
        }
    }
}

TEST(ParsedArguments, AccessorsAndEquality) {
    const ParsedArguments a = parsed("add", {"x", "y"}, {"dry-run"}, {{"version", ""}});
    EXPECT_TRUE(a.flag("dry-run"));
    EXPECT_FALSE(a.flag("overwrite"));
    // An option given with an empty value is present as "", which differs from an absent option's
    // nullopt.
    EXPECT_EQ(a.option("version"), std::optional<std::string>(""));
    EXPECT_EQ(a.option("registry"), std::nullopt);

    EXPECT_EQ(a, parsed("add", {"x", "y"}, {"dry-run"}, {{"version", ""}}));
    // Positional order counts for equality, unlike flag order.
    EXPECT_NE(a, parsed("add", {"y", "x"}, {"dry-run"}, {{"version", ""}}));
    EXPECT_NE(a, parsed("add", {"x", "y"}, {}, {{"version", ""}}));
    EXPECT_NE(a, parsed("add", {"x", "y"}, {"dry-run"}, {{"version", "1"}}));
    EXPECT_NE(a, parsed("update", {"x", "y"}, {"dry-run"}, {{"version", ""}}));
}

} // namespace
} // namespace corvel
