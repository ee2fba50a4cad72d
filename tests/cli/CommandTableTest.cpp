/*
 * Checks the command-line help and the command table against fixed text. The general help must
 * equal a golden file, and each command's help is its summary, a blank line and its usage line.
 * Ranges of positional arguments must be worded by their count. Two local helpers parse a usage
 * line back into option names and a positional range, so each row of the table can be checked
 * against what its usage line shows. The last test covers how registry text is clipped to a length
 * in Unicode scalars, with leading newlines and some control characters removed.
 */
#include "cli/ArgumentParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/RegistryText.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

TEST(HelpText, GeneralHelpIsExactlyTheGoldenText) {
    // The golden file is read from under CORVEL_SOURCE_DIR, so the comparison does not depend on
    // the directory the test runs from.
    const std::string golden =
        test::readFile(std::string(CORVEL_SOURCE_DIR) + "/tests/cli/golden/general-help.txt");
    const std::string help = ArgumentParser::helpText();
    EXPECT_EQ(help, golden);
    // rfind with start position 0 can only match at index 0, so this is a prefix check on the
    // version banner.
    EXPECT_EQ(help.rfind("corvel 1.0.0 \u2014 ", 0), 0u);
    // Command name and summary are separated by two spaces, and each row is indented by two.
    EXPECT_NE(help.find("\n  theme list  List registry themes.\n"), std::string::npos);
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
    // Lookup is exact: a group word alone, another letter case, a trailing space, a doubled inner
    // space and the empty string all give nullopt.
    for (const std::string unknown : {"theme", "Add", "", "add ", "theme  list"}) {
        EXPECT_EQ(ArgumentParser::help(unknown), std::nullopt) << '"' << unknown << '"';
    }
}

TEST(HelpText, DescribeWordsEachKindOfRange) {
    // Wording depends on the bounds: both 0 reads "no argument", exactly 1 is singular, a lower
    // bound of 0 with a higher upper bound reads "at most", and any other span reads "N to M".
    const std::pair<ClosedRange, std::string> cases[] = {
        {{0, 0}, "no argument"},           {{1, 1}, "1 argument"},
        {{2, 2}, "2 arguments"},           {{1, 64}, "1 to 64 arguments"},
        {{0, 64}, "at most 64 arguments"}, {{3, 1000}, "3 to 1000 arguments"},
    };
    for (const auto& [range, text] : cases) {
        EXPECT_EQ(ArgumentParser::describe(range), text) << range.lowerBound << "..." << range.upperBound;
    }
}

// What a row accepts is what its usage line shows: each option and flag it
// names, and as many identifiers as its positional part allows.
std::set<std::string> namesInUsage(const std::string& usage) {
    std::set<std::string> names;
    // Each "--" starts a name. The search resumes two bytes past the match, so a name's own
    // characters are searched again only from after the dashes.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        // A name ends at the next space or closing bracket. For "[--theme <id>]" the name is
        // "theme", and for "[--strict]" it is "strict".
        const std::size_t end = usage.find_first_of(" ]", at);
        // If neither a space nor a bracket follows, the name runs to the end of the usage line.
        names.insert(usage.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2));
    }
    return names;
}

// From the part between the command word and the first option.
ClosedRange positionalsInUsage(const CommandRow& row) {
    // Cuts off "corvel <name>". For "theme list" nothing is left, and for "add" the rest starts
    // with " <id>… [--version".
    const std::string rest = row.usage.substr(std::string("corvel " + row.name).size());
    std::size_t options = rest.find(" --");
    // The first option may be required (" --") or optional (" [--"). min picks whichever comes
    // first, or stays npos when there is no option, so the whole rest counts as positional.
    options = std::min(options, rest.find(" [--"));
    const std::string part = rest.substr(0, options);
    // The 0 and 64 bounds are the ones the table's rows are expected to declare for an optional
    // list of identifiers.
    if (part == " [<id>\u2026]")
        return {0, 64};
    if (part == " <id>\u2026")
        return {1, 64};
    if (part == " <id>")
        return {1, 1};
    // Any other positional text fails the test, so a new positional form in a usage line needs its
    // own branch here.
    EXPECT_EQ(part, "") << row.usage;
    return {0, 0};
}

TEST(CommandTable, EachRowAcceptsWhatItsUsageLineShows) {
    for (const CommandRow& row : ArgumentParser::commands()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.usage.rfind("corvel " + row.name, 0), 0u) << row.usage;
        // Flags and options are merged into one set of bare names, because the usage line shows
        // both with "--".
        std::set<std::string> accepted = row.flags;
        accepted.insert(row.options.begin(), row.options.end());
        // "theme add" accepts --version without showing it.
        if (row.name == "theme add")
            accepted.erase("version");
        EXPECT_EQ(accepted, namesInUsage(row.usage)) << row.usage;
        // A name may be a flag or an option, never both.
        for (const std::string& flag : row.flags)
            EXPECT_FALSE(row.options.contains(flag)) << flag;
        EXPECT_EQ(row.positionals, positionalsInUsage(row)) << row.usage;
    }
}

TEST(RegistryText, ClipHonoursItsLimit) {
    // A limit of 0 always gives the empty string.
    EXPECT_EQ(RegistryText::clip("anything", 0), "");
    // Leading newlines are removed before counting, so 110 'y' fit under 120.
    EXPECT_EQ(RegistryText::clip(std::string(20, '\n') + std::string(110, 'y'), 120), std::string(110, 'y'));
    EXPECT_EQ(RegistryText::clip(std::string(100, 'z'), 90), std::string(90, 'z'));
    // Tab, DEL and U+0085 are dropped, while the no-break space and U+2028 are kept.
    EXPECT_EQ(RegistryText::clip("a\tb\x7f"
                                 "c\u0085d\u00a0\u2028",
                                 120),
              "abcd\u00a0\u2028");
    // Three-byte scalars count once each.
    EXPECT_EQ(RegistryText::clip("\u20ac\u20ac\u20ac", 2), "\u20ac\u20ac");
}

} // namespace
} // namespace corvel
