#pragma once
// A registry source behind a per-user cache on disk. Published files other
// than the index and its signature never change, so a cached copy of them is
// served without asking the upstream; the index and its signature come from
// the upstream whenever it is asked, and a cached copy stands in for them only
// offline or when the upstream fails with a network error. Nothing here checks
// content: the registry client verifies everything it reads.
//
// Layout: <cache root>/<first 16 hex digits of SHA-256 of the upstream's
// identity>/<registry path>, each file holding exactly the upstream's bytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
    /// error (exit code 5). Failures to write the cache are ignored.
    std::string fetch(const std::string& path, int64_t limit) override;

    /// Removes the cached copy of `path`; never fails.
    void invalidate(const std::string& path) const;

  private:
    std::optional<std::string> cachedCopy(const std::filesystem::path& file, int64_t limit) const;
    void store(const std::filesystem::path& file, const std::string& bytes) const;

    std::shared_ptr<RegistrySource> upstream_;
    std::filesystem::path directory_;
    bool offline_;
};

} // namespace corvel
