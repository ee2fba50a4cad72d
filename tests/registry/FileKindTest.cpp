#include "registry/FileKind.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

TEST(FileKind, OnlyNothingThereIsNoDirectoryAndAFailedLookThrows) {
    test::TempDir dir;
    fs::create_directory(dir / "directory");
    test::writeFile(dir / "file", "x");
    fs::create_directory_symlink(dir / "directory", dir / "linked");
    fs::create_symlink(dir / "gone", dir / "dangling");
    fs::create_symlink("loop", dir / "loop");

    // The answer, or none where the look fails with the error `code`.
    const struct {
        const char* path;
        std::optional<bool> directory;
        std::errc code = {};
    } cases[] = {
        {"directory", true},
        {"linked", true},
        {"file", false},
        {"missing", false},
        {"dangling", false},
        {"file/below", false},
        {"missing/below", false},
        {"loop", std::nullopt, std::errc::too_many_symbolic_link_levels},
        {"loop/below", std::nullopt, std::errc::too_many_symbolic_link_levels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            const bool directory = FileKind::isDirectory(dir / c.path);
            EXPECT_EQ(std::optional<bool>(directory), c.directory);
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(c.directory, std::nullopt) << error.what();
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.path1(), dir / c.path);
        }
    }
}

} // namespace
} // namespace corvel
