#pragma once
// The one reader of registry documents. Everything it returns was verified
// first: the index against its Ed25519 signature when a public key is set,
// each manifest against the checksum the index gives for it, each component
// file against the size and checksum its manifest gives, each theme against
// the checksum the index gives and then by the theme codec. It writes nothing
// itself: through the cache, it drops a copy whose checksum is wrong and tells
// the cache when it accepted the index and its signature, which the cache then
// keeps.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "client/RegistrySource.h"
#include "kit/VelinTheme.h"
#include "registry/ComponentManifest.h"
#include "registry/ManifestFile.h"
#include "registry/RegistryIndex.h"

namespace corvel {

struct RegistryClient {
    /// Byte limits of the index, its signature, a manifest, a component file and a theme file.
    static constexpr int64_t indexLimit = 1'048'576;
    static constexpr int64_t signatureLimit = 1'024;
    static constexpr int64_t manifestLimit = 1'048'576;
    static constexpr int64_t fileLimit = 1'048'576;
    static constexpr int64_t themeLimit = 262'144;

    /// A theme read from the registry: decoded, its exact bytes, and the version record.
    struct ThemeFetch {
        VelinTheme theme;
        std::string data;
        RegistryIndexVersion version;
    };

    RegistryClient(std::shared_ptr<RegistrySource> source, std::optional<std::string> publicKey);

    std::shared_ptr<RegistrySource> source;
    /// Base64 of a raw Ed25519 public key; absent means the index is not
    /// authenticated. An empty text is a key (and fails as one).
    std::optional<std::string> publicKey;

    /// The source's identity.
    std::string identity() const;
    bool isAuthenticated() const { return publicKey.has_value(); }

    /// The index, fetched anew: signature checked over the exact bytes when a
    /// key is set (a missing signature is "signature_missing"), then decoded
    /// and validated. Through the cache, an accepted index and signature are
    /// kept, and a cached copy that is refused counts as none: offline the
    /// index is "offline_cache_miss", online the network failure stands.
    RegistryIndex index() const;

    /// The manifest of component `id` at `version` (the entry's latest when
    /// absent), verified against the checksum of `index`, validated, and
    /// naming exactly that id and version.
    ComponentManifest manifest(const std::string& id, const std::optional<std::string>& version,
                               const RegistryIndex& index) const;

    /// The bytes of one file of `manifest`, checked against its record.
    std::string file(const ManifestFile& file, const ComponentManifest& manifest) const;

    /// Theme `id` at `version` (the entry's latest when absent), verified
    /// against the checksum of `index` and read by the theme codec. A file the
    /// codec refuses is "invalid_theme" (exit 7) with the codec's description.
    ThemeFetch theme(const std::string& id, const std::optional<std::string>& version,
                     const RegistryIndex& index) const;

  private:
    /// A fetch whose SHA-256 must equal `sha256`. Through an online cache a bad
    /// copy is dropped and fetched once more; through any cache a copy that is
    /// still bad is dropped before the mismatch is reported.
    std::string verified(const std::string& path, const std::string& sha256, int64_t limit) const;
};

} // namespace corvel
