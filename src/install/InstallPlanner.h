#pragma once
// Works out an install or update without touching the project: one version
// for every component the roots need, and for every file of each a decision
// from three checksums (on disk, in the lock, in the registry). Then applies
// such a plan as one file transaction, the lock written last.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/CLIError.h"
#include "cli/Project.h"
#include "cli/ProjectConfig.h"
#include "cli/ProjectLock.h"
#include "client/RegistryClient.h"
#include "install/FileTransaction.h"
#include "install/InstallOptions.h"
#include "install/InstallPlan.h"
#include "registry/ComponentManifest.h"
#include "registry/RegistryIndex.h"

namespace corvel {

struct InstallPlanner {
    InstallPlanner(Project project, ProjectConfig config, RegistryClient client)
        : project(std::move(project)), config(std::move(config)), client(std::move(client)) {}

    Project project;
    ProjectConfig config;
    RegistryClient client;

    /// The plan for installing `roots` (at `version` when given) and everything
    /// they depend on, judged against `lock`. Reads the registry and the
    /// project, writes nothing. Throws the first error met: invalid roots or
    /// version (before any registry read), the client's errors, a dependency
    /// cycle, an unsafe or colliding project path, a directory in the way, a
    /// file that cannot be read.
    InstallPlan plan(const std::vector<std::string>& roots, const std::optional<std::string>& version,
                     const ProjectLock& lock, const InstallOptions& options) const;

    /// Writes the plan's changes and then its lock in one transaction (the one
    /// given, or a plain one for `project`). A plan with conflicts is refused
    /// with `conflictError` before anything is created. Errors of the
    /// transaction pass unchanged, after it undid its work.
    void apply(const InstallPlan& plan, std::optional<FileTransaction> transaction = std::nullopt) const;

    /// The "local_modifications" error (exit 3) for at least one conflict,
    /// with an excerpt of each diff as its details.
    static CLIError conflictError(const std::vector<InstallPlan::Conflict>& conflicts);

  private:
    /// Lower-cased project path → the component that claimed it in this plan.
    using Claims = std::unordered_map<std::string, std::string>;

    /// One manifest per component of the closure of `roots`, in the order chosen.
    std::vector<ComponentManifest> chooseManifests(const std::vector<std::string>& roots,
                                                   const std::optional<std::string>& version,
                                                   const ProjectLock& lock, const InstallOptions& options,
                                                   const RegistryIndex& index) const;

    /// Adds to `plan` the decisions for one component's files, its item plan and its lock entry.
    /// `lockOwners` is `lock.owners()`, taken once per plan; `projectRoot` is
    /// `project.openRoot()`, opened once per plan.
    void planComponent(const ComponentManifest& manifest, bool requested, const ProjectLock& lock,
                       const std::unordered_map<std::string, const LockedItem*>& lockOwners,
                       const InstallOptions& options, const FileDescriptor& projectRoot, Claims& claims,
                       InstallPlan& plan) const;
};

} // namespace corvel
