/*
 * Exercises JSONValue, a tagged value with null, bool, int, number, string, array and object
 * cases, and CommandOutput, which pairs human text with such a value and an exit code. The tests
 * pin which C++ literal picks which case, and show that each accessor returns a payload only for
 * its own case. Equality compares case and content, ignores member order in objects and keeps
 * element order in arrays. The last tests convert a record through its toJSON and encode a
 * CommandOutput's value with RegistryJSON.
 */
#include "cli/CommandOutput.h"

#include <gtest/gtest.h>

#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

using Array = JSONValue::Array;

TEST(JSONValue, LiteralsGiveTheirCase) {
    EXPECT_EQ(JSONValue(true).kind(), JSONValue::Kind::Bool);
    EXPECT_EQ(JSONValue(0).kind(), JSONValue::Kind::Int);
    // An unsigned size still gives the Int case.
    EXPECT_EQ(JSONValue(std::size_t{3}).intValue(), 3);
    // A value above the signed range is clamped to INT64_MAX rather than wrapped to a negative
    // number.
    EXPECT_EQ(JSONValue(UINT64_MAX).intValue(), INT64_MAX);
    EXPECT_EQ(JSONValue("text").kind(), JSONValue::Kind::String);
    // A char gives a one-character string, not an Int.
    EXPECT_EQ(*JSONValue('x').stringValue(), "x");
    EXPECT_EQ(JSONValue(Array{1, "a"}).kind(), JSONValue::Kind::Array);
    EXPECT_EQ(JSONValue::object({}).kind(), JSONValue::Kind::Object);
    EXPECT_EQ(JSONValue().kind(), JSONValue::Kind::Null);
    // nullptr gives the same Null value as default construction.
    EXPECT_EQ(JSONValue(nullptr), JSONValue());
}

TEST(JSONValue, ObjectLiteralKeepsTheLaterValueOfARepeatedKey) {
    // The key "k" appears twice. The later 2 is kept, and the object has two members.
    const JSONValue value = JSONValue::object({{"k", 1}, {"other", true}, {"k", 2}});
    EXPECT_EQ(value.objectValue()->size(), 2u);
    EXPECT_EQ(value["k"]->intValue(), 2);
}

TEST(JSONValue, OptionalAndStrings) {
    // An absent optional becomes null, but a present empty string stays a String.
    EXPECT_EQ(JSONValue::optional(std::nullopt), JSONValue());
    EXPECT_EQ(JSONValue::optional(""), JSONValue(""));
    // An empty list gives an empty Array, not null.
    EXPECT_EQ(JSONValue::strings({}), JSONValue(Array{}));
    EXPECT_EQ(JSONValue::strings({"b", "a"}), JSONValue(Array{"b", "a"}));
}

TEST(JSONValue, AccessorsGivePayloadOnlyForTheirCase) {
    const JSONValue object = JSONValue::object({{"n", 1}, {"s", "t"}, {"b", true}, {"a", Array{2}}});
    EXPECT_EQ(object["n"]->intValue(), 1);
    EXPECT_EQ(*object["s"]->stringValue(), "t");
    EXPECT_EQ(object["b"]->boolValue(), true);
    EXPECT_EQ(*object["a"]->arrayValue(), Array{2});
    // operator[] returns a pointer, which is null for a missing key and for any value that is not
    // an object.
    EXPECT_EQ(object["missing"], nullptr);
    EXPECT_EQ(JSONValue(Array{1})["n"], nullptr);
    EXPECT_EQ(JSONValue("n")["n"], nullptr);

    EXPECT_EQ(JSONValue(true).intValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1).boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1).stringValue(), nullptr);
    EXPECT_EQ(JSONValue().arrayValue(), nullptr);
    // number(1) is a separate case from Int, so intValue does not convert it.
    EXPECT_EQ(JSONValue::number(1).intValue(), std::nullopt);
}

TEST(JSONValue, Equality) {
    EXPECT_EQ(JSONValue::object({{"a", 1}, {"b", 2}}), JSONValue::object({{"b", 2}, {"a", 1}}));
    EXPECT_NE(JSONValue(Array{1, 2}), JSONValue(Array{2, 1}));
    // Bool and Int never compare equal, not even for 1 and true or for 0 and false.
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue(0), JSONValue(false));
    EXPECT_NE(JSONValue(1), JSONValue::number(1));
    EXPECT_NE(JSONValue(""), JSONValue());
}

// A record with an optional member, used to show how JSONValue::from treats a field that is
// absent.
struct Detection {
    std::string kind;
    std::optional<std::string> suggestedSourcesPath;

    JSONValue toJSON() const {
        JSONValue::Object members{{"kind", kind}};
        // The member is added only when present, so an absent path leaves no key rather than a
        // null.
        if (suggestedSourcesPath) {
            members.emplace("suggestedSourcesPath", *suggestedSourcesPath);
        }
        // The Object map converts to a JSONValue on return.
        return members;
    }
};

TEST(JSONValue, FromRecordLeavesAbsentFieldsOut) {
    // from gives exactly what the record's toJSON builds.
    EXPECT_EQ(JSONValue::from(Detection{"app", std::nullopt}), JSONValue::object({{"kind", "app"}}));
    EXPECT_EQ(JSONValue::from(Detection{"app", "Sources"}),
              JSONValue::object({{"kind", "app"}, {"suggestedSourcesPath", "Sources"}}));
}

TEST(CommandOutput, ResultIsWrittenByTheCanonicalWriter) {
    const CommandOutput output("Nothing to do.\n",
                               JSONValue::object({{"hint", JSONValue::optional(std::nullopt)},
                                                  {"paths", JSONValue::strings({"a/b.swift"})}}),
                               ExitCode::integrity);
    EXPECT_EQ(output.exitCode, ExitCode::integrity);
    // The writer uses " : ", a two-space indent and a final newline. An explicit null is written
    // as null, unlike an absent field, which is left out.
    EXPECT_EQ(RegistryJSON::encode(output.json),
              "{\n  \"hint\" : null,\n  \"paths\" : [\n    \"a/b.swift\"\n  ]\n}\n");
}

} // namespace
} // namespace corvel
