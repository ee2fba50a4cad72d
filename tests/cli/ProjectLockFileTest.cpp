// The lock file on disk: its canonical form, its decoding errors, and what
// loading makes of a missing, unreadable or invalid file.

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/CLIError.h"
#include "cli/Project.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryJSON.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

// 64 lower-case hex digits, the form of a SHA-256 checksum. The same digits in upper case are
// refused further down.
const std::string a64(64, 'a');
const std::string b64(64, 'b');
const std::string registryURL = "https://registry.example/registry";

// Item fields in order: id, version, kind, requested, dependencies, digest, then files as path,
// checksum and byte count. Theme fields: id, version, path, checksum. Its registry differs from
// registryURL, which shows which value loading keeps.
ProjectLock smallLock() {
    return ProjectLock(
        "/srv/registry",
        {{"velin-chip", "1.0.0", "primitive", true, {"velin-core"}, a64, {{"Sources/Chip.swift", b64, 7}}}},
        {{"ocean", "2.0.0", "Themes/ocean.json", a64}});
}

// The canonical encoding of smallLock: keys sorted at every level, " : " separators, a two-space
// indent and a final newline.
const std::string smallLockBytes = R"({
  "items" : [
    {
      "dependencies" : [
        "velin-core"
      ],
      "digest" : ")" + a64 + R"(",
      "files" : [
        {
          "bytes" : 7,
          "path" : "Sources/Chip.swift",
          "sha256" : ")" + b64 + R"("
        }
      ],
      "id" : "velin-chip",
      "kind" : "primitive",
      "requested" : true,
      "version" : "1.0.0"
    }
  ],
  "registry" : "/srv/registry",
  "schemaVersion" : 1,
  "themes" : [
    {
      "id" : "ocean",
      "path" : "Themes/ocean.json",
      "sha256" : ")" + a64 + R"(",
      "version" : "2.0.0"
    }
  ]
}
)";

/// What loading the lock of the project gives, as the command line would report a failure.
struct Loaded {
    std::optional<ProjectLock> lock;
    std::optional<CLIError> error;
};

// Every exception goes through CLIError::wrap, so registry errors and CLI errors are compared in
// the one form the command line prints.
Loaded load(const Project& project) {
    try {
        return {project.loadLock(registryURL), std::nullopt};
    } catch (...) {
        return {std::nullopt, CLIError::wrap(std::current_exception())};
    }
}

// What loading gives when there is no lock file: the registry passed in, with no items and no
// themes.
const ProjectLock emptyLock(registryURL, {}, {});

TEST(ProjectLockFile, CanonicalBytesAndRoundTrip) {
    // Encoding gives exactly the stored bytes, and decoding them gives the same lock back.
    EXPECT_EQ(RegistryJSON::encode(smallLock()), smallLockBytes);
    EXPECT_EQ(
        RegistryJSON::decode<ProjectLock>(smallLockBytes, "corvel.lock.json", ProjectLock::maximumBytes),
        smallLock());
}

TEST(ProjectLockFile, LoadsTheFileWithItsOwnRegistry) {
    test::TempDir dir;
    test::writeFile(dir / "corvel.lock.json", smallLockBytes);
    const Loaded loaded = load(Project(dir.path()));
    ASSERT_TRUE(loaded.lock);
    EXPECT_EQ(*loaded.lock, smallLock());
    // The registry written in the file wins over the one passed to loadLock.
    EXPECT_EQ(loaded.lock->registry, "/srv/registry");
}

TEST(ProjectLockFile, NothingThereIsTheEmptyLock) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    std::filesystem::create_directory(dir / "dir");
    // A directory occupies the lock file's name.
    std::filesystem::create_directory(dir / "dir" / "corvel.lock.json");
    std::filesystem::create_directory(dir / "dangling");
    // An absolute link to a path that does not exist.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling" / "corvel.lock.json");

    const std::pair<const char*, std::filesystem::path> roots[] = {
        {"no file", dir.path()},
        {"a directory of that name", dir / "dir"},
        {"a link to nothing", dir / "dangling"},
        {"a root that is a file", dir / "file"},
    };
    for (const auto& [name, root] : roots) {
        SCOPED_TRACE(name);
        const Loaded loaded = load(Project(root));
        // A command that would write the lock must not move a directory out of the way.
        if (root == dir / "dir") {
            ASSERT_TRUE(loaded.error);
            EXPECT_EQ(loaded.error->code, "unsafe_path");
            continue;
        }
        // The message expression is evaluated only when the assertion fails, that is, only when an
        // error is present.
        ASSERT_FALSE(loaded.error) << loaded.error->message;
        EXPECT_EQ(*loaded.lock, emptyLock);
    }
}

// Unlike a missing file, a FIFO or a self-referencing link is refused rather than treated as an
// empty lock.
TEST(ProjectLockFile, AnUnreadableFileIsRefused) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "fifo");
    test::makeFifo(dir / "fifo" / "corvel.lock.json");
    std::filesystem::create_directory(dir / "loop");
    std::filesystem::create_symlink("corvel.lock.json", dir / "loop" / "corvel.lock.json");

    for (const char* root : {"fifo", "loop"}) {
        SCOPED_TRACE(root);
        const Loaded strict = load(Project(dir / root));
        ASSERT_TRUE(strict.error);
        EXPECT_EQ(strict.error->code, "unreadable");
        EXPECT_EQ(strict.error->exitCode, ExitCode::failure);
        EXPECT_EQ(strict.error->message.rfind("corvel.lock.json exists but could not be read (", 0), 0u)
            << strict.error->message;
    }
}

TEST(ProjectLockFile, ReadingErrors) {
    const auto cliError = [](const RegistryError& e) { return CLIError(e); };
    std::string invalidChecksum = smallLockBytes;
    // Upper-case hex in a file checksum is refused as an invalid checksum.
    invalidChecksum.replace(invalidChecksum.find(b64), 64, std::string(64, 'B'));
    std::string nestedError = smallLockBytes;
    // 7.5 is valid JSON but not a whole byte count, so it is reported as an invalid value, not a
    // wrong type.
    nestedError.replace(nestedError.find("\"bytes\" : 7"), 11, "\"bytes\" : 7.5");

    // Fields are reported in the order registry, items, themes. The fourth case lacks "themes"
    // entirely, yet reports the item's wrong type. Paths are spelled like
    // "items.[0].files.[0].bytes".
    const std::pair<std::string, CLIError> cases[] = {
        {R"({"schemaVersion":1,"registry":"r","items":[]})",
         cliError(RegistryError::malformed("corvel.lock.json", "missing field \"themes\" at the root."))},
        {R"({"schemaVersion":1,"items":[{"id":"a","kind":"k"}],"themes":[]})",
         cliError(RegistryError::malformed("corvel.lock.json", "missing field \"registry\" at the root."))},
        {R"({"schemaVersion":1,"registry":"r","items":[{"id":"a","kind":"k"}],"themes":[]})",
         cliError(RegistryError::malformed("corvel.lock.json", "missing field \"version\" at items.[0]."))},
        {R"({"schemaVersion":1,"registry":"r","items":[{"id":"a","version":"1.0.0","kind":"k","requested":1}]})",
         cliError(RegistryError::malformed("corvel.lock.json", "wrong type at items.[0].requested."))},
        {nestedError, cliError(RegistryError::malformed("corvel.lock.json",
                                                        "invalid value at items.[0].files.[0].bytes."))},
        {"{", cliError(RegistryError::malformed("corvel.lock.json", "it is not valid JSON."))},
        {std::string(13, '[') + std::string(13, ']'),
         cliError(RegistryError::tooDeep("corvel.lock.json", 12))},
        {R"({"schemaVersion":3,"registry":"r","items":[],"themes":[]})",
         CLIError("unsupported_schema",
                  "corvel.lock.json uses schema version 3, which this version does not support.",
                  std::nullopt, std::nullopt, ExitCode::invalidData)},
        {invalidChecksum,
         CLIError("invalid_lock", "corvel.lock.json holds an invalid checksum for velin-chip.", std::nullopt,
                  std::nullopt, ExitCode::invalidData)},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        test::TempDir dir;
        test::writeFile(dir / "corvel.lock.json", bytes);
        const Loaded loaded = load(Project(dir.path()));
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(*loaded.error, expected);
    }
}

TEST(ProjectLockFile, SizeLimit) {
    test::TempDir dir;
    // Exactly at the limit: read and decoded (white space after the document).
    std::string atLimit = smallLockBytes;
    // Pads with spaces up to exactly maximumBytes, and white space after the document is accepted.
    atLimit.resize(static_cast<std::size_t>(ProjectLock::maximumBytes), ' ');
    test::writeFile(dir / "corvel.lock.json", atLimit);
    const Loaded accepted = load(Project(dir.path()));
    ASSERT_TRUE(accepted.lock);
    EXPECT_EQ(*accepted.lock, smallLock());

    // Over the limit: refused with the whole size, though only one byte past the limit is read.
    test::writeFile(dir / "corvel.lock.json", std::string(3'000'000, ' '));
    const Loaded refused = load(Project(dir.path()));
    ASSERT_TRUE(refused.error);
    // The error reports the full 3,000,000 bytes against the 1,048,576-byte limit.
    EXPECT_EQ(*refused.error, CLIError(RegistryError::tooLarge("corvel.lock.json", 3'000'000, 1'048'576)));
    EXPECT_EQ(refused.error->message, "corvel.lock.json is 3000000 bytes; the limit is 1048576.");
}

} // namespace
} // namespace corvel
