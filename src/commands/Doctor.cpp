// doctor: a fixed series of checks of the project, one line each, and a
// verdict. It changes nothing and never fails: whatever goes wrong inside a
// check, an interruption of the index fetch included, becomes that check's
// row, and the later checks still run.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/UnicodeText.h"
#include "cli/CLIError.h"
#include "cli/ProjectDetection.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/InstalledFiles.h"
#include "install/FileTransaction.h"
#include "registry/StoredFile.h"

namespace corvel::Commands {
namespace {

struct Check {
    std::string name;
    std::string status; // "ok", "warning" or "error"
    std::string detail;
};
using Checks = std::vector<Check>;

/// Package.swift is read whole to be searched; a larger one reads as empty text.
constexpr int64_t packageManifestLimit = 1'048'576;

/// The rows of `work`, or, when it throws anything at all, one "error" row
/// named `failedName` with the message of the wrapped error.
void run(Checks& checks, std::string_view failedName, const std::function<Checks()>& work) {
    Checks rows;
    try {
        rows = work();
    } catch (...) {
        rows = {{std::string(failedName), "error", CLIError::wrap(std::current_exception()).message}};
    }
    std::move(rows.begin(), rows.end(), std::back_inserter(checks));
}

Check interruptedOperations(const Project& project) {
    // Looked at only: rolling them back is the work of the next command that
    // changes the project. One that it would stop at is an error, with the
    // reason that command would give.
    const std::vector<std::filesystem::path> found = FileTransaction::leftovers(project);
    if (found.empty())
        return {"interrupted operations", "ok", "none"};
    for (const auto& leftover : found)
        if (const std::optional<FileTransaction::Unfinished> stop =
                FileTransaction::foresee(leftover, project))
            return {"interrupted operations", "error", CommandSteps::recoveryIncomplete(*stop).message};
    return {"interrupted operations", "warning",
            std::to_string(found.size()) + " found; the next add, update or remove rolls them back"};
}

Check resources(const Project& project) {
    // Absent, unreadable, too large or not UTF-8: empty text, so the warning.
    std::string text;
    std::optional<std::string> bytes =
        StoredFile::readIfReadable(project.root() / "Package.swift", packageManifestLimit);
    if (bytes && static_cast<int64_t>(bytes->size()) <= packageManifestLimit && UnicodeText::isValid(*bytes))
        text = std::move(*bytes);
    if (text.find("Resources\")") != std::string::npos)
        return {"resources", "ok", "the target declares VelinKit's resources"};
    return {"resources", "warning",
            "Package.swift does not seem to declare `.process(\"VelinKit/Core/Resources\")`; "
            "VelinKit's localised strings would be missing"};
}

/// "installed files" and, for a package with the kit's foundation installed, "resources".
Checks installedFiles(const CommandContext& context, const ProjectConfig& config,
                      ProjectDetection::Kind kind) {
    const ProjectLock lock = context.project.loadLock(config.registry);
    const std::vector<InstalledFiles::Recorded> recorded = InstalledFiles::componentFiles(lock);
    int64_t modified = 0;
    int64_t missing = 0;
    for (const InstalledFiles::Found& found : InstalledFiles::checkAll(context.project, recorded)) {
        modified += found.state == InstalledFiles::Found::State::modified;
        missing += found.state == InstalledFiles::Found::State::missing;
    }
    Checks rows{{"installed files", missing > 0 ? "error" : "ok",
                 std::to_string(lock.items.size()) + " components; " + std::to_string(modified) +
                     " file(s) modified locally; " + std::to_string(missing) + " missing"}};
    if (kind == ProjectDetection::Kind::swiftPackage && lock.item(CommandSteps::kitFoundation) != nullptr)
        rows.push_back(resources(context.project));
    return rows;
}

/// "registry" and, once the index was read, "authenticity". A network failure
/// (offline, or a file missing from the offline cache) is a warning.
Checks registry(const CommandContext& context, const ProjectConfig& config) {
    try {
        const RegistryClient client = context.client(config.registry, config.publicKey);
        const RegistryIndex index = client.index();
        std::string detail = client.identity() + ": " + std::to_string(index.items.size()) + " items, " +
                             std::to_string(index.themes.size()) + " themes";
        if (context.arguments.flag("offline"))
            detail += " (from cache)";
        Check authenticity =
            client.isAuthenticated()
                ? Check{"authenticity", "ok", "the index signature matches the configured public key"}
                : Check{"authenticity", "warning",
                        "no public key configured: files are checksummed, the index is not authenticated"};
        return {{"registry", "ok", std::move(detail)}, std::move(authenticity)};
    } catch (...) {
        // An interruption arrives here too, as "interrupted": reported, never passed on.
        CLIError error = CLIError::wrap(std::current_exception());
        return {{"registry", error.exitCode == ExitCode::network ? "warning" : "error",
                 std::move(error.message)}};
    }
}

const char* mark(const std::string& status) {
    if (status == "ok")
        return "\u2713";
    if (status == "warning")
        return "!";
    if (status == "error")
        return "\u2717";
    return "?";
}

} // namespace

CommandOutput doctor(const CommandContext& context) {
    const Project& project = context.project;
    Checks checks;

    ProjectDetection::Kind kind = ProjectDetection::Kind::unknown;
    run(checks, "project", [&]() -> Checks {
        kind = ProjectDetection::detect(project.root()).kind;
        return {{"project", kind == ProjectDetection::Kind::unknown ? "warning" : "ok",
                 ProjectDetection::rawValue(kind) + " at " + project.root().string()}};
    });
    run(checks, "interrupted operations", [&]() -> Checks { return {interruptedOperations(project)}; });

    std::optional<ProjectConfig> config;
    try {
        config = project.loadConfig();
        checks.push_back(
            {"configuration", "ok",
             "corvel.json: sources in " + config->sourcesPath + ", themes in " + config->themesPath});
    } catch (...) {
        CLIError error = CLIError::wrap(std::current_exception());
        checks.push_back({"configuration", error.code == "not_initialized" ? "warning" : "error",
                          std::move(error.message)});
    }
    if (config) {
        run(checks, "lock file", [&] { return installedFiles(context, *config, kind); });
        run(checks, "registry", [&] { return registry(context, *config); });
    }

    const bool failed =
        std::any_of(checks.begin(), checks.end(), [](const Check& check) { return check.status == "error"; });
    std::string text;
    JSONValue::Array rows;
    for (const Check& check : checks) {
        // A detail may quote outside text (the registry's address, the project's path).
        text += std::string(mark(check.status)) + " " + CommandSteps::padOrCut(check.name, 24) + " " +
                UnicodeText::printable(check.detail) + "\n";
        rows.push_back(
            JSONValue::object({{"name", check.name}, {"status", check.status}, {"detail", check.detail}}));
    }
    text += failed ? "\nProblems were found.\n" : "\nNo blocking problem.\n";
    return CommandOutput(std::move(text), JSONValue::object({{"checks", JSONValue(std::move(rows))}}),
                         failed ? ExitCode::failure : ExitCode::success);
}

} // namespace corvel::Commands
