#include "registry/RegistryBuilder.h"

#include "base/AtomicFile.h"
#include "base/UnicodeText.h"
#include "registry/RegistryBuildChecks.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"
#include "registry/RegistrySchema.h"
#include "registry/RegistrySignature.h"
#include "registry/RegistryValidator.h"
#include "registry/SemanticVersion.h"
#include "registry/StoredFile.h"
#include "registry/TextOrder.h"

namespace corvel {
namespace {

constexpr int64_t documentLimit = RegistryJSON::maximumDocumentBytes;

/// The previous index as stored: its exact bytes and its content.
struct StoredIndex {
    std::string bytes;
    RegistryIndex index;
};

/// The index found under `file`, or none for a new registry. A file that
/// exists but cannot be read fails the build: taken for a missing one, it
/// would drop every earlier entry from the new index.
std::optional<StoredIndex> readStoredIndex(const std::filesystem::path& file) {
    constexpr std::string_view what = "The existing index";
    std::optional<std::string> bytes = StoredFile::readDocumentIfPresent(file, what, documentLimit);
    if (!bytes)
        return std::nullopt;
    RegistryIndex index = RegistryJSON::decode<RegistryIndex>(*bytes, what, documentLimit);
    return StoredIndex{std::move(*bytes), std::move(index)};
}

/// Whether every file of the item is stored in `versionDirectory` byte for
/// byte. A stored file that is there but cannot be read fails the build.
bool storedFilesEqual(const RegistryItemSource& item, const ComponentManifest& manifest,
                      const std::filesystem::path& root) {
    for (const auto& file : item.files) {
        const auto stored = StoredFile::read(root / manifest.registryPath(ManifestFile{file.path, "", 0}),
                                             static_cast<int64_t>(file.data.size()));
        if (!stored || *stored != file.data)
            return false;
    }
    return true;
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    AtomicFile::write(file, bytes);
}

/// Whether the signature file reads as text worth keeping: non-empty UTF-8.
/// One that is there but cannot be read fails the build: it is not removed.
bool isSignatureText(const std::filesystem::path& file) {
    const auto text = StoredFile::read(file, documentLimit);
    return text && !text->empty() && static_cast<int64_t>(text->size()) <= documentLimit &&
           UnicodeText::isValid(*text);
}

} // namespace

RegistryBuilder::RegistryBuilder(std::filesystem::path root, std::string name, std::string homepage,
                                 std::string license, std::string version, std::string date,
                                 std::vector<std::string> platforms,
                                 std::map<std::string, std::string> minimumOS, bool allowOverwrite)
    : root(std::move(root)), name(std::move(name)), homepage(std::move(homepage)),
      license(std::move(license)), version(std::move(version)), date(std::move(date)),
      platforms(std::move(platforms)), minimumOS(std::move(minimumOS)), allowOverwrite(allowOverwrite) {}

RegistryBuildReport RegistryBuilder::build(const std::vector<RegistryItemSource>& items,
                                           const std::vector<RegistryThemeSource>& themes,
                                           const std::optional<std::string>& signingKey) const {
    // Checks before anything is read or written.
    (void)SemanticVersion(version);
    RegistryBuildChecks::checkItems(items);

    const std::filesystem::path indexFile = root / RegistrySchema::indexFileName;
    const std::optional<StoredIndex> stored = readStoredIndex(indexFile);
    const RegistryIndex* previous = stored ? &stored->index : nullptr;

    RegistryBuildReport report;
    const auto byId = [](const auto& element) -> const std::string& { return element.id; };
    std::vector<RegistryIndexEntry> itemEntries;
    for (const auto* item : TextOrder::sortedPointers(items, byId))
        itemEntries.push_back(publishItem(*item, previous, report));
    std::vector<RegistryIndexEntry> themeEntries;
    for (const auto* theme : TextOrder::sortedPointers(themes, byId))
        themeEntries.push_back(publishTheme(*theme, previous));

    RegistryIndex index{RegistrySchema::version,
                        name,
                        homepage,
                        license,
                        entryList(std::move(itemEntries), previous ? &previous->items : nullptr),
                        entryList(std::move(themeEntries), previous ? &previous->themes : nullptr)};
    RegistryValidator::validate(index);
    const std::string indexBytes = RegistryJSON::encode(index);

    std::filesystem::create_directories(root);
    AtomicFile::write(indexFile, indexBytes);
    writeSignature(indexBytes, stored ? std::optional<std::string>(stored->bytes) : std::nullopt, signingKey);
    return report;
}

RegistryIndexEntry RegistryBuilder::publishItem(const RegistryItemSource& item, const RegistryIndex* previous,
                                                RegistryBuildReport& report) const {
    std::vector<ManifestFile> files;
    files.reserve(item.files.size());
    for (const auto& file : item.files)
        files.push_back({file.path, RegistryHash::sha256(file.data), static_cast<int64_t>(file.data.size())});
    TextOrder::stableSort(files, [](const ManifestFile& file) -> const std::string& { return file.path; });

    std::vector<std::string> dependencyIds = item.dependencies;
    TextOrder::stableSort(dependencyIds);
    std::vector<ManifestDependency> dependencies;
    for (auto& id : dependencyIds)
        dependencies.push_back({std::move(id), version});

    const ComponentManifest manifest(RegistrySchema::version, item.id, item.name, version, item.description,
                                     item.kind, item.category, platforms, minimumOS, std::move(dependencies),
                                     item.frameworks, std::move(files), license, item.symbols, item.examples,
                                     item.accessibility, mergedChangelog(item, previous));
    RegistryValidator::validate(manifest);
    const std::string bytes = RegistryJSON::encode(manifest);

    // Only a validated manifest names paths below the root.
    const std::filesystem::path manifestFile = root / manifest.manifestPath();
    // A manifest that is there but cannot be read fails the build: taken for a
    // missing one, the version would be left as it is while the index records
    // the checksum of the new manifest.
    const auto storedManifest = StoredFile::read(manifestFile, static_cast<int64_t>(bytes.size()));
    bool publish = true;
    if (storedManifest) {
        if (*storedManifest == bytes && storedFilesEqual(item, manifest, root)) {
            report.unchanged.push_back(item.id);
            publish = false;
        } else if (!allowOverwrite) {
            throw RegistryError::immutableVersion(item.id, version);
        } else {
            std::filesystem::remove_all(root / manifest.directory());
        }
    }
    if (publish) {
        for (const auto& file : item.files)
            writeFile(root / manifest.registryPath(ManifestFile{file.path, "", 0}), file.data);
        writeFile(manifestFile, bytes);
        report.written.push_back(item.id);
    }

    return entry(item.id, item.name, item.kind, item.category, item.description,
                 RegistryIndexVersion{version, manifest.manifestPath(), RegistryHash::sha256(bytes)},
                 previous ? previous->item(item.id) : nullptr);
}

RegistryIndexEntry RegistryBuilder::publishTheme(const RegistryThemeSource& theme,
                                                 const RegistryIndex* previous) const {
    RegistryPath::validateIdentifier(theme.id);
    const std::string path = "themes/" + theme.id + "/" + version + "/theme.json";
    const std::filesystem::path file = root / path;
    // A theme that is there but cannot be read fails the build: taken for a
    // missing one, a published version would be replaced.
    const auto stored = StoredFile::read(file, static_cast<int64_t>(theme.data.size()));
    if (stored && *stored != theme.data && !allowOverwrite)
        throw RegistryError::immutableVersion(theme.id, version);
    writeFile(file, theme.data);

    return entry(theme.id, theme.name, "theme", std::nullopt, theme.summary,
                 RegistryIndexVersion{version, path, RegistryHash::sha256(theme.data)},
                 previous ? previous->theme(theme.id) : nullptr);
}

void RegistryBuilder::writeSignature(const std::string& indexBytes,
                                     const std::optional<std::string>& storedIndex,
                                     const std::optional<std::string>& signingKey) const {
    const std::filesystem::path file = root / RegistrySchema::signatureFileName;
    if (signingKey) {
        AtomicFile::write(file, RegistrySignature::sign(indexBytes, *signingKey) + "\n");
        return;
    }
    if (!std::filesystem::exists(file))
        return;
    // The signature covers the stored file's exact bytes: it stays valid only
    // when the new index is byte for byte that file.
    const bool keep = storedIndex && *storedIndex == indexBytes && isSignatureText(file);
    if (!keep)
        std::filesystem::remove(file);
}

} // namespace corvel
