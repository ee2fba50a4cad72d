#include "install/RollBackStep.h"

#include <optional>
#include <string>
#include <system_error>

#include "base/FailedLook.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "install/RollBackJournal.h"
#include "registry/FileKind.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"

namespace corvel::RollBackStep {
namespace fs = std::filesystem;
using FileKind::EntryKind;
using RollBackJournal::Stop;
using Cause = FileTransaction::Unfinished::Cause;
using Action = Step::Action;

namespace {

// What stands at a write's path compared with the bytes the write put there.
enum class Content { gone, same, changed };

// A link, or anything but a regular file, is not what the step put there.
Content compare(const fs::path& target, const std::string& path, const std::string& sha256) {
    try {
        return RegistryHash::sha256OfFile(target) == sha256 ? Content::same : Content::changed;
    } catch (const fs::filesystem_error& error) {
        const std::error_code code = error.code();
        if (FailedLook::isAbsence(code))
            return Content::gone;
        if (code == RegularFile::notRegularFile() || code == std::errc::too_many_symbolic_link_levels)
            return Content::changed;
        throw Stop{RegistryText::quoted(path) +
                       " could not be read to tell whether it changed after the interrupted operation wrote "
                       "it (" +
                       code.message() + ")",
                   code};
    }
}

// The project file of `path`; none when the project refuses the way there (a link on the way).
std::optional<fs::path> wayTo(const Project& project, const std::string& path) {
    try {
        return project.url(path);
    } catch (const CLIError&) {
    } catch (const RegistryError&) {
    }
    return std::nullopt;
}

Stop damagedCopy(const std::string& path, const char* state) {
    return Stop{"the saved copy of " + RegistryText::quoted(path) + " is " + state, {}, Cause::damaged};
}

} // namespace

Step decide(const FileTransaction::Journal::Entry& entry, std::size_t k, const fs::path& staging,
            const Project& project) {
    const std::string index = std::to_string(k);
    Step step;
    step.backup = staging / "backup" / index;
    step.staged = staging / "new" / index;
    // Only the backup this program names for entry k is ever taken; a journal
    // of an older version that names another one has nothing to put back.
    const bool named = entry.backup.has_value();
    if (named && *entry.backup != "backup/" + index)
        return step;
    const EntryKind saved = named ? FileKind::entryKind(step.backup) : EntryKind::none;
    if (saved != EntryKind::none && saved != EntryKind::regular)
        throw damagedCopy(entry.path, "not a regular file");
    const bool placed =
        entry.action == FileChange::Action::write && FileKind::entryKind(step.staged) == EntryKind::none;
    if (!placed && saved == EntryKind::none)
        return step; // never begun, or undone already

    // Only the refusal of the path (a link on the way) is "no safe way back";
    // a look on the way that fails is thrown as it is. A file made behind such
    // a link is not this program's to remove.
    const std::optional<fs::path> target = wayTo(project, entry.path);
    if (!target) {
        if (!named)
            return step;
        throw Stop{"there is no safe way back to " + RegistryText::quoted(entry.path)};
    }
    step.target = *target;
    const EntryKind there = FileKind::entryKind(step.target);
    if (there == EntryKind::directory)
        throw Stop{"a directory is in the way at " + RegistryText::quoted(entry.path)};
    if (!placed) {
        // The old file goes back to a path that the step left empty.
        if (there != EntryKind::none) {
            const std::error_code exists = std::make_error_code(std::errc::file_exists);
            throw Stop{RegistryText::quoted(entry.path) + " could not be put back (" + exists.message() + ")",
                       exists};
        }
        step.action = Action::restore;
        return step;
    }

    const Content content = there == EntryKind::none ? Content::gone
                            : entry.sha256           ? compare(step.target, entry.path, *entry.sha256)
                                                     : Content::same;
    if (content == Content::gone) {
        // Removed already. A saved copy that is missing as well is taken as put back.
        if (saved == EntryKind::regular)
            step.action = Action::restore;
        return step;
    }
    if (content == Content::changed) {
        // The file there is no longer the step's: with the saved copy gone, it
        // is taken for the old one, put back by an earlier roll-back.
        if (saved == EntryKind::none && named)
            return step;
        throw Stop{RegistryText::quoted(entry.path) + " changed after the interrupted operation wrote it",
                   {},
                   Cause::fileChanged,
                   entry.path};
    }
    if (saved == EntryKind::regular) {
        step.action = Action::replace;
        return step;
    }
    if (named) {
        // The step's bytes are in place and what they replaced is nowhere:
        // nothing earlier may be undone around that loss. An entry with no
        // checksum cannot tell its bytes from the old ones: taken as put back.
        if (!entry.sha256)
            return step;
        throw damagedCopy(entry.path, "missing");
    }
    step.action = Action::remove;
    return step;
}

} // namespace corvel::RollBackStep
