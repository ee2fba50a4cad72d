/*
 * Builds a throwaway registry and project in a temporary directory, publishing releases with
 * RegistryBuilder and reading them through a RecordingSource that logs each path before passing
 * the fetch to a local directory source. Every planner made by planner() shares that one source,
 * so a test reads the log after planning to see which manifests and files were fetched, in order.
 * Releases must be published before a planner reads the index; install() plans, applies and
 * returns the lock for the next call.
 */
#include "PlannerFixture.h"

#include <algorithm>

#include "registry/RegistryBuilder.h"

namespace corvel::test {

std::string RecordingSource::fetch(const std::string& path, int64_t limit) {
    fetched.push_back(path);
    return inner_.fetch(path, limit);
}

std::vector<std::string> RecordingSource::manifests() const {
    // components/<id>/<version>/manifest.json
    std::vector<std::string> result;
    for (const std::string& path : fetched) {
        const std::filesystem::path parts(path);
        if (parts.filename() != "manifest.json")
            continue;
        const std::filesystem::path directory = parts.parent_path();
        result.push_back(directory.parent_path().filename().string() + "@" + directory.filename().string());
    }
    return result;
}

// Counts recorded paths containing "/files/", the component-file fetches.
std::size_t RecordingSource::files() const {
    return static_cast<std::size_t>(
        std::count_if(fetched.begin(), fetched.end(),
                      [](const std::string& path) { return path.find("/files/") != std::string::npos; }));
}

// Fills the display fields with text made from the id and a fixed kind and category; only the id,
// files and dependencies come from the caller.
RegistryItemSource component(const std::string& id, std::vector<RegistryItemSource::File> files,
                             std::vector<std::string> dependencies) {
    return RegistryItemSource(id, "Name of " + id, "custom-velin", "buttons", "About " + id,
                              std::move(dependencies), {}, std::move(files), {}, {}, {}, {"Notes of " + id});
}

std::string sourcePath(const std::string& path) {
    return "Sources/Kit/" + path;
}

// registry and root are built from temp, so temp must be declared before them, as it is in the
// header.
PlannerFixture::PlannerFixture()
    : registry(temp / "registry"), root(temp / "project"),
      source(std::make_shared<RecordingSource>(temp / "registry")),
      config("../registry", "Sources/Kit", "Themes") {
    // Only the project directory is created here; the registry directory is left to publish().
    std::filesystem::create_directories(root);
}

void PlannerFixture::publish(const std::string& version, const std::vector<RegistryItemSource>& items) const {
    RegistryBuilder(registry, "Example", "https://example.invalid", "MIT", version, "2026-01-15", {"iOS"},
                    {{"iOS", "26.0"}}, false)
        .build(items, {}, std::nullopt);
}

InstallPlanner PlannerFixture::planner() const {
    return InstallPlanner(Project(root), config, RegistryClient(source, std::nullopt));
}

ProjectLock PlannerFixture::emptyLock() const {
    return ProjectLock(source->identity(), {}, {});
}

// The planner is kept so that apply() runs on the same planner that made the plan.
ProjectLock PlannerFixture::install(const std::vector<std::string>& roots,
                                    const std::optional<std::string>& version, const ProjectLock& lock,
                                    const InstallOptions& options) const {
    const InstallPlanner installer = planner();
    const InstallPlan plan = installer.plan(roots, version, lock, options);
    installer.apply(plan);
    return plan.lock;
}

void PlannerFixture::write(const std::string& path, const std::string& bytes) const {
    writeFile(root / path, bytes);
}

// An absent file yields nullopt instead of throwing, so tests can assert that a file was removed.
std::optional<std::string> PlannerFixture::read(const std::string& path) const {
    if (!std::filesystem::exists(root / path))
        return std::nullopt;
    return readFile(root / path);
}

} // namespace corvel::test
