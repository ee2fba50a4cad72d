#include "client/LocalDirectorySource.h"

#include <sys/stat.h>

#include "cli/CLIError.h"
#include "client/ResolvedPath.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"
#include "registry/RegularFile.h"
#include "registry/StoredFile.h"

namespace corvel {
namespace {

CLIError notFound(const std::string& path) {
    return CLIError("not_found", "The registry has no file \"" + RegistryError::clip(path) + "\".", std::nullopt,
                    std::nullopt, ExitCode::notFound);
}

CLIError unreadable(const std::string& path) {
    return CLIError("unreadable", "\"" + RegistryError::clip(path) + "\" could not be read from the registry.",
                    std::nullopt, std::nullopt, ExitCode::failure);
}

bool isInside(const std::string& candidate, const std::string& root) {
    if (candidate == root) return true;
    const std::string prefix = root == "/" ? root : root + "/";
    return candidate.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LocalDirectorySource::LocalDirectorySource(const std::filesystem::path& root)
    : root_(resolvedPath(root).value_or(absoluteStandardisedPath(root))) {}

std::string LocalDirectorySource::identity() const { return "file://" + root_.string(); }

std::string LocalDirectorySource::fetch(const std::string& path, int64_t limit) {
    RegistryPath::validate(path);

    const auto candidate = resolvedPath(root_ / path);
    // Links that go round in a loop lead nowhere.
    if (!candidate) throw notFound(path);
    if (!isInside(candidate->string(), root_.string()))
        throw CLIError(RegistryError::unsafePath(path, "it leaves the registry directory through a symbolic link"));

    struct stat info {};
    if (::stat(candidate->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) throw notFound(path);
    const int64_t size = info.st_size;
    if (size > limit) throw CLIError(RegistryError::tooLarge(path, size, limit));

    std::string bytes;
    try {
        bytes = RegularFile::read(*candidate, RegularFile::FinalLink::follow, limit);
    } catch (const std::filesystem::filesystem_error&) {
        throw unreadable(path);
    }
    // The file grew after its size was looked at.
    const auto read = static_cast<int64_t>(bytes.size());
    if (read > limit)
        throw CLIError(RegistryError::tooLarge(path, StoredFile::sizeOnDisk(*candidate, read), limit));
    return bytes;
}

} // namespace corvel
