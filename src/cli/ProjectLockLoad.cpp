// Reading corvel.lock.json from disk. A missing file is the empty lock; one
// that is there but cannot be read is an error, never taken for no lock.

#include <optional>

#include "cli/Project.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryJSON.h"
#include "registry/StoredFile.h"

namespace corvel {
ProjectLock ProjectLock::load(const std::filesystem::path& file, const std::string& registry) {
    std::optional<std::string> bytes;
    try {
        // A larger file is reported with its whole size, as if it had been read whole.
        bytes = StoredFile::readDocumentIfPresent(file, fileName, maximumBytes);
    } catch (const std::filesystem::filesystem_error& error) {
        throw Project::unreadableFile(file, error.code());
    }
    if (!bytes)
        return ProjectLock(registry, {}, {});
    ProjectLock lock = RegistryJSON::decode<ProjectLock>(*bytes, fileName, maximumBytes);
    lock.validate();
    return lock;
}

ProjectLock Project::loadLock(const std::string& registry) const {
    return ProjectLock::load(lockURL(), registry);
}

} // namespace corvel
