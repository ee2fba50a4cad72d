/*
 * Plans an install in two passes. chooseManifests walks the dependency closure of the roots from a
 * stack and fetches one manifest per component id. plan then orders those ids with the dependency
 * graph and hands each to planComponent in that order. Manifests chosen earlier steer the version
 * of each later dependency through bestVersion. The plan's lock starts as a copy of the given lock
 * with the registry identity replaced, and one Claims map, shared across all components, catches
 * two components claiming one path.
 */
#include "install/InstallPlanner.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "registry/DependencyGraph.h"
#include "registry/PrecedenceOrder.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"
#include "registry/SemanticVersion.h"

namespace corvel {

namespace {

// A text that SemanticVersion rejects with RegistryError becomes no version; any other exception
// passes through.
std::optional<SemanticVersion> parsedVersion(const std::string& text) {
    try {
        return SemanticVersion(text);
    } catch (const RegistryError&) {
        return std::nullopt;
    }
}

/// The version a component reached only as a dependency is planned at: the
/// highest of the versions that the manifests chosen so far name for it and
/// its locked version. Texts that are not versions take no part.
std::optional<SemanticVersion>
bestVersion(const std::string& id, const std::vector<ComponentManifest>& chosen, const LockedItem* locked) {
    std::vector<SemanticVersion> named;
    for (const ComponentManifest& manifest : chosen)
        for (const ManifestDependency& dependency : manifest.dependencies)
            if (dependency.id == id)
                if (auto version = parsedVersion(dependency.version))
                    named.push_back(std::move(*version));

    // Only the highest named version competes with the locked one: dependents naming 1.2.0 and
    // 1.4.0 with 1.3.0 locked give 1.4.0, and with nothing named the locked version stands alone.
    std::vector<SemanticVersion> candidates;
    if (auto highest = PrecedenceOrder::highest(named.begin(), named.end()); highest != named.end())
        candidates.push_back(*highest);
    if (locked)
        if (auto version = parsedVersion(locked->version))
            candidates.push_back(std::move(*version));
    auto best = PrecedenceOrder::highest(candidates.begin(), candidates.end());
    // Empty when neither a named nor a locked version parses, and the caller then keeps the
    // manifest it already fetched.
    if (best == candidates.end())
        return std::nullopt;
    return *best;
}

} // namespace

InstallPlan InstallPlanner::plan(const std::vector<std::string>& roots,
                                 const std::optional<std::string>& version, const ProjectLock& lock,
                                 const InstallOptions& options) const {
    // Validation runs before the index is read; the SemanticVersion built here is discarded and
    // serves only to throw on a bad version text.
    for (const std::string& root : roots)
        RegistryPath::validateIdentifier(root);
    if (version)
        static_cast<void>(SemanticVersion(*version));

    // The index is fetched once and passed to every manifest lookup of this plan.
    const RegistryIndex index = client.index();
    const std::vector<ComponentManifest> manifests = chooseManifests(roots, version, lock, options, index);

    // The pointers stay valid because manifests is not changed after this; chooseManifests yields
    // one manifest per id.
    std::unordered_map<std::string, const ComponentManifest*> byId;
    for (const ComponentManifest& manifest : manifests)
        byId.emplace(manifest.id, &manifest);
    const std::vector<std::string> order =
        DependencyGraph::installationOrder(roots, [&byId](const std::string& id) {
            const auto found = byId.find(id);
            if (found == byId.end())
                throw RegistryError::unknownItem(id);
            std::vector<std::string> ids;
            for (const ManifestDependency& dependency : found->second->dependencies)
                ids.push_back(dependency.id);
            return ids;
        });

    InstallPlan plan;
    plan.lock = lock;
    // Every entry of the old lock is carried over; planComponent then sets an entry for each
    // planned component.
    plan.lock.registry = client.identity();
    Claims claims;
    const auto lockOwners = lock.owners();
    const FileDescriptor projectRoot = project.openRoot();
    for (const std::string& id : order) {
        const LockedItem* locked = lock.item(id);
        // A component locked as requested stays requested, even when it is reached now only as a
        // dependency.
        const bool requested =
            std::find(roots.begin(), roots.end(), id) != roots.end() || (locked && locked->requested);
        planComponent(*byId.at(id), requested, lock, lockOwners, options, projectRoot, claims, plan);
    }
    return plan;
}

std::vector<ComponentManifest> InstallPlanner::chooseManifests(const std::vector<std::string>& roots,
                                                               const std::optional<std::string>& version,
                                                               const ProjectLock& lock,
                                                               const InstallOptions& options,
                                                               const RegistryIndex& index) const {
    std::vector<ComponentManifest> chosen;
    std::unordered_set<std::string> chosenIds;
    // Last in, first out: the last root is resolved first, and a manifest's
    // last dependency before its first.
    std::vector<std::string> pending = roots;
    while (!pending.empty()) {
        // The id is moved out of the stack's last element before pop_back destroys it.
        const std::string id = std::move(pending.back());
        pending.pop_back();
        // A component reached again keeps the manifest first chosen for it, so a later dependent's
        // version does not change it.
        if (chosenIds.contains(id))
            continue;

        const LockedItem* locked = lock.item(id);
        const bool isRoot = std::find(roots.begin(), roots.end(), id) != roots.end();
        std::optional<std::string> requestedVersion;
        // Only a root takes the given version or, with preferInstalledVersion, its locked one;
        // otherwise the client is asked with no version.
        if (isRoot) {
            if (version)
                requestedVersion = version;
            else if (options.preferInstalledVersion && locked)
                requestedVersion = locked->version;
        }
        ComponentManifest manifest = client.manifest(id, requestedVersion, index);

        // A dependency follows what its dependents chosen so far ask for, or
        // what is installed, rather than the latest.
        if (!isRoot)
            if (const auto best = bestVersion(id, chosen, locked)) {
                // The manifest is fetched a second time only when the best version's text differs
                // from the one fetched, e.g. best 1.4.0 against a fetched 1.5.0.
                const std::string text = best->description();
                if (text != manifest.version)
                    manifest = client.manifest(id, text, index);
            }

        // Dependencies are pushed in order, so the last is popped first; ids already chosen are
        // skipped when popped, not here.
        chosenIds.insert(id);
        chosen.push_back(std::move(manifest));
        for (const ManifestDependency& dependency : chosen.back().dependencies)
            pending.push_back(dependency.id);
    }
    return chosen;
}

} // namespace corvel
