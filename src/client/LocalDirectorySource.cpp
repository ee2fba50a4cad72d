#include "client/LocalDirectorySource.h"

#include <sys/stat.h>

#include "base/FailedLook.h"
#include "base/OpenBeneath.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "client/FetchFailure.h"
#include "client/ResolvedPath.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"
#include "registry/StoredFile.h"

namespace corvel {
namespace {

CLIError unreadable(const std::string& path, const std::error_code& code) {
    // Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) on "\"" + std::string&&.
    std::string message = "\"";
    message += RegistryError::clip(path);
    message += "\" could not be read from the registry (" + code.message() + ").";
    return CLIError("unreadable", std::move(message), std::nullopt, std::nullopt, ExitCode::failure);
}

bool isInside(const std::string& candidate, const std::string& root) {
    if (candidate == root)
        return true;
    const std::string prefix = root == "/" ? root : root + "/";
    return candidate.compare(0, prefix.size(), prefix) == 0;
}

// Once the entry's status is known: a directory is not found, a file above
// the limit is refused unread, anything else is read, never past the limit.
// `location` is where it lies, for the size of a file that grew meanwhile.
template <class Read>
std::string readChecked(const struct stat& info, const std::string& path, int64_t limit,
                        const std::filesystem::path& location, const Read& read) {
    if (S_ISDIR(info.st_mode))
        throw FetchFailure::missingFile(path);
    const int64_t size = info.st_size;
    if (size > limit)
        throw CLIError(RegistryError::tooLarge(path, size, limit));

    std::string bytes;
    try {
        bytes = read();
    } catch (const std::filesystem::filesystem_error& error) {
        throw unreadable(path, error.code());
    }
    // The file grew after its size was looked at.
    const auto count = static_cast<int64_t>(bytes.size());
    if (count > limit)
        throw CLIError(RegistryError::tooLarge(path, StoredFile::sizeOnDisk(location, count), limit));
    return bytes;
}

} // namespace

LocalDirectorySource::LocalDirectorySource(const std::filesystem::path& root)
    : root_(resolvedPath(root).value_or(absoluteStandardisedPath(root))),
      rootHandle_(std::make_shared<const FileDescriptor>(OpenBeneath::directory(root_.string()))) {}

std::string LocalDirectorySource::identity() const {
    return "file://" + root_.string();
}

std::string LocalDirectorySource::fetch(const std::string& path, int64_t limit) {
    RegistryPath::validate(path);

    // One lookup from the open root, which no link can lead out of. Whatever
    // it refuses (a link leaving the registry, a loop, nothing there) goes the
    // long way below, which tells those apart.
    if (FileDescriptor file = OpenBeneath::open(*rootHandle_, path, OpenBeneath::Links::follow)) {
        struct stat info {};
        if (::fstat(file.get(), &info) == 0)
            return readChecked(info, path, limit, root_ / path,
                               [&] { return RegularFile::read(file.get(), info, root_ / path, limit); });
    }

    // Only "nothing there" is a missing file: what cannot be looked at is unreadable.
    std::optional<std::filesystem::path> candidate;
    try {
        candidate = resolvedPath(root_ / path);
    } catch (const std::filesystem::filesystem_error& error) {
        throw unreadable(path, error.code());
    }
    // Links that go round in a loop lead nowhere.
    if (!candidate)
        throw FetchFailure::missingFile(path);
    if (!isInside(candidate->string(), root_.string()))
        throw CLIError(
            RegistryError::unsafePath(path, "it leaves the registry directory through a symbolic link"));

    struct stat info {};
    if (::stat(candidate->c_str(), &info) != 0) {
        if (FailedLook::isAbsence(errno))
            throw FetchFailure::missingFile(path);
        throw unreadable(path, std::error_code(errno, std::generic_category()));
    }
    return readChecked(info, path, limit, *candidate,
                       [&] { return RegularFile::read(*candidate, RegularFile::FinalLink::follow, limit); });
}

} // namespace corvel
