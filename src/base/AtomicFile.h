#pragma once
// Replacing a file whole: a reader sees either the old or the new contents,
// never a mixture, and the new contents are on disk when the call returns.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <sys/types.h>

#include "base/RegularFile.h"

namespace corvel::AtomicFile {

/// Whether `write` makes the new contents durable before it returns.
enum class Flush {
    durable,   ///< the file and its directory are flushed to disk
    cacheOnly, ///< no flush: the caller flushes, or a crash may leave the old contents
};

/// What `write` throws when the new contents were renamed into place but the
/// directory could not be opened or flushed to make the rename durable: the
/// new file is there and readers see it, yet a crash may bring back the old
/// state. `path1()` is the directory. Catching `filesystem_error` catches it
/// too.
class NotFlushed : public std::filesystem::filesystem_error {
  public:
    using std::filesystem::filesystem_error::filesystem_error;
};

/// Writes `bytes` to a temporary file in the same directory, gives it `mode`
/// or else the mode of the file it replaces (for a new file, the mode a newly
/// created file gets under the process's umask), flushes it to disk, renames it
/// over `path` and flushes the directory. A symbolic link at `path` is
/// replaced, never written through. Throws `NotFlushed` when only the flush of
/// the directory failed; on any other failure the temporary file is removed,
/// `path` is unchanged and it throws `std::filesystem::filesystem_error`.
void write(const std::filesystem::path& path, std::string_view bytes, Flush flush = Flush::durable,
           std::optional<mode_t> mode = std::nullopt);

/// The new contents of a file written aside, whole (and flushed, as asked),
/// waiting to be moved over the file: for callers that replace several files
/// and want every new copy complete before the first one goes in. The copy
/// aside is removed when the value goes away unless it was moved in.
class Aside {
  public:
    Aside(Aside&& other) noexcept;
    Aside& operator=(Aside&&) = delete;
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;
    ~Aside();

    /// Renames the copy over its file. It does not flush the directory: see
    /// `syncDirectory`. Throws `std::filesystem::filesystem_error`, the file
    /// then unchanged and the copy still aside.
    void moveIn();

  private:
    friend Aside writeAside(const std::filesystem::path&, std::string_view, Flush, std::optional<mode_t>);
    Aside(std::filesystem::path path, std::string temporary);

    std::filesystem::path path_;
    std::string temporary_; ///< empty once moved in
};

/// The first half of `write`: the temporary file beside `path`, written,
/// given its mode and flushed as `flush` says. `path` is not touched. Throws
/// `std::filesystem::filesystem_error`, nothing left aside.
Aside writeAside(const std::filesystem::path& path, std::string_view bytes, Flush flush = Flush::durable,
                 std::optional<mode_t> mode = std::nullopt);

/// The step of `syncDirectory` that failed, with its errno.
struct SyncFailure {
    enum class Step { open, flush };
    Step step;
    int error;
};

/// Flushes the entries of `directory` to disk: opens it, following a symbolic
/// link at the last component or not as `finalLink` says, and fsyncs it. An
/// fsync error listed in `unsupported` is how a file system that cannot flush
/// a directory answers, and no failure. Returns the failure, if any, for the
/// caller to report in its own words.
std::optional<SyncFailure> syncDirectory(const std::filesystem::path& directory,
                                         RegularFile::FinalLink finalLink,
                                         std::initializer_list<int> unsupported);

/// The permission bits a newly created file gets: 0666 without the umask.
mode_t newFileMode();

} // namespace corvel::AtomicFile
