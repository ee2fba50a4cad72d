// remove: the report in both forms, the refusals, the dependents test with
// --force and --prune, kept local changes, the folders left empty, a lock that
// lists one id twice, and a failure at every commit step.

#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"
#include "app/Rendering.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryJSON.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

// The last line of a report that changed the project.
const std::string kDone = "\nDone.\n";
// The last line of a --dry-run report.
const std::string kDryRun = "\nDry run: nothing was changed.\n";
// The heading of the list of files left in place because they differ from what was installed.
const std::string kKept = "\nKept because you modified them (they are yours now and no longer tracked):\n";

// "remove" is padded to 11 columns before the id.
std::string removeLine(const std::string& id) {
    return "remove     " + id + "\n";
}

// The file appears as its project path from kit, indented under the remove lines.
std::string deleteLine(const std::string& file) {
    return "    delete         " + kit(file) + "\n";
}

// form needs button, button and card need core; form and card are installed by name.
struct Installed : test::CommandFixture {
    // form and card are requested by name. button and core come in only as dependencies, which is
    // what makes them candidates for --prune.
    Installed() {
        publish("1.0.0",
                {test::component("velin-core", {{"Core/Tokens.swift", "let a = 1\n"},
                                                {"Core/Resources/en.strings", "ok\n"}}),
                 test::component(
                     "velin-button",
                     {{"Button/Button.swift", "struct B {}\n"}, {"Button/Style.swift", "struct S {}\n"}},
                     {"velin-core"}),
                 test::component("velin-form", {{"Form/Form.swift", "struct F {}\n"}}, {"velin-button"}),
                 test::component("velin-card", {{"Card/Card.swift", "struct C {}\n"}}, {"velin-core"})});
        EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
        EXPECT_EQ(run({"add", "velin-form", "velin-card"}).exitCode, 0);
    }

    // Reads the lock back from disk after each run.
    ProjectLock lock() const { return ProjectLock::load(project / "corvel.lock.json", ""); }

    // Ids in the lock's order; the expectations in these tests show them sorted by id.
    std::vector<std::string> lockedIds() const {
        std::vector<std::string> ids;
        for (const LockedItem& item : lock().items)
            ids.push_back(item.id);
        return ids;
    }
};

TEST(RemoveCommand, TextAndJsonReportsAndTheFoldersLeftEmpty) {
    Installed f;
    // A file that is not the registry's, so Button/ is not empty after the removal and stays.
    f.write(kit("Button/Notes.md"), "mine\n"); // not the registry's: keeps its folder
    // The project as it should be once the interrupted run is rolled back; later comparisons are
    // made against this.
    const auto expected = test::leaveInterruptedRun(f);

    // The interrupted run is rolled back silently; the unrequested button goes with its only dependent.
    CLIOutcome outcome = f.run({"remove", "velin-form", "--prune", "velin-form"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, removeLine("velin-form") + removeLine("velin-button") +
                                          deleteLine("Form/Form.swift") + deleteLine("Button/Button.swift") +
                                          deleteLine("Button/Style.swift") + kDone);
    EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-card", "velin-core"}));
    // The expected project is the rolled-back snapshot minus the deleted files. The lock is
    // compared separately through lockedIds.
    auto remaining = expected;
    for (const char* file : {"Form/Form.swift", "Button/Button.swift", "Button/Style.swift"})
        remaining.erase(kit(file));
    remaining.erase("corvel.lock.json");
    auto now = test::snapshot(f.project);
    now.erase("corvel.lock.json");
    EXPECT_EQ(now, remaining);
    // The Form folder became empty and is removed.
    EXPECT_FALSE(fs::exists(f.project / kit("Form")));
    EXPECT_TRUE(fs::exists(f.project / kit("Button/Notes.md")));
    // No staging folder is left after the commit.
    EXPECT_FALSE(fs::exists(f.project / ".corvel-staging"));

    // A changed file is kept, a file already gone is only "missing"; the last
    // component takes the folders up to the project's own with it.
    f.write(kit("Core/Tokens.swift"), "let a = 2\n");
    fs::remove(f.project / kit("Core/Resources/en.strings"));
    fs::remove_all(f.project / kit("Button"));
    // With card gone, nothing needs core, and --prune takes it. Its changed Tokens.swift is kept,
    // and the en.strings deleted earlier is only reported as missing.
    outcome = f.run({"remove", "velin-card", "--prune", "--json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput,
              CLI::encode(JSONValue::object(
                  {{"command", "remove"},
                   {"ok", true},
                   {"result",
                    JSONValue::object({{"deleted", JSONValue::strings({kit("Card/Card.swift")})},
                                       {"dryRun", false},
                                       {"kept", JSONValue::strings({kit("Core/Tokens.swift")})},
                                       {"missing", JSONValue::strings({kit("Core/Resources/en.strings")})},
                                       {"removed", JSONValue::strings({"velin-card", "velin-core"})}})}})));
    EXPECT_TRUE(f.lock().items.empty());
    EXPECT_EQ(f.read(kit("Core/Tokens.swift")), "let a = 2\n");
    EXPECT_FALSE(fs::exists(f.project / kit("Card")));
    // Sources/App, above the component folders, stays.
    EXPECT_TRUE(fs::exists(f.project / "Sources/App"));
}

TEST(RemoveCommand, RefusalsChangeNothing) {
    // Each case runs in a fresh Installed project, so one case's preparation cannot leak into the
    // next.
    const auto nothing = [](const test::CommandFixture&) {};
    const auto write = [](const std::string& path, const std::string& text) {
        return [path, text](const test::CommandFixture& f) { f.write(path, text); };
    };
    // The second line of every dependents refusal.
    const std::string dependents = "\nhint: Remove those first, or use --force.\n";
    // The known id velin-card is named first in the first two cases, yet the unknown or invalid
    // second name refuses the whole command. In the --force symlink case, --force does not lift
    // the path check. In the dry-run case, the report is printed with exit 0.
    const test::Refusal cases[] = {
        {"not installed",
         nothing,
         {"remove", "velin-card", "velin-slider"},
         6,
         "",
         "error: \"velin-slider\" is not installed.\n"},
        {"invalid identifier",
         nothing,
         {"remove", "velin-card", "Velin_Card"},
         2,
         "",
         "error: \"Velin_Card\" is not a valid identifier (lower-case letters, digits and single hyphens, at "
         "most 64 characters).\n"},
        {"needed directly and through another",
         nothing,
         {"remove", "velin-core", "velin-button"},
         3,
         "",
         "error: \"velin-core\" is needed by: velin-card, velin-form. Nothing was changed." + dependents},
        {"needed, with --prune",
         nothing,
         {"remove", "velin-button", "--prune", "--dry-run"},
         3,
         "",
         "error: \"velin-button\" is needed by: velin-form. Nothing was changed." + dependents},
        {"a directory in the way",
         [](const test::CommandFixture& f) {
             // A directory containing a file now stands where Card.swift was installed.
             fs::remove(f.project / kit("Card/Card.swift"));
             fs::create_directories(f.project / kit("Card/Card.swift"));
             f.write(kit("Card/Card.swift/inside"), "x");
         },
         {"remove", "velin-card"},
         7,
         "",
         "error: Unsafe path \"" + kit("Card/Card.swift") + "\": a directory is in the way.\n"},
        {"a symbolic link on the way",
         [](const test::CommandFixture& f) {
             // The real Card folder is moved out, and a link to it takes its place.
             fs::rename(f.project / kit("Card"), f.project / "Elsewhere");
             fs::create_directory_symlink("../../../Elsewhere", f.project / kit("Card"));
         },
         {"remove", "velin-card", "--force"},
         7,
         "",
         "error: Unsafe path \"" + kit("Card/Card.swift") + "\": \"Card\" is a symbolic link.\n"},
        {"lock that is not JSON", write("corvel.lock.json", "{"), {"remove", "velin-card"}, 7, "", ""},
        {"no lock",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.lock.json"); },
         {"remove", "velin-card"},
         6,
         "",
         "error: \"velin-card\" is not installed.\n"},
        {"no configuration",
         [](const test::CommandFixture& f) { fs::remove(f.project / "corvel.json"); },
         {"remove", "velin-card"},
         6,
         "",
         ""},
        {"dry run",
         nothing,
         {"remove", "velin-card", "--dry-run"},
         0,
         removeLine("velin-card") + deleteLine("Card/Card.swift") + kDryRun,
         ""},
    };
    for (const auto& c : cases) {
        Installed f;
        test::expectRefusal(f, c);
    }
}

// Four scenarios, each in its own Installed project.
TEST(RemoveCommand, DependentsForceAndPrune) {
    {
        // Named together, components may need each other; --prune keeps what a remaining component needs.
        Installed f;
        // button is needed only by form, which is named with it, so the dependents test passes.
        // core stays because card needs it.
        const CLIOutcome outcome = f.run({"remove", "velin-button", "velin-form", "--prune"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput,
                  removeLine("velin-button") + removeLine("velin-form") + deleteLine("Button/Button.swift") +
                      deleteLine("Button/Style.swift") + deleteLine("Form/Form.swift") + kDone);
        EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-card", "velin-core"}));
    }
    {
        // --force: no dependents test, and a changed file goes too; the dependents keep their entries.
        Installed f;
        f.write(kit("Core/Tokens.swift"), "let a = 2\n");
        // velin-core is needed by card and by button, yet --force removes it and deletes its
        // changed Tokens.swift as well.
        const CLIOutcome outcome = f.run({"remove", "velin-core", "--force"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, removeLine("velin-core") + deleteLine("Core/Resources/en.strings") +
                                              deleteLine("Core/Tokens.swift") + kDone);
        EXPECT_FALSE(fs::exists(f.project / kit("Core")));
        EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-button", "velin-card", "velin-form"}));
        // The dependents keep their dependency on the removed core.
        EXPECT_EQ(f.lock().item("velin-button")->dependencies, std::vector<std::string>{"velin-core"});
    }
    {
        // An unrequested component that nothing needs is pruned even when the named one never needed it,
        // and pruning goes on through what it needed.
        Installed f;
        // Without --prune, only form goes. button stays, unrequested, with nothing that needs it.
        ASSERT_EQ(f.run({"remove", "velin-form"}).exitCode, 0);
        EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-button", "velin-card", "velin-core"}));
        const CLIOutcome outcome = f.run({"remove", "velin-card", "--prune", "--dry-run", "--json"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
        const JSONValue output = RegistryJSON::parse(outcome.standardOutput, "output", 1 << 20);
        const JSONValue* result = output["result"];
        ASSERT_NE(result, nullptr);
        // card is named. button is pruned although card never needed it. core is pruned after
        // both, because nothing is left that needs it.
        EXPECT_EQ(*(*result)["removed"], JSONValue::strings({"velin-card", "velin-button", "velin-core"}));
        EXPECT_EQ(*(*result)["dryRun"], JSONValue(true));
        EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-button", "velin-card", "velin-core"}));
    }
    {
        // A chain form -> card -> button -> core against the lock order (button, card, core, form):
        // pruning goes round the lock again for what became free behind it, and the files follow.
        Installed f;
        // The lock is rewritten so that form needs card, card needs button and card is no longer
        // requested.
        ProjectLock lock = f.lock();
        for (LockedItem& item : lock.items) {
            if (item.id == "velin-form")
                item.dependencies = {"velin-card"};
            if (item.id == "velin-card") {
                item.dependencies = {"velin-button"};
                // Unrequested, so card is removed only through pruning once form is gone.
                item.requested = false;
            }
        }
        // Scanning in lock order, card becomes free only after form, which comes later in the
        // lock, has gone. button becomes free only after card, and core only after button. Each
        // step therefore needs another pass.
        f.write("corvel.lock.json", RegistryJSON::encode(lock));
        const std::string removed = removeLine("velin-form") + removeLine("velin-card") +
                                    removeLine("velin-button") + removeLine("velin-core") +
                                    deleteLine("Form/Form.swift") + deleteLine("Card/Card.swift") +
                                    deleteLine("Button/Button.swift") + deleteLine("Button/Style.swift") +
                                    deleteLine("Core/Resources/en.strings") + deleteLine("Core/Tokens.swift");
        CLIOutcome outcome = f.run({"remove", "velin-form", "--prune", "--dry-run"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, removed + kDryRun);
        // A real run repeats the dry run's report word for word and empties the lock.
        outcome = f.run({"remove", "velin-form", "--prune"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
        EXPECT_EQ(outcome.standardOutput, removed + kDone);
        EXPECT_TRUE(f.lock().items.empty());
        EXPECT_FALSE(fs::exists(f.project / kit("Core")));
    }
}

// Every file of form and button is changed, so no file is deleted. The lock still loses both
// entries, and the report lists the kept files instead of delete lines.
TEST(RemoveCommand, EveryFileChangedStillTakesTheComponentsOutOfTheLock) {
    Installed f;
    for (const char* file : {"Form/Form.swift", "Button/Button.swift", "Button/Style.swift"})
        f.write(kit(file), "// mine\n");
    const CLIOutcome outcome = f.run({"remove", "velin-form", "velin-button"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, removeLine("velin-form") + removeLine("velin-button") + kKept + "  " +
                                          kit("Form/Form.swift") + "\n  " + kit("Button/Button.swift") +
                                          "\n  " + kit("Button/Style.swift") + "\n" + kDone);
    EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-card", "velin-core"}));
    for (const char* file : {"Form/Form.swift", "Button/Button.swift", "Button/Style.swift"})
        EXPECT_EQ(f.read(kit(file)), "// mine\n");
}

TEST(RemoveCommand, AnIdListedTwiceInTheLockIsOneComponent) {
    Installed f;
    ProjectLock lock = f.lock();
    // A second velin-card entry that needs velin-form and shares one file with the first.
    LockedItem second = *lock.item("velin-card");
    second.dependencies = {"velin-form"};
    second.files.push_back(lock.item("velin-form")->files.front());
    // Form.swift is changed, so when card's second entry is removed the file is kept, not deleted.
    f.write(kit("Form/Form.swift"), "// mine\n");
    for (auto it = lock.items.begin(); it != lock.items.end(); ++it)
        if (it->id == "velin-card") {
            // The duplicate is inserted right after the first card entry, and the loop stops
            // because the insert invalidates the iterator.
            lock.items.insert(it + 1, second);
            break;
        }
    f.write("corvel.lock.json", RegistryJSON::encode(lock));

    // The union of both entries' dependencies: velin-form is needed by velin-card.
    CLIOutcome outcome = f.run({"remove", "velin-form"});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.standardError, "error: \"velin-form\" is needed by: velin-card. Nothing was changed.\n"
                                     "hint: Remove those first, or use --force.\n");

    // Both entries go; each file is looked at once, in lock order.
    outcome = f.run({"remove", "velin-card"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, removeLine("velin-card") + deleteLine("Card/Card.swift") + kKept +
                                          "  " + kit("Form/Form.swift") + "\n" + kDone);
    EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-button", "velin-core", "velin-form"}));
    EXPECT_EQ(f.read(kit("Form/Form.swift")), "// mine\n");
}

TEST(RemoveCommand, AFailureAtEveryCommitStepLeavesTheProjectAsItWas) {
    Installed f;
    // The test name says every commit step fails in turn and the project stays as it was. The
    // outcome returned is expected to be the full report of a complete removal, and the lock and
    // folders must then match that removal.
    const CLIOutcome outcome = test::sweepInjectedFailures(f, {"remove", "velin-form", "--prune"});
    EXPECT_EQ(outcome.standardOutput, removeLine("velin-form") + removeLine("velin-button") +
                                          deleteLine("Form/Form.swift") + deleteLine("Button/Button.swift") +
                                          deleteLine("Button/Style.swift") + kDone);
    EXPECT_EQ(f.lockedIds(), (std::vector<std::string>{"velin-card", "velin-core"}));
    EXPECT_FALSE(fs::exists(f.project / kit("Button")));
}

} // namespace
} // namespace corvel
