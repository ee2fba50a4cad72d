#pragma once
// A Swift package with one target beside a local registry published with the
// registry builder, and runs of the whole command line in that package.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CLI.h"
#include "registry/RegistryItemSource.h"
#include "registry/RegistryThemeSource.h"
#include "support/TestSupport.h"

namespace corvel::test {

/// A component whose files are given relative to the sources folder.
RegistryItemSource component(const std::string& id, std::vector<RegistryItemSource::File> files,
                             std::vector<std::string> dependencies = {});

/// A theme file: the identifier, the name and the summary, the other keys left to their defaults.
std::string themeFile(const std::string& id, const std::string& name, const std::string& summary);

/// A theme to publish whose file is `themeFile(id, name, summary)`.
RegistryThemeSource theme(const std::string& id, const std::string& name, const std::string& summary);

/// Every regular file and symbolic link under a directory, by relative path,
/// with its bytes (a link: "-> target"). Directories are left out: a
/// rolled-back write may leave the empty folders it created.
std::map<std::string, std::string> snapshot(const std::filesystem::path& directory);

/// `snapshot` of a project without its staging area.
std::map<std::string, std::string> projectFiles(const std::filesystem::path& project);

struct CommandFixture {
    CommandFixture();

    TempDir temp;
    std::filesystem::path registry; // temp/registry
    std::filesystem::path project;  // temp/project: Package.swift and Sources/App

    /// Publishes one release of the items at `version`, the index signed with
    /// `signingKey` when given.
    void publish(const std::string& version, const std::vector<RegistryItemSource>& items,
                 const std::optional<std::string>& signingKey = std::nullopt) const;
    /// Publishes one release of the themes at `version`; the components stay as they are.
    void publishThemes(const std::string& version, const std::vector<RegistryThemeSource>& themes) const;

    /// corvel with these arguments in the project.
    CLIOutcome run(const std::vector<std::string>& arguments,
                   std::optional<int64_t> failAfterChanges = std::nullopt,
                   std::shared_ptr<CancellationToken> cancellation = nullptr) const;

    /// "file://" + the registry's real path: the identity a lock records.
    std::string identity() const;

    /// A file of the project, by project path.
    std::string read(const std::string& path) const;
    void write(const std::string& path, const std::string& bytes) const;
};

/// The project path of an installed theme file, in the themes folder init chooses.
std::string themePath(const std::string& id);

/// The components velin-foundation and velin-card and the themes ocean and
/// my-brand published at 1.0.0, and the project initialised against them.
struct ThemeFixture : CommandFixture {
    ThemeFixture();

    /// The published theme files.
    const std::string ocean = themeFile("ocean", "Ocean", "Deep blue.");
    const std::string brand = themeFile("my-brand", "My Brand", "Ours.");
};

/// Runs `arguments` with an injected failure after 0, 1, 2, … committed
/// changes until a run gets through; every failing run must leave the project
/// as it was. Returns the successful outcome.
CLIOutcome sweepInjectedFailures(const CommandFixture& f, const std::vector<std::string>& arguments);

/// Leaves an interrupted transaction in the project (a stray file written,
/// its journal in .corvel-staging) and returns the project as it was before:
/// what the next mutating command must leave after rolling it back, when it
/// changes nothing else.
std::map<std::string, std::string> leaveInterruptedRun(const CommandFixture& f);

/// A mutating command that fails or ends early and must leave the project as
/// it was, apart from rolling back an interrupted run.
struct Refusal {
    const char* name;
    std::function<void(const CommandFixture&)> prepare;
    std::vector<std::string> arguments;
    int exitCode;
    std::string standardOutput;
    std::string standardError; // not compared when empty
};

/// Prepares the case in `f`, leaves an interrupted run, runs the command and
/// checks its outcome and the project, byte for byte.
void expectRefusal(const CommandFixture& f, const Refusal& refusal);

/// The project path of a file of the component sources folder.
std::string kit(const std::string& path);

/// corvel.lock.json there but unreadable: a link to itself, which root cannot read either.
void makeLockUnreadable(const CommandFixture& f);
/// A directory where corvel.lock.json belongs.
void putDirectoryAtLock(const CommandFixture& f);
/// What a command that reads the lock says of each of those two.
inline constexpr const char* unreadableLockError =
    "error: corvel.lock.json exists but could not be read (Too many levels of symbolic links). Nothing was "
    "changed.\n";
inline constexpr const char* directoryAtLockError =
    "error: Unsafe path \"corvel.lock.json\": a directory is in the way.\n";

} // namespace corvel::test
