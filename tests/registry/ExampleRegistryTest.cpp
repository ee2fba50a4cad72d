// The example registry that the build publishes into the build tree, and the
// publisher's key file that keeps its key from one publication to the next.

#include "registry/ComponentManifest.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryIndex.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistrySignature.h"
#include "registry/RegistryValidator.h"
#include "support/Subprocess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace corvel {
namespace {

using test::readFile;
namespace fs = std::filesystem;

// Directory of the registry the build published; every path in its index is relative to it.
const fs::path root = CORVEL_EXAMPLE_REGISTRY;

/// The manifest at an index row, after checking the row's checksum and the manifest's own rules.
ComponentManifest manifestAt(const RegistryIndexVersion& row) {
    // The checksum is compared on the raw bytes before decoding, so a changed document fails here
    // even when it still decodes.
    const std::string bytes = readFile(root / row.path);
    EXPECT_EQ(RegistryHash::sha256(bytes), row.sha256) << row.path;
    ComponentManifest manifest =
        RegistryJSON::decode<ComponentManifest>(bytes, row.path, RegistryJSON::maximumDocumentBytes);
    RegistryValidator::validate(manifest);
    return manifest;
}

// The set of file paths, for membership tests between releases.
std::set<std::string> paths(const ComponentManifest& manifest) {
    std::set<std::string> result;
    for (const auto& file : manifest.files)
        result.insert(file.path);
    return result;
}

// The signature file is checked against the index bytes with the public key from this build; any
// throw fails the test.
TEST(ExampleRegistry, IsSignedWithTheKeyOfThisBuild) {
    const std::string index = readFile(root / "registry.json");
    EXPECT_NO_THROW(RegistrySignature::verify(index, readFile(root / "registry.json.sig"),
                                              readFile(CORVEL_EXAMPLE_REGISTRY_KEY)));
}

/// The permission bits of a file.
unsigned permissions(const fs::path& file) {
    // status starts zeroed, so a failed stat reads as no permission bits and the caller's check
    // fails as well.
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    // Keeps permission, setuid, setgid and sticky bits and drops the file type; 0600 is read and
    // write for the owner only.
    return status.st_mode & 07777u;
}

TEST(ExampleRegistry, TheBuildKeepsItsPrivateKeyForItsOwnerOnly) {
    // The public key derived from the private key, with a line feed added, must equal the public
    // key file, which ends with one.
    EXPECT_EQ(permissions(CORVEL_EXAMPLE_REGISTRY_PRIVATE_KEY), 0600u);
    EXPECT_EQ(RegistrySignature::publicKey(readFile(CORVEL_EXAMPLE_REGISTRY_PRIVATE_KEY)) + "\n",
              readFile(CORVEL_EXAMPLE_REGISTRY_KEY));
}

/// Runs the publisher on the examples, into `output` with the two key files.
test::ProcessResult publish(const fs::path& output, const fs::path& publicKey, const fs::path& privateKey) {
    // Arguments in order: the examples source directory, the output directory, the public key
    // path, the private key path.
    return test::runProcess(CORVEL_EXAMPLE_PUBLISHER, {fs::path(CORVEL_SOURCE_DIR) / "examples" / "registry",
                                                       output, publicKey, privateKey});
}

// The first publication makes the key file; the next ones sign with its key,
// so that the public key and every published byte stay the same.
TEST(ExampleRegistry, RepublishingWithTheKeyFileGivesTheSameRegistry) {
    // The key sits in a keys subdirectory that the new temporary directory does not yet hold, so
    // the first run has to make it.
    test::TempDir dir;
    const fs::path key = dir / "keys" / "example-registry.key";
    std::vector<std::string> published;
    for (int run = 0; run < 2; ++run) {
        const test::ProcessResult result = publish(dir / "registry", dir / "example-registry.pub", key);
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        // The public key, the index and its signature of each run are joined; equal joins mean the
        // second run reproduced all three byte for byte.
        published.push_back(readFile(dir / "example-registry.pub") +
                            readFile(dir / "registry" / "registry.json") +
                            readFile(dir / "registry" / "registry.json.sig"));
    }
    EXPECT_EQ(published[0], published[1]);
    EXPECT_EQ(permissions(key), 0600u);
    EXPECT_EQ(RegistrySignature::publicKey(readFile(key)) + "\n", readFile(dir / "example-registry.pub"));
    // Once publishing ends, no key.new file is left next to the key.
    EXPECT_FALSE(fs::exists(dir / "keys" / "example-registry.key.new"));
}

// A key file that holds no key is never replaced by a new key: the publication
// fails, naming the file, and leaves the file as it was.
TEST(ExampleRegistry, AKeyFileWithoutAKeyStopsThePublication) {
    test::TempDir dir;
    const fs::path key = dir / "example-registry.key";
    // An empty file, a line of text and 4096 'A' characters: each must end with exit code 1, name
    // the key file in the error output, and leave its bytes as they were.
    for (const std::string& bytes : std::vector<std::string>{"", "not a key\n", std::string(4096, 'A')}) {
        test::writeFile(key, bytes);
        const test::ProcessResult result = publish(dir / "registry", dir / "example-registry.pub", key);
        EXPECT_EQ(result.exitCode, 1) << bytes.size();
        EXPECT_NE(result.standardError.find(key.string()), std::string::npos) << result.standardError;
        EXPECT_EQ(readFile(key), bytes);
        // Checked on every round: a failed run writes no public key file.
        EXPECT_FALSE(fs::exists(dir / "example-registry.pub"));
    }
}

TEST(ExampleRegistry, EveryPublishedDocumentMatchesItsChecksums) {
    // The example registry must hold four items, each with two versions and 1.1.0 as latest, and
    // two themes.
    const RegistryIndex index = RegistryJSON::decode<RegistryIndex>(readFile(root / "registry.json"), "index",
                                                                    RegistryJSON::maximumDocumentBytes);
    RegistryValidator::validate(index);
    ASSERT_EQ(index.items.size(), 4u);
    for (const auto& entry : index.items) {
        SCOPED_TRACE(entry.id);
        ASSERT_EQ(entry.versions.size(), 2u);
        EXPECT_EQ(entry.latest, "1.1.0");
        for (const auto& row : entry.versions) {
            const ComponentManifest manifest = manifestAt(row);
            // Every file of every manifest is read from its registry path and checked against its
            // recorded entry.
            for (const auto& file : manifest.files)
                EXPECT_NO_THROW(RegistryHash::verify(readFile(root / manifest.registryPath(file)), file));
        }
    }
    ASSERT_EQ(index.themes.size(), 2u);
    // Themes are checked only by the checksum of their stored documents, without decoding them.
    for (const auto& entry : index.themes)
        for (const auto& row : entry.versions)
            EXPECT_EQ(RegistryHash::sha256(readFile(root / row.path)), row.sha256) << row.path;
}

TEST(ExampleRegistry, SecondReleaseChangesAddsAndDropsAFile) {
    const RegistryIndex index = RegistryJSON::decode<RegistryIndex>(readFile(root / "registry.json"), "index",
                                                                    RegistryJSON::maximumDocumentBytes);
    const RegistryIndexEntry& button = *index.item("velin-button");
    const ComponentManifest first = manifestAt(*button.version("1.0.0"));
    const ComponentManifest second = manifestAt(*button.version("1.1.0"));

    std::set<std::string> dropped, added, changed;
    // Dropped paths are in the first release and not the second; added ones are the reverse;
    // changed ones exist in both with a different record. find_if always finds a match, since the
    // path is known to be in first.
    for (const auto& path : paths(first))
        if (!paths(second).count(path))
            dropped.insert(path);
    for (const auto& file : second.files) {
        if (!paths(first).count(file.path))
            added.insert(file.path);
        else if (file != *std::find_if(first.files.begin(), first.files.end(),
                                       [&](const ManifestFile& old) { return old.path == file.path; }))
            changed.insert(file.path);
    }
    EXPECT_EQ(dropped.size(), 1u);
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(changed.size(), 1u);
    // The changelog lists the newest release first.
    ASSERT_EQ(second.changelog.size(), 2u);
    EXPECT_EQ(second.changelog[0].version, "1.1.0");
    EXPECT_EQ(second.changelog[1].version, "1.0.0");

    // The 1.1.0 icon button depends on the 1.1.0 button, so the dependency follows the new
    // release.
    const ComponentManifest icon = manifestAt(*index.item("velin-icon-button")->version("1.1.0"));
    EXPECT_EQ(icon.dependencies, (std::vector<ManifestDependency>{{"velin-button", "1.1.0"}}));
}

} // namespace
} // namespace corvel
