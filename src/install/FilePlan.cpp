#include "install/FilePlan.h"

#include "install/RawValues.h"
#include "registry/RegistryHash.h"

namespace corvel {

namespace {

constexpr RawValues<FilePlan::Action, 8> rawValues{{{
    {FilePlan::Action::create, "create"},
    {FilePlan::Action::replace, "replace"},
    {FilePlan::Action::unchanged, "unchanged"},
    {FilePlan::Action::conflict, "conflict"},
    {FilePlan::Action::overwrite, "overwrite"},
    {FilePlan::Action::incoming, "incoming"},
    {FilePlan::Action::delete_, "delete"},
    {FilePlan::Action::keepModified, "keep-modified"},
}}};

} // namespace

std::string_view rawValue(FilePlan::Action action) {
    return rawValues.text(action);
}

std::optional<FilePlan::Action> filePlanActionFromRaw(std::string_view raw) {
    return rawValues.parse(raw);
}

FilePlan::Action FilePlan::decide(const std::optional<std::string>& disk, std::string_view published,
                                  std::optional<std::string_view> locked, const InstallOptions& options) {
    if (!disk)
        return Action::create;
    const std::string sha256 = RegistryHash::sha256(*disk);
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
