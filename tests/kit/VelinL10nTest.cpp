/*
 * Tests the localization layer: the closed list of text keys and their raw strings, the shipped en
 * and fr tables, lookup through VelinL10n with the raw key as fallback, and how ResourceBundle is
 * found and picks a localization. Fixture bundles are written into temporary folders and installed
 * through ResourceBundle::useForTesting, which UsingBundle holds for one scope. The last three
 * tests copy a probe program into a temporary layout, run it, and compare what it prints, to show
 * where an installed application looks for its bundle.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "base/JSONReader.h"
#include "kit/VelinL10n.h"
#include "support/Subprocess.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

using Key = VelinL10n::Key;

/// Makes the kit's look-ups use `bundle` while the value lives.
class UsingBundle {
  public:
    // Only a pointer to the bundle is handed over, so the bundle must outlive this guard; the
    // destructor clears the override so later tests are not affected.
    explicit UsingBundle(const ResourceBundle& bundle) { ResourceBundle::useForTesting(&bundle); }
    ~UsingBundle() { ResourceBundle::useForTesting(nullptr); }
    // Copying is removed so that no second guard can clear the override while the first still
    // expects it.
    UsingBundle(const UsingBundle&) = delete;
    UsingBundle& operator=(const UsingBundle&) = delete;
};

/// A bundle in a temporary folder with the given tables ("fr" → JSON text).
class FixtureBundle {
  public:
    // Each pair becomes <folder>/<localization>.lproj/VelinKit.json. The folder is created
    // afterwards as well, so a fixture with no tables still has a folder when open() is
    // dereferenced.
    explicit FixtureBundle(std::initializer_list<std::pair<const char*, const char*>> tables) {
        for (const auto& [localization, json] : tables)
            test::writeFile(folder() / (std::string(localization) + ".lproj") / "VelinKit.json", json);
        std::filesystem::create_directories(folder());
        bundle_ = *ResourceBundle::open(folder());
    }
    // folder() is the bundle folder inside the temporary directory; root() is the directory that
    // holds it, which is what find() is given as a candidate.
    std::filesystem::path folder() const { return dir_ / ResourceBundle::folderName; }
    const ResourceBundle& bundle() const { return bundle_; }
    const std::filesystem::path& root() const { return dir_.path(); }

  private:
    // Declared before bundle_, so the temporary folder is destroyed only after the bundle opened
    // from it.
    test::TempDir dir_;
    ResourceBundle bundle_;
};

TEST(VelinL10n, KeysAreTheClosedListOfRawValues) {
    const auto keys = allCases<Key>();
    // 120 keys; the shipped-tables test below also expects each table to hold exactly 120 entries.
    ASSERT_EQ(keys.size(), 120u);
    EXPECT_EQ(rawValue(keys.front()), "velin.close");
    EXPECT_EQ(rawValue(keys.back()), "velin.section.media");
    std::set<std::string_view> raws;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A raw value is "velin." and a lower-case word whose parts are joined by underscores,
        // with at most one more dotted word of the same form; "velin.field.too_short" matches,
        // while "velin.Close" would not.
        EXPECT_TRUE(std::regex_match(std::string(rawValue(keys[i])),
                                     std::regex(R"(velin\.[a-z]+(_[a-z]+)*(\.[a-z]+(_[a-z]+)*)?)")))
            << rawValue(keys[i]);
        EXPECT_TRUE(raws.insert(rawValue(keys[i])).second);
    }
    // Enumerators whose names do not spell their raw value; both directions of the mapping are
    // checked for them.
    const std::pair<Key, const char*> exceptions[] = {
        {Key::info, "velin.status.info"},
        {Key::success, "velin.status.success"},
        {Key::warning, "velin.status.warning"},
        {Key::error, "velin.status.error"},
        {Key::statusPending, "velin.task.pending"},
        {Key::statusRunning, "velin.task.running"},
        {Key::statusSucceeded, "velin.task.succeeded"},
        {Key::statusFailed, "velin.task.failed"},
        {Key::statusCancelled, "velin.task.cancelled"},
        {Key::navigationSection, "velin.section.navigation"},
        {Key::contentSection, "velin.section.content"},
        {Key::mediaSection, "velin.section.media"},
        {Key::moreActions, "velin.more_actions"},
        {Key::roleUser, "velin.role.user"},
        {Key::fieldTooShort, "velin.field.too_short"},
    };
    for (const auto& [key, raw] : exceptions) {
        EXPECT_EQ(rawValue(key), raw);
        EXPECT_EQ(fromRawValue<Key>(raw), key);
    }
    // fromRawValue matches exactly: no case folding, no trimming, and the "velin." prefix is
    // required.
    EXPECT_EQ(fromRawValue<Key>("velin.Close"), std::nullopt);
    EXPECT_EQ(fromRawValue<Key>("velin.close "), std::nullopt);
    EXPECT_EQ(fromRawValue<Key>("close"), std::nullopt);
}

// The shipped tables: every key in both languages, with the same placeholders.
TEST(VelinL10n, ShippedTablesHaveEveryKeyWithMatchingPlaceholders) {
    const std::optional<ResourceBundle> shipped = ResourceBundle::open(CORVEL_KIT_BUILD_BUNDLE);
    ASSERT_TRUE(shipped);
    for (std::string_view localization : VelinL10n::supportedLocalizations)
        EXPECT_TRUE(shipped->hasLocalization(localization));
    // Only %lld and %@ count as placeholders. placeholders() joins them in order, so "%lld of
    // %lld" and "%lld sur %lld" both give "%lld%lld", and the kinds and order must agree between
    // languages.
    const std::regex placeholder("%(lld|@)");
    const auto placeholders = [&](const std::string& text) {
        std::string found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
             it != std::sregex_iterator(); ++it)
            found += it->str();
        return found;
    };
    for (Key key : allCases<Key>()) {
        const std::string raw(rawValue(key));
        // The fallback passed is empty, so a key missing from a table comes back empty and fails
        // the check below.
        const std::string en = shipped->localizedString(raw, "", "VelinKit", "en");
        const std::string fr = shipped->localizedString(raw, "", "VelinKit", "fr");
        EXPECT_FALSE(en.empty()) << raw;
        EXPECT_FALSE(fr.empty()) << raw;
        EXPECT_EQ(placeholders(en), placeholders(fr)) << raw;
        // Once the known placeholders are removed no '%' may remain, so any other percent sequence
        // in a text fails.
        EXPECT_EQ(std::regex_replace(en, placeholder, "").find('%'), std::string::npos) << raw;
    }
    // No table holds keys that are not the kit's.
    for (const char* localization : {"en", "fr"}) {
        const auto file = std::filesystem::path(CORVEL_KIT_BUILD_BUNDLE) /
                          (std::string(localization) + ".lproj") / "VelinKit.json";
        const JSONValue table = JSONReader::parse(test::readFile(file));
        ASSERT_NE(table.objectValue(), nullptr);
        // Each key was found above, so an exact count of 120 leaves no room for extra keys.
        EXPECT_EQ(table.objectValue()->size(), 120u) << localization;
    }
}

TEST(VelinL10n, LooksUpTextsInTheBundleWithTheRawKeyAsFallback) {
    // The en table holds a number for "velin.ok", and fr lacks "velin.cancel".
    const FixtureBundle fixture({
        {"en",
         R"({"velin.close": "Close", "velin.characters_of_limit": "%lld of %lld characters", "velin.ok": 1})"},
        {"fr", R"({"velin.close": "Fermer", "velin.characters_of_limit": "%lld sur %lld"})"},
    });
    const UsingBundle using_(fixture.bundle());
    EXPECT_EQ(&VelinL10n::bundle(), &fixture.bundle());

    // Without a localization the locale's language is used; the test process runs under "C", which
    // resolves to English.
    EXPECT_EQ(VelinL10n::string(Key::close), "Close"); // the tests run in the "C" locale: English
    EXPECT_EQ(VelinL10n::string(Key::cancel), "velin.cancel");
    EXPECT_EQ(VelinL10n::string(Key::ok), "velin.ok"); // a value that is no text is no entry
    EXPECT_EQ(VelinL10n::string(Key::close, "fr"), "Fermer");
    EXPECT_EQ(VelinL10n::string(Key::cancel, "fr"), "velin.cancel"); // no fallback to another language
    // Names that are not an exact localization of the bundle give the English text, including
    // names that differ in case or look like paths.
    for (const char* other : {"de", "", "../fr.lproj/..", "fr/", "fr.lproj", "en.lproj/../fr", "FR"})
        EXPECT_EQ(VelinL10n::string(Key::close, other), "Close") << other;

    // Integer arguments fill %lld in order. Too few leave the remaining placeholder as written,
    // extra ones are ignored, and a key missing from the table gives its raw key whatever the
    // arguments.
    EXPECT_EQ(VelinL10n::string(Key::charactersOfLimit, {int64_t{3}, int64_t{40}}), "3 of 40 characters");
    EXPECT_EQ(VelinL10n::string(Key::charactersOfLimit, {int64_t{3}}), "3 of %lld characters");
    EXPECT_EQ(VelinL10n::string(Key::close, {int64_t{3}}), "Close");
    EXPECT_EQ(VelinL10n::string(Key::progressPercent, {int64_t{3}}), "velin.progress_percent");
}

TEST(VelinL10n, MissingOrBrokenResourcesGiveTheRawKey) {
    {
        // A default-constructed bundle holds no tables, so every lookup in every language gives
        // the raw key.
        const ResourceBundle empty;
        const UsingBundle using_(empty);
        EXPECT_EQ(VelinL10n::string(Key::close), "velin.close");
        EXPECT_EQ(VelinL10n::string(Key::close, "fr"), "velin.close");
        EXPECT_EQ(VelinL10n::string(Key::imageOfCount, {int64_t{1}, int64_t{2}}), "velin.image_of_count");
    }
    // An array instead of an object and an unterminated object, plus a de table one byte over
    // maximumTableBytes. Each gives the raw key rather than any partial text.
    const FixtureBundle broken({
        {"en", R"(["velin.close", "Close"])"},
        {"fr", R"({"velin.close": "Fermer")"},
    });
    test::writeFile(broken.folder() / "de.lproj" / "VelinKit.json",
                    std::string(ResourceBundle::maximumTableBytes + 1, ' '));
    // Opened again after the de file is written, so the bundle in use has all three tables in
    // place.
    const ResourceBundle reopened = *ResourceBundle::open(broken.folder());
    const UsingBundle using_(reopened);
    for (const char* localization : {"en", "fr", "de"})
        EXPECT_EQ(VelinL10n::string(Key::close, localization), "velin.close") << localization;
}

TEST(ResourceBundle, FindsTheFirstCandidateThatHoldsTheBundle) {
    const FixtureBundle fixture({{"fr", R"({"velin.close": "Fermer"})"}});
    test::TempDir other;
    // A plain file in `other`, which find must pass over because it is not a folder.
    test::writeFile(other / "corvel-kit_CorvelCore.bundle", "a file, not a bundle");
    // Candidates are tried in order: the missing path and `other` are skipped, and the fixture's
    // root is the first that holds the bundle folder.
    const ResourceBundle found = ResourceBundle::find({other / "missing", other.path(), fixture.root()});
    EXPECT_EQ(found.folder(), fixture.folder());
    // With no candidate holding a bundle the result has no folder, and its lookups return the
    // fallback they are given.
    EXPECT_EQ(ResourceBundle::find({other.path()}).folder(), std::nullopt);
    EXPECT_EQ(ResourceBundle::find({}).localizedString("k", "fallback", "VelinKit", "en"), "fallback");
}

TEST(ResourceBundle, PicksTheLocalizationOfTheLocalesLanguage) {
    const FixtureBundle fixture({{"en", "{}"}, {"fr", "{}"}, {"pt-BR", "{}"}});
    // Only the language before '_', '.' or '@' counts; a language the bundle lacks, "C", "POSIX",
    // the empty locale and a path-like name all resolve to "en".
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8", "fr"}, {"fr", "fr"},    {"fr@euro", "fr"}, {"fr_CA", "fr"},   {"de_DE.UTF-8", "en"},
        {"C", "en"},           {"POSIX", "en"}, {"", "en"},        {"C.UTF-8", "en"}, {"../fr", "en"},
    };
    for (const auto& [locale, localization] : cases)
        EXPECT_EQ(fixture.bundle().localizationFor(locale), localization) << locale;
    // Localization names match whole, so "pt-BR" is present but "pt" is not.
    EXPECT_TRUE(fixture.bundle().hasLocalization("pt-BR"));
    EXPECT_FALSE(fixture.bundle().hasLocalization("pt"));
    EXPECT_EQ(fixture.bundle().preferredLocalization(), "en");
}

// An application installed as <prefix>/bin/app finds the bundle installed in
// <prefix>/share/corvel-kit.
TEST(ResourceBundle, AnApplicationFindsTheBundleBesideItsOwnFolder) {
    // Lays out <prefix>/bin/app and the build's bundle under <prefix>/share/corvel-kit; the probe
    // must print the French text for close and exit with 0.
    test::TempDir prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::copy_file(CORVEL_KIT_TEXT_PROBE, prefix / "bin" / "app");
    std::filesystem::create_directories(prefix / "share" / "corvel-kit");
    std::filesystem::copy(CORVEL_KIT_BUILD_BUNDLE,
                          prefix / "share" / "corvel-kit" / ResourceBundle::folderName,
                          std::filesystem::copy_options::recursive);
    const test::ProcessResult result = test::runProcess((prefix / "bin" / "app").string(), {});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Fermer");
}

// A bundle folder inside `folder` whose only text is the French "velin.close".
void writeBundle(const std::filesystem::path& folder, const std::string& frenchClose) {
    // The text differs per layout, so the output shows which copy the program read.
    test::writeFile(folder / ResourceBundle::folderName / "fr.lproj" / "VelinKit.json",
                    "{\"velin.close\": \"" + frenchClose + "\"}");
}

// An application shipped as one folder: the program with the bundle beside it.
TEST(ResourceBundle, AnApplicationFindsTheBundleBesideItself) {
    test::TempDir folder;
    std::filesystem::copy_file(CORVEL_KIT_TEXT_PROBE, folder / "app");
    writeBundle(folder.path(), "Fermer ici");
    const test::ProcessResult result = test::runProcess((folder / "app").string(), {});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Fermer ici");
}

// The places in their order: <its folder>/../share/corvel-kit, its folder, the
// configure-time folder (here "configured-prefix" below the working directory).
TEST(ResourceBundle, ThePlacesAreTriedInTheirOrder) {
    struct Layout {
        bool share, beside, configured;
        const char* expected;
    };
    // Each row places bundles in some of the three places; the expected output is the text of the
    // earliest place present, or the raw key when none is.
    const Layout layouts[] = {
        {true, true, true, "Fermer (share)"},        {false, true, true, "Fermer (beside)"},
        {false, false, true, "Fermer (configured)"}, {true, false, true, "Fermer (share)"},
        {false, true, false, "Fermer (beside)"},     {false, false, false, "velin.close"},
    };
    for (const Layout& layout : layouts) {
        test::TempDir prefix;
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::copy_file(CORVEL_KIT_TEXT_PROBE_CONFIGURED, prefix / "bin" / "app");
        if (layout.share)
            writeBundle(prefix / "share" / "corvel-kit", "Fermer (share)");
        if (layout.beside)
            writeBundle(prefix / "bin", "Fermer (beside)");
        if (layout.configured)
            writeBundle(prefix / "configured-prefix", "Fermer (configured)");
        // The third argument runs the program in prefix as its working directory, so the relative
        // configured folder resolves inside this layout.
        const test::ProcessResult result =
            test::runProcess((prefix / "bin" / "app").string(), {}, prefix.path().string());
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        EXPECT_EQ(result.standardOutput, layout.expected)
            << layout.share << layout.beside << layout.configured;
    }
}

} // namespace
} // namespace corvel
