/*
 * Checks a decoded manifest or registry index against the registry's rules and limits, throwing
 * the first RegistryError it meets. A manifest is checked for schema version, identifier and
 * version, name and description length, known kind and licence, and list counts, then its files
 * (path set, checksums, sizes, content digest) and its dependencies. An index is checked for
 * schema version and entry counts, then the same entry checks run over its items and its themes.
 * Version texts are checked by constructing a SemanticVersion and discarding it.
 */
#include "registry/RegistryValidator.h"

#include <memory_resource>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/UnicodeText.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryPath.h"
#include "registry/RegistrySchema.h"
#include "registry/SemanticVersion.h"

namespace corvel::RegistryValidator {
namespace {

constexpr std::size_t maximumNameCharacters = 80;
constexpr std::size_t maximumDescriptionCharacters = 600;
constexpr int64_t maximumFileBytes = 1048576;
constexpr std::size_t maximumSymbols = 256;
constexpr std::size_t maximumExamples = 16;
constexpr std::size_t maximumAccessibilityNotes = 32;
constexpr std::size_t maximumChangelogEntries = 256;

const std::string indexWhat = "The registry index";

/// Whether the text has more than `limit` user-perceived characters. A text of at most
/// `limit` bytes cannot, so the segmentation runs only on longer texts.
bool longerThan(const std::string& text, std::size_t limit) {
    // Every character takes at least one byte, so with a limit of 80 a 60-byte name is accepted
    // without counting; only a name longer than 80 bytes, say 100, is segmented.
    return text.size() > limit && UnicodeText::characterCount(text) > limit;
}

/// `before`, the cleaned text in double quotes, then `after`.
std::string withQuoted(std::string_view before, std::string_view text, std::string_view after) {
    std::string out(before);
    out += '"';
    out += RegistryError::clip(text);
    out += '"';
    out += after;
    return out;
}

void checkFiles(const ComponentManifest& manifest) {
    // The paths are gathered in manifest order, so validateSet reports the first bad or colliding
    // path in that order.
    std::vector<std::string> paths;
    paths.reserve(manifest.files.size());
    for (const auto& file : manifest.files)
        paths.push_back(file.path);
    RegistryPath::validateSet(paths);

    for (const auto& file : manifest.files) {
        if (!RegistryHash::isSHA256(file.sha256))
            throw RegistryError::invalidManifest(
                manifest.id, withQuoted("the checksum of ", file.path, " is not a SHA-256."));
        // The size is signed, so a negative value from the document is refused along with one
        // above 1 MiB.
        if (file.bytes < 0 || file.bytes > maximumFileBytes)
            throw RegistryError::invalidManifest(manifest.id,
                                                 withQuoted("the size of ", file.path, " is out of range."));
    }
    // The digest is compared only after every row has passed, and it is recomputed from the listed
    // rows.
    if (manifest.sha256 != RegistryHash::contentDigest(manifest.files))
        throw RegistryError::invalidManifest(manifest.id, "the content digest does not match the file list.");
}

void checkDependencies(const ComponentManifest& manifest) {
    // The set holds views into manifest.dependencies, which outlives it.
    std::unordered_set<std::string_view> seen;
    for (const auto& dependency : manifest.dependencies) {
        RegistryPath::validateIdentifier(dependency.id);
        // Only the constructor's checks of the version text matter; the value is discarded.
        static_cast<void>(SemanticVersion(dependency.version));
        // A component that depends on itself is reported as a two-element cycle of its own id.
        if (dependency.id == manifest.id)
            throw RegistryError::dependencyCycle({manifest.id, manifest.id});
        if (!seen.insert(dependency.id).second)
            throw RegistryError::invalidManifest(manifest.id,
                                                 "dependency \"" + dependency.id + "\" is listed twice.");
    }
}

void checkEntries(const std::vector<RegistryIndexEntry>& entries, std::string_view label) {
    const auto fail = [&](const RegistryIndexEntry& entry, std::string_view what) {
        return RegistryError::malformed(indexWhat,
                                        std::string(label) + " \"" + entry.id + "\" " + std::string(what));
    };
    // The nodes of both sets come from one arena and go back together at the end.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_set<std::string_view> ids(&arena);
    // versions is cleared for each entry, so the same version text may appear under different
    // entries but not twice in one.
    std::pmr::unordered_set<std::string_view> versions(&arena);
    ids.reserve(entries.size());
    for (const auto& entry : entries) {
        RegistryPath::validateIdentifier(entry.id);
        if (!ids.insert(entry.id).second)
            throw fail(entry, "is listed twice.");
        // latest is never parsed on its own: it must match a row, and that row's version is
        // checked below.
        if (entry.version(entry.latest) == nullptr)
            throw fail(entry, "has no entry for its latest version.");
        versions.clear();
        for (const auto& row : entry.versions) {
            static_cast<void>(SemanticVersion(row.version));
            RegistryPath::validate(row.path);
            // The SHA-256 test comes first, so a row with a bad checksum is refused before its
            // version is recorded.
            if (!RegistryHash::isSHA256(row.sha256) || !versions.insert(row.version).second)
                throw fail(entry, "has an invalid version entry.");
        }
    }
}

} // namespace

const std::set<std::string, std::less<>>& knownKinds() {
    // The transparent comparator lets contains take any string-like key; the static sets are built
    // once.
    static const std::set<std::string, std::less<>> kinds{"native-wrapper", "custom-velin",
                                                          "content-component", "primitive"};
    return kinds;
}

const std::set<std::string, std::less<>>& knownLicenses() {
    static const std::set<std::string, std::less<>> licenses{"MIT"};
    return licenses;
}

void validate(const ComponentManifest& manifest) {
    const auto invalid = [&](std::string detail) {
        return RegistryError::invalidManifest(manifest.id, detail);
    };

    // The schema is checked first, so a manifest of another schema version reports that alone
    // rather than some field error.
    if (manifest.schemaVersion != RegistrySchema::version)
        throw RegistryError::unsupportedSchema(withQuoted("Manifest ", manifest.id, ""),
                                               manifest.schemaVersion);
    RegistryPath::validateIdentifier(manifest.id);
    static_cast<void>(SemanticVersion(manifest.version));
    if (manifest.name.empty() || longerThan(manifest.name, maximumNameCharacters))
        throw invalid("the name must have 1 to 80 characters.");
    if (longerThan(manifest.description, maximumDescriptionCharacters))
        throw invalid("the description exceeds 600 characters.");
    if (!knownKinds().contains(manifest.kind))
        throw invalid(withQuoted("unknown kind ", manifest.kind, "."));
    if (!knownLicenses().contains(manifest.license))
        throw invalid(withQuoted("unexpected licence ", manifest.license, "."));
    // The counts are bounded before checkFiles and checkDependencies walk the rows.
    if (manifest.files.empty())
        throw invalid("it lists no file.");
    if (manifest.files.size() > static_cast<std::size_t>(maximumFilesPerItem))
        throw invalid("it lists more than 96 files.");
    if (manifest.dependencies.size() > static_cast<std::size_t>(maximumDependencies))
        throw invalid("it lists more than 32 dependencies.");
    checkFiles(manifest);
    checkDependencies(manifest);
    if (manifest.symbols.size() > maximumSymbols || manifest.examples.size() > maximumExamples ||
        manifest.accessibility.size() > maximumAccessibilityNotes ||
        manifest.changelog.size() > maximumChangelogEntries)
        throw invalid("a descriptive list is too long.");
}

void validate(const RegistryIndex& index) {
    if (index.schemaVersion != RegistrySchema::version)
        throw RegistryError::unsupportedSchema(indexWhat, index.schemaVersion);
    if (index.items.size() > static_cast<std::size_t>(maximumItems) ||
        index.themes.size() > static_cast<std::size_t>(maximumItems))
        throw RegistryError::malformed(indexWhat, "it lists too many entries.");
    // Each list gets its own id set, so an item and a theme may share an id; items are checked
    // fully before themes.
    checkEntries(index.items, "item");
    checkEntries(index.themes, "theme");
}

} // namespace corvel::RegistryValidator
