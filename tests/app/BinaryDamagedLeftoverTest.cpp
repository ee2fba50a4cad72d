// What a killed run left, damaged afterwards (by the disk, a sync tool or by
// hand) while its files still read as valid: the roll-back never acts on a
// record this program did not write, nor takes a missing saved copy for one
// already put back. doctor says beforehand what the next command will do.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "EditedProject.h"
#include "InjectedRun.h"
#include "install/FileTransaction.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using test::EditedProject;
using test::kit;

const std::string kButton = test::editedButton();
const std::string kLabel = test::newLabel();
const std::string kTokens = kit("Core/Tokens.swift");
const std::string kApp = "Sources/App/App.swift";

// A path as the journal and the list write it, every "/" as "\/".
std::string escaped(const std::string& path) {
    return std::regex_replace(path, std::regex("/"), "\\/");
}

// The texts of the entries of a journal or list, in order.
std::vector<std::string> entriesOf(const std::string& text) {
    std::vector<std::string> entries;
    for (std::size_t at = text.find('{', text.find('[')); at != std::string::npos; at = text.find('{', at)) {
        const std::size_t end = text.find('}', at);
        entries.push_back(text.substr(at, end + 1 - at));
        at = end;
    }
    return entries;
}

// `text` with its entries replaced by `entries`.
std::string withEntries(const std::string& text, const std::vector<std::string>& entries) {
    std::string list;
    for (const auto& entry : entries)
        list += (list.empty() ? "" : ",") + entry;
    const std::size_t open = text.find('[');
    return text.substr(0, open + 1) + list + text.substr(text.find(']', text.rfind('}', text.find(']'))));
}

// The index of the entry of `path`.
std::size_t entryOf(const std::vector<std::string>& entries, const std::string& path) {
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].find("\"path\":\"" + escaped(path) + "\"") != std::string::npos)
            return k;
    ADD_FAILURE() << "no entry for " << path;
    return 0;
}

// The project path an entry names.
std::string pathOf(const std::string& entry) {
    std::smatch found;
    EXPECT_TRUE(std::regex_search(entry, found, std::regex("\"path\":\"([^\"]*)\""))) << entry;
    return std::regex_replace(found[1].str(), std::regex("\\\\/"), "/");
}

// A file's bytes in a snapshot, or "(none)".
std::string bytesAt(const Snapshot& files, const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? "(none)" : found->second;
}

// `file` changed by `change`.
void edit(const fs::path& file, const std::function<std::string(std::string)>& change) {
    test::writeFile(file, change(test::readFile(file)));
}

std::function<std::string(std::string)> swapping(const std::string& a, const std::string& b) {
    return [a, b](const std::string& text) {
        std::vector<std::string> entries = entriesOf(text);
        std::swap(entries[entryOf(entries, a)], entries[entryOf(entries, b)]);
        return withEntries(text, entries);
    };
}

// The entry of `path` changed by `change`.
std::function<std::string(std::string)> changingEntry(const std::string& path,
                                                      const std::function<std::string(std::string)>& change) {
    return [path, change](const std::string& text) {
        std::vector<std::string> entries = entriesOf(text);
        std::string& entry = entries[entryOf(entries, path)];
        entry = change(entry);
        return withEntries(text, entries);
    };
}

std::string withoutChecksum(const std::string& entry) {
    return std::regex_replace(entry, std::regex(",\"sha256\":\"[0-9a-f]{64}\""), "");
}

std::string pathMadePackageSwift(const std::string& entry) {
    return std::regex_replace(entry, std::regex("\"path\":\"[^\"]*\""), "\"path\":\"Package.swift\"");
}

// The backup file that the journal names for `path`.
fs::path backupOf(const fs::path& directory, const std::string& path) {
    const std::vector<std::string> entries = entriesOf(test::readFile(directory / "journal.json"));
    std::smatch found;
    const std::string& entry = entries[entryOf(entries, path)];
    EXPECT_TRUE(std::regex_search(entry, found, std::regex("\"backup\":\"backup\\\\/([0-9]+)\""))) << entry;
    return directory / "backup" / found[1].str();
}

std::string damagedHint(const std::string& leftover) {
    return "hint: The files it replaced are kept in \"" + leftover +
           "/backup\": put back by hand what you need, then remove \"" + leftover + "\".\n";
}

// Each damage after `update --overwrite` was killed with every step done:
// repaired from the list of changes where the list is intact and the journal
// is what does not agree with it; otherwise nothing is undone past the damage,
// the leftover stays, and the error says why. doctor says the same first.
TEST(BinaryDamagedLeftover, ARecordThisProgramDidNotWriteIsNeverActedOn) {
    struct Case {
        const char* name;
        int killedAtUnlink; // 1: the journal is there; 2: only the list of changes
        std::function<void(const fs::path& directory)> damage;
        std::string reason; // empty: rolled back, and the command succeeds
    };
    const auto journal = [](const std::function<std::string(std::string)>& change) {
        return [change](const fs::path& directory) { edit(directory / "journal.json", change); };
    };
    const auto list = [](const std::function<std::string(std::string)>& change) {
        return [change](const fs::path& directory) { edit(directory / "changes.json", change); };
    };
    const std::string listMismatch = "its list of changes is damaged (it does not match its checksum)";
    const Case cases[] = {
        {"a byte of a path in the journal", 1, journal([](std::string text) {
             const std::string path = escaped(kButton) + "\"";
             return text.replace(text.find(path), path.size(), escaped(kit("Button/Buttoo.swift")) + "\"");
         }),
         ""},
        {"two entries of the journal swapped", 1, journal(swapping(kButton, kTokens)), ""},
        {"the backup of an entry of the journal removed", 1,
         journal(changingEntry(kButton,
                               [](const std::string& entry) {
                                   return std::regex_replace(entry, std::regex("\"backup\":\"[^\"]*\","), "");
                               })),
         ""},
        {"an entry of the journal made Package.swift, its checksum removed", 1,
         journal(changingEntry(
             kLabel, [](const std::string& entry) { return pathMadePackageSwift(withoutChecksum(entry)); })),
         ""},
        {"an entry of the journal made Package.swift", 1,
         journal(changingEntry(kLabel, pathMadePackageSwift)), ""},
        {"the same without its checksum, and the list of changes removed", 1,
         [&](const fs::path& directory) {
             journal(changingEntry(kLabel, [](const std::string& entry) {
                 return pathMadePackageSwift(withoutChecksum(entry));
             }))(directory);
             fs::remove(directory / "changes.json");
         },
         "its list of changes is missing"},
        {"the list of changes gains a write without a checksum", 1, list([](const std::string& text) {
             std::vector<std::string> entries = entriesOf(text);
             entries.push_back(R"({"action":"write","path":")" + escaped(kApp) + "\"}");
             return withEntries(text, entries);
         }),
         listMismatch},
        {"the journal gone, two entries of the list of changes swapped", 2, list(swapping(kButton, kTokens)),
         listMismatch},
        {"the saved copy of the edited file deleted", 1,
         [](const fs::path& directory) { fs::remove(backupOf(directory, kButton)); },
         "the saved copy of \"" + kButton + "\" is missing"},
        {"the saved copy of the lock deleted", 1,
         [](const fs::path& directory) { fs::remove(backupOf(directory, "corvel.lock.json")); },
         "the saved copy of \"corvel.lock.json\" is missing"},
        {"the saved copy of the edited file made a link to a file outside", 1,
         [](const fs::path& directory) {
             const fs::path outside = directory.parent_path().parent_path().parent_path() / "outside.swift";
             test::writeFile(outside, "// outside the project\n");
             fs::remove(backupOf(directory, kButton));
             fs::create_symlink(outside, backupOf(directory, kButton));
         },
         "the saved copy of \"" + kButton + "\" is not a regular file"},
    };

    EditedProject f;
    const Snapshot updated = test::finishedFrom(f, f.pristine, {"update", "--overwrite"});
    const Snapshot themed = test::finishedFrom(f, f.pristine, {"theme", "add", "harbor"});
    const Snapshot pristine = test::snapshot(f.pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.killAtUnlink(c.killedAtUnlink);
        const std::string leftover = f.leftover();
        c.damage(f.project / leftover);
        const Snapshot left = test::snapshot(f.project);

        const test::ProcessResult doctor = test::runPlain(f, {"doctor"});
        EXPECT_EQ(test::snapshot(f.project), left) << "doctor changed something";
        const std::string row = test::doctorRow(leftover, c.reason);
        EXPECT_NE(doctor.standardOutput.find(row), std::string::npos) << doctor.standardOutput;
        EXPECT_EQ(doctor.exitCode, c.reason.empty() ? 0 : 1) << doctor.standardOutput;

        const test::ProcessResult run = test::runPlain(f, {"theme", "add", "harbor"});
        const Snapshot files = test::projectFiles(f.project);
        // The edit is in a file of the project, and nothing the killed run
        // never wrote has changed or been moved in from elsewhere.
        EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                                [](const auto& file) { return file.second == test::kEdited; }));
        for (const auto& [path, bytes] : pristine) {
            if (bytesAt(updated, path) == bytes) {
                EXPECT_EQ(bytesAt(files, path), bytes) << path;
            }
        }
        EXPECT_FALSE(fs::is_symlink(f.project / kButton));
        if (c.reason.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.standardError;
            EXPECT_EQ(test::snapshot(f.project), themed);
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, "error: The interrupted operation in \"" + leftover +
                                         "\" could not be rolled back: " + c.reason + ".\n" +
                                         damagedHint(leftover));
        EXPECT_TRUE(fs::exists(f.project / leftover));
    }
}

// A missing saved copy stops the roll-back at its entry: the steps after it
// are undone, the ones before it (the saved .orig of the edit among them)
// stay as the killed run left them, with the leftover and its other backups.
TEST(BinaryDamagedLeftover, AMissingSavedCopyStopsTheRollBackAtItsEntry) {
    EditedProject f;
    f.killAtUnlink(1);
    const fs::path directory = f.project / f.leftover();
    const std::vector<std::string> entries = entriesOf(test::readFile(directory / "journal.json"));
    const std::size_t stop = entryOf(entries, kButton);
    ASSERT_LT(entryOf(entries, kButton + ".orig"), stop);
    const Snapshot killed = test::projectFiles(f.project);
    fs::remove(backupOf(directory, kButton));

    const test::ProcessResult run = test::runPlain(f, {"theme", "add", "harbor"});
    EXPECT_EQ(run.exitCode, 1);
    const Snapshot pristine = test::snapshot(f.pristine);
    const Snapshot files = test::projectFiles(f.project);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string path = pathOf(entries[k]);
        // As the killed run left it up to the missing copy's entry, undone after it.
        EXPECT_EQ(bytesAt(files, path), bytesAt(k <= stop ? killed : pristine, path)) << path;
    }
    EXPECT_EQ(files.at(kButton + ".orig"), test::kEdited);
    EXPECT_TRUE(fs::exists(directory));
}

// doctor before and after a refused roll-back of a file changed since the
// crash: the same reason as the command, an error, and nothing written.
TEST(BinaryDamagedLeftover, DoctorSaysWhyTheNextCommandWillStop) {
    EditedProject f;
    f.killAtUnlink(1);
    f.write(kLabel, f.read(kLabel) + "// later\n");
    const std::string expected =
        test::doctorRow(f.leftover(), "\"" + kLabel + "\" changed after the interrupted operation wrote it");
    for (const char* when : {"before the refusal", "after it"}) {
        SCOPED_TRACE(when);
        const Snapshot left = test::snapshot(f.project);
        const test::ProcessResult doctor = test::runPlain(f, {"doctor"});
        EXPECT_EQ(doctor.exitCode, 1);
        EXPECT_NE(doctor.standardOutput.find(expected), std::string::npos) << doctor.standardOutput;
        EXPECT_TRUE(doctor.standardOutput.ends_with("\nProblems were found.\n")) << doctor.standardOutput;
        EXPECT_EQ(test::snapshot(f.project), left);

        const test::ProcessResult refused = test::runPlain(f, {"add", "velin-badge"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.standardError.find("changed after the interrupted operation wrote it"),
                  std::string::npos);
    }
}

// A run killed in the clean-up after its commit point left a folder with
// nothing to undo; when that folder cannot be removed, the error says just
// that, and not that anything was rolled back.
TEST(BinaryDamagedLeftover, AFolderWithNothingToUndoThatCannotBeRemoved) {
    EditedProject f;
    const Snapshot updated = test::finishedFrom(f, f.pristine, {"update", "--overwrite"});
    f.killAtUnlink(3);
    const std::string leftover = f.leftover();
    ASSERT_FALSE(fs::exists(f.project / leftover / "journal.json"));
    ASSERT_FALSE(fs::exists(f.project / leftover / FileTransaction::recordName));

    const test::ProcessResult run = test::runWithFault(
        f, {"update", "--overwrite"}, {.calls = "unlink", .path = (f.project / leftover).string() + "*"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError,
              "error: The folder of the interrupted operation in \"" + leftover +
                  "\" could not be removed (Input/output error).\nhint: Make the project "
                  "writable, or move what stands in the way, then run the command again.\n");
    EXPECT_EQ(test::projectFiles(f.project), updated);
}

} // namespace
} // namespace corvel
