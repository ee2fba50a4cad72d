// corvel init over the whole command line: the written file, the report, and
// every refusal leaving the directory untouched.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/CLI.h"
#include "cli/ProjectConfig.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Builds the expected corvel.json text: keys in alphabetical order, " : " between key and value,
// two-space indent and a final newline. publicKey comes first when given because it sorts before
// registry. For example, configFile("registry", "Kit", "Kit/CustomThemes") yields the registry,
// schemaVersion 1, sourcesPath and themesPath lines in that order.
std::string configFile(const std::string& registry, const std::string& sources, const std::string& themes,
                       const std::optional<std::string>& key = std::nullopt) {
    std::string text = "{\n";
    if (key)
        text += "  \"publicKey\" : \"" + *key + "\",\n";
    return text + "  \"registry\" : \"" + registry + "\",\n  \"schemaVersion\" : 1,\n  \"sourcesPath\" : \"" +
           sources + "\",\n  \"themesPath\" : \"" + themes + "\"\n}\n";
}

// Ends every successful text report.
const std::string kNext = "\nNext: corvel add velin-button\n";

TEST(InitCommand, WritesTheSuggestionOfAOneTargetPackage) {
    TempDir dir;
    // A Package.swift with one folder under Sources lets detection settle on Sources/App as the
    // one target.
    test::writeFile(dir / "Package.swift", "// swift-tools-version:5.9\n");
    fs::create_directories(dir / "Sources/App");

    // CLI::run runs in the test's own process, with dir as the working directory.
    const CLIOutcome outcome = CLI::run({"init"}, dir.path(), {});
    // The default registry is read from ProjectConfig, so the expectations follow that default
    // instead of repeating it.
    const std::string registry = ProjectConfig::defaultRegistry();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput,
              "Wrote corvel.json\n  project: swiftPackage\n  sources: Sources/App/VelinKit\n"
              "  themes:  Sources/App/VelinKit/CustomThemes\n  registry: " +
                  registry +
                  "\n\nIntegration:\n"
                  "  - Swift package with one target: sources go inside it and are compiled with it.\n"
                  "  - Declare `resources: [.process(\"VelinKit/Core/Resources\")]` on the target so that "
                  "VelinKit's strings are bundled.\n" +
                  kNext);
    EXPECT_EQ(test::readFile(dir / "corvel.json"),
              configFile(registry, "Sources/App/VelinKit", "Sources/App/VelinKit/CustomThemes"));
    EXPECT_FALSE(fs::exists(dir / "Sources/App/VelinKit")); // folders are not created

    // Removed so that the second init is not refused with exit code 3 for an existing file.
    fs::remove(dir / "corvel.json");
    // The public key is stored exactly as given, with no base64 check, as both the JSON and the
    // file below show.
    const CLIOutcome json = CLI::run({"init", "--json", "--public-key", "not even base64"}, dir.path(), {});
    EXPECT_EQ(json.exitCode, 0);
    // Besides the config, the JSON reports the detected project: its kind, its notes (the quotes
    // in the note escaped), and the suggested sources path.
    EXPECT_EQ(
        json.standardOutput,
        "{\n  \"command\" : \"init\",\n  \"ok\" : true,\n  \"result\" : {\n    \"config\" : {\n"
        "      \"publicKey\" : \"not even base64\",\n      \"registry\" : \"" +
            registry +
            "\",\n      \"schemaVersion\" : 1,\n      \"sourcesPath\" : \"Sources/App/VelinKit\",\n"
            "      \"themesPath\" : \"Sources/App/VelinKit/CustomThemes\"\n    },\n    \"project\" : {\n"
            "      \"kind\" : \"swiftPackage\",\n      \"notes\" : [\n        \"Swift package with one "
            "target: "
            "sources go inside it and are compiled with it.\",\n        \"Declare `resources: "
            "[.process(\\\"VelinKit/Core/Resources\\\")]` on the target so that VelinKit's strings are "
            "bundled.\"\n      ],\n      \"suggestedSourcesPath\" : \"Sources/App/VelinKit\"\n    }\n  "
            "}\n}\n");
    EXPECT_EQ(
        test::readFile(dir / "corvel.json"),
        configFile(registry, "Sources/App/VelinKit", "Sources/App/VelinKit/CustomThemes", "not even base64"));
}

TEST(InitCommand, PathOptionWinsButDetectionIsStillReported) {
    TempDir dir;
    // The registry folder is created because a local registry that does not exist is refused with
    // exit code 6.
    fs::create_directories(dir / "registry");
    // Without Package.swift the project kind is reported as unknown, yet --path supplies the
    // sources, and the themes default to <sources>/CustomThemes.
    const CLIOutcome outcome = CLI::run({"init", "--path", "Kit", "--registry", "registry"}, dir.path(), {});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput,
              "Wrote corvel.json\n  project: unknown\n  sources: Kit\n  themes:  Kit/CustomThemes\n"
              "  registry: registry\n\nIntegration:\n  - No Package.swift or .xcodeproj here.\n"
              "  - Choose the folder with `corvel init --path <dir>`.\n" +
                  kNext);
    EXPECT_EQ(test::readFile(dir / "corvel.json"), configFile("registry", "Kit", "Kit/CustomThemes"));

    // --force replaces it; --themes-path is stored as given.
    const CLIOutcome again = CLI::run(
        {"init", "--force", "--path", "A", "--themes-path", "T", "--registry", "https://example.test/r/"},
        dir.path(), {});
    EXPECT_EQ(again.exitCode, 0) << again.standardError;
    // The registry URL is stored as given, trailing slash included.
    EXPECT_EQ(test::readFile(dir / "corvel.json"), configFile("https://example.test/r/", "A", "T"));
}

struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const fs::path&)> prepare;
    int exitCode;
    std::string standardError;
};

TEST(InitCommand, RefusalsWriteNothing) {
    const auto nothing = [](const fs::path&) {};
    // The exit codes tested: 2 for a usage problem, 3 when corvel.json exists, 6 for a missing
    // registry folder, 7 for an unsafe or empty path, and 1 for an unexpected error.
    const Refusal cases[] = {
        {"empty directory",
         {"init"},
         nothing,
         2,
         "error: The place for VelinKit sources cannot be chosen automatically.\nhint: No Package.swift or "
         ".xcodeproj here. Choose the folder with `corvel init --path <dir>`.\n"},
        {"existing file",
         {"init", "--path", "K"},
         [](const fs::path& d) { test::writeFile(d / "corvel.json", "{}"); },
         3,
         "error: corvel.json already exists.\nhint: Use --force to replace it.\n"},
        {"dangling link",
         {"init", "--path", "K"},
         [](const fs::path& d) { fs::create_symlink("nowhere", d / "corvel.json"); },
         3,
         "error: corvel.json already exists.\nhint: Use --force to replace it.\n"},
        {"directory",
         {"init", "--path", "K"},
         [](const fs::path& d) { fs::create_directory(d / "corvel.json"); },
         3,
         "error: corvel.json already exists.\nhint: Use --force to replace it.\n"},
        {"plain http",
         {"init", "--path", "K", "--registry", "HTTP://example.test"},
         nothing,
         2,
         "error: The registry must be an https:// URL without credentials, or a local directory.\n"},
        {"missing registry directory",
         {"init", "--path", "K", "--registry", "regs"},
         nothing,
         6,
         "error: The registry directory \"regs\" does not exist.\n"},
        {"unsafe sources path",
         {"init", "--path", "../K"},
         nothing,
         7,
         "error: Unsafe path \"../K\": it contains \"..\".\n"},
        {"link on the way",
         {"init", "--path", "Link/Kit"},
         [](const fs::path& d) {
             // A real folder behind the link, so the path resolves; the refusal is for passing
             // through the link itself.
             fs::create_directory(d / "real");
             fs::create_directory_symlink("real", d / "Link");
         },
         7,
         "error: Unsafe path \"Link/Kit\": \"Link\" is a symbolic link.\n"},
        {"link on the themes path",
         {"init", "--path", "K", "--themes-path", "Link"},
         [](const fs::path& d) { fs::create_symlink("x", d / "Link"); },
         7,
         "error: Unsafe path \"Link\": \"Link\" is a symbolic link.\n"},
        {"empty registry", {"init", "--path", "K", "--registry", ""}, nothing, 7, ""},
        // A look that fails is no "nothing there": the one target seen need not be the only one.
        {"a target that cannot be looked at",
         {"init"},
         [](const fs::path& d) {
             test::writeFile(d / "Package.swift", "// swift-tools-version:5.9\n");
             fs::create_directories(d / "Sources/App");
             // Sources/Other is a link named Other that points to Other, so it resolves to itself.
             // Looking at it fails with too many levels of links instead of counting as absent.
             fs::create_symlink("Other", d / "Sources/Other");
         },
         1,
         "error: Unexpected error: Too many levels of symbolic links ({dir}/Sources/Other)\n"},
        // A loop of links cannot be resolved: it names no registry directory.
        {"a registry directory that is a loop of links",
         {"init", "--path", "K", "--registry", "loop"},
         [](const fs::path& d) { fs::create_symlink("loop", d / "loop"); },
         6,
         "error: The registry directory \"loop\" does not exist.\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        c.prepare(dir.path());
        // Takes the folder's top-level names before the run and compares them after it, to show
        // that a refusal creates and removes nothing.
        std::vector<std::string> before;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            before.push_back(entry.path().filename());
        const CLIOutcome outcome = CLI::run(c.arguments, dir.path(), {});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.standardError;
        if (!c.standardError.empty()) {
            std::string expected = c.standardError;
            // The message holds the temporary folder's absolute path, so the five-character
            // "{dir}" placeholder is replaced with it before comparing.
            if (const auto at = expected.find("{dir}"); at != std::string::npos)
                expected.replace(at, 5, dir.path().string());
            EXPECT_EQ(outcome.standardError, expected) << c.name;
        }
        EXPECT_EQ(outcome.standardOutput, "") << c.name;
        std::vector<std::string> after;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            after.push_back(entry.path().filename());
        EXPECT_EQ(after, before) << c.name;
        // A corvel.json that is a regular file, as in the existing-file case, must keep its "{}"
        // content. is_regular_file follows links, so the dangling link and the directory are
        // skipped here.
        if (fs::is_regular_file(dir / "corvel.json")) {
            EXPECT_EQ(test::readFile(dir / "corvel.json"), "{}") << c.name;
        }
    }
}

} // namespace
} // namespace corvel
