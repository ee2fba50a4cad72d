/*
 * Builds a registry on disk. add writes each component version's files and encoded manifest and
 * records the manifest's path and checksum in index_. publish writes the index, so anything added
 * after a publish reaches registry.json only with the next publish.
 */
#include "support/TestRegistry.h"

#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistrySignature.h"
#include "support/TestSupport.h"

namespace corvel::test {

TestRegistry::TestRegistry(std::filesystem::path root) : root_(std::move(root)) {
    // The index starts at schema 1 with no items; add fills them in.
    index_ = RegistryIndex{1, "Test registry", "https://example.invalid", "MIT", {}, {}};
}

ComponentManifest TestRegistry::manifestOf(const std::string& id, const std::string& version,
                                           const std::map<std::string, std::string>& files) {
    // std::map iterates by path, so the records come out sorted, each with the SHA-256 and byte
    // count of its content.
    std::vector<ManifestFile> records;
    for (const auto& [path, content] : files)
        records.push_back({path, RegistryHash::sha256(content), static_cast<int64_t>(content.size())});
    return ComponentManifest(1, id, "Velin Button", version, "A button.", "primitive", std::nullopt, {"iOS"},
                             {{"iOS", "17.0"}}, {}, {"SwiftUI"}, records, "MIT", {"VelinButton"},
                             {{"Basic", "VelinButton()"}}, {"VoiceOver label"},
                             {{version, "2026-01-01", {"First."}}});
}

void TestRegistry::add(const ComponentManifest& manifest, const std::map<std::string, std::string>& files,
                       const std::optional<std::string>& indexedVersion) {
    const std::string version = indexedVersion.value_or(manifest.version);
    const std::string directory = "components/" + manifest.id + "/" + version;
    for (const auto& [path, content] : files)
        writeFile(root_ / directory / "files" / path, content);
    const std::string bytes = RegistryJSON::encode(manifest);
    writeFile(root_ / directory / "manifest.json", bytes);

    // The checksum is taken over the exact bytes written, and the manifest path is relative to
    // root_.
    RegistryIndexVersion record{version, directory + "/manifest.json", RegistryHash::sha256(bytes)};
    for (auto& entry : index_.items)
        if (entry.id == manifest.id) {
            entry.versions.push_back(record);
            entry.latest = version;
            return;
        }
    index_.items.push_back(RegistryIndexEntry{
        manifest.id, manifest.name, manifest.kind, std::nullopt, "A button.", version, {record}});
}

std::string TestRegistry::publish(const std::optional<std::string>& privateKey) {
    const std::string bytes = RegistryJSON::encode(index_);
    writeFile(root_ / "registry.json", bytes);
    // The signature covers the exact bytes written to registry.json and is stored with a trailing
    // newline.
    if (privateKey)
        writeFile(root_ / "registry.json.sig", RegistrySignature::sign(bytes, *privateKey) + "\n");
    return bytes;
}

} // namespace corvel::test
