#pragma once
// A local registry published with the registry builder, a project beside it,
// and a planner over both whose registry reads are recorded.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/LocalDirectorySource.h"
#include "install/InstallPlanner.h"
#include "registry/RegistryItemSource.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

#include <gtest/gtest.h>

namespace corvel::test {

/// A local directory source that remembers every path it was asked for.
class RecordingSource : public RegistrySource {
  public:
    explicit RecordingSource(const std::filesystem::path& root) : inner_(root) {}

    std::string identity() const override { return inner_.identity(); }
    std::string fetch(const std::string& path, int64_t limit) override;

    std::vector<std::string> fetched;

    /// The manifests fetched, as "<id>@<version>", in order.
    std::vector<std::string> manifests() const;
    /// How many component files were fetched.
    std::size_t files() const;

  private:
    LocalDirectorySource inner_;
};

/// A component to publish with the given files (paths relative to the sources folder).
RegistryItemSource component(const std::string& id, std::vector<RegistryItemSource::File> files,
                             std::vector<std::string> dependencies = {});

struct PlannerFixture {
    PlannerFixture();

    TempDir temp;
    std::filesystem::path registry; // temp/registry
    std::filesystem::path root;     // temp/project
    std::shared_ptr<RecordingSource> source;
    ProjectConfig config;

    /// Publishes one release of the items at `version`, each dependency pinned to it.
    void publish(const std::string& version, const std::vector<RegistryItemSource>& items) const;

    InstallPlanner planner() const;
    /// The empty lock of a project that installed nothing.
    ProjectLock emptyLock() const;

    /// Plans and applies; returns the plan's lock.
    ProjectLock install(const std::vector<std::string>& roots, const std::optional<std::string>& version,
                        const ProjectLock& lock, const InstallOptions& options = {}) const;

    /// A file of the project by project path; none when absent.
    void write(const std::string& path, const std::string& bytes) const;
    std::optional<std::string> read(const std::string& path) const;
};

/// The project path of a file of the sources folder.
std::string sourcePath(const std::string& path);

} // namespace corvel::test
