// list and theme list over the whole command line: the columns and marks, the
// JSON result, the filters and their usage errors, the themes mode, and a
// configuration or lock that is missing or damaged.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryBuilder.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistrySignature.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

// A checksum of 64 characters, the length of a hex SHA-256 digest, given to both entries that
// lockSome writes; the list tests read only ids and versions from the lock.
const std::string kSum(64, 'a');
// The hint line that follows the error line of every usage error expected below.
const std::string kHelp = "hint: Run `corvel --help`.\n";

// Builds a component whose name and summary come from its id: "velin-map" gets "Name of velin-map"
// and "Summary of velin-map.". The JSON entries in the first test rebuild the same strings, so the
// two must change together.
RegistryItemSource item(const std::string& id, const std::string& kind, std::optional<std::string> category) {
    return RegistryItemSource(id, "Name of " + id, kind, std::move(category), "Summary of " + id + ".", {},
                              {}, {{id + "/A.swift", "a\n"}}, {}, {}, {}, {"First."});
}

// A theme summary of 200 scalars besides a control character and a line feed,
// which the text form leaves out before keeping 90.
const std::string kLongSummary = "\x01" + std::string(50, 'x') + "\n" + std::string(150, 'y');

// Components of every kind, with and without a category, one id longer than
// its column, all at a pre-release version longer than its column; two themes.
struct Listed : test::CommandFixture {
    // The registry's version "1.0.0-beta.10" has 13 characters and the text form shows only 8
    // ("1.0.0-be"). The 29-character id velin-segmented-control-extra is cut to its first 26,
    // "velin-segmented-control-ex", as kAllComponents shows.
    Listed() {
        RegistryBuilder(registry, "Example", "https://example.invalid", "MIT", "1.0.0-beta.10", "2026-01-15",
                        {"iOS"}, {{"iOS", "26.0"}}, false)
            .build({item("velin-core", "primitive", "Foundation"),
                    item("velin-button", "custom-velin", "Controls"),
                    item("velin-card", "content-component", std::nullopt),
                    item("velin-segmented-control-extra", "custom-velin", "Controls"),
                    item("velin-map", "native-wrapper", "Layout")},
                   {RegistryThemeSource("velin-ocean", "Ocean", kLongSummary, "{}"),
                    RegistryThemeSource("velin-forest", "Forest", "Greens.", "{}")},
                   std::nullopt);
        // The registry path is relative to the project. themesPath is the folder that lockSome's
        // forest entry names as its file's home.
        write("corvel.json",
              "{\"schemaVersion\": 1, \"registry\": \"../registry\", \"sourcesPath\": \"Kit\", "
              "\"themesPath\": \"Kit/Themes\"}");
    }

    // A lock holding velin-button at an older version and the forest theme.
    void lockSome() const {
        // Locked at 0.9.0 while the index has 1.0.0-beta.10, so the JSON "installed" value can
        // only have come from the lock.
        const LockedItem button{"velin-button", "0.9.0", "custom-velin", true, {}, kSum, {}};
        const LockedTheme forest{"velin-forest", "1.0.0", "Kit/Themes/velin-forest.json", kSum};
        // Encoded from a ProjectLock, so the file has the same form the tool writes.
        write("corvel.lock.json", RegistryJSON::encode(ProjectLock(identity(), {button}, {forest}).toJSON()));
    }
};

// In the index's order, which the builder sorts by id.
const std::string kAllComponents = "  velin-button               1.0.0-be custom-velin       Controls\n"
                                   "  velin-card                 1.0.0-be content-component  -\n"
                                   "  velin-core                 1.0.0-be primitive          Foundation\n"
                                   "  velin-map                  1.0.0-be native-wrapper     Layout\n"
                                   "  velin-segmented-control-ex 1.0.0-be custom-velin       Controls\n";

// One run of the text form and two of the JSON form, all against a lock that holds only
// velin-button.
TEST(ListCommand, ComponentLinesAndJsonMarkWhatTheLockHolds) {
    Listed f;
    f.lockSome();
    CLIOutcome outcome = f.run({"list"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    std::string expected = kAllComponents;
    // The first of the two leading spaces becomes the check mark, so a marked line keeps the
    // columns: "✓ velin-button".
    expected.replace(expected.find("  velin-button"), 1, "\u2713");
    EXPECT_EQ(outcome.standardOutput, expected);
    EXPECT_EQ(outcome.standardError, "");

    // Controls matches velin-button and velin-segmented-control-extra. The second is not in the
    // lock, so its "installed" is null.
    outcome = f.run({"list", "--json", "--category", "Controls"});
    EXPECT_EQ(outcome.exitCode, 0);
    // The expected JSON object for one Controls component, with its keys in sorted order.
    const auto entry = [](const std::string& id, JSONValue installed) {
        return JSONValue::object({{"category", "Controls"},
                                  {"id", id},
                                  {"installed", std::move(installed)},
                                  {"kind", "custom-velin"},
                                  {"latest", "1.0.0-beta.10"},
                                  {"name", "Name of " + id},
                                  {"summary", "Summary of " + id + "."}});
    };
    // "installed" is the locked version, not the latest and not a boolean; ids are whole.
    EXPECT_EQ(
        outcome.standardOutput,
        CLI::encode(JSONValue::object(
            {{"command", "list"},
             {"ok", true},
             {"result", JSONValue::object({{"items", JSONValue::Array{
                                                         entry("velin-button", "0.9.0"),
                                                         entry("velin-segmented-control-extra", nullptr),
                                                     }}})}})));

    // A component without a category has null in JSON.
    outcome = f.run({"list", "--json", "--kind", "content-component"});
    // Only a substring is checked. The encoder puts " : " between a key and its value, and the key
    // is followed by more keys.
    EXPECT_NE(outcome.standardOutput.find("\"category\" : null,\n"), std::string::npos)
        << outcome.standardOutput;
}

// Each case adds its arguments after "list". A usage error exits with 2, prints nothing on
// standard output and gives the error plus kHelp on standard error.
TEST(ListCommand, FiltersAndTheirUsageErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string standardOutput;
        std::string standardError;
    };
    // The known kinds, sorted, as every unknown-kind error lists them.
    const std::string kinds = "Kinds: content-component, custom-velin, native-wrapper, primitive.\n";
    // Kinds and categories are compared case by case. "Primitive" and "controls" are both unknown.
    // The last case starts with a tab and has 130 c's; the message drops the tab and keeps 120
    // c's.
    const Case cases[] = {
        {"category",
         {"--category", "Controls"},
         0,
         "\u2713 velin-button               1.0.0-be custom-velin       Controls\n"
         "  velin-segmented-control-ex 1.0.0-be custom-velin       Controls\n",
         ""},
        {"kind",
         {"--kind", "native-wrapper"},
         0,
         "  velin-map                  1.0.0-be native-wrapper     Layout\n",
         ""},
        {"installed",
         {"--installed"},
         0,
         "\u2713 velin-button               1.0.0-be custom-velin       Controls\n",
         ""},
        {"installed and a category it lacks",
         {"--installed", "--category", "Layout"},
         0,
         "No matching component.\n",
         ""},
        {"both known, no component has both",
         {"--kind", "primitive", "--category", "Controls"},
         0,
         "No matching component.\n",
         ""},
        {"unknown kind", {"--kind", "widget"}, 2, "", "error: Unknown kind \"widget\". " + kinds + kHelp},
        {"kind is tested before category",
         {"--category", "Nope", "--kind", "Primitive"},
         2,
         "",
         "error: Unknown kind \"Primitive\". " + kinds + kHelp},
        {"unknown category, sorted list",
         {"--category", "controls"},
         2,
         "",
         "error: Unknown category \"controls\". Categories: Controls, Foundation, Layout.\n" + kHelp},
        {"outside text is cleaned and clipped",
         {"--category", "\t" + std::string(130, 'c')},
         2,
         "",
         "error: Unknown category \"" + std::string(120, 'c') +
             "\". Categories: Controls, Foundation, Layout.\n" + kHelp},
    };
    // One fixture serves every case, because list leaves the project as it was (the tolerance test
    // checks this with snapshots).
    Listed f;
    f.lockSome();
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"list"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CLIOutcome outcome = f.run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, c.standardOutput) << c.name;
        EXPECT_EQ(outcome.standardError, c.standardError) << c.name;
    }

    // An index without any category refuses every category, with an empty list.
    test::CommandFixture bare;
    // An index whose only component has no category. The category list in the error is empty:
    // "Categories: .".
    bare.publish("1.0.0", {item("velin-core", "primitive", std::nullopt)});
    // The registry is given with --registry instead of coming from a configuration.
    const CLIOutcome outcome = bare.run({"list", "--registry", "../registry", "--category", "Controls"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.standardError, "error: Unknown category \"Controls\". Categories: .\n" + kHelp);
}

// Each case pairs a registry failure with a filter or option. The exit code and the JSON error
// code belong to the registry failure, which shows that the registry is checked first and that the
// command stops there.
TEST(ListCommand, RegistryErrorsWinOverFiltersAndEndTheCommand) {
    struct Case {
        const char* name;
        std::function<void(const Listed&)> prepare;
        std::vector<std::string> arguments;
        int exitCode;
        std::string code;
    };
    // No preparation; these cases fail on their --registry or --timeout arguments alone.
    const auto nothing = [](const Listed&) {};
    // Exit codes: 6 when the index or registry is missing, 7 when the index is not JSON, 4 when a
    // key is configured but the index is unsigned, 2 for an http registry or a timeout of 0.
    const Case cases[] = {
        {"index missing, bad filter",
         [](const Listed& f) { fs::remove(f.registry / "registry.json"); },
         {"list", "--kind", "widget"},
         6,
         "not_found"},
        {"index not JSON",
         [](const Listed& f) { test::writeFile(f.registry / "registry.json", "{"); },
         {"list", "--category", "Nope"},
         7,
         "malformed"},
        {"key configured, index not signed",
         [](const Listed& f) {
             // The configuration gains a publicKey for a newly generated private key, while the
             // fixture's index has no signature.
             f.write("corvel.json",
                     "{\"schemaVersion\": 1, \"registry\": \"../registry\", \"sourcesPath\": \"Kit\", "
                     "\"themesPath\": \"Kit/Themes\", \"publicKey\": \"" +
                         RegistrySignature::publicKey(RegistrySignature::generatePrivateKey()) + "\"}");
         },
         {"theme", "list"},
         4,
         "signature_missing"},
        {"registry directory missing", nothing, {"list", "--registry", "nowhere"}, 6, "registry_not_found"},
        {"insecure registry",
         nothing,
         {"list", "--registry", "http://example.invalid/r"},
         2,
         "insecure_registry"},
        {"bad timeout",
         nothing,
         {"list", "--registry", "https://example.invalid/r", "--timeout", "0"},
         2,
         "usage"},
    };
    // Each case gets a fresh fixture, because prepare damages it.
    for (const Case& c : cases) {
        Listed f;
        c.prepare(f);
        std::vector<std::string> arguments = c.arguments;
        // --json goes on every case so that the error code can be read from standard output.
        arguments.push_back("--json");
        const CLIOutcome outcome = f.run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardOutput;
        EXPECT_NE(outcome.standardOutput.find("\"code\" : \"" + c.code + "\""), std::string::npos)
            << c.name << ": " << outcome.standardOutput;
    }
}

// The themes view prints a mark, an id, the version cut to 8 characters and the summary. For the
// ocean summary, the control character and line feed are dropped, leaving 50 x's and 150 y's, and
// 90 are kept: 50 x's and 40 y's.
TEST(ListCommand, ThemesModeIsTheSameFromBothCommandsAndIgnoresTheFilters) {
    Listed f;
    f.lockSome();
    const std::string clipped = "\u2713 velin-forest           1.0.0-be Greens.\n"
                                "  velin-ocean            1.0.0-be " +
                                std::string(50, 'x') + std::string(40, 'y') + "\n";
    // The lock holds velin-forest, so only its line is marked.
    const CLIOutcome themeList = f.run({"theme", "list"});
    EXPECT_EQ(themeList.exitCode, 0) << themeList.standardError;
    EXPECT_EQ(themeList.standardOutput, clipped);
    // --installed and --category are ignored here, and so is --kind widget, which is a usage error
    // in component mode. The whole outcome (exit code, standard output and standard error) must
    // match theme list.
    const CLIOutcome listThemes =
        f.run({"list", "--themes", "--installed", "--kind", "widget", "--category", "x"});
    EXPECT_EQ(listThemes, themeList);

    const CLIOutcome json = f.run({"theme", "list", "--json"});
    const auto theme = [](const std::string& id, const std::string& name, bool installed,
                          const std::string& summary) {
        return JSONValue::object({{"id", id},
                                  {"installed", installed},
                                  {"latest", "1.0.0-beta.10"},
                                  {"name", name},
                                  {"summary", summary}});
    };
    // The JSON summary is kLongSummary unchanged, control character and line feed included. Only
    // the text form cleans and clips it.
    const JSONValue themes =
        JSONValue::object({{"themes", JSONValue::Array{theme("velin-forest", "Forest", true, "Greens."),
                                                       theme("velin-ocean", "Ocean", false, kLongSummary)}}});
    EXPECT_EQ(json.standardOutput,
              CLI::encode(JSONValue::object({{"command", "theme list"}, {"ok", true}, {"result", themes}})));
    // The same result under the command name each invocation uses: "theme list" or "list".
    EXPECT_EQ(f.run({"list", "--themes", "--json"}).standardOutput,
              CLI::encode(JSONValue::object({{"command", "list"}, {"ok", true}, {"result", themes}})));

    // No theme in the index.
    test::CommandFixture bare;
    bare.publish("1.0.0", {item("velin-core", "primitive", std::nullopt)});
    EXPECT_EQ(bare.run({"theme", "list", "--registry", "../registry"}).standardOutput,
              "No theme in the registry.\n");
    // An empty themes array is encoded with a blank line between its brackets; the expected text
    // spells out the encoder's exact layout.
    EXPECT_EQ(bare.run({"list", "--themes", "--registry", "../registry", "--json"}).standardOutput,
              "{\n  \"command\" : \"list\",\n  \"ok\" : true,\n  \"result\" : {\n    \"themes\" : [\n\n    "
              "]\n  }\n}\n");
}

// A configuration that cannot be used is tolerated when --registry is given, and the lock still
// marks velin-button. A lock that cannot be used is treated as no lock: nothing is marked. In both
// cases the exit code is 0.
TEST(ListCommand, AMissingOrDamagedConfigurationOrLockIsTolerated) {
    struct Case {
        const char* name;
        std::function<void(const Listed&)> prepare;
        std::vector<std::string> arguments;
        std::string standardOutput;
    };
    // Makes a preparation that writes the given text as the lock.
    const auto lockText = [](const std::string& text) {
        return [text](const Listed& f) { f.write("corvel.lock.json", text); };
    };
    // "marked" and "unmarked" select the expected output at the bottom of the loop.
    const Case cases[] = {
        {"configured registry", [](const Listed&) {}, {}, "marked"},
        {"no corvel.json",
         [](const Listed& f) { fs::remove(f.project / "corvel.json"); },
         {"--registry", "../registry"},
         "marked"},
        {"corvel.json not JSON",
         [](const Listed& f) { f.write("corvel.json", "{"); },
         {"--registry", "../registry"},
         "marked"},
        {"corvel.json invalid",
         [](const Listed& f) { f.write("corvel.json", "{\"schemaVersion\": 2}"); },
         {"--registry", "../registry"},
         "marked"},
        {"corvel.json a directory",
         [](const Listed& f) {
             // A directory stands where the configuration file should be.
             fs::remove(f.project / "corvel.json");
             fs::create_directory(f.project / "corvel.json");
         },
         {"--registry", "../registry"},
         "marked"},
        {"lock not JSON", lockText("{"), {}, "unmarked"},
        {"lock with a bad checksum",
         lockText("{\"schemaVersion\":1,\"registry\":\"x\",\"themes\":[],\"items\":[{\"id\":\"velin-button\","
                  "\"version\":\"1.0.0\",\"kind\":\"custom-velin\",\"requested\":true,\"dependencies\":[],"
                  "\"digest\":\"d\",\"files\":[{\"path\":\"A.swift\",\"sha256\":\"x\",\"bytes\":1}]}]}"),
         {},
         "unmarked"},
        {"lock of another schema",
         lockText("{\"schemaVersion\":2,\"registry\":\"x\",\"items\":[],\"themes\":[]}"),
         {},
         "unmarked"},
        {"lock that cannot be read",
         [](const Listed& f) {
             // A link that points at itself, so opening the lock through it fails.
             fs::remove(f.project / "corvel.lock.json");
             fs::create_symlink("corvel.lock.json", f.project / "corvel.lock.json");
         },
         {},
         "unmarked"},
        {"lock a directory",
         [](const Listed& f) {
             // A directory stands where the lock file should be.
             fs::remove(f.project / "corvel.lock.json");
             fs::create_directory(f.project / "corvel.lock.json");
         },
         {},
         "unmarked"},
    };
    // The same marking as the first test: the check mark takes the place of the first space on
    // velin-button's line.
    std::string marked = kAllComponents;
    marked.replace(marked.find("  velin-button"), 1, "\u2713");
    for (const Case& c : cases) {
        Listed f;
        f.lockSome();
        c.prepare(f);
        // A snapshot taken after prepare, so that any file list writes, including a repaired lock,
        // would show up as a difference.
        const auto before = test::snapshot(f.project);
        std::vector<std::string> arguments = {"list"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CLIOutcome outcome = f.run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, c.standardOutput == "marked" ? marked : kAllComponents) << c.name;
        EXPECT_EQ(test::snapshot(f.project), before) << c.name; // nothing written
    }
}

// Without corvel.json and without --registry, list uses the default registry. --offline keeps it
// off the network, and with the fixture's empty cache the run ends with exit 5.
TEST(ListCommand, WithoutConfigurationTheDefaultRegistryIsAsked) {
    Listed f;
    fs::remove(f.project / "corvel.json");
    // Offline with an empty cache: the error names the default registry's index.
    const CLIOutcome outcome = f.run({"list", "--offline", "--json"});
    EXPECT_EQ(outcome.exitCode, 5) << outcome.standardOutput;
    EXPECT_NE(outcome.standardOutput.find("\"offline_cache_miss\""), std::string::npos)
        << outcome.standardOutput;
}

TEST(ListCommand, TextsFromTheIndexOutsideAscii) {
    Listed f;
    // The index's kind is not checked against the known kinds: give one entry
    // a kind whose 18th and 19th UTF-16 units are one character outside the
    // BMP, and a category spelt decomposed (e + combining acute).
    const std::string indexFile = (f.registry / "registry.json").string();
    // The index is read back with a size limit of 1 << 20 (1048576).
    RegistryIndex index = RegistryJSON::decode<RegistryIndex>(test::readFile(indexFile), "index", 1 << 20);
    // The builder sorts items by id: velin-button, velin-card, velin-core. So index 2 is
    // velin-core, and the assert guards that position.
    ASSERT_EQ(index.items.at(2).id, "velin-core");
    // The 17 characters before the emoji fill 17 units. The emoji's surrogate pair takes units 18
    // and 19, which straddle the edge of the kind column.
    index.items.at(2).kind = "w\u00EFdget-k\u00EFnd-extr\u00E9\U0001F600z";
    index.items.at(2).category = "Caf\u0065\u0301";
    test::writeFile(indexFile, RegistryJSON::encode(index.toJSON()));

    // The cut leaves the character out and a space takes its place; the
    // category matches its composed spelling.
    const CLIOutcome outcome = f.run({"list", "--category", "Caf\u00E9"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // The kind is cut after its 17th character. One space stands in for the dropped emoji, and one
    // more is the column separator, hence the two spaces before the category.
    EXPECT_EQ(outcome.standardOutput,
              "  velin-core                 1.0.0-be w\u00EFdget-k\u00EFnd-extr\u00E9  Caf\u0065\u0301\n");
    // Listed as the index spells it.
    EXPECT_EQ(f.run({"list", "--category", "x"}).standardError,
              "error: Unknown category \"x\". Categories: Caf\u0065\u0301, Controls, Layout.\n" + kHelp);
}

} // namespace
} // namespace corvel
