#pragma once
// A project with an installed release, a developer's edit in one installed
// file, and a newer release published: `update --overwrite` then replaces
// files, saves the edit as .orig and creates a file. Killed runs of that
// update leave the staging folders that the roll-back tests start from.

#include <filesystem>
#include <string>
#include <vector>

#include "CommandFixture.h"

namespace corvel::test {

/// velin-button's file, which the developer edited.
std::string editedButton();
/// A file new in release 1.1.0.
std::string newLabel();
/// The edited file's bytes.
inline constexpr const char* kEdited = "struct Button {}\n// mine\n";

/// doctor's row on one leftover ".corvel-staging/<name>" (`leftover`): the
/// warning that the next command rolls it back when `reason` is empty, else
/// the error with the reason that command stops for.
std::string doctorRow(const std::string& leftover, const std::string& reason);

// velin-button (with its dependency velin-core) and velin-badge installed from
// release 1.0.0, the button's file edited by the developer, and a source file
// of the developer's own beside the kit; release 1.1.0 changes every file of
// velin-button and velin-core and adds Label.swift.
struct EditedProject : CommandFixture {
    EditedProject();

    /// The project put back as it was after construction.
    void reset() const;

    /// `update --overwrite` killed at its first rename after Label.swift, the
    /// last file before the lock, was moved into place: every file is in
    /// place, the edit saved as .orig, the commit not reached.
    void killWithEveryFilePlaced() const;

    /// `arguments` run from a fresh copy of `from`, killed at its first
    /// rename after `file` was moved into place.
    void killOnceInPlace(const std::filesystem::path& from, const std::vector<std::string>& arguments,
                         const std::string& file) const;

    /// `update --overwrite` killed just before its n-th unlink: at the 1st,
    /// every step is done and the journal is about to go; at the 2nd, the
    /// journal is gone and the list of changes is about to go; from the 3rd
    /// on, the transaction is done and its folder is being cleared away.
    void killAtUnlink(int n) const;

    /// ".corvel-staging/<its name>" of the one leftover.
    std::string leftover() const;

    std::filesystem::path pristine;
};

} // namespace corvel::test
