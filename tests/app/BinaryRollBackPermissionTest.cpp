// A roll-back of what a killed run left, through the real binary, in a
// project that its user cannot wholly write: a folder left read-only, one
// made by a run as root, or a file system mounted read-only. doctor asks the
// roll-back's own decision, which asks whether the process may make each
// move: what the next command stops at, doctor reports first as an error
// with the same reason, and that command stops before it moves anything for
// that step.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "EditedProject.h"
#include "InjectedRun.h"
#include "support/OtherUser.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using test::EditedProject;

const std::string kButton = test::editedButton();
const std::string kLabel = test::newLabel(); // new in 1.1.0
const std::string kBadge = test::kit("Badge/Badge.swift");
const std::vector<std::string> kUpdate = {"update", "--overwrite"};
const std::vector<std::string> kAddBadge = {"add", "velin-badge"};

// A leftover of a killed run, a folder of it made read-only, then doctor and
// the next add run where the project is not wholly writable.
struct Case {
    const char* name;
    std::vector<std::string> killed; // killed once `placed` was moved into place
    std::string placed;
    std::string folder;                // made read-only, by project path: "" none
    bool inLeftover;                   // `folder` is one of the leftover's own
    std::string reason;                // empty: rolled back
    std::vector<std::string> undone{}; // the files it takes away before it stops
};

// Runs the binary in the fixture's project, or refuses with kChildRefused.
using Runner = test::ProcessResult (*)(const test::CommandFixture&, const std::vector<std::string>&);

class RollBackWithoutWriting {
  public:
    RollBackWithoutWriting() {
        // velin-badge not installed, so that adding it makes its folder.
        f.reset();
        EXPECT_EQ(test::runPlain(f, {"remove", "velin-badge"}).exitCode, 0);
        fs::copy(f.project, withoutBadge, fs::copy_options::recursive);
        added = test::finishedFrom(f, withoutBadge, kAddBadge);
    }

    /// False when `run` could not be had here.
    bool check(const Case& c, Runner run) const {
        SCOPED_TRACE(c.name);
        f.killOnceInPlace(withoutBadge, c.killed, c.placed);
        const std::string leftover = f.leftover();
        const std::string folder = c.inLeftover ? leftover + "/" + c.folder : c.folder;
        // Given back before the next case replaces the project, whoever runs it.
        std::optional<test::OtherUser::WriteProtected> readOnly;
        if (!folder.empty())
            readOnly.emplace(f.project / folder);
        const Snapshot left = test::snapshot(f.project);
        const Snapshot leftFiles = test::projectFiles(f.project);

        const test::ProcessResult doctor = run(f, {"doctor"});
        if (doctor.exitCode == test::kChildRefused)
            return false;
        EXPECT_EQ(test::snapshot(f.project), left) << "doctor changed something";
        const std::string row = test::doctorRow(leftover, c.reason);
        EXPECT_NE(doctor.standardOutput.find(row), std::string::npos) << doctor.standardOutput;
        EXPECT_EQ(doctor.exitCode, c.reason.empty() ? 0 : 1) << doctor.standardOutput;

        const test::ProcessResult add = run(f, kAddBadge);
        if (c.reason.empty()) {
            EXPECT_EQ(add.exitCode, 0) << add.standardError;
            EXPECT_EQ(add.standardOutput.rfind("Recovered 1 interrupted operation", 0), 0u)
                << add.standardOutput;
            EXPECT_EQ(test::snapshot(f.project), added);
            return true;
        }
        EXPECT_EQ(add.exitCode, 1);
        EXPECT_EQ(add.standardOutput, "");
        EXPECT_EQ(add.standardError, "error: The interrupted operation in \"" + leftover +
                                         "\" could not be rolled back: " + c.reason +
                                         ".\nhint: Make the project writable, or move what stands in the "
                                         "way, then run the command again.\n");
        // Undone from the last step back to the one it stops at, and nothing of that one.
        Snapshot expected = leftFiles;
        for (const std::string& file : c.undone)
            expected.erase(file);
        EXPECT_EQ(test::projectFiles(f.project), expected);
        EXPECT_TRUE(fs::exists(f.project / leftover));
        return true;
    }

  private:
    EditedProject f;
    fs::path withoutBadge = f.temp / "without-badge";
    Snapshot added;
};

// Folders that file modes keep the process from writing in: the commands run
// as another user when the test's process passes file modes.
TEST(BinaryRollBack, AMoveTheProcessMayNotMakeStopsItAndDoctorSaysSoFirst) {
    const Case cases[] = {
        {"nothing read-only", kUpdate, kLabel, "", false, ""},
        {"the folder of the new file", kUpdate, kLabel, test::kit("Button"), false,
         "\"" + kLabel + "\" could not be removed (Permission denied)"},
        {"the leftover's folder of new contents", kUpdate, kLabel, "new", true,
         "\"" + kLabel + "\" could not be removed (Permission denied)"},
        {"the folder that the killed add made", kAddBadge, kBadge, test::kit("Badge"), false,
         "\"" + kBadge + "\" could not be removed (Permission denied)"},
        // Undoing a replaced file takes it out before its saved copy goes back:
        // neither move is made when the second may not be.
        {"the leftover's folder of saved copies",
         kUpdate,
         kLabel,
         "backup",
         true,
         "\"" + kButton + "\" could not be put back (Permission denied)",
         {kLabel}},
    };
    const RollBackWithoutWriting project;
    for (const Case& c : cases)
        if (!project.check(c, test::runAsOtherUser))
            GTEST_SKIP() << "no other user to run as";
}

// A file system mounted read-only binds root as well.
TEST(BinaryRollBack, AReadOnlyMountStopsItAndDoctorSaysSoFirst) {
    const RollBackWithoutWriting project;
    if (!project.check({"the whole project, mounted read-only", kUpdate, kLabel, "", false,
                        "\"" + kLabel + "\" could not be removed (Read-only file system)"},
                       test::runInReadOnlyProject))
        GTEST_SKIP() << "no private mount namespace here";
}

} // namespace
} // namespace corvel
