/*
 * Tests LocalDirectorySource, which serves registry files from a local directory, with each case
 * run twice: once with the source made after the registry directory exists and once before it. The
 * fixture builds a registry, a sibling directory and a file beside them, so symbolic links can
 * point inside and outside the registry. The cases cover how the root and identity are derived
 * from the given path, the inclusive size limit, not-found and unreadable errors with clipped
 * paths, links that leave the registry, and unsafe paths that must give the same error as
 * RegistryPath::validate.
 */
#include "client/LocalDirectorySource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/CLIError.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"
#include "support/OtherUser.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

// Expected error for a link whose target lies outside the registry; its exit code is checked as
// invalidData below.
CLIError outside(const std::string& path) {
    return CLIError(
        RegistryError::unsafePath(path, "it leaves the registry directory through a symbolic link"));
}

CLIError notFound(const std::string& shown) {
    return CLIError("not_found", "The registry has no file \"" + shown + "\".", std::nullopt, std::nullopt,
                    ExitCode::notFound);
}

// Expected error for an entry that exists but cannot be read; the reason is the text in
// parentheses.
CLIError unreadable(const std::string& shown, const std::string& reason) {
    return CLIError("unreadable", "\"" + shown + "\" could not be read from the registry (" + reason + ").",
                    std::nullopt, std::nullopt, ExitCode::failure);
}

// The CLIError a fetch throws; fails the test when it returns or throws anything else.
CLIError failureOf(LocalDirectorySource& source, const std::string& path, int64_t limit = 1048576) {
    // A returned body counts as a failure too, reported with its size.
    try {
        const auto bytes = source.fetch(path, limit);
        ADD_FAILURE() << path << " gave " << bytes.size() << " bytes";
    } catch (const CLIError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << path << " threw " << e.what();
    }
    // Reached only after a recorded failure; the code "none" matches no expected error.
    return CLIError("none", "", std::nullopt, std::nullopt, ExitCode::success);
}

// A registry at <tmp>/reg, with a sibling directory <tmp>/reg-other next to
// it. The source is made after the registry directory exists (true: it looks
// every path up from the directory it holds open) or before (false: it walks
// every path, as where the kernel cannot look up below an open directory).
class LocalDirectorySourceTest : public testing::TestWithParam<bool> {
  protected:
    // Members initialize in declaration order, so dir exists before made() runs, and the files are
    // written only after the source exists; canonical resolves links in the temporary path so
    // root() compares equal.
    LocalDirectorySourceTest() : root(fs::canonical(dir.path()) / "reg"), source(made()) {
        writeFile(root / "registry.json", "{\"items\":[]}\n");
        writeFile(root / "components/a/1.0.0/files/A.swift", "inside");
        writeFile(dir / "reg-other/secret.swift", "sibling");
        writeFile(dir / "outside.swift", "outside");
    }

    // Creates reg only for the true parameter; with false the directory first appears when the
    // constructor writes the registry files.
    LocalDirectorySource made() const {
        if (GetParam())
            fs::create_directories(dir / "reg");
        return LocalDirectorySource(dir / "reg");
    }

    TempDir dir;
    fs::path root;
    LocalDirectorySource source;
};

// Runs every test once with true and once with false.
INSTANTIATE_TEST_SUITE_P(RootOpen, LocalDirectorySourceTest, testing::Bool());

TEST_P(LocalDirectorySourceTest, RootAndIdentity) {
    EXPECT_EQ(source.root(), root);
    EXPECT_EQ(source.identity(), "file://" + root.string());

    fs::create_directories(dir / "My Registry");
    // The trailing slash is dropped from the identity and the space is kept as written.
    const LocalDirectorySource blank(dir / "My Registry/");
    EXPECT_EQ(blank.identity(), "file://" + (fs::canonical(dir.path()) / "My Registry").string());

    // Text first, then links: "x/link/.." is x, whatever the link points to.
    fs::create_directory_symlink(root / "components", dir / "link");
    EXPECT_EQ(LocalDirectorySource(dir / "link").root(), root / "components");
    // sub does not exist, so only a textual reading of ".." can give reg.
    EXPECT_EQ(LocalDirectorySource(dir / "reg/sub/../.").root(), root);
    // link/.. is dir, not reg, which would be the parent of the link's target.
    EXPECT_EQ(LocalDirectorySource(dir / "link/..").root(), fs::canonical(dir.path()));
    // A directory that does not exist yet is kept as written.
    EXPECT_EQ(LocalDirectorySource(dir / "link/new/dir/").root(), root / "components/new/dir");
}

TEST_P(LocalDirectorySourceTest, LimitIsInclusive) {
    writeFile(root / "ten", "0123456789");
    // A body of exactly the limit passes, as does one under it.
    EXPECT_EQ(source.fetch("ten", 10), "0123456789");
    EXPECT_EQ(source.fetch("ten", 11), "0123456789");
    const CLIError tooLarge = failureOf(source, "ten", 9);
    EXPECT_EQ(tooLarge, CLIError(RegistryError::tooLarge("ten", 10, 9)));
    // The message gives the byte count and the limit, and the exit code marks invalid data.
    EXPECT_EQ(tooLarge.message, "ten is 10 bytes; the limit is 9.");
    EXPECT_EQ(tooLarge.exitCode, ExitCode::invalidData);

    writeFile(root / "empty", "");
    EXPECT_EQ(source.fetch("empty", 0), "");
    // A negative limit refuses even an empty file, reported as 0 bytes against -1.
    EXPECT_EQ(failureOf(source, "empty", -1), CLIError(RegistryError::tooLarge("empty", 0, -1)));
}

TEST_P(LocalDirectorySourceTest, MissingFilesAndDirectoriesAreNotFound) {
    // A directory is not found, nor is a path that continues below a regular file.
    EXPECT_EQ(failureOf(source, "components"), notFound("components"));
    EXPECT_EQ(failureOf(source, "components/b/manifest.json"), notFound("components/b/manifest.json"));
    EXPECT_EQ(failureOf(source, "registry.json/x"), notFound("registry.json/x"));

    // Long paths are clipped in the message, but not in the too-large error.
    const std::string longPath = "components/" + std::string(150, 'x');
    // "components/" is 11 characters, so the clipped text holds it and 109 x's, 120 in all.
    EXPECT_EQ(failureOf(source, longPath), notFound(longPath.substr(0, 120)));
    writeFile(root / longPath, "12");
    // The too-large error keeps the full 161-character path.
    EXPECT_EQ(failureOf(source, longPath, 1), CLIError(RegistryError::tooLarge(longPath, 2, 1)));
}

TEST_P(LocalDirectorySourceTest, SymbolicLinksMayNotLeaveTheRegistry) {
    fs::create_symlink(root / "components/a/1.0.0/files/A.swift", root / "components/inside.swift");
    fs::create_symlink("a/1.0.0/files/A.swift", root / "components/relative.swift");
    fs::create_symlink(dir / "outside.swift", root / "components/outside.swift");
    fs::create_symlink("../../outside.swift", root / "components/relative-outside.swift");
    fs::create_symlink(dir / "reg-other/secret.swift", root / "components/sibling.swift");
    fs::create_directory_symlink(dir / "reg-other", root / "components/sibling-dir");
    fs::create_symlink(dir / "gone.swift", root / "components/dangling-outside.swift");
    fs::create_symlink(root / "gone.swift", root / "components/dangling-inside.swift");
    fs::create_directory_symlink(root, root / "components/top");
    fs::create_symlink("loop", root / "components/loop");

    // Links inside the registry, absolute or relative, are followed, including one to the registry
    // root itself.
    EXPECT_EQ(source.fetch("components/inside.swift", 100), "inside");
    EXPECT_EQ(source.fetch("components/relative.swift", 100), "inside");
    EXPECT_EQ(source.fetch("components/top/registry.json", 100), "{\"items\":[]}\n");
    // Each of these resolves outside the registry, the dangling one too, as its missing target is
    // judged by where it points.
    for (const std::string path :
         {"components/outside.swift", "components/relative-outside.swift", "components/sibling.swift",
          "components/sibling-dir/secret.swift", "components/dangling-outside.swift"}) {
        SCOPED_TRACE(path);
        const CLIError error = failureOf(source, path);
        EXPECT_EQ(error, outside(path));
        EXPECT_EQ(error.exitCode, ExitCode::invalidData);
    }
    // A dangling link that would stay inside is only a missing file.
    EXPECT_EQ(failureOf(source, "components/dangling-inside.swift"),
              notFound("components/dangling-inside.swift"));
    // Reached through a link, a directory is still not a file.
    EXPECT_EQ(failureOf(source, "components/top"), notFound("components/top"));
    // A link to itself is reported as not found.
    EXPECT_EQ(failureOf(source, "components/loop"), notFound("components/loop"));
}

TEST_P(LocalDirectorySourceTest, UnsafePathsGiveTheRuleError) {
    for (const std::string path : {"../outside.swift", "/etc/passwd", "", "a\\b"}) {
        SCOPED_TRACE(path);
        // The expected error is whatever the path rules throw for the same path; ASSERT stops the
        // case if they accept it.
        const auto rule = thrown<RegistryError>([&] { RegistryPath::validate(path); });
        ASSERT_TRUE(rule);
        EXPECT_EQ(thrown<RegistryError>([&] { source.fetch(path, 100); }), rule);
    }
}

TEST_P(LocalDirectorySourceTest, WhatCannotBeReadIsUnreadable) {
    test::makeFifo(root / "pipe");
    // The fetch runs under returnsWithin with a 5 s bound, so a blocking open of the FIFO fails
    // the test instead of hanging it.
    ASSERT_TRUE(test::returnsWithin(std::chrono::seconds(5), root / "pipe", [&] {
        EXPECT_EQ(failureOf(source, "pipe"), unreadable("pipe", "not a regular file"));
    }));
    // A file its reader may not read.
    fs::permissions(root / "registry.json", fs::perms::none);
    const CLIError expected = unreadable("registry.json", "Permission denied");
    // The lambda reports by returning text, and runOn returns nothing when no other user is
    // available.
    const std::optional<std::string> denied = test::OtherUser::runOn(dir.path(), [&] {
        const CLIError error = failureOf(source, "registry.json");
        return error == expected ? std::string("as expected") : error.code + ": " + error.message;
    });
    if (!denied)
        GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(*denied, "as expected");
}

} // namespace
} // namespace corvel
