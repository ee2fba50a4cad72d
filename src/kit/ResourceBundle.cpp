/*
 * Locates and reads the kit's localisation bundle. open lists a folder's "<name>.lproj" subfolders
 * once, and find tries candidate folders in order. module() keeps the first bundle found for the
 * whole process unless a test bundle is installed. localizedString builds file paths only from
 * plain names and reads each table on its first request. It caches the result, a missing table
 * included, under the mutex in Contents, which copies of a bundle share through the shared_ptr.
 */
#include "kit/ResourceBundle.h"

#include <atomic>
#include <clocale>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "kit/StringTable.h"

namespace corvel {
namespace {

constexpr std::string_view kLocalizationExtension = ".lproj";
constexpr std::string_view kTableExtension = ".json";
/// Entries of a bundle folder looked at when listing its localisations.
constexpr std::size_t kMaximumFolderEntries = 4096;

// Checked on every module() call, so a test can swap bundles even after the real one was found;
// the acquire load pairs with the release store in useForTesting.
std::atomic<const ResourceBundle*> bundleForTesting{nullptr};

/// A non-empty name of ASCII letters, digits, "_" and "-": never a path.
bool isPlainName(std::string_view name) {
    // Allowing only these characters keeps "/", "." and ".." out of the paths built in
    // localizedString.
    if (name.empty())
        return false;
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as not a
    // directory.
    return std::filesystem::is_directory(path, error);
}

std::vector<std::filesystem::path> moduleCandidates() {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    // /proc/self/exe resolves to the running executable on Linux; when that fails, only the
    // compiled-in folder, if any, remains a candidate.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(executable.parent_path() / ".." / "share" / "corvel-kit");
        // An application shipped with the bundle beside it; its own copy wins
        // over one installed for every program.
        candidates.push_back(executable.parent_path());
    }
#ifdef CORVEL_KIT_RESOURCE_DIR
    candidates.emplace_back(CORVEL_KIT_RESOURCE_DIR);
#endif
    return candidates;
}

} // namespace

struct ResourceBundle::Contents {
    std::set<std::string, std::less<>> localizations;
    std::mutex mutex;
    /// Tables by "<localisation>/<table>"; none for a table found missing.
    std::map<std::string, std::optional<StringTable>, std::less<>> tables;
};

ResourceBundle::ResourceBundle() : contents_(std::make_shared<Contents>()) {}

std::optional<ResourceBundle> ResourceBundle::open(const std::filesystem::path& folder) {
    if (!isDirectory(folder))
        return std::nullopt;
    ResourceBundle bundle;
    bundle.folder_ = folder;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    std::size_t seen = 0;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        // Every entry counts toward the 4096 limit, .lproj or not; the loop also stops at 256
        // localisations or at the first iteration error.
        if (++seen > kMaximumFolderEntries || bundle.contents_->localizations.size() >= maximumLocalizations)
            break;
        const std::string name = entries->path().filename().string();
        if (!name.ends_with(kLocalizationExtension))
            continue;
        // "fr.lproj" gives "fr"; a bare ".lproj" gives an empty name, which isPlainName rejects.
        const std::string_view localization =
            std::string_view(name).substr(0, name.size() - kLocalizationExtension.size());
        if (isPlainName(localization) && isDirectory(entries->path()))
            bundle.contents_->localizations.emplace(localization);
    }
    return bundle;
}

ResourceBundle ResourceBundle::find(const std::vector<std::filesystem::path>& candidates) {
    for (const auto& candidate : candidates) {
        if (auto bundle = open(candidate / folderName))
            return std::move(*bundle);
    }
    return ResourceBundle();
}

const ResourceBundle& ResourceBundle::module() {
    if (const ResourceBundle* bundle = bundleForTesting.load(std::memory_order_acquire))
        return *bundle;
    // Initialised once, thread-safely, by the first call made while no test bundle is set.
    static const ResourceBundle found = find(moduleCandidates());
    return found;
}

void ResourceBundle::useForTesting(const ResourceBundle* bundle) {
    bundleForTesting.store(bundle, std::memory_order_release);
}

bool ResourceBundle::hasLocalization(std::string_view localization) const {
    return isPlainName(localization) && contents_->localizations.contains(localization);
}

std::string ResourceBundle::preferredLocalization() const {
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    return localizationFor(locale != nullptr ? locale : "");
}

std::string ResourceBundle::localizationFor(std::string_view localeName) const {
    // The language ends at the first "_", "." or "@", or is the whole name when none occurs:
    // "fr_FR.UTF-8" gives "fr", while "" gives "", which is never a localisation, so the result is
    // "en".
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    return std::string(hasLocalization(language) ? language : developmentLocalization);
}

std::string ResourceBundle::localizedString(std::string_view key, std::string_view fallback,
                                            std::string_view table, std::string_view localization) const {
    // The empty bundle and any name that is not plain go straight to the fallback without touching
    // the file system.
    if (!folder_ || !hasLocalization(localization) || !isPlainName(table))
        return std::string(fallback);
    std::string name;
    name.append(localization).append("/").append(table);
    // The lock covers the lookup, the file read and the insertion, so threads asking for the same
    // table read it only once.
    std::lock_guard lock(contents_->mutex);
    auto place = contents_->tables.find(name);
    if (place == contents_->tables.end()) {
        const std::filesystem::path file = *folder_ /
                                           (std::string(localization) + std::string(kLocalizationExtension)) /
                                           (std::string(table) + std::string(kTableExtension));
        place =
            contents_->tables.emplace(std::move(name), StringTableFile::read(file, maximumTableBytes)).first;
    }
    if (!place->second)
        return std::string(fallback);
    const auto entry = place->second->find(key);
    return entry != place->second->end() ? entry->second : std::string(fallback);
}

} // namespace corvel
