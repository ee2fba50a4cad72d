// Identifiers and safe relative paths, as the registry, the lock and the
// project hand them over: one path per line. What passes the rules is short,
// relative, ASCII, made of its components, and maps below the project root.

#include "FuzzSupport.h"
#include "cli/Project.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryPath.h"

namespace {

// True when the path rules return without a program error; any other exception escapes and ends
// the run.
bool isPathAccepted(std::string_view path) {
    return corvel::fuzz::accepted([&] { corvel::RegistryPath::validate(path); });
}

// On every line the boolean test and the throwing check must agree, and each valid identifier must
// also pass as a safe path.
void checkIdentifier(std::string_view text) {
    using namespace corvel;
    const bool valid = RegistryPath::isValidIdentifier(text);
    fuzz::require(valid == fuzz::accepted([&] { RegistryPath::validateIdentifier(text); }),
                  "the identifier test and its check agree");
    if (valid)
        fuzz::require(isPathAccepted(text), "an identifier is a safe path");
}

void checkPath(const std::string& path) {
    using namespace corvel;
    // A root that does not exist: nothing below it can be a symbolic link.
    static const Project project("/nonexistent/corvel-fuzz-project");
    // These keys are computed for every line, safe or not, outside accepted, so any throw from
    // them is a crash.
    RegistryPath::collisionKey(path);
    ProjectLock::ownerKey(path);
    std::filesystem::path location;
    const bool located = fuzz::accepted([&] { location = project.url(path); });
    // For a path the rules refuse, the project must refuse it too.
    if (!isPathAccepted(path)) {
        fuzz::require(!located, "the project refuses what the path rules refuse");
        return;
    }
    fuzz::require(located, "the project takes every safe path below a plain root");
    fuzz::require(location == project.root() / path, "a safe path maps below the root as written");
    fuzz::require(path.size() <= RegistryPath::maximumLength, "a safe path is short");
    const auto parts = RegistryPath::components(path);
    // A safe path has at least one component and no more than maximumDepth of them.
    fuzz::require(!parts.empty() && parts.size() <= RegistryPath::maximumDepth, "a safe path is shallow");
    std::string joined;
    for (const std::string& part : parts) {
        fuzz::require(!part.empty() && part != "." && part != "..", "a safe path never climbs");
        // Slashes go only between parts: "a/b" gives "a", then "a/b", so a path with a doubled,
        // leading or trailing slash cannot equal its join.
        joined += joined.empty() ? "" : "/";
        joined += part;
    }
    fuzz::require(joined == path, "a safe path is its components joined by slashes");
    // Each byte must lie in 0x20 to 0x7E, which excludes control bytes, DEL and every byte of a
    // multi-byte UTF-8 sequence.
    for (const char c : path)
        fuzz::require(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F,
                      "a safe path is printable ASCII");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    // At most 64 paths; the 64th keeps the rest of the input, newlines included.
    const auto paths = fuzz::split(fuzz::bytesOf(data, size), '\n', 64);
    bool allSafe = true;
    for (const std::string& path : paths) {
        checkIdentifier(path);
        checkPath(path);
        allSafe = allSafe && isPathAccepted(path);
    }
    const bool setAccepted = fuzz::accepted([&] { RegistryPath::validateSet(paths); });
    // The set check may refuse safe paths, but accepting a set that holds an unsafe one breaks the
    // property.
    fuzz::require(!setAccepted || allSafe, "a set of paths holds safe paths only");
    // Every pair of an accepted set must have distinct collision keys; with at most 64 paths this
    // is at most 2016 comparisons.
    if (setAccepted)
        for (size_t i = 0; i < paths.size(); ++i)
            for (size_t j = i + 1; j < paths.size(); ++j)
                fuzz::require(RegistryPath::collisionKey(paths[i]) != RegistryPath::collisionKey(paths[j]),
                              "a set of paths holds no two that differ in case only");
    return 0;
}
