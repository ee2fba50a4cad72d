/*
 * Checks that AtomicFile replaces a file whole or not at all. A new file gets its mode from the
 * umask, while a replaced file keeps its old mode. A symbolic link at the target is replaced, and
 * its target is left alone. A failed write leaves the target and no extra directory entry. An
 * Aside copy waits beside its file until moveIn and is removed when dropped without it. The
 * helpers inspect the results: modeOf reads permission bits, namesIn lists the directory so
 * leftover temporaries show up, and ScopedUmask restores the process-wide umask after each loop
 * step.
 */
#include "base/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestSupport.h"

namespace corvel {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// lstat reports the entry itself, so a link left in place would show its own mode rather than its
// target's; masking with 07777 keeps permission, setuid, setgid and sticky bits and drops the
// file-type bits.
mode_t modeOf(const std::filesystem::path& file) {
    struct stat info {};
    // EXPECT rather than ASSERT lets the helper still return; the zero-initialised struct then
    // yields mode 0, which fails the caller's comparison.
    EXPECT_EQ(::lstat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Names are sorted so tests can compare against a fixed vector regardless of directory iteration
// order; any temporary file left behind appears as an extra name.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the process umask for the lifetime of the value.
class ScopedUmask {
  public:
    // umask returns the mask it replaces, so storing it here lets the destructor restore it;
    // without that, the mask would leak into later tests in the same process.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

  private:
    mode_t previous_;
};

TEST(AtomicFile, NewFileGetsTheModeOfTheUmask) {
    TempDir dir;
    // For mask 027 the expected mode is 0666 & ~027 = 0640, and for 077 it is 0600.
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
        ScopedUmask umask(mask);
        // Each mask gets its own file name, because overwriting an existing file keeps that file's
        // mode and would not show the umask at all.
        const auto file = dir / ("new-" + std::to_string(mask));
        AtomicFile::write(file, "{}\n");
        EXPECT_EQ(readFile(file), "{}\n");
        EXPECT_EQ(modeOf(file), 0666 & ~mask) << mask;
        EXPECT_EQ(AtomicFile::newFileMode(), 0666 & ~mask);
    }
}

TEST(AtomicFile, OverwriteReplacesTheFileWholeAndKeepsItsMode) {
    TempDir dir;
    const auto file = dir / "corvel.json";
    writeFile(file, "old contents");
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    // The descriptor is opened before the write and read afterwards, so it shows whether the old
    // file was swapped out or modified in place.
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    AtomicFile::write(file, "new");

    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    // The old file was replaced, not rewritten in place: a reader that opened
    // it before still sees the old contents whole.
    char buffer[64];
    const ssize_t got = ::pread(reader, buffer, sizeof buffer, 0);
    ::close(reader);
    // pread may return -1, and the guard turns that into an empty string instead of a huge length,
    // so the comparison fails cleanly.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "old contents");
    // Exactly one entry means no temporary copy was left beside the file.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"corvel.json"});
}

TEST(AtomicFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    TempDir dir;
    writeFile(dir / "target", "target");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    // Writing to the link path must leave a regular file named "link", while "target" keeps its
    // old contents.
    AtomicFile::write(dir / "link", "mine");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(readFile(dir / "link"), "mine");
    EXPECT_EQ(readFile(dir / "target"), "target");
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "taken");
    writeFile(dir / "taken" / "inside", "x");
    // A non-empty directory cannot be replaced by a file, so the write throws; afterwards the
    // directory and its contents must be intact, with no temporary beside them.
    EXPECT_THROW(AtomicFile::write(dir / "taken", "bytes"), std::filesystem::filesystem_error);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(readFile(dir / "taken" / "inside"), "x");

    // A missing parent directory is an error and is not created.
    EXPECT_THROW(AtomicFile::write(dir / "missing" / "f", "bytes"), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(AtomicFile, ACopyAsideTouchesNothingUntilMovedInAndGoesWhenDropped) {
    TempDir dir;
    writeFile(dir / "first", "old first");
    writeFile(dir / "second", "old second");
    {
        AtomicFile::Aside first = AtomicFile::writeAside(dir / "first", "new first");
        AtomicFile::Aside second = AtomicFile::writeAside(dir / "second", "new second");
        EXPECT_EQ(readFile(dir / "first"), "old first");
        // Four entries are the two originals plus one waiting copy for each.
        EXPECT_EQ(namesIn(dir.path()).size(), 4u) << "both copies wait beside their files";
        first.moveIn();
        EXPECT_EQ(readFile(dir / "first"), "new first");
        // `second` is dropped without being moved in.
    }
    // Dropping `second` without moveIn removed its copy and left the original untouched.
    EXPECT_EQ(readFile(dir / "second"), "old second");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"first", "second"}));

    // A move that fails leaves the file and, once dropped, no copy.
    std::filesystem::create_directory(dir / "taken");
    writeFile(dir / "taken" / "inside", "x");
    {
        AtomicFile::Aside blocked = AtomicFile::writeAside(dir / "taken", "bytes");
        // Moving the copy over a non-empty directory fails; leaving the scope must still remove
        // the copy, as the entry list after the block checks.
        EXPECT_THROW(blocked.moveIn(), std::filesystem::filesystem_error);
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"first", "second", "taken"}));
}

TEST(AtomicFile, LongNamesAndEmptyContents) {
    TempDir dir;
    // A 250-byte name is close to the usual 255-byte limit for a file name; the write must still
    // succeed with empty contents and leave one entry.
    const auto file = dir / std::string(250, 'n');
    AtomicFile::write(file, "");
    EXPECT_EQ(readFile(file), "");
    EXPECT_EQ(namesIn(dir.path()).size(), 1u);
}

TEST(AtomicFileSyncDirectory, FollowsALinkOnlyWhenAskedAndNamesTheFailingStep) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    using RegularFile::FinalLink;

    // nullopt means the directory was flushed; with follow, a link to a directory is accepted too.
    EXPECT_EQ(AtomicFile::syncDirectory(dir / "real", FinalLink::refuse, {}), std::nullopt);
    EXPECT_EQ(AtomicFile::syncDirectory(dir / "link", FinalLink::follow, {}), std::nullopt);
    // Refusing the final link makes the open step fail; only a non-zero error is checked, not
    // which one.
    const auto refused = AtomicFile::syncDirectory(dir / "link", FinalLink::refuse, {EINVAL});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->step, AtomicFile::SyncFailure::Step::open);
    EXPECT_NE(refused->error, 0);
    // A missing directory fails with ENOENT.
    const auto missing = AtomicFile::syncDirectory(dir / "missing", FinalLink::follow, {});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->error, ENOENT);
    // A file written through a linked directory: flushing that directory follows the link.
    AtomicFile::write(dir / "link" / "file", "x");
    // The file lands in the real directory that the link points to.
    EXPECT_EQ(readFile(dir / "real" / "file"), "x");
}

} // namespace
} // namespace corvel
