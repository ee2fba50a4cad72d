#include "client/CachingRegistrySource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "client/FetchFailure.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryPath.h"
#include "registry/RegistrySchema.h"

namespace corvel {
namespace {

// The two files that change with every publication.
bool isMutable(const std::string& path) {
    return path == RegistrySchema::indexFileName || path == RegistrySchema::signatureFileName;
}

std::optional<std::filesystem::path> absoluteVariable(const std::map<std::string, std::string>& environment,
                                                      const std::string& name) {
    const auto found = environment.find(name);
    if (found == environment.end() || found->second.empty() || found->second.front() != '/')
        return std::nullopt;
    return std::filesystem::path(found->second);
}

std::filesystem::path userCacheDirectory(const std::map<std::string, std::string>& environment) {
    if (auto xdg = absoluteVariable(environment, "XDG_CACHE_HOME"))
        return *xdg;
    if (auto home = absoluteVariable(environment, "HOME"))
        return *home / ".cache";
    if (auto tmp = absoluteVariable(environment, "TMPDIR"))
        return *tmp;
    return "/tmp";
}

} // namespace

std::filesystem::path
CachingRegistrySource::defaultCacheRoot(const std::map<std::string, std::string>& environment) {
    const auto configured = environment.find("CORVEL_CACHE_DIR");
    if (configured != environment.end() && !configured->second.empty())
        return configured->second;
    return userCacheDirectory(environment) / "corvel";
}

CachingRegistrySource::CachingRegistrySource(std::shared_ptr<RegistrySource> upstream,
                                             const std::filesystem::path& cacheRoot, bool offline)
    : upstream_(std::move(upstream)), offline_(offline) {
    directory_ = cacheRoot / RegistryHash::sha256(upstream_->identity()).substr(0, 16);
}

std::string CachingRegistrySource::identity() const {
    return upstream_->identity();
}

std::string CachingRegistrySource::fetch(const std::string& path, int64_t limit) {
    RegistryPath::validate(path);
    const std::filesystem::path file = directory_ / path;
    const bool mutablePath = isMutable(path);

    if (!mutablePath || offline_) {
        if (auto cached = cachedCopy(file, limit))
            return std::move(*cached);
        if (offline_)
            throw CLIError("offline_cache_miss",
                           "\"" + RegistryText::clip(path, RegistryText::messageLimit) +
                               "\" is not in the local cache.",
                           "Run the command once without --offline.", std::nullopt, ExitCode::network);
    }

    std::string bytes;
    try {
        bytes = upstream_->fetch(path, limit);
    } catch (const CLIError& error) {
        if (FetchFailure::isNetworkFailure(error) && mutablePath)
            if (auto cached = cachedCopy(file, limit))
                return std::move(*cached);
        throw;
    }
    store(file, bytes);
    return bytes;
}

void CachingRegistrySource::invalidate(const std::string& path) const {
    try {
        RegistryPath::validate(path);
    } catch (const RegistryError&) {
        return;
    }
    // unlink removes a symbolic link itself, never its target.
    ::unlink((directory_ / path).c_str());
}

// A copy counts only when it is a regular file (a symbolic link at the entry is
// not followed) no larger than `limit`; anything else is no copy.
std::optional<std::string> CachingRegistrySource::cachedCopy(const std::filesystem::path& file,
                                                             int64_t limit) const {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit)
        return std::nullopt;
    try {
        std::string bytes = RegularFile::read(file, RegularFile::FinalLink::refuse, limit);
        if (static_cast<int64_t>(bytes.size()) > limit)
            return std::nullopt;
        return bytes;
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

// A cache that cannot be written behaves as no cache.
void CachingRegistrySource::store(const std::filesystem::path& file, const std::string& bytes) const {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    try {
        AtomicFile::write(file, bytes);
    } catch (const std::filesystem::filesystem_error&) {
    }
}

} // namespace corvel
