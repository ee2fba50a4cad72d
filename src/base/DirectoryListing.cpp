/*
 * Opens the directory with open(2) so that O_NOFOLLOW can apply, hands the descriptor to
 * fdopendir, and reads entries until readdir returns null. Every failure, in the open, the
 * fdopendir or the reading, is thrown through FailedLook::error, with "open" or "list" as the
 * step.
 */
#include "base/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/FailedLook.h"

namespace corvel::DirectoryListing {
namespace {

struct CloseDirectory {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

} // namespace

std::vector<std::string> names(const std::filesystem::path& directory, RegularFile::FinalLink finalLink) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (finalLink == RegularFile::FinalLink::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(directory.c_str(), flags);
    if (fd < 0)
        throw FailedLook::error("open", directory, errno);
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; when it fails
    // the descriptor is still ours, hence the close below.
    const std::unique_ptr<DIR, CloseDirectory> stream(::fdopendir(fd));
    if (!stream) {
        // errno is saved first because close may change it.
        const int error = errno;
        ::close(fd);
        throw FailedLook::error("open", directory, error);
    }
    std::vector<std::string> found;
    for (;;) {
        // readdir tells its end from its failure only by errno.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            // A null entry with errno set is a failed read: throwing here keeps a partial list
            // from passing as whole.
            if (errno != 0)
                throw FailedLook::error("list", directory, errno);
            return found;
        }
        // "." and ".." are skipped by exact name; every other name is kept, hidden ones too.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            found.emplace_back(entry->d_name);
    }
}

} // namespace corvel::DirectoryListing
