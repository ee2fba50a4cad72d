/*
 * Checks Project, which turns a project directory into a root normalised by text alone, with the
 * config and lock files beside it, and maps registry paths to files below that root. `url` applies
 * RegistryPath's rule first. It then looks at each component below the root without following
 * links: it refuses any symbolic link, and a missing component ends the looking. `refuseDirectory`
 * also refuses an existing directory. `read` gives the bytes, nothing, or an error, working either
 * from a descriptor returned by `openRoot` or component by component; both ways must give the same
 * outcome. Refusals come as a CLIError wrapping `RegistryError::unsafePath` with exit code
 * `invalidData`, while platform failures come as `filesystem_error`.
 */
#include "cli/Project.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "base/RegularFile.h"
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

// Builds the whole error Project must raise for a refused path, so the tests compare code, message
// and exit code together rather than the message alone.
CLIError unsafe(const std::string& path, const std::string& reason) {
    return CLIError(RegistryError::unsafePath(path, reason));
}

TEST(Project, RootIsStandardisedByText) {
    // Trailing slashes and "." are dropped, and ".." removes the component before it by text
    // alone, so "/work/x/../app" becomes "/work/app" and "/.." stays "/".
    const std::pair<std::string, std::string> cases[] = {
        {"/work/app", "/work/app"},
        {"/work/app/", "/work/app"},
        {"/work/./app/.", "/work/app"},
        {"/work/x/../app", "/work/app"},
        {"/work/app/sub/..", "/work/app"},
        {"/", "/"},
        {"/..", "/"},
    };
    for (const auto& [given, root] : cases) {
        SCOPED_TRACE(given);
        const Project project{fs::path(given)};
        EXPECT_EQ(project.root().string(), root);
        // The config and lock files always sit directly under the normalised root, so they follow
        // it through every case.
        EXPECT_EQ(project.configURL(), fs::path(root) / "corvel.json");
        EXPECT_EQ(project.lockURL(), fs::path(root) / "corvel.lock.json");
    }
    // Links are not resolved: "link/.." is the directory that holds the link.
    TempDir dir;
    fs::create_directories(dir / "a/b");
    fs::create_directory_symlink(dir / "a/b", dir / "link");
    // "link" points at a/b, so resolving "link/.." would give dir/a; textual normalisation gives
    // dir itself.
    EXPECT_EQ(Project(dir / "link/..").root(), dir.path());
}

TEST(Project, UrlWalksPastMissingItemsAndRefusesEveryLink) {
    TempDir dir;
    fs::create_directories(dir / "Sources/Kit/Real");
    fs::create_directories(dir / "elsewhere");
    writeFile(dir / "Sources/file.swift", "x");
    writeFile(dir / "elsewhere/f.swift", "x");
    // Four links: one to a directory, one dangling, one to a file outside the tree, and one
    // aliasing a whole top-level directory.
    fs::create_directory_symlink(dir / "Sources/Kit/Real", dir / "Sources/Kit/VelinKit");
    fs::create_symlink(dir / "nowhere", dir / "Sources/Kit/dangling.swift");
    fs::create_symlink(dir / "elsewhere/f.swift", dir / "Sources/Kit/linked.swift");
    fs::create_directory_symlink(dir / "Sources", dir / "Alias");
    const Project project(dir.path());

    // "New" and "Button.swift" do not exist; the looking stops at the first missing component and
    // the joined path is still returned.
    EXPECT_EQ(project.url("Sources/Kit/New/Button.swift"), dir / "Sources/Kit/New/Button.swift");
    EXPECT_EQ(project.url("Sources/file.swift"), dir / "Sources/file.swift");
    // A file in the way of a later component cannot be looked at below it: no link there.
    EXPECT_EQ(project.url("Sources/file.swift/x/y"), dir / "Sources/file.swift/x/y");

    const std::pair<std::string, std::string> refused[] = {
        {"Sources/Kit/VelinKit/Button.swift", "VelinKit"},
        {"Sources/Kit/VelinKit", "VelinKit"},
        {"Sources/Kit/dangling.swift", "dangling.swift"},
        {"Sources/Kit/linked.swift", "linked.swift"},
        {"Alias/file.swift", "Alias"},
    };
    for (const auto& [path, component] : refused) {
        SCOPED_TRACE(path);
        try {
            project.url(path);
            ADD_FAILURE() << "accepted";
        } catch (const CLIError& e) {
            // The error names the whole requested path and the first component that is a link, so
            // the link and a file below it both report "VelinKit".
            EXPECT_EQ(e, unsafe(path, "\"" + component + "\" is a symbolic link"));
            EXPECT_EQ(e.exitCode, ExitCode::invalidData);
        }
    }
    try {
        project.url("Sources/Kit/VelinKit/Button.swift");
    } catch (const CLIError& e) {
        EXPECT_EQ(e.message,
                  "Unsafe path \"Sources/Kit/VelinKit/Button.swift\": \"VelinKit\" is a symbolic link.");
    }

    // A link at or above the root is not looked at.
    const Project throughLink(dir / "Alias");
    // Alias is the root here, so looking starts below it and "Kit" is a real directory reached
    // through the link.
    EXPECT_EQ(throughLink.url("Kit/x.swift"), dir / "Alias/Kit/x.swift");
}

TEST(Project, OnlyNothingThereLetsALookPass) {
    TempDir dir;
    writeFile(dir / "Sources/file.swift", "x");
    fs::create_directories(dir / "Sources/Dir.orig");
    fs::create_symlink("loop", dir / "loop");
    const Project project(dir.path());
    // A regular file, a missing name and a name below a file all pass; only an existing directory
    // is refused.
    for (const std::string path : {"Sources/file.swift", "Sources/New.orig", "Sources/file.swift/x.orig"}) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(project.refuseDirectory(path));
    }
    // `thrown` gives back the caught error, which is compared with the one `directoryInTheWay`
    // builds, so the message is defined in one place.
    EXPECT_EQ(thrown<CLIError>([&] { project.refuseDirectory("Sources/Dir.orig"); }),
              Project::directoryInTheWay("Sources/Dir.orig"));

    // Below a root that cannot be looked at (a link to itself) no component
    // can be: none may pass for "not a link" or "not a directory".
    const Project looping(dir / "loop");
    // Both calls must surface the failed lookup, not treat it as a missing component.
    for (const std::string path : {"a.swift", "Sources/a.swift.orig"}) {
        SCOPED_TRACE(path);
        // `first` is the part before the first slash, or the whole path when there is none,
        // because find returns npos. The error must name root/first, the very first component
        // looked at.
        const std::string first = path.substr(0, path.find('/'));
        for (const auto& look : std::vector<std::function<void()>>{[&] { looping.url(path); },
                                                                   [&] { looping.refuseDirectory(path); }}) {
            try {
                look();
                ADD_FAILURE() << "passed";
            } catch (const fs::filesystem_error& error) {
                EXPECT_EQ(error.code(), std::errc::too_many_symbolic_link_levels);
                EXPECT_EQ(error.path1(), dir / "loop" / first);
            }
        }
    }
}

TEST(Project, UrlPassesTheRuleErrorOnUnchanged) {
    const Project project("/nonexistent/project");
    // Each string breaks the rule: empty, absolute, with "..", starting with "~", or with an empty
    // component. `url` must rethrow the identical RegistryError, unwrapped, and it does so before
    // touching the nonexistent root.
    for (const std::string path : {"", "/etc/passwd", "a/../b", "~/x", "a//b"}) {
        SCOPED_TRACE(path);
        const auto rule = thrown<RegistryError>([&] { RegistryPath::validate(path); });
        ASSERT_TRUE(rule);
        EXPECT_EQ(thrown<RegistryError>([&] { project.url(path); }), rule);
    }
}

TEST(Project, ReadGivesBytesNothingOrTheDirectoryError) {
    TempDir dir;
    // Over 3 MiB, starting with a zero byte and 0xff, so the read must return every byte unchanged
    // and must not stop at a zero.
    const std::string big = std::string("\0\xff", 2) + std::string(3 * 1024 * 1024, 'b');
    writeFile(dir / "Sources/Big.swift", big);
    writeFile(dir / "Sources/Empty.swift", "");
    fs::create_directories(dir / "Sources/Dir");
    const Project project(dir.path());

    EXPECT_EQ(project.read("Sources/Big.swift"), big);
    EXPECT_EQ(project.read("Sources/Empty.swift"), "");
    EXPECT_EQ(project.read("Sources/Missing.swift"), std::nullopt);
    EXPECT_EQ(project.read("Missing/Dir/x"), std::nullopt);
    // A path below a regular file counts as nothing there, not as an error.
    EXPECT_EQ(project.read("Sources/Big.swift/x"), std::nullopt);
    try {
        project.read("Sources/Dir");
        ADD_FAILURE() << "accepted";
    } catch (const CLIError& e) {
        EXPECT_EQ(e, unsafe("Sources/Dir", "a directory is in the way"));
        EXPECT_EQ(e.message, "Unsafe path \"Sources/Dir\": a directory is in the way.");
        EXPECT_EQ(e.exitCode, ExitCode::invalidData);
    }
    fs::create_symlink(dir / "Sources/Big.swift", dir / "Sources/Link.swift");
    // The link's target is a real, readable file, yet the read is refused.
    EXPECT_THROW(project.read("Sources/Link.swift"), CLIError);
}

// What a read gives, as text: the bytes, "none", or the error.
std::string outcomeOf(const std::function<std::optional<std::string>()>& read) {
    // Turns every outcome into one string, so the two ways of reading can be compared in a single
    // expectation that also shows which exception came out.
    try {
        const auto bytes = read();
        return bytes ? "bytes " + *bytes : "none";
    } catch (const CLIError& e) {
        return "CLIError " + e.message;
    } catch (const fs::filesystem_error& e) {
        return "filesystem_error " + e.code().message();
    }
}

TEST(Project, ReadFromTheOpenRootDecidesAsTheWalk) {
    // Without an open root (a kernel that cannot look up below one) every
    // path is walked component by component; both ways give the same.
    TempDir dir;
    writeFile(dir / "Sources/A.swift", "a");
    writeFile(dir / "Sources/Empty.swift", "");
    fs::create_directories(dir / "Sources/Dir");
    fs::create_symlink(dir / "Sources/A.swift", dir / "Sources/Link.swift");
    // A relative target would resolve to a real file if the lookup followed it below the open
    // root, so it must be refused just the same.
    fs::create_symlink("A.swift", dir / "Sources/Relative.swift");
    fs::create_directory_symlink(dir / "Sources", dir / "Linked");
    fs::create_symlink(dir / "gone", dir / "Sources/Dangling.swift");
    // A FIFO is neither a link nor a directory; the read must fail as not a regular file.
    test::makeFifo(dir / "Sources/pipe.swift");
    const Project project(dir.path());
    // The same root descriptor serves every case; an empty FileDescriptor makes `read` walk
    // component by component instead.
    const FileDescriptor root = project.openRoot();
    ASSERT_TRUE(root);

    const std::pair<std::string, std::string> cases[] = {
        {"Sources/A.swift", "bytes a"},
        {"Sources/Empty.swift", "bytes "},
        {"Sources/Missing.swift", "none"},
        {"Missing/Dir/x", "none"},
        {"Sources/A.swift/x", "none"},
        {"Sources/Dir", "CLIError Unsafe path \"Sources/Dir\": a directory is in the way."},
        {"Sources/Link.swift",
         "CLIError Unsafe path \"Sources/Link.swift\": \"Link.swift\" is a symbolic link."},
        {"Sources/Relative.swift",
         "CLIError Unsafe path \"Sources/Relative.swift\": \"Relative.swift\" is a symbolic link."},
        {"Linked/A.swift", "CLIError Unsafe path \"Linked/A.swift\": \"Linked\" is a symbolic link."},
        {"Sources/Dangling.swift",
         "CLIError Unsafe path \"Sources/Dangling.swift\": \"Dangling.swift\" is a symbolic link."},
        {"Sources/pipe.swift", "filesystem_error not a regular file"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(outcomeOf([&] { return project.read(path, root); }), expected);
        EXPECT_EQ(outcomeOf([&] { return project.read(path, FileDescriptor()); }), expected);
    }
}

TEST(Project, ReadOfAFifoFailsWithoutWaiting) {
    TempDir dir;
    test::makeFifo(dir / "pipe.swift");
    const Project project(dir.path());
    std::error_code code;
    // Opening a FIFO for reading blocks until a writer appears, so the read is given five seconds
    // to return.
    ASSERT_TRUE(test::returnsWithin(std::chrono::seconds(5), dir / "pipe.swift", [&] {
        try {
            project.read("pipe.swift");
        } catch (const fs::filesystem_error& e) {
            code = e.code();
        }
    }));
    EXPECT_EQ(code, RegularFile::notRegularFile());
    // A filesystem_error is not a known CLI failure, so `wrap` maps it to "unexpected" with exit
    // code `failure`.
    const CLIError wrapped = CLIError::wrap(std::make_exception_ptr(fs::filesystem_error("read", code)));
    EXPECT_EQ(wrapped.code, "unexpected");
    EXPECT_EQ(wrapped.exitCode, ExitCode::failure);
}

TEST(Project, ReadOfAnUnreadableFileIsAPlatformError) {
    TempDir dir;
    writeFile(dir / "secret.swift", "x");
    fs::permissions(dir / "secret.swift", fs::perms::none);
    const std::optional<int> failure =
        test::OtherUser::filesystemFailure(dir.path(), [&] { Project(dir.path()).read("secret.swift"); });
    if (!failure)
        GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(*failure, EACCES);
}

} // namespace
} // namespace corvel
