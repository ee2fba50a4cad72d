/*
 * Tests how Project loads and saves corvel.json through ProjectConfig. It covers which filesystem
 * states count as not initialized and which as unreadable, the size limit checked before parsing,
 * the order in which validation rules are reported, and the accepted limits of the registry field.
 * It also checks the canonical form written back by save. loadError runs loadConfig, expects it to
 * throw and returns the CLIError the command line would report, while document builds a config
 * text from its four fields.
 */
#include "cli/ProjectConfig.h"

#include <gtest/gtest.h>

#include <functional>

#include "cli/CLIError.h"
#include "cli/Project.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

using test::TempDir;

CLIError loadError(const Project& project) {
    // reportedError gives the thrown error as a CLIError, or none when the call returns normally.
    const auto error = reportedError([&] { project.loadConfig(); });
    if (!error)
        ADD_FAILURE() << "loadConfig succeeded";
    // When loading succeeds, an empty error with ExitCode::success is returned. It matches none of
    // the expected errors, so the caller's comparison fails as well.
    return error.value_or(CLIError("", "", std::nullopt, std::nullopt, ExitCode::success));
}

// Values are spliced in unescaped, so callers pass text without quotes or backslashes. schema is
// spliced as raw JSON, so "2" gives a number.
std::string document(const std::string& registry, const std::string& sources = "Sources/App/VelinKit",
                     const std::string& themes = "Themes", const std::string& schema = "1") {
    return "{\"schemaVersion\": " + schema + ", \"registry\": \"" + registry + "\", \"sourcesPath\": \"" +
           sources + "\", \"themesPath\": \"" + themes + "\"}";
}

TEST(ProjectConfig, OnlyAMissingFileIsNotInitialized) {
    const auto unreadable = [](const std::string& reason) {
        return CLIError("unreadable",
                        "corvel.json exists but could not be read (" + reason + "). Nothing was changed.",
                        std::nullopt, std::nullopt, ExitCode::failure);
    };
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
        std::optional<CLIError> error; // none: not_initialized
    } cases[] = {
        {"nothing there", [](const std::filesystem::path&) {}, std::nullopt},
        {"a dangling link",
         [](const std::filesystem::path& root) {
             // A link to nothing counts the same as a missing file.
             std::filesystem::create_symlink("gone", root / "corvel.json");
         },
         std::nullopt},
        {"a directory",
         [](const std::filesystem::path& root) { std::filesystem::create_directory(root / "corvel.json"); },
         Project::directoryInTheWay("corvel.json")},
        {"a link to itself",
         [](const std::filesystem::path& root) {
             // A relative link named after itself cannot be resolved, and the resolution error's
             // text becomes part of the message.
             std::filesystem::create_symlink("corvel.json", root / "corvel.json");
         },
         unreadable("Too many levels of symbolic links")},
        {"a FIFO", [](const std::filesystem::path& root) { test::makeFifo(root / "corvel.json"); },
         unreadable("not a regular file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.prepare(dir.path());
        // The message shows the directory without the "app/.." tail, although "app" does not
        // exist, so the root is normalised before use.
        const Project project(dir.path() / "app" / "..");
        EXPECT_EQ(loadError(project),
                  c.error.value_or(CLIError(
                      "not_initialized", "No corvel.json in " + dir.path().string() + ".",
                      "Run `corvel init` in the project directory.", std::nullopt, ExitCode::notFound)));
    }
    // A root that is a file: nothing can be below it.
    TempDir dir;
    test::writeFile(dir / "file", "x");
    // A root that is a regular file gives not_initialized, not unreadable.
    EXPECT_EQ(loadError(Project(dir / "file")).code, "not_initialized");
}

TEST(ProjectConfig, ALargerFileIsTooLargeWithItsWholeSize) {
    TempDir dir;
    // A 100,000-byte registry pushes the file past the 65536-byte limit, and the error carries the
    // size measured on disk.
    test::writeFile(dir / "corvel.json", document(std::string(100'000, 'r')));
    const auto size = static_cast<int64_t>(std::filesystem::file_size(dir / "corvel.json"));
    EXPECT_EQ(loadError(Project(dir.path())),
              CLIError(RegistryError::tooLarge("corvel.json", size, ProjectConfig::maximumBytes)));
}

TEST(ProjectConfig, RefusesDocumentsByTheFirstBrokenRule) {
    // long1024 is 1024 two-byte scalars, 2048 bytes in all, the same byte count as the 2048 ASCII
    // 'r' accepted below. One more scalar makes 2050 bytes.
    const std::string twoByte = "\u00e9";
    std::string long1024, long1025;
    for (int i = 0; i < 1024; ++i)
        long1024 += twoByte;
    long1025 = long1024 + twoByte;
    const std::string invalidConfig = "The registry address in corvel.json is empty or too long.";
    const struct {
        std::string bytes;
        std::string code;
        std::string message;
    } cases[] = {
        {"not json", "malformed", "corvel.json cannot be read: it is not valid JSON."},
        {document("", "../x", "Themes", "2"), "unsupported_schema",
         "corvel.json uses schema version 2, which this version does not support."},
        {"{\"schemaVersion\": 1, \"sourcesPath\": \"a\"}", "malformed",
         "corvel.json cannot be read: missing field \"registry\" at the root."},
        {document("r").substr(0, document("r").size() - 1) + ", \"publicKey\": 5}", "malformed",
         "corvel.json cannot be read: wrong type at publicKey."},
        {document("", "../x"), "unsafe_path", ""},
        {document(""), "invalid_config", invalidConfig},
        {document(std::string(2049, 'r')), "invalid_config", invalidConfig},
        {document(long1025), "invalid_config", invalidConfig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        TempDir dir;
        test::writeFile(dir / "corvel.json", c.bytes);
        const CLIError error = loadError(Project(dir.path()));
        EXPECT_EQ(error.code, c.code);
        // An empty expected message means only the code is compared.
        if (!c.message.empty()) {
            EXPECT_EQ(error.message, c.message);
        }
        // Every refusal here exits with invalidData.
        EXPECT_EQ(error.exitCode, ExitCode::invalidData);
    }
}

TEST(ProjectConfig, ReadsTheLimitsAndIgnoresUnknownMembers) {
    std::string long1024;
    for (int i = 0; i < 1024; ++i)
        long1024 += "\u00e9";
    // Both values sit at the upper edge that the refused cases above pass by one unit.
    for (const std::string& registry : {std::string(2048, 'r'), long1024}) {
        TempDir dir;
        test::writeFile(dir / "corvel.json", document(registry));
        EXPECT_EQ(Project(dir.path()).loadConfig().registry, registry);
    }
    TempDir dir;
    std::string withNull = document("https://r.example/registry");
    // Inserted right after "{". A null publicKey counts as absent, and an unknown member with
    // nested content is ignored.
    withNull.insert(1, "\"publicKey\": null, \"later\": {\"x\": [1]}, ");
    test::writeFile(dir / "corvel.json", withNull);
    EXPECT_EQ(Project(dir.path()).loadConfig(),
              ProjectConfig("https://r.example/registry", "Sources/App/VelinKit", "Themes"));
}

TEST(ProjectConfig, ALargeFileIsRefusedBeforeParsingWithItsSize) {
    TempDir dir;
    std::string big = document("r");
    // The 70,000-byte pad is refused with too_large even though the document is otherwise valid,
    // and the message quotes the full size.
    big.insert(1, "\"pad\": \"" + std::string(70'000, 'x') + "\", ");
    test::writeFile(dir / "corvel.json", big);
    const CLIError error = loadError(Project(dir.path()));
    EXPECT_EQ(error.code, "too_large");
    EXPECT_EQ(error.message, "corvel.json is " + std::to_string(big.size()) + " bytes; the limit is 65536.");
}

TEST(ProjectConfig, WritesSortedMembersAndLeavesOutAnAbsentKey) {
    TempDir dir;
    const Project project(dir.path());
    // Keys come out sorted. schemaVersion 1 is written although it is not passed, and publicKey is
    // left out when absent.
    project.save(ProjectConfig("https://r.example/registry", "Sources/App/VelinKit", "Themes").toJSON(),
                 project.configURL());
    EXPECT_EQ(test::readFile(project.configURL()),
              "{\n  \"registry\" : \"https://r.example/registry\",\n  \"schemaVersion\" : 1,\n"
              "  \"sourcesPath\" : \"Sources/App/VelinKit\",\n  \"themesPath\" : \"Themes\"\n}\n");
    // The fourth argument is the public key. It round-trips through save and loadConfig.
    const ProjectConfig keyed("r", "S", "T", "a2V5");
    project.save(keyed.toJSON(), project.configURL());
    EXPECT_EQ(project.loadConfig(), keyed);
    // Offset 4 is just after "{\n  ", so publicKey sorts first, before "registry".
    EXPECT_EQ(test::readFile(project.configURL()).find("\"publicKey\" : \"a2V5\""), 4u);
}

} // namespace
} // namespace corvel
