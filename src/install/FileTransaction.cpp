#include "install/FileTransaction.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/AtomicFile.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "install/TransactionFiles.h"
#include "registry/FileKind.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryPath.h"

namespace corvel {
namespace fs = std::filesystem;
using FileKind::EntryKind;

namespace {

// Runs a file step done for the project file `target`. A staged file or the
// journal is the transaction's own business: the step's error names the
// project file instead.
template <typename Work> void onBehalfOf(const fs::path& target, Work&& work) {
    try {
        work();
    } catch (const fs::filesystem_error& error) {
        throw fs::filesystem_error("cannot change", target, error.code());
    }
}

} // namespace

FileTransaction::FileTransaction(Project project_) : project(std::move(project_)) {}

void FileTransaction::reach(Point point, std::size_t index) const {
    if (checkpoint)
        checkpoint(point, index);
}

void FileTransaction::apply(const std::vector<FileChange>& changes) {
    if (changes.empty())
        return;
    std::vector<std::string> paths;
    paths.reserve(changes.size());
    for (const auto& change : changes)
        paths.push_back(change.path);
    RegistryPath::validateSet(paths);

    const fs::path stagingRoot = project.root() / stagingDirectoryName;
    if (FileKind::entryKind(stagingRoot) == EntryKind::symlink) {
        const std::string name(stagingDirectoryName);
        throw CLIError(RegistryError::unsafePath(name, "\"" + name + "\" is a symbolic link"));
    }
    const fs::path directory = stagingRoot / TransactionFiles::randomUUID();
    try {
        const bool createdRoot = TransactionFiles::makeDirectory(stagingRoot);
        if (!TransactionFiles::makeDirectory(directory))
            throw fs::filesystem_error("the transaction directory exists already", directory,
                                       std::make_error_code(std::errc::file_exists));
        TransactionFiles::makeDirectory(directory / "new");
        TransactionFiles::makeDirectory(directory / "backup");
        const Journal record = stage(directory, changes, createdRoot);
        const std::vector<fs::path> touched = commit(directory, changes, record);
        reach(Point::lastStep, changes.size() - 1);
        markDone(directory, touched);
    } catch (const Abandoned&) {
        return;
    } catch (...) {
        // A directory left with every project file back is said nowhere: the
        // next recovery only clears it away.
        const std::optional<Unfinished> unfinished = rollBack(directory, project, checkpoint).unfinished;
        if (unfinished && !unfinished->projectRestored)
            throw partlyRestored(std::current_exception(), *unfinished);
        throw;
    }
    finish(directory, changes);
}

CLIError FileTransaction::partlyRestored(std::exception_ptr error, const Unfinished& unfinished) {
    // The command's own error stands; only its hint tells what was left.
    CLIError wrapped = CLIError::wrap(std::move(error));
    std::string once;
    if (unfinished.cause == Unfinished::Cause::fileChanged)
        once = "once " + RegistryText::quoted(unfinished.file) + " is moved elsewhere, ";
    else if (unfinished.diskFull())
        once = "once there is free space on the disk, ";
    wrapped.hint = "The project is only partly restored (" + unfinished.reason + "); " + once +
                   "the next add, update, remove, theme add or export finishes restoring it.";
    return wrapped;
}

bool FileTransaction::Unfinished::diskFull() const {
    return error == std::errc::no_space_on_device ||
           error == std::error_code(EDQUOT, std::generic_category());
}

FileTransaction::Journal FileTransaction::stage(const fs::path& directory,
                                                const std::vector<FileChange>& changes, bool createdRoot) {
    // Every file is written before any is waited for, so that the disk can
    // take them together; then one record of the whole change, made durable.
    // It holds the checksum of every write: a roll-back removes only what
    // still holds the bytes that were put there.
    Journal record;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FileChange& change = changes[i];
        record.entries.push_back({change.path, change.action, std::nullopt});
        if (change.action != FileChange::Action::write)
            continue;
        const std::string_view data = change.data ? std::string_view(*change.data) : std::string_view();
        record.entries.back().sha256 = change.sha256 ? *change.sha256 : RegistryHash::sha256(data);
        onBehalfOf(project.root() / change.path,
                   [&] { TransactionFiles::writeNewFile(directory / "new" / std::to_string(i), data); });
        reach(Point::staged, i);
    }
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].action == FileChange::Action::write)
            onBehalfOf(project.root() / changes[i].path,
                       [&] { TransactionFiles::flushFile(directory / "new" / std::to_string(i)); });
    TransactionFiles::syncDirectory(directory / "new");
    TransactionFiles::syncDirectory(directory);
    TransactionFiles::syncDirectory(directory.parent_path());
    if (createdRoot)
        TransactionFiles::syncDirectory(project.root());
    AtomicFile::write(directory / recordName, record.encodeSealed());
    return record;
}

std::vector<fs::path> FileTransaction::commit(const fs::path& directory,
                                              const std::vector<FileChange>& changes, const Journal& record) {
    // The entries stay encoded: each step appends one and writes the list.
    std::string entries;
    std::vector<fs::path> touched;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FileChange& change = changes[i];
        const auto step = static_cast<std::int64_t>(i);
        if (cancellation)
            cancellation->check();
        if (failAfterChanges && step >= *failAfterChanges)
            throw CLIError("injected_failure",
                           "Injected failure after " + std::to_string(*failAfterChanges) + " changes.",
                           std::nullopt, std::nullopt, ExitCode::failure);
        if (abandonAfterChanges && step >= *abandonAfterChanges)
            throw Abandoned();

        const fs::path target = project.url(change.path);
        const bool exists = FileKind::entryKind(target) != EntryKind::none;
        const std::string index = std::to_string(i);
        if (!entries.empty())
            entries += ',';
        entries +=
            Journal::encodeEntry({change.path, change.action,
                                  exists ? std::optional<std::string>("backup/" + index) : std::nullopt,
                                  record.entries[i].sha256});
        reach(Point::journalWriting, i);
        // Not flushed: after a power loss, recovery tells from the record and
        // the disk what the steps that the journal lost did.
        onBehalfOf(target, [&] {
            AtomicFile::write(directory / "journal.json", Journal::encodeList(entries),
                              AtomicFile::Flush::cacheOnly);
        });
        reach(Point::journalWritten, i);

        if (exists) {
            TransactionFiles::moveNoReplace(target, directory / "backup" / index);
            reach(Point::backupMoved, i);
        }
        if (change.action == FileChange::Action::write) {
            TransactionFiles::makeDirectories(target.parent_path(), touched);
            reach(Point::parentCreated, i);
            onBehalfOf(target, [&] { TransactionFiles::moveNoReplace(directory / "new" / index, target); });
            reach(Point::contentMoved, i);
        }
        const bool moved = exists || change.action == FileChange::Action::write;
        if (moved && std::find(touched.begin(), touched.end(), target.parent_path()) == touched.end())
            touched.push_back(target.parent_path());
    }
    return touched;
}

void FileTransaction::markDone(const fs::path& directory, const std::vector<fs::path>& touched) {
    // Everything the steps moved reaches the disk before the record goes:
    // once it is gone, no recovery can undo the transaction. The journal goes
    // first, durably, so that it never stands alone for a finished transaction.
    for (const auto& parent : touched)
        TransactionFiles::syncDirectory(parent);
    TransactionFiles::syncDirectory(directory / "backup");
    const auto unlinkOrThrow = [](const fs::path& file) {
        if (::unlink(file.c_str()) != 0)
            throw fs::filesystem_error("cannot remove", file,
                                       std::error_code(errno, std::generic_category()));
    };
    unlinkOrThrow(directory / "journal.json");
    TransactionFiles::syncDirectory(directory);
    unlinkOrThrow(directory / recordName);
    // The record is gone: from here the transaction counts as done, and a
    // failure to flush its removal changes nothing of that (were the removal
    // lost to a power cut, the next recovery would put the old files back
    // whole, as after a cut just before it).
    TransactionFiles::trySyncDirectory(directory);
}

void FileTransaction::finish(const fs::path& directory, const std::vector<FileChange>& changes) {
    // No failure of the clean-up is reported: the transaction is done.
    reach(Point::journalRemoved, changes.size() - 1);
    std::error_code ignored;
    fs::remove_all(directory / "backup", ignored);
    reach(Point::cleaningUp, changes.size() - 1);
    fs::remove_all(directory, ignored);
    removeIfEmpty(directory.parent_path());
    for (const auto& change : changes)
        if (change.action == FileChange::Action::delete_)
            removeEmptyParents(change.path);
}

void FileTransaction::removeEmptyParents(std::string_view path) const {
    const std::vector<std::string> components = RegistryPath::components(path);
    for (std::size_t count = components.size(); count-- > 1;) {
        fs::path candidate = project.root();
        for (std::size_t i = 0; i < count; ++i)
            candidate /= components[i];
        // rmdir removes only an empty, real directory: a link or a full directory stops here.
        if (::rmdir(candidate.c_str()) != 0)
            return;
    }
}

void FileTransaction::removeIfEmpty(const fs::path& directory) {
    ::rmdir(directory.c_str());
}

} // namespace corvel
