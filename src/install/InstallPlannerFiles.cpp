// The decisions for the files of one component: what is on disk, what the
// lock says was installed, and what the registry publishes now.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "install/InstallPlanner.h"
#include "registry/LineDiff.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryPath.h"

namespace corvel {

namespace {

// Lines of unchanged context around each change in a conflict's unified diff.
constexpr int diffContext = 3;

/// The checksum the lock recorded for `path` in `item`, if any.
std::optional<std::string_view> lockedSha256(const LockedItem* item, const std::string& path) {
    // No locked item gives no checksum, just as a path the item does not list; the first listed
    // entry with the path wins.
    if (!item)
        return std::nullopt;
    const auto found = std::find_if(item->files.begin(), item->files.end(),
                                    [&path](const ManifestFile& file) { return file.path == path; });
    if (found == item->files.end())
        return std::nullopt;
    return found->sha256;
}

// A component missing from the lock is installed, and a different locked version is an update
// whatever its files. The same version is unchanged only when every file plan, delete_ and
// keepModified included, is unchanged; otherwise it is a repair.
ItemPlan::Action itemAction(const LockedItem* locked, const ComponentManifest& manifest,
                            const std::vector<FilePlan>& files) {
    if (!locked)
        return ItemPlan::Action::install;
    if (locked->version != manifest.version)
        return ItemPlan::Action::update;
    const bool unchanged = std::all_of(files.begin(), files.end(), [](const FilePlan& file) {
        return file.action == FilePlan::Action::unchanged;
    });
    return unchanged ? ItemPlan::Action::unchanged : ItemPlan::Action::repair;
}

} // namespace

void InstallPlanner::planComponent(const ComponentManifest& manifest, bool requested, const ProjectLock& lock,
                                   const std::unordered_map<std::string, const LockedItem*>& lockOwners,
                                   const InstallOptions& options, const FileDescriptor& projectRoot,
                                   Claims& claims, InstallPlan& plan) const {
    const LockedItem* locked = lock.item(manifest.id);
    std::vector<ManifestFile> lockFiles;
    std::vector<FilePlan> filePlans;

    for (const ManifestFile& file : manifest.files) {
        // Manifest paths are joined to the configured sources path, e.g. "src/lib" and "a.h" give
        // "src/lib/a.h". That joined path is what is validated, claimed, read and locked.
        const std::string path = config.sourcesPath + "/" + file.path;
        RegistryPath::validate(path);

        // Ownership is judged against the lock as it was, not as this plan changes it.
        const std::string key = RegistryPath::collisionKey(path);
        // Claims are looked up by collision key and the lock by its owner key. A claim made
        // earlier in this plan takes precedence over the lock's owner.
        std::optional<std::string> owner;
        if (const auto claimed = claims.find(key); claimed != claims.end())
            owner = claimed->second;
        else if (const auto listed = lockOwners.find(ProjectLock::ownerKey(path)); listed != lockOwners.end())
            owner = listed->second->id;
        // A path owned by another component stops the whole plan; a component re-claiming its own
        // path passes.
        if (owner && *owner != manifest.id)
            throw CLIError(RegistryError::pathCollision(*owner + ": " + path, manifest.id + ": " + path));
        // Recorded even for unchanged files, so any later component in the order that names this
        // path collides.
        claims[key] = manifest.id;

        // The lock always records what the registry publishes, whatever happens on disk.
        lockFiles.push_back(ManifestFile{path, file.sha256, file.bytes});

        const std::optional<std::string> disk = project.read(path, projectRoot);
        // The three inputs to the decision are the disk content if any, the published checksum and
        // the checksum locked for this path.
        const FilePlan::Action action =
            FilePlan::decide(disk, file.sha256, lockedSha256(locked, path), options);
        filePlans.push_back(FilePlan{path, action});

        switch (action) {
        case FilePlan::Action::create:
        case FilePlan::Action::replace:
            plan.changes.push_back(FileChange::write(path, client.file(file, manifest), file.sha256));
            break;
        case FilePlan::Action::overwrite:
            // A directory standing at the side file's path is refused while planning, before
            // anything is written.
            project.refuseDirectory(path + ".orig");
            // This dereferences the disk content, so overwrite relies on a file having been read;
            // the local content is saved before the registry content replaces it.
            plan.changes.push_back(FileChange::write(path + ".orig", *disk));
            plan.changes.push_back(FileChange::write(path, client.file(file, manifest), file.sha256));
            break;
        case FilePlan::Action::incoming:
            project.refuseDirectory(path + ".incoming");
            // The local file stays as it is; only the .incoming copy receives the published
            // content and checksum.
            plan.changes.push_back(
                FileChange::write(path + ".incoming", client.file(file, manifest), file.sha256));
            break;
        case FilePlan::Action::conflict: {
            // A conflict adds no change, only a diff from the local content to the published one,
            // labelled with the registry version.
            const std::string published = client.file(file, manifest);
            plan.conflicts.push_back(
                {path, LineDiff::unified(*disk, published, "local/" + path,
                                         "registry/" + path + " (" + manifest.version + ")", diffContext)});
            break;
        }
        case FilePlan::Action::unchanged:
        // These add no change in this loop; deletions of files the chosen version dropped are
        // added below.
        case FilePlan::Action::delete_:
        case FilePlan::Action::keepModified:
            break;
        }
    }

    // Files the chosen version no longer lists: deleted when untouched, kept when edited.
    if (locked)
        for (const ManifestFile& old : locked->files) {
            // Matching is by exact joined path, so a locked file under another sources prefix
            // counts as dropped.
            const bool listed =
                std::any_of(lockFiles.begin(), lockFiles.end(),
                            [&old](const ManifestFile& file) { return file.path == old.path; });
            if (listed)
                continue;
            // A dropped file already gone from disk gets no file plan at all.
            const std::optional<std::string> disk = project.read(old.path, projectRoot);
            if (!disk)
                continue;
            // Deleted only when the content still hashes to the locked checksum; an edited file is
            // kept, reported as keepModified, with no change.
            if (RegistryHash::sha256(*disk) == old.sha256) {
                filePlans.push_back(FilePlan{old.path, FilePlan::Action::delete_});
                plan.changes.push_back(FileChange::delete_(old.path));
            } else {
                filePlans.push_back(FilePlan{old.path, FilePlan::Action::keepModified});
            }
        }

    const ItemPlan::Action action = itemAction(locked, manifest, filePlans);
    const auto byPath = [](const auto& a, const auto& b) { return a.path < b.path; };
    // File plans and lock files are sorted by path, stably, while plan.changes keep the order
    // decided above.
    std::stable_sort(filePlans.begin(), filePlans.end(), byPath);
    std::stable_sort(lockFiles.begin(), lockFiles.end(), byPath);

    std::optional<std::string> fromVersion;
    if (locked)
        fromVersion = locked->version;
    plan.items.push_back(ItemPlan{manifest.id, manifest.name, fromVersion, manifest.version, action,
                                  requested, std::move(filePlans)});

    std::vector<std::string> dependencies;
    for (const ManifestDependency& dependency : manifest.dependencies)
        dependencies.push_back(dependency.id);
    // Dependency ids are sorted for the lock entry, whatever their order in the manifest.
    std::sort(dependencies.begin(), dependencies.end());
    // The entry records the published file list and the manifest's own checksum, not what the disk
    // holds.
    plan.lock.set(LockedItem{manifest.id, manifest.version, manifest.kind, requested, std::move(dependencies),
                             manifest.sha256, std::move(lockFiles)});
}

} // namespace corvel
