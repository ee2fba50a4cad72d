/*
 * Exercises KitDecoder over a parsed JSON tree: reading required and defaulted members, numbers,
 * whole integers and enumerations. It also checks the text each failed read throws. Type and null
 * failures name the dotted path from the root to the member. A missing key names only the key.
 */
#include <gtest/gtest.h>

#include "base/JSONReader.h"
#include "kit/FailureText.h"
#include "kit/KitDecoder.h"
#include "kit/VelinPlatform.h"

namespace corvel {
namespace {

TEST(KitDecoder, ReadsMembersAndNamesThePlaceOfEachFailure) {
    const JSONValue tree = JSONReader::parse(R"({"spacing": {"md": "x", "lg": null, "sm": 2, "xs": 1.5},
                                                 "platform": "iPadOS", "other": "ipados", "flag": true})");
    const KitDecoder root(tree);
    const KitDecoder spacing = root.required("spacing");
    EXPECT_EQ(spacing.required("sm").number(), 2.0);
    EXPECT_EQ(spacing.required("xs").number(), 1.5);
    // valueOr falls back to its default both for a null member (lg) and for an absent one (xl).
    EXPECT_EQ(spacing.valueOr("lg", 24.0), 24.0);
    EXPECT_EQ(spacing.valueOr("xl", 32.0), 32.0);
    EXPECT_EQ(root.required("platform").enumeration<VelinPlatform>(), VelinPlatform::iPadOS);

    struct Case {
        std::function<void()> read;
        std::string reason;
    };
    // Each row pairs a read with the text failureOf gives for it, or "no failure".
    const Case cases[] = {
        {[&] { spacing.required("md").number(); }, "wrong type at spacing.md."},
        {[&] { spacing.valueOr("md", 1.0); }, "wrong type at spacing.md."},
        {[&] { spacing.required("lg").number(); }, "missing value at spacing.lg."},
        {[&] { spacing.required("xxl"); }, "missing field \"xxl\"."},
        {[&] { root.required("flag").number(); }, "wrong type at flag."},
        {[&] { root.required("sm"); }, "missing field \"sm\"."},
        {[&] { root.string(); }, "wrong type at root."},
        {[&] { spacing.required("sm").integer(); }, "no failure"},
        {[&] { spacing.required("xs").integer(); }, "wrong type at spacing.xs."},
        {[&] { root.required("other").enumeration<VelinPlatform>(); },
         "other: Cannot initialize VelinPlatform from invalid String value ipados"},
    };
    // The lambdas capture root and spacing by reference; both outlive the table.
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(c.read), c.reason);
    }
}

} // namespace
} // namespace corvel
