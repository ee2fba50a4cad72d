// info over the whole command line: the text block with and without its
// optional lines, an older version, the JSON result, and the refusals with
// their exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "registry/RegistryBuilder.h"
#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

// velin-core has nothing optional; velin-button has everything. Two releases,
// each component pinned to the other's version of the same release.
struct Published : test::CommandFixture {
    // Both releases go into the same registry folder, 1.0.0 first and then 1.1.0; the tests expect
    // the versions line to list both, and an info without --version to show 1.1.0.
    Published() {
        // The version is taken by value as a std::string so it can be joined into file contents:
        // Tokens.swift holds 1024 slashes plus "1.0.0", so 1024 + 5 = 1029 bytes, the size the
        // bare-manifest test prints.
        for (const std::string version : {"1.0.0", "1.1.0"}) {
            // velin-core leaves every optional field empty (no category, dependencies, frameworks,
            // symbols, examples or accessibility notes), so each text line falls back to "-" or to
            // nothing.
            const RegistryItemSource core(
                "velin-core", "Core", "primitive", std::nullopt, "Tokens and helpers.", {}, {},
                {{"Core/Tokens.swift", std::string(1024, '/') + version}}, {}, {}, {}, {"Changed."});
            // Style.swift is "style " + version + "\n", 6 + 5 + 1 = 12 bytes, the same size as
            // "struct B {}\n". The second example, "never shown", checks that only the first
            // example is printed.
            const RegistryItemSource button(
                "velin-button", "Button", "custom-velin", "Controls", "A button.", {"velin-core"},
                {"SwiftUI", "Combine"},
                {{"Button/Style.swift", "style " + version + "\n"}, {"Button/Button.swift", "struct B {}\n"}},
                {"VelinButton", "VelinButtonStyle"},
                {{"Primary button", "VelinButton(\"Save\") {\n    save()\n}"}, {"Second", "never shown"}},
                {"Announces its label.", "Supports Dynamic Type."}, {"Changed."});
            // The platforms are iOS and macOS, but only iOS gets a minimum version, so the text
            // shows "macOS " with a trailing space where the version would go.
            RegistryBuilder(registry, "Example", "https://example.invalid", "MIT", version, "2026-01-15",
                            {"iOS", "macOS"}, {{"iOS", "26.0"}}, false)
                .build({core, button}, {}, std::nullopt);
        }
    }
};

TEST(InfoCommand, ShowsEveryLineOfAFullManifest) {
    Published f;
    // Without corvel.json the registry comes from --registry.
    const CLIOutcome outcome = f.run({"info", "velin-button", "--registry", "../registry"});
    // The standard error is streamed after the check so that a failing exit code shows its
    // message.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // The files come out sorted by path (Button.swift before Style.swift) although they were given
    // in the other order. The dependency is pinned to 1.1.0, the release being shown.
    EXPECT_EQ(outcome.standardOutput, "Button (velin-button) 1.1.0\n"
                                      "A button.\n"
                                      "\n"
                                      "  kind:        custom-velin\n"
                                      "  category:    Controls\n"
                                      "  licence:     MIT\n"
                                      "  platforms:   iOS 26.0, macOS \n"
                                      "  versions:    1.0.0, 1.1.0\n"
                                      "  depends on:  velin-core 1.1.0\n"
                                      "  frameworks:  SwiftUI, Combine\n"
                                      "  symbols:     VelinButton, VelinButtonStyle\n"
                                      "  files:\n"
                                      "    Button/Button.swift  (12 bytes)\n"
                                      "    Button/Style.swift  (12 bytes)\n"
                                      "  accessibility:\n"
                                      "    - Announces its label.\n"
                                      "    - Supports Dynamic Type.\n"
                                      "\n"
                                      "Primary button:\n"
                                      "\n"
                                      "VelinButton(\"Save\") {\n"
                                      "    save()\n"
                                      "}\n");
    EXPECT_EQ(outcome.standardError, "");
}

TEST(InfoCommand, AnOlderVersionOfABareManifestAndItsJson) {
    Published f;
    // With a corvel.json in the project, its registry field takes the place of the --registry
    // option the other tests pass.
    f.write("corvel.json", "{\"schemaVersion\": 1, \"registry\": \"../registry\", \"sourcesPath\": \"Kit\", "
                           "\"themesPath\": \"Kit/Themes\"}");
    // --version picks the older release, yet the versions line still lists every published
    // release.
    CLIOutcome outcome = f.run({"info", "velin-core", "--version", "1.0.0"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // No frameworks line, nothing after the symbols label, nothing after the last file.
    EXPECT_EQ(outcome.standardOutput, "Core (velin-core) 1.0.0\n"
                                      "Tokens and helpers.\n"
                                      "\n"
                                      "  kind:        primitive\n"
                                      "  category:    -\n"
                                      "  licence:     MIT\n"
                                      "  platforms:   iOS 26.0, macOS \n"
                                      "  versions:    1.0.0, 1.1.0\n"
                                      "  depends on:  -\n"
                                      "  symbols:     \n"
                                      "  files:\n"
                                      "    Core/Tokens.swift  (1029 bytes)\n");

    // A second run on the same fixture, so the corvel.json written above still supplies the
    // registry.
    outcome = f.run({"info", "velin-core", "--version", "1.0.0", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    // The manifest exactly as the registry publishes it, which leaves out an absent category.
    const JSONValue manifest = RegistryJSON::parse(
        test::readFile(f.registry / "components/velin-core/1.0.0/manifest.json"), "manifest", 1 << 20);
    // An absent key compares equal to nullptr, which shows that the published manifest has no
    // category key at all.
    EXPECT_EQ(manifest["category"], nullptr);
    // The expected output goes through CLI::encode, so the test fixes the command/ok/result
    // envelope without hard-coding the JSON layout.
    EXPECT_EQ(outcome.standardOutput,
              CLI::encode(JSONValue::object(
                  {{"command", "info"},
                   {"ok", true},
                   {"result", JSONValue::object({{"manifest", manifest},
                                                 {"versions", JSONValue::strings({"1.0.0", "1.1.0"})}})}})));
}

TEST(InfoCommand, TheTextKeepsNoControlCharacterOfTheManifest) {
    // A plain fixture rather than Published, so the registry holds velin-odd alone and the
    // versions line shows only 1.0.0.
    test::CommandFixture f;
    // An escape sequence that clears the screen, a carriage return, C1's CSI
    // (U+009B); line feeds and tabs stay.
    const RegistryItemSource odd("velin-odd", "Odd\r", "primitive", std::nullopt, "Clears \x1b[2Jthe screen.",
                                 {}, {}, {{"Odd.swift", "struct Odd {}\n"}}, {"\xc2\x9bOdd"},
                                 {{"Use \x07it", "let odd = Odd()\n\tprint(odd) // \x1b]0;title\x07"}}, {},
                                 {});
    // Only iOS is listed, so the platforms line has no macOS entry and no trailing space.
    RegistryBuilder(f.registry, "Example", "https://example.invalid", "MIT", "1.0.0", "2026-01-15", {"iOS"},
                    {{"iOS", "26.0"}}, false)
        .build({odd}, {}, std::nullopt);

    CLIOutcome outcome = f.run({"info", "velin-odd", "--registry", "../registry"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    // Traced: "\x1b[2J" loses only the escape and leaves "[2J"; the carriage return goes from the
    // title; the two bytes of U+009B go from the symbol; the bell goes from the example title and
    // from the code's tail. The tab and line feeds are kept. "struct Odd {}\n" is 14 bytes.
    EXPECT_EQ(outcome.standardOutput, "Odd (velin-odd) 1.0.0\n"
                                      "Clears [2Jthe screen.\n"
                                      "\n"
                                      "  kind:        primitive\n"
                                      "  category:    -\n"
                                      "  licence:     MIT\n"
                                      "  platforms:   iOS 26.0\n"
                                      "  versions:    1.0.0\n"
                                      "  depends on:  -\n"
                                      "  symbols:     Odd\n"
                                      "  files:\n"
                                      "    Odd.swift  (14 bytes)\n"
                                      "\n"
                                      "Use it:\n"
                                      "\n"
                                      "let odd = Odd()\n"
                                      "\tprint(odd) // ]0;title\n");

    // JSON gives the manifest as published, its writer escaping those characters.
    outcome = f.run({"info", "velin-odd", "--registry", "../registry", "--json"});
    const JSONValue manifest = RegistryJSON::parse(
        test::readFile(f.registry / "components/velin-odd/1.0.0/manifest.json"), "manifest", 1 << 20);
    // The description on disk still holds the escape byte, so the filtering happens only when the
    // text is rendered.
    EXPECT_EQ(*manifest["description"], JSONValue("Clears \x1b[2Jthe screen."));
    EXPECT_EQ(outcome.standardOutput,
              CLI::encode(JSONValue::object(
                  {{"command", "info"},
                   {"ok", true},
                   {"result", JSONValue::object(
                                  {{"manifest", manifest}, {"versions", JSONValue::strings({"1.0.0"})}})}})));
}

// Every refusal must give its exit code and print nothing on standard output; the message is
// checked only where one is given.
TEST(InfoCommand, RefusalsAndTheirExitCodes) {
    struct Case {
        const char* name;
        std::function<void(const Published&)> prepare;
        std::vector<std::string> arguments;
        int exitCode;
        std::string standardError;
    };
    // Cases that need no change to the published registry use this no-op.
    const auto nothing = [](const Published&) {};
    // The exit codes tested here: 2 for a malformed identifier, 6 when the registry or an entry in
    // it cannot be found, and 4 when a manifest no longer matches what was published.
    const Case cases[] = {
        {"invalid identifier",
         nothing,
         {"Velin_Button"},
         2,
         "error: \"Velin_Button\" is not a valid identifier (lower-case letters, digits and single hyphens, "
         "at "
         "most 64 characters).\n"},
        {"the index is fetched before the identifier is tested",
         [](const Published& f) { fs::remove(f.registry / "registry.json"); },
         {"Velin_Button"},
         6,
         "error: The registry has no file \"registry.json\".\n"},
        {"unknown component",
         nothing,
         {"velin-slider"},
         6,
         "error: \"velin-slider\" is not in the registry.\n"},
        {"unknown version",
         nothing,
         {"velin-core", "--version", "0.9.0"},
         6,
         "error: Version 0.9.0 of \"velin-core\" is not in the registry.\n"},
        {"manifest changed after publication",
         [](const Published& f) {
             // The 1.1.0 manifest is overwritten after publication. Its standard error is left
             // unchecked because the expected message is empty.
             test::writeFile(f.registry / "components/velin-core/1.1.0/manifest.json", "{}");
         },
         {"velin-core"},
         4,
         ""},
        {"registry directory missing",
         nothing,
         {"velin-core", "--registry", "nowhere"},
         6,
         "error: The registry directory \"nowhere\" does not exist.\n"},
    };
    // Each case gets a fresh Published, so a file one case removes or overwrites cannot affect the
    // next.
    for (const Case& c : cases) {
        Published f;
        c.prepare(f);
        std::vector<std::string> arguments = {"info"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // --registry is appended only when the case has not given its own, so the "nowhere" case
        // keeps its missing directory.
        if (std::find(arguments.begin(), arguments.end(), "--registry") == arguments.end())
            arguments.insert(arguments.end(), {"--registry", "../registry"});
        const CLIOutcome outcome = f.run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, "") << c.name;
        // An empty expected message means the message is not compared, only the exit code and the
        // empty output.
        if (!c.standardError.empty()) {
            EXPECT_EQ(outcome.standardError, c.standardError) << c.name;
        }
    }
}

} // namespace
} // namespace corvel
