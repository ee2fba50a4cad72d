/*
 * Sets up command-line tests: component and theme sources published into a local registry, a Swift
 * package beside it, and in-process CLI runs with HOME in the temporary directory. snapshot maps
 * every file and link under a tree to its bytes, so a test can compare a project before and after
 * a command. sweepInjectedFailures and leaveInterruptedRun cut transactions short. expectRefusal
 * combines a prepared case, an interrupted run and a command that must restore the project.
 */
#include "CommandFixture.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "install/FileTransaction.h"
#include "registry/RegistryBuilder.h"

namespace corvel::test {

namespace fs = std::filesystem;

// Every component gets the same fixed metadata. Only the id (which also forms the name and
// description), the files and the dependencies vary.
RegistryItemSource component(const std::string& id, std::vector<RegistryItemSource::File> files,
                             std::vector<std::string> dependencies) {
    return RegistryItemSource(id, "Name of " + id, "custom-velin", "Controls", "The " + id + " component.",
                              std::move(dependencies), {"SwiftUI"}, std::move(files), {"Symbol"}, {}, {},
                              {"Changed."});
}

std::string themeFile(const std::string& id, const std::string& name, const std::string& summary) {
    // Values are inserted without escaping, so they must not contain quotes, backslashes or
    // control characters. The keys come in alphabetical order.
    return "{\n  \"id\" : \"" + id + "\",\n  \"name\" : \"" + name +
           "\",\n  \"schemaVersion\" : 1,\n  \"summary\" : \"" + summary + "\"\n}\n";
}

RegistryThemeSource theme(const std::string& id, const std::string& name, const std::string& summary) {
    // The file bytes are exactly themeFile's, so ThemeFixture's ocean and brand strings match what
    // the registry publishes.
    return RegistryThemeSource(id, name, "The " + id + " theme.", themeFile(id, name, summary));
}

std::map<std::string, std::string> snapshot(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(directory); it != fs::recursive_directory_iterator();
         ++it) {
        // Keys are relative to directory, so equal trees give equal snapshots wherever they sit,
        // and the std::map orders them by path.
        const std::string relative = it->path().lexically_relative(directory).string();
        // symlink_status inspects the link itself, so a link is recorded by its target text even
        // when that target is missing or loops, and the iterator does not descend through it.
        const auto type = fs::symlink_status(it->path()).type();
        if (type == fs::file_type::symlink)
            entries[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (type != fs::file_type::directory)
            entries[relative] = readFile(it->path());
    }
    return entries;
}

std::map<std::string, std::string> projectFiles(const fs::path& project) {
    std::map<std::string, std::string> files = snapshot(project);
    // rfind at position 0 is a prefix test, so every entry under the staging folder is dropped.
    std::erase_if(files, [](const auto& entry) { return entry.first.rfind(".corvel-staging/", 0) == 0; });
    return files;
}

// registry and project are built from temp, which the header declares first, so temp already
// exists when they are initialised.
CommandFixture::CommandFixture() : registry(temp / "registry"), project(temp / "project") {
    fs::create_directories(registry);
    fs::create_directories(project / "Sources/App");
    writeFile(project / "Package.swift", "// swift-tools-version:5.9\n");
}

namespace {

// One release of the test registry at `root`.
RegistryBuilder release(const fs::path& root, const std::string& version) {
    return RegistryBuilder(root, "Example", "https://example.invalid", "MIT", version, "2026-01-15", {"iOS"},
                           {{"iOS", "26.0"}}, false);
}

} // namespace

void CommandFixture::publish(const std::string& version, const std::vector<RegistryItemSource>& items,
                             const std::optional<std::string>& signingKey) const {
    release(registry, version).build(items, {}, signingKey);
}

void CommandFixture::publishThemes(const std::string& version,
                                   const std::vector<RegistryThemeSource>& themes) const {
    release(registry, version).build({}, themes, std::nullopt);
}

CLIOutcome CommandFixture::run(const std::vector<std::string>& arguments,
                               std::optional<int64_t> failAfterChanges,
                               std::shared_ptr<CancellationToken> cancellation) const {
    // HOME points at the temporary directory, so any per-user files the CLI touches stay inside
    // it.
    return CLI::run(arguments, project, {{"HOME", temp.path().string()}}, nullptr, failAfterChanges,
                    std::move(cancellation));
}

std::string CommandFixture::identity() const {
    // canonical resolves links in the temporary path. It needs the registry directory to exist,
    // and the constructor creates it.
    return "file://" + fs::canonical(registry).string();
}

std::string CommandFixture::read(const std::string& path) const {
    return readFile(project / path);
}

void CommandFixture::write(const std::string& path, const std::string& bytes) const {
    writeFile(project / path, bytes);
}

std::string themePath(const std::string& id) {
    return "Sources/App/VelinKit/CustomThemes/" + id + ".json";
}

ThemeFixture::ThemeFixture() {
    publish("1.0.0", {component("velin-foundation", {{"Core/Tokens.swift", "let a = 1\n"}}),
                      component("velin-card", {{"Card/Card.swift", "struct C {}\n"}})});
    publishThemes("1.0.0", {theme("ocean", "Ocean", "Deep blue."), theme("my-brand", "My Brand", "Ours.")});
    // The registry path is relative to the project, where run executes, so it names temp/registry.
    EXPECT_EQ(run({"init", "--registry", "../registry"}).exitCode, 0);
}

CLIOutcome sweepInjectedFailures(const CommandFixture& f, const std::vector<std::string>& arguments) {
    const auto before = snapshot(f.project);
    // A failing run leaves the project unchanged, so every run starts from the same state. The
    // loop stops at the first exit code 0, and requiring after > 1 there means the runs cut after
    // 0 and after 1 changes both failed and were checked.
    for (int64_t after = 0; after < 50; ++after) {
        const CLIOutcome outcome = f.run(arguments, after);
        if (outcome.exitCode == 0) {
            EXPECT_GT(after, 1) << "the transaction should have several commit steps";
            return outcome;
        }
        EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
        EXPECT_EQ(outcome.standardError,
                  "error: Injected failure after " + std::to_string(after) + " changes.\n");
        EXPECT_EQ(snapshot(f.project), before) << "after " << after << " changes";
    }
    ADD_FAILURE() << "no run got through";
    return {};
}

std::map<std::string, std::string> leaveInterruptedRun(const CommandFixture& f) {
    const auto before = snapshot(f.project);
    // This transaction works on the project directly and is abandoned after one change. stray.txt
    // is written and the journal stays in the staging folder for the next mutating command to roll
    // back.
    FileTransaction leftover{Project(f.project)};
    leftover.abandonAfterChanges = 1;
    leftover.apply({FileChange::write("stray.txt", "x"), FileChange::write("other.txt", "y")});
    EXPECT_TRUE(fs::exists(f.project / "stray.txt"));
    EXPECT_TRUE(fs::exists(f.project / FileTransaction::stagingDirectoryName));
    return before;
}

void expectRefusal(const CommandFixture& f, const Refusal& refusal) {
    // prepare runs before the interrupted run is left, so the expected snapshot includes its
    // changes and only the stray write must be undone.
    refusal.prepare(f);
    const auto expected = leaveInterruptedRun(f);
    const CLIOutcome outcome = f.run(refusal.arguments);
    EXPECT_EQ(outcome.exitCode, refusal.exitCode) << refusal.name << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, refusal.standardOutput) << refusal.name;
    if (!refusal.standardError.empty()) {
        EXPECT_EQ(outcome.standardError, refusal.standardError) << refusal.name;
    }
    EXPECT_EQ(snapshot(f.project), expected) << refusal.name;
}

std::string kit(const std::string& path) {
    return "Sources/App/VelinKit/" + path;
}

void makeLockUnreadable(const CommandFixture& f) {
    fs::remove(f.project / "corvel.lock.json");
    // The link's relative target resolves in the link's own folder, so the link names itself.
    fs::create_symlink("corvel.lock.json", f.project / "corvel.lock.json");
}

void putDirectoryAtLock(const CommandFixture& f) {
    fs::remove(f.project / "corvel.lock.json");
    fs::create_directories(f.project / "corvel.lock.json");
}

} // namespace corvel::test
