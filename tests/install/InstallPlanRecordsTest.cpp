// The raw values and JSON form of plan records, and when a plan is a no-op.

#include <gtest/gtest.h>

#include "install/InstallPlan.h"
#include "kit/VelinDensity.h"
#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

// Each enum value maps to its raw string and back; the raw strings differ from the identifiers, as
// with keepModified to "keep-modified" and delete_ to "delete".
TEST(InstallPlanRecords, RawValuesReadBackExactly) {
    const std::pair<FilePlan::Action, std::string_view> files[] = {
        {FilePlan::Action::create, "create"},       {FilePlan::Action::replace, "replace"},
        {FilePlan::Action::unchanged, "unchanged"}, {FilePlan::Action::conflict, "conflict"},
        {FilePlan::Action::overwrite, "overwrite"}, {FilePlan::Action::incoming, "incoming"},
        {FilePlan::Action::delete_, "delete"},      {FilePlan::Action::keepModified, "keep-modified"},
    };
    for (const auto& [action, raw] : files) {
        EXPECT_EQ(rawValue(action), raw);
        EXPECT_EQ(fromRawValue<FilePlan::Action>(raw), action);
    }
    const std::pair<ItemPlan::Action, std::string_view> items[] = {
        {ItemPlan::Action::install, "install"},
        {ItemPlan::Action::update, "update"},
        {ItemPlan::Action::repair, "repair"},
        {ItemPlan::Action::unchanged, "unchanged"},
    };
    for (const auto& [action, raw] : items) {
        EXPECT_EQ(rawValue(action), raw);
        EXPECT_EQ(fromRawValue<ItemPlan::Action>(raw), action);
    }
    // None of these strings is accepted by either enum: matching is exact, with no case folding,
    // no trimming and no identifier spellings.
    for (const std::string_view other : {"keepModified", "Create", "delete_", "", "install "}) {
        EXPECT_FALSE(fromRawValue<FilePlan::Action>(other));
        EXPECT_FALSE(fromRawValue<ItemPlan::Action>(other));
    }
}

// One rawValue and fromRawValue template serves enums from both the plan and the kit, each through
// its own RawValues table.
TEST(InstallPlanRecords, ThePlanAndTheKitShareOneRawValueTable) {
    // Both layers' enumerations in one translation unit, through the one template.
    EXPECT_EQ(rawValue(FileChange::Action::delete_), "delete");
    EXPECT_EQ(fromRawValue<FileChange::Action>("write"), FileChange::Action::write);
    EXPECT_EQ(rawValue(VelinDensity::comfortable), "comfortable");
    EXPECT_EQ(fromRawValue<VelinDensity>("compact"), VelinDensity::compact);
    // typeName is the dotted name of the enum.
    EXPECT_EQ(RawValues<FilePlan::Action>::typeName, "FilePlan.Action");
}

// An absent fromVersion leaves out the key entirely rather than writing null.
TEST(InstallPlanRecords, ItemPlanJSONLeavesOutAnAbsentFromVersion) {
    ItemPlan item{"button",
                  "Button",
                  std::nullopt,
                  "1.0.0",
                  ItemPlan::Action::install,
                  true,
                  {{"Sources/Button.swift", FilePlan::Action::keepModified}}};
    // The encoder prints keys sorted, with two-space indentation, " : " between key and value, and
    // a final line feed.
    EXPECT_EQ(
        RegistryJSON::encode(item.toJSON()),
        "{\n  \"action\" : \"install\",\n  \"files\" : [\n    {\n      \"action\" : \"keep-modified\",\n"
        "      \"path\" : \"Sources/Button.swift\"\n    }\n  ],\n  \"id\" : \"button\",\n"
        "  \"name\" : \"Button\",\n  \"requested\" : true,\n  \"toVersion\" : \"1.0.0\"\n}\n");
    item.fromVersion = "0.9.0";
    const JSONValue json = item.toJSON();
    // This is ASSERT rather than EXPECT because the next line dereferences the value.
    ASSERT_TRUE(json["fromVersion"]);
    EXPECT_EQ(*json["fromVersion"]->stringValue(), "0.9.0");
}

// isNoOp looks only at item actions. A changed lock and a pending file delete still count as a
// no-op, and so does an unchanged item. A single install makes the plan more than a no-op.
TEST(InstallPlanRecords, ANoOpLooksOnlyAtTheItemActions) {
    InstallPlan plan;
    plan.lock.registry = "changed";
    plan.changes.push_back(FileChange::delete_("x"));
    EXPECT_TRUE(plan.isNoOp());
    plan.items.push_back(ItemPlan{"a", "A", "1.0.0", "1.0.0", ItemPlan::Action::unchanged, true, {}});
    EXPECT_TRUE(plan.isNoOp());
    plan.items.push_back(ItemPlan{"b", "B", std::nullopt, "1.0.0", ItemPlan::Action::install, true, {}});
    EXPECT_FALSE(plan.isNoOp());
    // hasConflicts is separate from isNoOp: a plan with work to do has no conflicts when none are
    // recorded.
    EXPECT_FALSE(plan.hasConflicts());
}

} // namespace
} // namespace corvel
