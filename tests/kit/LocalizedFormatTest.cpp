/*
 * Checks LocalizedFormat::format, which fills printf-style placeholders from a list of integer or
 * string arguments. Each row gives a format, its arguments and the exact output. The rows cover
 * length modifiers, arguments of the other type, missing arguments, numbered positions, escaped
 * percent signs, and conversions the formatter leaves as text. Each output is derived from its
 * row's own format and arguments.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/LocalizedFormat.h"

namespace corvel {
namespace {

struct Case {
    const char* format;
    std::vector<VelinFormatArgument> arguments;
    const char* expected;
};

TEST(LocalizedFormat, WritesEachArgumentByItsOwnTypeAndNeverReadsPastTheList) {
    // The smallest int64 is spelled -9223372036854775807 - 1 because 9223372036854775808 alone
    // does not fit in int64. Positions of 0, past the list, or too large for any integer stay as
    // written. Unhandled conversions such as %s, %x and %5d, and a bare trailing %, also pass
    // through unchanged.
    const Case cases[] = {
        {"No placeholders", {int64_t{1}, std::string("x")}, "No placeholders"},
        {"%lld of %lld characters", {int64_t{3}, int64_t{40}}, "3 of 40 characters"},
        {"%@ of %@", {std::string("0:30"), std::string("2:00")}, "0:30 of 2:00"},
        {"%lld", {int64_t{-9223372036854775807 - 1}}, "-9223372036854775808"},
        {"%d %i %u %ld %hd %hhd %qd %zd %jd %td",
         {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{4}, int64_t{5}, int64_t{6}, int64_t{7}, int64_t{8},
          int64_t{9}, int64_t{10}},
         "1 2 3 4 5 6 7 8 9 10"},
        // The wrong type is written as what it is.
        {"%lld items", {std::string("many")}, "many items"},
        {"Level %@", {int64_t{7}}, "Level 7"},
        // Missing arguments leave their placeholders as they are.
        {"%lld of %lld", {int64_t{3}}, "3 of %lld"},
        {"%@ and %@", {}, "%@ and %@"},
        // Positions, for translations that reorder their arguments.
        {"%2$@, %1$@", {std::string("a"), std::string("b")}, "b, a"},
        {"%1$lld/%1$lld", {int64_t{4}}, "4/4"},
        {"%3$@ %0$@ %99999999999999999999$@", {std::string("a")}, "%3$@ %0$@ %99999999999999999999$@"},
        // Percent signs and unknown conversions are text.
        {"100%% sure", {int64_t{1}}, "100% sure"},
        {"%s %x %5d %f %n %", {std::string("a"), int64_t{1}}, "%s %x %5d %f %n %"},
        {"%l", {int64_t{1}}, "%l"},
        {"%lld%%", {int64_t{50}}, "50%"},
        {"née %@ à %@", {std::string("Zoë"), std::string("Paris")}, "née Zoë à Paris"},
    };
    // Streaming the format labels which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(LocalizedFormat::format(c.format, c.arguments), c.expected) << c.format;
}

} // namespace
} // namespace corvel
