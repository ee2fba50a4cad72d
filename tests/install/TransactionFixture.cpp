/*
 * Sets up a project beside an outside directory, one list of changes that covers each kind of
 * edit, and the expected snapshots before and after applying them. A snapshot maps each relative
 * path to "f:" plus its bytes or "l:" plus a link target, so whole trees compare with one equality
 * check. The outside snapshot lets a test show that nothing outside the project was touched. The
 * staging area is left out of snapshots unless asked for, and stagingRootExists() checks for it
 * separately.
 */
#include "install/TransactionFixture.h"

#include <system_error>

namespace corvel::test {
namespace fs = std::filesystem;

// Uses the error_code overloads, so a missing root or a failed step ends the walk and returns what
// was gathered (empty for a missing root) instead of throwing. Directories get no entry.
Snapshot snapshot(const fs::path& root, bool withStaging) {
    Snapshot files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (relative == ".corvel-staging" && !withStaging) {
            // Skips the staging directory's contents as well as the directory itself.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink())
            files[relative] = "l:" + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[relative] = "f:" + readFile(it->path());
    }
    return files;
}

// Returns the first entry of the staging directory or an empty path. Because it uses the throwing
// iterator, a missing staging directory raises filesystem_error.
fs::path onlyLeftover(const fs::path& root) {
    for (const auto& entry : fs::directory_iterator(root / ".corvel-staging"))
        return entry.path();
    return {};
}

TransactionFixture::TransactionFixture() : root(temp / "project"), outside(temp / "outside") {
    writeFile(outside / "sentinel.txt", "outside, never touched\n");
    writeFile(root / "corvel.json", "{}\n");
    writeFile(root / "corvel.lock.json", "lock 1\n");
    writeFile(root / "Sources/Kit/Button.swift", "button 1\n");
    writeFile(root / "Sources/Kit/Old/Only.swift", "only file of its folder\n");
    writeFile(root / "Sources/Kit/Card.swift", "card, edited by hand\n");
    changes = {
        FileChange::write("Sources/Kit/Deep/Er/New.swift", "new file\n"),
        FileChange::write("Sources/Kit/Button.swift", "button 2\n"),
        FileChange::delete_("Sources/Kit/Old/Only.swift"),
        FileChange::delete_("Sources/Kit/Missing.swift"),
        FileChange::write("Sources/Kit/Card.swift.orig", "card, edited by hand\n"),
        FileChange::write("Sources/Kit/Card.swift", "card 2\n"),
        FileChange::write("corvel.json", "{}\n"), // the bytes it holds already
        FileChange::write("corvel.lock.json", "lock 2\n"),
    };
    // The expected result is derived from the initial state. The deleted file is removed, and
    // every write sets its bytes, which adds the new nested file and Card.swift.orig.
    // Missing.swift had no entry, so its delete changes nothing.
    before = snapshot(root);
    after = before;
    after.erase("Sources/Kit/Old/Only.swift");
    // Deletes carry no data, so only writes update the expected map.
    for (const auto& change : changes)
        if (change.data)
            after[change.path] = "f:" + *change.data;
    outsideBefore = snapshot(outside);
}

bool TransactionFixture::stagingRootExists() const {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at the staging path still counts as
    // present. The error_code overload turns "absent" into not_found instead of throwing.
    return fs::symlink_status(root / ".corvel-staging", error).type() != fs::file_type::not_found;
}

} // namespace corvel::test
