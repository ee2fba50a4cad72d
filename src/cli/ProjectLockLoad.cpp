// Reading corvel.lock.json from disk. A missing file is the empty lock. A
// directory standing where the file belongs, or a file that exists but cannot
// be read, is either the empty lock (commands that only look) or an error
// (commands that would write a new lock over it and lose what is there).

#include <optional>

#include "cli/Project.h"
#include "cli/ProjectLock.h"
#include "registry/FileKind.h"
#include "registry/RegistryJSON.h"
#include "registry/StoredFile.h"

namespace corvel {
ProjectLock ProjectLock::load(const std::filesystem::path& file, const std::string& registry,
                              UnreadableLock unreadable) {
    std::optional<std::string> bytes;
    try {
        // A larger file is reported with its whole size, as if it had been read whole.
        bytes = StoredFile::readDocumentIfPresent(file, fileName, maximumBytes);
    } catch (const std::filesystem::filesystem_error& error) {
        if (unreadable == UnreadableLock::refuse)
            throw Project::unreadableFile(file, error.code());
    }
    if (!bytes)
        return ProjectLock(registry, {}, {});
    ProjectLock lock = RegistryJSON::decode<ProjectLock>(*bytes, fileName, maximumBytes);
    lock.validate();
    return lock;
}

ProjectLock Project::loadLock(const std::string& registry, UnreadableLock unreadable) const {
    return ProjectLock::load(lockURL(), registry, unreadable);
}

} // namespace corvel
