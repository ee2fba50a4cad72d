#include "client/CachingRegistrySource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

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

CLIError offlineMiss(const std::string& path) {
    std::string message = "\"";
    message += RegistryText::clip(path, RegistryText::messageLimit);
    message += "\" is not in the local cache.";
    return CLIError("offline_cache_miss", std::move(message), "Run the command once without --offline.",
                    std::nullopt, ExitCode::network);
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

    if (isMutable(path)) {
        // A signature pairs with the index fetched before it.
        signature_.reset();
        if (path == RegistrySchema::indexFileName)
            index_.reset();
        HeldAnswer answer = mutableAnswer(path, file, limit);
        std::string bytes = answer.bytes;
        (path == RegistrySchema::indexFileName ? index_ : signature_) = std::move(answer);
        return bytes;
    }

    if (auto cached = cachedCopy(file, limit))
        return std::move(*cached);
    if (offline_)
        throw offlineMiss(path);
    std::string bytes = upstream_->fetch(path, limit);
    store(file, bytes);
    return bytes;
}

CachingRegistrySource::HeldAnswer CachingRegistrySource::mutableAnswer(const std::string& path,
                                                                       const std::filesystem::path& file,
                                                                       int64_t limit) {
    if (offline_) {
        if (auto cached = cachedCopy(file, limit))
            return {std::move(*cached), offlineMiss(path)};
        throw offlineMiss(path);
    }
    try {
        return {upstream_->fetch(path, limit), std::nullopt};
    } catch (const CLIError& error) {
        if (FetchFailure::isNetworkFailure(error))
            if (auto cached = cachedCopy(file, limit))
                return {std::move(*cached), error};
        throw;
    }
}

void CachingRegistrySource::keepAcceptedIndex() {
    const std::optional<HeldAnswer> index = std::exchange(index_, std::nullopt);
    const std::optional<HeldAnswer> signature = std::exchange(signature_, std::nullopt);
    if (!index || (index->standsInFor && (!signature || signature->standsInFor)))
        return; // nothing new: what was served is the cached pair itself
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    try {
        if (signature)
            storePair(index->bytes, signature->bytes);
        else
            storeIndexAlone(index->bytes);
    } catch (const std::filesystem::filesystem_error&) {
        // A cache that cannot be written behaves as no cache.
    }
}

std::optional<CLIError> CachingRegistrySource::refusedIndexFailure() const {
    if (index_ && index_->standsInFor)
        return index_->standsInFor;
    if (signature_ && signature_->standsInFor)
        return signature_->standsInFor;
    return std::nullopt;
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

// Both copies are complete on disk before either goes in. Moved in one after
// the other, the pair is mixed only between the two moves: when the second
// fails, the pair goes. Throws `std::filesystem::filesystem_error` with the
// old pair in place.
void CachingRegistrySource::storePair(const std::string& index, const std::string& signature) const {
    const std::filesystem::path indexFile = directory_ / RegistrySchema::indexFileName;
    const std::filesystem::path signatureFile = directory_ / RegistrySchema::signatureFileName;
    AtomicFile::Aside newIndex = AtomicFile::writeAside(indexFile, index);
    AtomicFile::Aside newSignature = AtomicFile::writeAside(signatureFile, signature);
    newIndex.moveIn();
    try {
        newSignature.moveIn();
    } catch (const std::filesystem::filesystem_error&) {
        ::unlink(indexFile.c_str());
        ::unlink(signatureFile.c_str());
        return;
    }
    (void)AtomicFile::syncDirectory(directory_, RegularFile::FinalLink::follow, {});
}

// An index accepted without its signature. The cached signature belongs to
// the cached index: it stays when the index is the same, and otherwise goes
// before the new index comes in. Throws `std::filesystem::filesystem_error`
// with the old pair in place, or the old index alone.
void CachingRegistrySource::storeIndexAlone(const std::string& index) const {
    const std::filesystem::path indexFile = directory_ / RegistrySchema::indexFileName;
    if (cachedCopy(indexFile, static_cast<int64_t>(index.size())) == index)
        return;
    AtomicFile::Aside newIndex = AtomicFile::writeAside(indexFile, index);
    const std::filesystem::path signatureFile = directory_ / RegistrySchema::signatureFileName;
    if (::unlink(signatureFile.c_str()) != 0 && errno != ENOENT)
        return;
    newIndex.moveIn();
    (void)AtomicFile::syncDirectory(directory_, RegularFile::FinalLink::follow, {});
}

} // namespace corvel
