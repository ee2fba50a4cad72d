#pragma once
// A registry source behind a per-user cache on disk. Published files other
// than the index and its signature never change, so a cached copy of them is
// served without asking the upstream; the index and its signature come from
// the upstream whenever it is asked, and a cached copy stands in for them only
// offline or when the upstream fails with a network error. Nothing here checks
// content: the registry client verifies everything it reads.
//
// The index and its signature are one pair on disk. An answer for either is
// held in memory, not cached, until the client has accepted it
// (`keepAcceptedIndex`): a refused answer never reaches the cache, and the
// new pair replaces the old one only whole. A cached pair that the client
// refuses counts as no cached copy (`refusedIndexFailure`).
//
// Layout: <cache root>/<first 16 hex digits of SHA-256 of the upstream's
// identity>/<registry path>, each file holding exactly the upstream's bytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/CLIError.h"
#include "client/RegistrySource.h"

namespace corvel {

class CachingRegistrySource final : public RegistrySource {
  public:
    /// CORVEL_CACHE_DIR when set and not empty, unchanged; otherwise the
    /// user's cache directory ($XDG_CACHE_HOME when absolute, else
    /// $HOME/.cache, else the temporary directory) with "corvel" appended.
    static std::filesystem::path defaultCacheRoot(const std::map<std::string, std::string>& environment);

    /// Creates nothing on disk.
    CachingRegistrySource(std::shared_ptr<RegistrySource> upstream, const std::filesystem::path& cacheRoot,
                          bool offline);

    const std::shared_ptr<RegistrySource>& upstream() const { return upstream_; }
    /// This registry's own directory below the cache root.
    const std::filesystem::path& directory() const { return directory_; }
    bool offline() const { return offline_; }

    /// The upstream's identity, unchanged.
    std::string identity() const override;

    /// Offline, a file missing from the cache is the "offline_cache_miss"
    /// error (exit code 5). Failures to write the cache are ignored. An answer
    /// for the index or its signature is held until `keepAcceptedIndex`.
    std::string fetch(const std::string& path, int64_t limit) override;

    /// Called once the client accepted the index last fetched and the
    /// signature fetched after it, if any: stores what of them came from the
    /// upstream. Both new copies are written aside before either is moved in;
    /// when the second move fails the cached pair is removed. Stored without
    /// a signature, a changed index takes the cached signature away with it,
    /// since that one belongs to the old index. Never fails.
    void keepAcceptedIndex();

    /// After the client refused the index last fetched or its signature: when
    /// a cached copy was among them, the failure to report instead, since a
    /// cached pair that is refused is no cached copy: offline the offline miss
    /// of the index, online the upstream's network failure that the copy stood
    /// in for. None when both came from the upstream.
    std::optional<CLIError> refusedIndexFailure() const;

    /// Removes the cached copy of `path`; never fails.
    void invalidate(const std::string& path) const;

  private:
    // The answer held for the index or its signature.
    struct HeldAnswer {
        std::string bytes;
        /// Set when the cached copy was served: the failure it stood in for
        /// (the offline miss, or the upstream's network failure).
        std::optional<CLIError> standsInFor;
    };

    HeldAnswer mutableAnswer(const std::string& path, const std::filesystem::path& file, int64_t limit);
    std::optional<std::string> cachedCopy(const std::filesystem::path& file, int64_t limit) const;
    void store(const std::filesystem::path& file, const std::string& bytes) const;
    void storePair(const std::string& index, const std::string& signature) const;
    void storeIndexAlone(const std::string& index) const;

    std::shared_ptr<RegistrySource> upstream_;
    std::filesystem::path directory_;
    bool offline_;
    std::optional<HeldAnswer> index_;
    std::optional<HeldAnswer> signature_;
};

} // namespace corvel
