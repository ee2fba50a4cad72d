/*
 * Checks the fixed table of fifty component entries that VelinComponentCatalog::all() returns. It
 * covers one-based numbering, ids derived from type names, category and module ranges, totals per
 * kind and the frameworks entries list. It also covers exact lookup by id and by category,
 * kebab-case raw values of kinds, equality and hashing, and the JSON form that decode must read
 * back. Decode failures are compared through the text failureOf returns, so changing a message or
 * a member's order of reading changes these expectations.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "base/JSONReader.h"
#include "kit/FailureText.h"
#include "kit/KitDecoder.h"
#include "kit/VelinComponentCatalog.h"

namespace corvel {
namespace {

using C = VelinComponentCategory;
using K = VelinComponentKind;

TEST(VelinComponentCatalog, EntriesKeepTheCataloguesInvariants) {
    const auto& all = VelinComponentCatalog::all();
    ASSERT_EQ(all.size(), 50u);
    std::map<K, int> kinds;
    std::set<std::string> ids;
    std::map<int64_t, std::string> frameworks;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const VelinComponentInfo& entry = all[i];
        SCOPED_TRACE(entry.name);
        // Numbers are one-based and follow position, so all()[i] holds number i + 1; for example
        // all()[31] is number 32, the chart entry used by the later tests.
        EXPECT_EQ(entry.number, static_cast<int64_t>(i + 1));
        // The stored id must equal what identifier() computes from the stored name, so a change to
        // the identifier mapping fails here unless the table changes with it.
        EXPECT_EQ(entry.id, VelinComponentCatalog::identifier(entry.name));
        // std::set::insert reports false in .second for a value already present, so two entries
        // with one id fail here.
        EXPECT_TRUE(ids.insert(entry.id).second);
        // Five per category, the categories in their order.
        EXPECT_EQ(entry.category, allCases<C>()[i / 5]);
        // Totals per kind are compared after the loop; 24 + 9 + 17 = 50 covers every entry, so no
        // entry has the primitive kind.
        ++kinds[entry.kind];
        EXPECT_FALSE(entry.summary.empty());
        // Entries with no frameworks add no key, so the expected map below says only numbers 32,
        // 36 and 37 list any, with names that join to the strings given.
        for (const auto& framework : entry.frameworks)
            frameworks[entry.number] += framework;
        const int n = static_cast<int>(entry.number);
        // The module follows from the number's range, and 6–10 and 21–30 share one module; number
        // 32 falls in 31–35 and gets CorvelData, as the JSON test below expects.
        const char* module = n <= 5    ? "CorvelNavigation"
                             : n <= 10 ? "CorvelComponents"
                             : n <= 20 ? "CorvelForms"
                             : n <= 30 ? "CorvelComponents"
                             : n <= 35 ? "CorvelData"
                             : n <= 40 ? "CorvelMedia"
                             : n <= 45 ? "CorvelMaps"
                                       : "CorvelAI";
        EXPECT_EQ(entry.module, module);
    }
    EXPECT_EQ(kinds,
              (std::map<K, int>{{K::nativeWrapper, 24}, {K::customVelin, 9}, {K::contentComponent, 17}}));
    EXPECT_EQ(frameworks,
              (std::map<int64_t, std::string>{{32, "Charts"}, {36, "AVFoundation"}, {37, "AVKit"}}));
    // Equal addresses show all() hands back a reference to one stored table rather than building a
    // new one on each call.
    EXPECT_EQ(&all, &VelinComponentCatalog::all());
}

TEST(VelinComponentCatalog, IdentifierOfATypeName) {
    // The cases pin the rule: each character is lower-cased on its own, and a hyphen goes before
    // an upper-case letter that follows a lower-case one, or that ends a capital run and is
    // followed by a lower-case one. So "HTMLView" gives "html-view", and in "Velin3DView" the
    // digit before D adds no hyphen, giving "velin3d-view".
    const std::pair<const char*, const char*> cases[] = {
        {"VelinOTPField", "velin-otp-field"},
        {"VelinTabBar", "velin-tab-bar"},
        {"VelinAI", "velin-ai"},
        {"HTMLView", "html-view"},
        {"ABC", "abc"},
        {"AbcDEF", "abc-def"},
        {"Velin3DView", "velin3d-view"},
        {"velinButton", "velin-button"},
        {"A", "a"},
        {"", ""},
        {"Velin_Button", "velin_button"}, // no hyphen after punctuation
        {"Velin Button", "velin button"},
        {"ÉtéÀNoël", "été-à-noël"},            // Unicode case, one hyphen per word
        {"E\u0301teÀ", "e\u0301te-à"},         // a decomposed capital is one character
        {"Cafe\u0301Noir", "cafe\u0301-noir"}, // a decomposed small letter is lower case
        {"StraßeGROSS", "straße-gross"},
        {"İstanbulCity", "i\u0307stanbul-city"}, // the full lower-case mapping is longer
        {"ΟΔΟΣ", "οδοσ"},                        // each character mapped on its own: no final sigma
        {"VelinΩmega", "velin-ωmega"},
        {"日本Velin", "日本velin"}, // uncased letters take no hyphen
        {"ǅemal", "ǆemal"},         // title case is neither upper nor lower
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(VelinComponentCatalog::identifier(name), id) << name;
}

TEST(VelinComponentCatalog, LooksUpByExactIdAndByCategory) {
    // component() takes an exact id and returns null when none matches.
    const VelinComponentInfo* button = VelinComponentCatalog::component("velin-button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->number, 6);
    EXPECT_EQ(button->name, "VelinButton");
    // Lookup neither folds case nor trims spaces nor matches a prefix, and the empty id finds
    // nothing.
    for (const char* id : {"Velin-Button", "velin-button ", " velin-button", "", "velin"})
        EXPECT_EQ(VelinComponentCatalog::component(id), nullptr) << id;

    // ai is the last category and components() keeps catalogue order, so its five entries are
    // all()[45] to all()[49], numbers 46–50.
    const auto ai = VelinComponentCatalog::components(C::ai);
    ASSERT_EQ(ai.size(), 5u);
    for (std::size_t i = 0; i < ai.size(); ++i)
        EXPECT_EQ(ai[i], VelinComponentCatalog::all()[45 + i]);
}

TEST(VelinComponentCatalog, KindsAreWrittenInKebabCase) {
    EXPECT_EQ(rawValue(K::nativeWrapper), "native-wrapper");
    EXPECT_EQ(fromRawValue<K>("content-component"), K::contentComponent);
    EXPECT_EQ(fromRawValue<K>("contentComponent"), std::nullopt);
    // primitive is a valid kind and the last case even though no catalogue entry uses it.
    EXPECT_EQ(allCases<K>().back(), K::primitive);
}

TEST(VelinComponentCatalog, EqualEntriesHashAlike) {
    // Entry 31 is the chart, the one entry with the "Charts" framework. Clearing that list must
    // change both equality and the hash, so frameworks take part in both.
    VelinComponentInfo copy = VelinComponentCatalog::all()[31];
    const std::hash<VelinComponentInfo> hash;
    EXPECT_EQ(copy, VelinComponentCatalog::all()[31]);
    EXPECT_EQ(hash(copy), hash(VelinComponentCatalog::all()[31]));
    copy.frameworks.clear();
    EXPECT_NE(copy, VelinComponentCatalog::all()[31]);
    EXPECT_NE(hash(copy), hash(VelinComponentCatalog::all()[31]));
}

TEST(VelinComponentInfo, JSONFormHoldsTheEightStoredFields) {
    const VelinComponentInfo& chart = VelinComponentCatalog::all()[31];
    EXPECT_EQ(chart.toJSON(), JSONValue::object({
                                  {"id", "velin-chart"},
                                  {"name", "VelinChart"},
                                  {"category", "data"},
                                  {"kind", "content-component"},
                                  {"module", "CorvelData"},
                                  {"summary", chart.summary},
                                  {"frameworks", JSONValue::strings({"Charts"})},
                                  {"number", 32},
                              }));
    // minimumOS() and platforms() are not among the eight JSON keys, yet each entry must report
    // these same values.
    const std::map<std::string, std::string> minimumOS{
        {"iOS", "26.0"}, {"iPadOS", "26.0"}, {"macOS", "26.0"}};
    const std::vector<VelinPlatform> platforms{VelinPlatform::iOS, VelinPlatform::iPadOS,
                                               VelinPlatform::macOS};
    for (const auto& entry : VelinComponentCatalog::all()) {
        EXPECT_EQ(entry.minimumOS(), minimumOS);
        EXPECT_EQ(entry.platforms(), platforms);
        // Decoding what toJSON() wrote must give back an equal entry for every one of the fifty.
        EXPECT_EQ(VelinComponentInfo::decode(KitDecoder(entry.toJSON())), entry);
    }
}

TEST(VelinComponentInfo, ReadingRequiresEveryMember) {
    // Seven members without braces or "frameworks", so each case can wrap them and add or vary the
    // eighth member.
    const std::string valid = R"("id": "velin-x", "name": "VelinX", "category": "ai", "kind": "primitive",
                                 "module": "CorvelAI", "summary": "S.", "number": 51)";
    // read() yields failureOf's text for the decode; "no failure" in the expectations is what it
    // gives when decode does not throw.
    const auto read = [](const std::string& json) {
        return failureOf([&] { VelinComponentInfo::decode(KitDecoder(JSONReader::parse(json))); });
    };
    // An absent member and a null member give different messages, and a wrong element type names
    // its index. The "platforms" key is not in the form and is ignored. Cases that lack later
    // members still report the earliest bad one, so members are read in order and the first
    // failure wins. Enum raw values are case-sensitive, so "AI" fails.
    const std::pair<std::string, std::string> cases[] = {
        {"{" + valid + R"(, "frameworks": []})", "no failure"},
        {"{" + valid + R"(, "frameworks": ["A", "B"], "platforms": 1})", "no failure"},
        {"{" + valid + "}", "missing field \"frameworks\"."},
        {"{" + valid + R"(, "frameworks": null})", "missing value at frameworks."},
        {"{" + valid + R"(, "frameworks": [1]})", "wrong type at frameworks.Index 0."},
        {"{" + valid + R"(, "frameworks": "A"})", "wrong type at frameworks."},
        {R"({"id": null, "frameworks": []})", "missing value at id."},
        {R"({"id": "x", "name": "X", "category": "AI"})",
         "category: Cannot initialize VelinComponentCategory from invalid String value AI"},
        {R"({"id": "x", "name": "X", "category": "ai", "kind": "nativeWrapper"})",
         "kind: Cannot initialize VelinComponentKind from invalid String value nativeWrapper"},
        {R"({"id": "x", "name": "X", "category": "ai", "kind": "primitive", "module": "M", "summary": "S",
             "frameworks": [], "number": "1"})",
         "wrong type at number."},
        {"[]", "wrong type at root."},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(read(json), expected) << json;
}

} // namespace
} // namespace corvel
