/*
 * Fetches registry documents through the source and checks each one before returning it. index()
 * fetches the index bytes and, only when a key is set, the signature, verifies them, then decodes
 * and validates the index. manifest and theme take an index already obtained that way, pick a
 * version record from it with chosenVersion, and read the record's path through verified, which
 * compares SHA-256 digests. The cache steps (refetching, dropping copies, keeping an accepted
 * index) run only when dynamic_cast finds a CachingRegistrySource behind the source.
 */
#include "client/RegistryClient.h"

#include "base/UnicodeText.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "client/CachingRegistrySource.h"
#include "client/FetchFailure.h"
#include "kit/VelinThemeCodec.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"
#include "registry/RegistryPath.h"
#include "registry/RegistrySchema.h"
#include "registry/RegistrySignature.h"
#include "registry/RegistryValidator.h"

namespace corvel {
namespace {

// record refers into the index passed by the caller, which must outlive it; theme copies it into
// ThemeFetch.
struct ChosenVersion {
    const RegistryIndexVersion& record;
    std::string versionText;
};

/// The record of `version`, or of the latest when absent, in the entry found
/// for `id` ("unknown_item" without one, "unknown_version" without the record).
ChosenVersion chosenVersion(const std::string& id, const RegistryIndexEntry* entry,
                            const std::optional<std::string>& version) {
    if (!entry)
        throw RegistryError::unknownItem(id);
    // With no version given and latest "1.2.0", the record looked up is "1.2.0"; a latest that
    // names no record is reported as an unknown version.
    std::string versionText = version ? *version : entry->latest;
    const RegistryIndexVersion* record = entry->version(versionText);
    if (!record)
        throw RegistryError::unknownVersion(id, versionText);
    return {*record, std::move(versionText)};
}

} // namespace

RegistryClient::RegistryClient(std::shared_ptr<RegistrySource> source_, std::optional<std::string> publicKey_)
    : source(std::move(source_)), publicKey(std::move(publicKey_)) {}

std::string RegistryClient::identity() const {
    return source->identity();
}

RegistryIndex RegistryClient::index() const {
    auto* cache = dynamic_cast<CachingRegistrySource*>(source.get());
    const std::string bytes = source->fetch(std::string(RegistrySchema::indexFileName), indexLimit);
    std::string signature;
    if (publicKey) {
        try {
            signature = source->fetch(std::string(RegistrySchema::signatureFileName), signatureLimit);
        } catch (const CLIError& error) {
            // Only a missing signature file becomes signature_missing; any other fetch failure,
            // such as an oversized signature, keeps its own error.
            if (FetchFailure::isMissingFile(error))
                throw CLIError(RegistryError::signatureMissing());
            throw;
        }
    }
    try {
        if (publicKey)
            RegistrySignature::verify(bytes, UnicodeText::repair(signature), *publicKey);
        // Decoding comes after verification, so with a key set the decoder only ever sees bytes
        // whose signature passed.
        auto index = RegistryJSON::decode<RegistryIndex>(bytes, "The registry index", indexLimit);
        RegistryValidator::validate(index);
        // Reached only once the signature check, the decoding and the validation have all passed.
        if (cache)
            cache->keepAcceptedIndex();
        return index;
    } catch (const RegistryError& error) {
        // A cached copy that is refused is no copy; a key that is no key is
        // the configuration's fault, whatever was fetched.
        if (cache && error.kind() != RegistryError::Kind::invalidKey)
            if (auto failure = cache->refusedIndexFailure())
                throw *failure;
        throw;
    }
}

ComponentManifest RegistryClient::manifest(const std::string& id, const std::optional<std::string>& version,
                                           const RegistryIndex& index) const {
    RegistryPath::validateIdentifier(id);
    const auto [record, versionText] = chosenVersion(id, index.item(id), version);
    const std::string bytes = verified(record.path, record.sha256, manifestLimit);
    auto manifest = RegistryJSON::decode<ComponentManifest>(bytes, "Manifest \"" + id + "\"", manifestLimit);
    RegistryValidator::validate(manifest);
    // Ids and versions are compared canonically, so differently composed forms of the same Unicode
    // text match; the texts taken from the fetched manifest are clipped before they go into the
    // message.
    if (!UnicodeText::canonicallyEqual(manifest.id, id) ||
        !UnicodeText::canonicallyEqual(manifest.version, versionText))
        throw RegistryError::invalidManifest(
            id, "it describes " + RegistryText::clip(manifest.id, RegistryText::messageLimit) + " " +
                    RegistryText::clip(manifest.version, RegistryText::messageLimit) + " instead of " + id +
                    " " + versionText + ".");
    return manifest;
}

std::string RegistryClient::file(const ManifestFile& file, const ComponentManifest& manifest) const {
    std::string bytes = verified(manifest.registryPath(file), file.sha256, fileLimit);
    // The checksum is the record's already: hashed once, in `verified`.
    RegistryHash::verifySize(bytes, file);
    return bytes;
}

RegistryClient::ThemeFetch RegistryClient::theme(const std::string& id,
                                                 const std::optional<std::string>& version,
                                                 const RegistryIndex& index) const {
    RegistryPath::validateIdentifier(id);
    const auto [record, versionText] = chosenVersion(id, index.theme(id), version);
    // The exact fetched bytes are kept and moved into the result only after decode has returned.
    std::string bytes = verified(record.path, record.sha256, themeLimit);
    try {
        VelinTheme theme = VelinThemeCodec::decode(bytes);
        return ThemeFetch{std::move(theme), std::move(bytes), record};
    } catch (const VelinThemeError& error) {
        throw CLIError("invalid_theme", "Theme \"" + id + "\": " + error.description(), std::nullopt,
                       std::nullopt, ExitCode::invalidData);
    }
}

std::string RegistryClient::verified(const std::string& path, const std::string& sha256,
                                     int64_t limit) const {
    auto* cache = dynamic_cast<CachingRegistrySource*>(source.get());
    std::string bytes = source->fetch(path, limit);
    std::string actual = RegistryHash::sha256(bytes);
    // A second fetch happens only on a mismatch through a cache that is not offline; for example,
    // a stale cached copy is dropped and the refetched copy is returned if its digest matches.
    if (actual != sha256 && cache && !cache->offline()) {
        cache->invalidate(path);
        bytes = source->fetch(path, limit);
        actual = RegistryHash::sha256(bytes);
    }
    if (actual == sha256)
        return bytes;
    // A copy that still fails is dropped from the cache; a source without a cache just reports the
    // mismatch.
    if (cache)
        cache->invalidate(path);
    throw RegistryError::hashMismatch(path, sha256, actual);
}

} // namespace corvel
