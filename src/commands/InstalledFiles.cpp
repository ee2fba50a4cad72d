#include "commands/InstalledFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "base/RegularFile.h"
#include "registry/RegistryHash.h"

namespace corvel::InstalledFiles {
namespace {

// Opening and looking at a file costs about as much as hashing a few hundred
// KiB of it, and a thread costs its start and, on virtual machines, slower
// changes to the memory map: threads pay only when there is much to hash.
constexpr int64_t bytesPerThread = int64_t{4} << 20;
constexpr unsigned maximumThreads = 8;

unsigned threadsFor(std::span<const Recorded> files) {
    // The sizes come from the lock, which may hold any number: the sum stops at the largest.
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    int64_t bytes = 0;
    for (const Recorded& file : files)
        bytes += std::min(std::max<int64_t>(file.bytes, 0), most - bytes);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int64_t wanted = std::min<int64_t>(bytes / bytesPerThread, static_cast<int64_t>(files.size()) / 2);
    return static_cast<unsigned>(std::clamp<int64_t>(wanted, 1, std::min(cores, maximumThreads)));
}

} // namespace

std::vector<Recorded> componentFiles(const ProjectLock& lock) {
    std::vector<Recorded> recorded;
    for (const LockedItem& item : lock.items)
        for (const ManifestFile& file : item.files)
            recorded.push_back({file.path, file.sha256, file.bytes});
    return recorded;
}

Found check(const Project& project, const FileDescriptor& root, const Recorded& file, Keep keep) {
    Found found;
    std::optional<Project::OpenFile> opened = project.open(file.path, root);
    if (!opened)
        return found;
    const std::string sha256 =
        RegistryHash::sha256OfFile(opened->file.get(), opened->status, opened->location);
    found.state = sha256 == file.sha256 ? Found::State::identical : Found::State::modified;
    found.location = std::move(opened->location);
    if (keep == Keep::openFile) {
        found.file = std::move(opened->file);
        found.status = opened->status;
    }
    return found;
}

std::string readKept(const Found& found) {
    if (::lseek(found.file.get(), 0, SEEK_SET) != 0)
        throw std::filesystem::filesystem_error("read", found.location,
                                                std::error_code(errno, std::generic_category()));
    return RegularFile::read(found.file.get(), found.status, found.location);
}

std::vector<Found> checkAll(const Project& project, std::span<const Recorded> files) {
    const FileDescriptor root = project.openRoot();
    std::vector<Found> results(files.size());
    std::vector<std::exception_ptr> errors(files.size());
    std::atomic<std::size_t> next{0};
    // The first index known to fail: later files need not be looked at.
    std::atomic<std::size_t> firstFailure{files.size()};

    const auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= files.size() || i > firstFailure.load(std::memory_order_relaxed))
                return;
            try {
                results[i] = check(project, root, files[i]);
            } catch (...) {
                errors[i] = std::current_exception();
                std::size_t seen = firstFailure.load(std::memory_order_relaxed);
                while (i < seen && !firstFailure.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
                }
            }
        }
    };

    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threadsFor(files); ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running share the rest
            }
        }
        work();
    } // the helpers are joined here

    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return results;
}

} // namespace corvel::InstalledFiles
