#include "install/RollBackStep.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/FailedLook.h"
#include "base/RegularFile.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "install/FolderAccess.h"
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

// The undo of the entry as the journal and the disk show it, whether or not
// the process may make its moves.
Step undoOf(const FileTransaction::Journal::Entry& entry, std::size_t k, const fs::path& staging,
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
        step.action = Action::restore;
        if (there != EntryKind::none)
            throw notMoved(entry.path, step, std::make_error_code(std::errc::file_exists));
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

// Stops a step whose moves the process may not make. A removal takes the
// placed file out of its folder into new/; a restore takes the saved copy out
// of backup/ into the path's folder. A folder a move must make first is made
// in the nearest one above it that is there, so that one is asked instead.
void checkMoves(const Step& step, const std::string& path) {
    std::vector<std::optional<fs::path>> folders;
    if (step.removes()) {
        folders.emplace_back(step.target.parent_path());
        folders.push_back(FolderAccess::writtenFor(step.staged.parent_path()));
    }
    if (step.putsBack()) {
        folders.emplace_back(step.backup.parent_path());
        // A replace's removal asked already for the path's folder, which is there.
        if (!step.removes())
            folders.push_back(FolderAccess::writtenFor(step.target.parent_path()));
    }
    for (const std::optional<fs::path>& folder : folders)
        if (folder)
            if (const std::optional<std::error_code> refused = FolderAccess::refusal(*folder))
                throw notMoved(path, step, *refused);
}

} // namespace

Step decide(const FileTransaction::Journal::Entry& entry, std::size_t k, const fs::path& staging,
            const Project& project) {
    Step step = undoOf(entry, k, staging, project);
    if (step.action != Action::none)
        checkMoves(step, entry.path);
    return step;
}

Stop notMoved(const std::string& path, const Step& step, std::error_code error) {
    return Stop{RegistryText::quoted(path) +
                    (step.putsBack() ? " could not be put back (" : " could not be removed (") +
                    error.message() + ")",
                error};
}

} // namespace corvel::RollBackStep
