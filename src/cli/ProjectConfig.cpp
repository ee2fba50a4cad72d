/*
 * Loads, checks and serialises corvel.json for a project. `Project::loadConfig` reads the bytes
 * under the file's byte limit, turns a file-system failure into `unreadableFile`, turns a missing
 * file into "not_initialized", then decodes through `RegistryJSON` into `ProjectConfig::decode`
 * and runs `validate` last. `toJSON` writes the same members that `decode` reads, so a saved
 * configuration loads back equal. `save` writes any JSON document atomically through `AtomicFile`.
 */
#include "cli/ProjectConfig.h"

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/Project.h"
#include "registry/FileKind.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"
#include "registry/StoredFile.h"

#ifndef CORVEL_DEFAULT_REGISTRY
// A build may define the macro itself; the value is read only by `defaultRegistry`.
#define CORVEL_DEFAULT_REGISTRY "https://registry.corvel.dev/registry"
#endif

namespace corvel {

ProjectConfig::ProjectConfig(std::string registry_, std::string sourcesPath_, std::string themesPath_,
                             std::optional<std::string> publicKey_)
    : registry(std::move(registry_)), sourcesPath(std::move(sourcesPath_)),
      themesPath(std::move(themesPath_)), publicKey(std::move(publicKey_)) {}

const std::string& ProjectConfig::defaultRegistry() {
    // A function-local static is initialised once, on the first call, so every caller gets a
    // reference to the same string.
    static const std::string address = CORVEL_DEFAULT_REGISTRY;
    return address;
}

// The rules are checked in this order, and the first one broken throws. Path errors come out as
// `RegistryError`, not wrapped in a `CLIError` as the schema error is.
void ProjectConfig::validate() const {
    if (schemaVersion != 1)
        throw CLIError(RegistryError::unsupportedSchema(fileName, schemaVersion));
    RegistryPath::validate(sourcesPath);
    RegistryPath::validate(themesPath);
    // The length is counted in bytes: a 2049-byte address is refused with exit `invalidData`, and
    // a 2048-byte one passes.
    if (registry.empty() || registry.size() > 2048)
        throw CLIError("invalid_config", "The registry address in corvel.json is empty or too long.",
                       std::nullopt, std::nullopt, ExitCode::invalidData);
}

ProjectConfig ProjectConfig::decode(const JSONDecoder& json) {
    // Fields in the order the record declares them: the first failing one is reported.
    const int64_t schemaVersion = json.requiredInt("schemaVersion");
    std::string registry = json.requiredString("registry");
    std::string sourcesPath = json.requiredString("sourcesPath");
    std::string themesPath = json.requiredString("themesPath");
    std::optional<std::string> publicKey = json.optionalString("publicKey");
    // An absent "publicKey" member stays `nullopt`, and `toJSON` then leaves the member out.
    ProjectConfig config(std::move(registry), std::move(sourcesPath), std::move(themesPath),
                         std::move(publicKey));
    // The constructor sets the version to 1, so the decoded value is put back here; otherwise
    // `validate` could never refuse another version.
    config.schemaVersion = schemaVersion;
    return config;
}

JSONValue ProjectConfig::toJSON() const {
    JSONValue::Object members = {
        {"registry", registry},
        {"schemaVersion", schemaVersion},
        {"sourcesPath", sourcesPath},
        {"themesPath", themesPath},
    };
    // The key is written only when present, so a configuration without one round-trips without a
    // null member.
    if (publicKey)
        members.emplace("publicKey", *publicKey);
    return JSONValue(std::move(members));
}

ProjectConfig Project::loadConfig() const {
    std::optional<std::string> bytes;
    try {
        // A larger file is reported as it is, with its whole size.
        bytes = StoredFile::readDocumentIfPresent(configURL(), ProjectConfig::fileName,
                                                  ProjectConfig::maximumBytes);
    } catch (const std::filesystem::filesystem_error& error) {
        // The error code is passed on, so a directory at the path gives `directoryInTheWay` and
        // anything else gives "unreadable".
        throw unreadableFile(configURL(), error.code());
    }
    // `nullopt` means nothing is at the path, which is the only case reported as an uninitialised
    // project.
    if (!bytes)
        throw CLIError("not_initialized", "No corvel.json in " + root().string() + ".",
                       "Run `corvel init` in the project directory.", std::nullopt, ExitCode::notFound);
    ProjectConfig config =
        RegistryJSON::decode<ProjectConfig>(*bytes, ProjectConfig::fileName, ProjectConfig::maximumBytes);
    // Decoding only checks member types, so the value rules are applied here, after the whole
    // document has been read.
    config.validate();
    return config;
}

void Project::save(const JSONValue& value, const std::filesystem::path& file) const {
    AtomicFile::write(file, RegistryJSON::encode(value));
}

} // namespace corvel
