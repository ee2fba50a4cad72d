#include "cli/ArgumentParser.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

#include "cli/CLIVersion.h"
#include "cli/RegistryText.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr), 1);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

TEST(HelpText, GeneralHelpIsExactlyTheGoldenText) {
    const std::string golden =
        test::readFile(std::string(CORVEL_SOURCE_DIR) + "/tests/cli/golden/general-help.txt");
    ASSERT_EQ(golden.size(), 1452u);
    ASSERT_EQ(sha256Hex(golden), "0170515063e3bb99e7e3e3256aae85fa732dae23788e87d418e031e886d87a7e");

    const std::string help = ArgumentParser::helpText();
    EXPECT_EQ(help, golden);
    EXPECT_EQ(help.rfind("corvel 1.0.0 \u2014 ", 0), 0u);
    EXPECT_NE(help.find("\n  theme list  List registry themes.\n"), std::string::npos);
}

TEST(HelpText, VersionIsOneZeroZero) {
    EXPECT_EQ(CLIVersion::current, "1.0.0");
}

TEST(HelpText, CommandHelpIsSummaryThenUsage) {
    const std::pair<std::string, std::string> cases[] = {
        {"verify", "Check installed files against the lock file.\n\nUsage: corvel verify [--strict]\n"},
        {"theme list", "List registry themes.\n\nUsage: corvel theme list\n"},
        {"export", "Export installed themes as Swift or JSON.\n\nUsage: corvel export --format <swift|json> "
                   "[--theme <id>] [--output <dir>] [--overwrite]\n"},
        {"add", "Install components and their dependencies as source files.\n\nUsage: corvel add <id>\u2026 "
                "[--version <x.y.z>] [--dry-run] [--overwrite] [--write-incoming]\n"},
        {"theme add",
         "Install theme files.\n\nUsage: corvel theme add <id>\u2026 [--dry-run] [--overwrite]\n"},
        {"diff",
         "Show local changes against the installed registry version.\n\nUsage: corvel diff [<id>\u2026]\n"},
    };
    for (const auto& [command, text] : cases) {
        EXPECT_EQ(ArgumentParser::help(command), text) << command;
    }
    for (const std::string unknown : {"theme", "Add", "", "add ", "theme  list"}) {
        EXPECT_EQ(ArgumentParser::help(unknown), std::nullopt) << '"' << unknown << '"';
    }
}

TEST(HelpText, DescribeWordsEachKindOfRange) {
    const std::pair<ClosedRange, std::string> cases[] = {
        {{0, 0}, "no argument"},           {{1, 1}, "1 argument"},
        {{2, 2}, "2 arguments"},           {{1, 64}, "1 to 64 arguments"},
        {{0, 64}, "at most 64 arguments"}, {{3, 1000}, "3 to 1000 arguments"},
    };
    for (const auto& [range, text] : cases) {
        EXPECT_EQ(ArgumentParser::describe(range), text) << range.lowerBound << "..." << range.upperBound;
    }
}

TEST(CommandTable, RowsCarryTheirOptionsAndRanges) {
    using Set = std::set<std::string>;
    struct Row {
        std::string name;
        Set flags;
        Set options;
        ClosedRange positionals;
    };
    const Row expected[] = {
        {"init", {"force"}, {"path", "themes-path"}, {0, 0}},
        {"list", {"installed", "themes"}, {"category", "kind"}, {0, 0}},
        {"info", {}, {"version"}, {1, 1}},
        {"add", {"dry-run", "overwrite", "write-incoming"}, {"version"}, {1, 64}},
        {"theme add", {"dry-run", "overwrite"}, {"version"}, {1, 64}},
        {"theme list", {}, {}, {0, 0}},
        {"diff", {}, {}, {0, 64}},
        {"update", {"dry-run", "overwrite", "write-incoming"}, {"version"}, {0, 64}},
        {"remove", {"dry-run", "force", "prune"}, {}, {1, 64}},
        {"doctor", {}, {}, {0, 0}},
        {"verify", {"strict"}, {}, {0, 0}},
        {"export", {"overwrite"}, {"format", "theme", "output"}, {0, 0}},
    };
    const auto& table = ArgumentParser::commands();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].flags, expected[i].flags);
        EXPECT_EQ(table[i].options, expected[i].options);
        EXPECT_EQ(table[i].positionals, expected[i].positionals);
    }
    EXPECT_EQ(ArgumentParser::globalFlags(), (Set{"json", "help", "version", "offline"}));
    EXPECT_EQ(ArgumentParser::globalOptions(), (Set{"registry", "cwd", "timeout", "public-key"}));
}

TEST(RegistryText, ClipHonoursItsLimit) {
    EXPECT_EQ(RegistryText::clip("anything", 0), "");
    EXPECT_EQ(RegistryText::clip(std::string(20, '\n') + std::string(110, 'y'), 120), std::string(110, 'y'));
    EXPECT_EQ(RegistryText::clip(std::string(100, 'z'), 90), std::string(90, 'z'));
    EXPECT_EQ(RegistryText::clip("a\tb\x7f"
                                 "c\u0085d\u00a0\u2028",
                                 120),
              "abcd\u00a0\u2028");
    // Three-byte scalars count once each.
    EXPECT_EQ(RegistryText::clip("\u20ac\u20ac\u20ac", 2), "\u20ac\u20ac");
}

} // namespace
} // namespace corvel
