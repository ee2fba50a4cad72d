#include "commands/CommandSteps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

TEST(CommandSteps, PadOrCutCountsUtf16UnitsAndNeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string expected;
    };
    const Case cases[] = {
        {"", 3, "   "},
        {"install", 10, "install   "},
        {"velin-segmented-control-extra", 26, "velin-segmented-control-ex"},
        {"exactly", 7, "exactly"},
        {"caf\xC3\xA9", 5, "caf\xC3\xA9 "}, // é: one unit
        {"\xE2\x9C\x93\xE2\x9C\x93\xE2\x9C\x93", 2,
         "\xE2\x9C\x93\xE2\x9C\x93"},                  // ✓: one unit each, cut whole
        {"a\xF0\x9F\x98\x80", 3, "a\xF0\x9F\x98\x80"}, // 😀: two units
        {"a\xF0\x9F\x98\x80", 2, "a "},                // would split the pair: a space instead
        {"ab\xF0\x9F\x98\x80z", 4, "ab\xF0\x9F\x98\x80"},
        {"a\xFF", 3, "a\xEF\xBF\xBD "}, // invalid byte: U+FFFD
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandSteps::padOrCut(c.text, c.width), c.expected) << c.text;
}

TEST(CommandSteps, RecoveryLineAndPlural) {
    EXPECT_EQ(CommandSteps::recoveryLine(0), "");
    EXPECT_EQ(CommandSteps::recoveryLine(1),
              "Recovered 1 interrupted operation: the project was restored to its previous state.\n");
    EXPECT_EQ(CommandSteps::recoveryLine(2),
              "Recovered 2 interrupted operations: the project was restored to its previous state.\n");
    EXPECT_STREQ(CommandSteps::plural(0), "s");
    EXPECT_STREQ(CommandSteps::plural(1), "");
    EXPECT_STREQ(CommandSteps::plural(-1), "s");
}

CommandContext contextIn(const fs::path& root) {
    return CommandContext(ParsedArguments{}, Project(root), {});
}

TEST(CommandSteps, LockReadGivesTheEmptyLockOnlyWhenNothingIsThere) {
    test::TempDir dir;
    const CommandContext context = contextIn(dir.path());
    const ProjectLock empty("file:///r", {}, {});

    EXPECT_EQ(context.project.loadLock("file:///r"), empty); // missing
    // A directory: refused, so that a command that writes the lock never moves the
    // directory and all in it out of the way, and one that reports never reports
    // on nothing; only a command that merely marks what is installed takes it as empty.
    test::writeFile(dir / "corvel.lock.json/notes.txt", "precious\n");
    EXPECT_EQ(CommandSteps::toleratedLock(context, "file:///r"), empty);
    try {
        context.project.loadLock("file:///r");
        ADD_FAILURE() << "a directory was taken as the empty lock";
    } catch (const CLIError& error) {
        EXPECT_EQ(error,
                  CLIError("unsafe_path", "Unsafe path \"corvel.lock.json\": a directory is in the way.",
                           std::nullopt, std::nullopt, ExitCode::invalidData));
    }
    fs::remove_all(dir / "corvel.lock.json");

    test::writeFile(dir / "corvel.lock.json", "{\"schemaVersion\": 1, \"registry\": \"x\", \"items\": [");
    try {
        context.project.loadLock("file:///r");
        ADD_FAILURE() << "a broken lock was accepted";
    } catch (const RegistryError& error) {
        EXPECT_EQ(error.code(), "malformed");
    }

    // Something there that cannot be read (a link to itself): refused, or the empty lock for a
    // command that merely marks what is installed. Unlike a permission, this holds for root too.
    fs::remove(dir / "corvel.lock.json");
    fs::create_symlink("corvel.lock.json", dir / "corvel.lock.json");
    try {
        context.project.loadLock("file:///r");
        ADD_FAILURE() << "an unreadable lock was taken as empty";
    } catch (const CLIError& error) {
        EXPECT_EQ(error,
                  CLIError("unreadable",
                           "corvel.lock.json exists but could not be read (Too many levels of symbolic "
                           "links). Nothing was changed.",
                           std::nullopt, std::nullopt, ExitCode::failure));
    }
    EXPECT_EQ(CommandSteps::toleratedLock(context, "file:///r"), empty);

    // Not a regular file: the same.
    fs::remove(dir / "corvel.lock.json");
    test::makeFifo(dir / "corvel.lock.json");
    EXPECT_THROW(context.project.loadLock("file:///r"), CLIError);
    EXPECT_EQ(CommandSteps::toleratedLock(context, "file:///r"), empty);
}

} // namespace
} // namespace corvel
