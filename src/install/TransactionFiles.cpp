/*
 * Wraps the POSIX calls a file transaction makes: creating directories and new files, flushing
 * them, renaming without replacing, and naming a transaction with a random UUID. Each failure
 * becomes a filesystem_error carrying errno as a generic error code and the path or paths
 * involved. writeNewFile only starts the write-back, and a later flushFile waits for the data to
 * reach the disk.
 */
#include "install/TransactionFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/FileDescriptor.h"
#include "registry/FileKind.h"

namespace corvel::TransactionFiles {
namespace fs = std::filesystem;
using FileKind::EntryKind;
using FileKind::entryKind;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

[[noreturn]] void fail(const char* what, const fs::path& first, const fs::path& second, int error) {
    throw fs::filesystem_error(what, first, second, std::error_code(error, std::generic_category()));
}

} // namespace

bool makeDirectory(const fs::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    const int error = errno;
    // EEXIST over a real directory is the expected case; over a file or link it is reported as
    // ENOTDIR, since that name cannot serve as a directory.
    if (error == EEXIST && entryKind(path) == EntryKind::directory)
        return false;
    fail("cannot create directory", path, error == EEXIST ? ENOTDIR : error);
}

void writeNewFile(const fs::path& path, std::string_view bytes) {
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, is already at the name, so an
    // existing file is never written into.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0)
        fail("cannot create file", path, errno);
    if (const int error = writeAll(file.get(), bytes))
        fail("cannot write file", path, error);
    // Only a hint to start the write-back early; flushFile checks the outcome.
    ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    // The close result is checked because a deferred write error can surface only there.
    if (file.close() != 0)
        fail("cannot close file", path, errno);
}

void flushFile(const fs::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0)
        fail("cannot open file", path, errno);
    if (::fdatasync(file.get()) != 0)
        fail("cannot flush file", path, errno);
}

void makeDirectories(const fs::path& directory, std::vector<fs::path>& changed) {
    std::vector<fs::path> missing;
    // Walks upward, collecting missing levels, until it reaches an existing directory or the root.
    // For a/b/c with only a present, missing holds a/b/c and then a/b.
    for (fs::path at = directory; entryKind(at) != EntryKind::directory; at = at.parent_path()) {
        if (!at.has_relative_path())
            break;
        missing.push_back(at);
    }
    // Directories are created from the top down. A level that someone else created meanwhile
    // returns false and adds nothing, and each parent is recorded at most once.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (makeDirectory(*it) &&
            std::find(changed.begin(), changed.end(), it->parent_path()) == changed.end())
            changed.push_back(it->parent_path());
}

void moveNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    // These errors mean the RENAME_NOREPLACE flag is not supported here, so existence is checked
    // by hand before a plain rename.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // The file system does not take the flag: check, then rename.
        if (entryKind(to) != EntryKind::none)
            fail("cannot move", from, to, EEXIST);
        if (::rename(from.c_str(), to.c_str()) == 0)
            return;
        error = errno;
    }
    fail("cannot move", from, to, error);
}

void syncDirectory(const fs::path& path) {
    using Step = AtomicFile::SyncFailure::Step;
    // Failures with these errnos count as a file system that cannot sync a directory, so no error
    // is thrown for them.
    if (const auto failure =
            AtomicFile::syncDirectory(path, RegularFile::FinalLink::refuse, {EINVAL, ENOTSUP, EROFS}))
        fail(failure->step == Step::open ? "cannot open directory" : "cannot flush directory", path,
             failure->error);
}

void trySyncDirectory(const fs::path& path) noexcept {
    try {
        syncDirectory(path);
    } catch (...) {
    }
}

std::string randomUUID() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for a transaction name");
    // Sets the version nibble to 4 and the two top variant bits to binary 10.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // Hyphens go before bytes 4, 6, 8 and 10, giving groups of 8-4-4-4-12 hex digits.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace corvel::TransactionFiles
