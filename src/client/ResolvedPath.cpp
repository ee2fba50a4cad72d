/*
 * Resolves symbolic links in a path one component at a time, working from a stack of pending
 * components. The absolute, standardised start is pushed first, and each popped component is
 * joined to the prefix resolved so far. A link's target is pushed in turn, so its components are
 * handled before those that followed the link. From the first absent component on, nothing more is
 * looked up and the rest is appended as written.
 */
#include "client/ResolvedPath.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/FailedLook.h"
#include "cli/StandardPath.h"

namespace corvel {
namespace {

// As many links as the kernel follows in one lookup before ELOOP.
constexpr int kMaximumLinks = 40;

// Pushes the components of `path` so that the first one is popped first.
void pushComponents(std::vector<std::string>& pending, const std::filesystem::path& path) {
    // Collecting first and then inserting in reverse leaves the first component at the back, where
    // the caller pops; "a/b" pushes "b", then "a". relative_path drops any root, so the caller
    // handles absolute targets itself.
    std::vector<std::string> parts;
    for (const auto& part : path.relative_path())
        parts.push_back(part.string());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// "/a/b" gives "/a", and "/a" gives "/" because the slash is at 0, so ".." at the root stays at
// the root.
std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Avoids a double slash after the root: ("/", "a") gives "/a", and ("/a", "b") gives "/a/b".
std::string joined(const std::string& base, const std::string& component) {
    return base == "/" ? "/" + component : base + "/" + component;
}

// The target of the link; none when the link is gone. Throws
// `std::filesystem::filesystem_error` when it cannot be read.
std::optional<std::string> readLink(const std::string& path) {
    // readlink adds no terminator and writes at most the buffer size, so the buffer starts at 256
    // bytes and doubles until the target fits.
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            if (FailedLook::isAbsence(errno))
                return std::nullopt;
            throw FailedLook::error("read link", path, errno);
        }
        // Only a length strictly below the buffer size proves the target was read whole.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        // The cap is reached after 256 has been doubled eight times.
        if (target.size() >= 65536)
            throw FailedLook::error("read link", path, ENAMETOOLONG);
        target.resize(target.size() * 2);
    }
}

} // namespace

// When absolute() fails, the path as given is standardised, so the result may still be relative.
std::filesystem::path absoluteStandardisedPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec)
        absolute = path;
    return standardisedPath(absolute);
}

std::optional<std::filesystem::path> resolvedPath(const std::filesystem::path& path) {
    const std::filesystem::path start = absoluteStandardisedPath(path);
    // A path that could not be made absolute is returned without any lookup.
    if (!start.is_absolute())
        return start;
    std::vector<std::string> pending;
    pushComponents(pending, start);
    std::string resolved = "/";
    bool missing = false;
    int links = 0;
    while (!pending.empty()) {
        const std::string component = std::move(pending.back());
        pending.pop_back();
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // ".." goes up from the prefix already resolved, that is from where a link led, not
            // from the link's own text.
            resolved = parentOf(resolved);
            continue;
        }
        const std::string next = joined(resolved, component);
        struct stat info {};
        // lstat, not stat, so that a link itself is seen and followed here step by step.
        if (!missing && ::lstat(next.c_str(), &info) != 0) {
            if (!FailedLook::isAbsence(errno))
                throw FailedLook::error("look at", next, errno);
            missing = true;
        }
        if (missing || !S_ISLNK(info.st_mode)) {
            resolved = next;
            continue;
        }
        const std::optional<std::string> target = readLink(next);
        if (!target) { // gone since the look: from here on nothing is there
            missing = true;
            resolved = next;
            continue;
        }
        // Links are counted across nested targets, so the 41st link returns none; an empty target
        // returns none too.
        if (target->empty() || ++links > kMaximumLinks)
            return std::nullopt;
        // assign(): GCC 12 at -O2 warns falsely (-Wrestrict) on = "/" here.
        if (target->front() == '/')
            resolved.assign(1, '/');
        pushComponents(pending, *target);
    }
    return resolved;
}

} // namespace corvel
