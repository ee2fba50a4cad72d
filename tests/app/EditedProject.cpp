/*
 * A test fixture that installs release 1.0.0 of three components, publishes release 1.1.0, edits
 * velin-button's installed file, adds a source file of the developer's own, and then copies the
 * whole project to `pristine`. reset and the kill helpers restore the project from that copy
 * before each killed `update --overwrite`. Each kill point is chosen by passing a crash variable
 * and a count to runKilled. leftover then names the staging folder the killed run left behind, and
 * doctorRow gives doctor's line for it.
 */
#include "EditedProject.h"

#include <gtest/gtest.h>

#include <csignal>

#include "InjectedRun.h"
#include "install/FileTransaction.h"

namespace corvel::test {
namespace fs = std::filesystem;

std::string editedButton() {
    return kit("Button/Button.swift");
}

std::string newLabel() {
    return kit("Button/Label.swift");
}

// Matches doctor's padded text layout for the interrupted operations row: the warning line when
// the leftover would be rolled back, otherwise the error line quoting the leftover and the reason.
std::string doctorRow(const std::string& leftover, const std::string& reason) {
    if (reason.empty())
        return "! interrupted operations   1 found; the next add, update or remove rolls them back\n";
    return "\u2717 interrupted operations   The interrupted operation in \"" + leftover +
           "\" could not be rolled back: " + reason + ".\n";
}

EditedProject::EditedProject() {
    publish("1.0.0",
            {component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"}}),
             component("velin-button", {{"Button/Button.swift", "struct Button {}\n"}}, {"velin-core"}),
             component("velin-badge", {{"Badge/Badge.swift", "struct Badge {}\n"}})});
    publishThemes("1.0.0", {theme("harbor", "Harbor", "Calm.")});
    EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
    EXPECT_EQ(run({"add", "velin-button", "velin-badge"}).exitCode, 0);
    publish("1.1.0", {component("velin-core", {{"Core/Tokens.swift", "let a = 2\n"}}),
                      component("velin-button",
                                {{"Button/Button.swift", "struct Button2 {}\n"},
                                 {"Button/Label.swift", "struct Label {}\n"}},
                                {"velin-core"}),
                      component("velin-badge", {{"Badge/Badge.swift", "struct Badge {}\n"}})});
    // The edit is made after 1.1.0 is published, so the update has both a newer release and a
    // local change to overwrite.
    write(editedButton(), kEdited);
    write("Sources/App/App.swift", "@main struct App {}\n");
    // The copy is taken last, so it holds the edit and App.swift as well as the installed files.
    pristine = temp / "pristine";
    fs::copy(project, pristine, fs::copy_options::recursive);
}

void EditedProject::reset() const {
    replaceProject(*this, pristine);
}

void EditedProject::killWithEveryFilePlaced() const {
    killOnceInPlace(pristine, {"update", "--overwrite"}, newLabel());
    // After the kill, the button file already holds the 1.1.0 bytes and the developer's edit is
    // kept as .orig.
    ASSERT_EQ(read(editedButton()), "struct Button2 {}\n");
    ASSERT_EQ(read(editedButton() + ".orig"), kEdited);
    ASSERT_FALSE(fs::exists(project / "corvel.lock.json.orig"));
}

// Checks what is left in the staging folder: the journal exists only when n is 1, and the change
// record only when n is 1 or 2. For example, at n = 2 the journal is gone but the record remains.
void EditedProject::killAtUnlink(int n) const {
    reset();
    const ProcessResult killed = runKilled(*this, {"update", "--overwrite"}, "CORVEL_CRASH_UNLINK", n);
    ASSERT_EQ(killed.signal, SIGKILL) << killed.standardError;
    ASSERT_EQ(read(editedButton()), "struct Button2 {}\n");
    ASSERT_EQ(read(editedButton() + ".orig"), kEdited);
    ASSERT_EQ(fs::exists(project / leftover() / "journal.json"), n == 1);
    ASSERT_EQ(fs::exists(project / leftover() / FileTransaction::recordName), n <= 2);
}

void EditedProject::killOnceInPlace(const fs::path& from, const std::vector<std::string>& arguments,
                                    const std::string& file) const {
    // Tries rename kill points 1 to 40, each time from a fresh copy of `from`, and stops at the
    // first one after which `file` exists in the project. A failed ASSERT inside the loop ends the
    // helper.
    for (int n = 1; n <= 40; ++n) {
        replaceProject(*this, from);
        const ProcessResult killed = runKilled(*this, arguments, "CORVEL_CRASH_RENAME", n);
        ASSERT_EQ(killed.signal, SIGKILL) << killed.standardError;
        if (fs::exists(project / file))
            break;
    }
    // Fails when none of the 40 kill points placed `file`.
    ASSERT_TRUE(fs::exists(project / file));
}

std::string EditedProject::leftover() const {
    // Returns the first entry the iterator yields. Its order is unspecified, so the result is only
    // meaningful when exactly one leftover exists.
    for (const auto& entry : fs::directory_iterator(project / FileTransaction::stagingDirectoryName))
        return std::string(FileTransaction::stagingDirectoryName) + "/" + entry.path().filename().string();
    // With an empty staging folder, the failure is recorded and an empty string is returned.
    ADD_FAILURE() << "no leftover";
    return "";
}

} // namespace corvel::test
