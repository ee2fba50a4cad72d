/*
 * Chooses what an install does with one project file by hashing its bytes on disk and comparing
 * them with the registry's and the lock's checksums, and renders a plan as JSON.
 */
#include "install/FilePlan.h"

#include "registry/RegistryHash.h"

namespace corvel {

FilePlan::Action FilePlan::decide(const std::optional<std::string>& disk, std::string_view published,
                                  std::optional<std::string_view> locked, const InstallOptions& options) {
    if (!disk)
        return Action::create;
    const std::string sha256 = RegistryHash::sha256(*disk);
    // Tested before the lock, so a file matching both counts as unchanged, not replace.
    if (sha256 == published)
        return Action::unchanged;
    if (locked && sha256 == *locked)
        return Action::replace;
    if (options.overwrite)
        return Action::overwrite;
    if (options.writeIncoming)
        return Action::incoming;
    return Action::conflict;
}

JSONValue FilePlan::toJSON() const {
    return JSONValue::object({{"path", path}, {"action", rawValue(action)}});
}

} // namespace corvel
