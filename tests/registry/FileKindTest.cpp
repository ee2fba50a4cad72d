#include "registry/FileKind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/OtherUser.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

// Both looks follow links. isDirectory takes only "no such file" for nothing
// there and throws on any other failure; resolvesToDirectory also takes a path
// that cannot be resolved at all (a name too long, a loop of links) for one
// that names nothing.
TEST(FileKind, ALookAtADirectoryTellsNothingThereFromAFailure) {
    test::TempDir dir;
    fs::create_directory(dir / "directory");
    test::writeFile(dir / "file", "x");
    fs::create_directory_symlink(dir / "directory", dir / "linked");
    fs::create_symlink(dir / "gone", dir / "dangling");
    fs::create_symlink("loop", dir / "loop");
    fs::create_symlink("pong", dir / "ping");
    fs::create_symlink("ping", dir / "pong");
    fs::create_directory(dir / std::string(255, 'n')); // the longest name there can be
    // Every name below the limit of 255 bytes, the whole over 4096.
    std::string deep;
    for (int i = 0; i < 25; ++i)
        deep += std::string(200, 'd') + "/";

    const std::errc loop = std::errc::too_many_symbolic_link_levels;
    const std::errc tooLong = std::errc::filename_too_long;
    // isDirectory's answer, or the error it throws; then resolvesToDirectory's answer.
    const struct {
        std::string path;
        std::optional<bool> directory;
        std::errc code;
        bool resolves;
    } cases[] = {
        {"directory", true, {}, true},
        {"linked", true, {}, true},
        {"file", false, {}, false},
        {"missing", false, {}, false},
        {"dangling", false, {}, false},
        {"file/below", false, {}, false},
        {"missing/below", false, {}, false},
        {std::string(255, 'n'), true, {}, true},
        {std::string(256, 'n'), std::nullopt, tooLong, false},
        {std::string(256, 'n') + "/below", std::nullopt, tooLong, false},
        {deep, std::nullopt, tooLong, false},
        {"loop", std::nullopt, loop, false},
        {"loop/below", std::nullopt, loop, false},
        {"ping", std::nullopt, loop, false},
        {"ping/below", std::nullopt, loop, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40) + " (" + std::to_string(c.path.size()) + " bytes)");
        try {
            const bool directory = FileKind::isDirectory(dir / c.path);
            EXPECT_EQ(std::optional<bool>(directory), c.directory);
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(c.directory, std::nullopt) << error.what();
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.path1(), dir / c.path);
        }
        try {
            EXPECT_EQ(FileKind::resolvesToDirectory(dir / c.path), c.resolves);
        } catch (const fs::filesystem_error& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(FileKind, ALookThatIsNotAllowedStillThrows) {
    test::TempDir dir;
    fs::create_directories(dir / "locked/inner");
    fs::create_symlink("loop", dir / "locked/loop");
    // Search permission for everyone down to the locked folder, so that the
    // look is stopped there and nowhere above.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(dir / "locked", fs::perms::none);
    for (const char* path : {"locked/inner", "locked/loop", "locked/missing"}) {
        SCOPED_TRACE(path);
        const std::optional<int> error = test::OtherUser::filesystemFailure(
            dir.path(), [&] { FileKind::resolvesToDirectory(dir / path); });
        if (!error)
            GTEST_SKIP() << "no other user to run as";
        EXPECT_EQ(*error, EACCES);
    }
}

// The entry itself, a link not followed: a regular file is told from anything
// else that is neither a folder nor a link.
TEST(FileKind, AnEntryIsToldByItsOwnKind) {
    using FileKind::EntryKind;
    test::TempDir dir;
    fs::create_directory(dir / "directory");
    test::writeFile(dir / "file", "x");
    fs::create_symlink(dir / "file", dir / "link");
    test::makeFifo(dir / "fifo");
    const std::pair<const char*, EntryKind> cases[] = {
        {"missing", EntryKind::none},        {"file/below", EntryKind::none}, {"file", EntryKind::regular},
        {"directory", EntryKind::directory}, {"link", EntryKind::symlink},    {"fifo", EntryKind::other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(FileKind::entryKind(dir / name), kind) << name;
}

} // namespace
} // namespace corvel
