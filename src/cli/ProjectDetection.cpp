/*
 * Guesses a project's layout from directory listings alone. `detect` lists the directory once: a
 * "Package.swift" entry leads to `detectPackage`, which counts target directories under Sources;
 * otherwise `detectXcodeProject` looks for ".xcodeproj" entries and a folder named after the
 * project. Both fill `kind` and `notes`, and they set `suggestedSourcesPath` only when one
 * candidate stands out. Listing failures other than absence propagate, so no guess is made from a
 * partial listing.
 */
#include "cli/ProjectDetection.h"

#include <algorithm>

#include "base/DirectoryListing.h"
#include "base/FailedLook.h"
#include "base/Joined.h"
#include "base/UnicodeText.h"
#include "registry/FileKind.h"
#include "registry/RegistryError.h"
#include "registry/RegistryPath.h"

namespace corvel {
namespace {

// The names directly in a directory, sorted by scalar value; empty when
// nothing is there. A directory that cannot be listed to its end is an error.
std::vector<std::string> sortedNames(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    try {
        names = DirectoryListing::names(directory, RegularFile::FinalLink::follow);
    } catch (const std::filesystem::filesystem_error& error) {
        // A directory that is not there is treated as an empty listing; any other failure is
        // rethrown.
        if (!FailedLook::isAbsence(error.code()))
            throw;
    }
    // Names go through `UnicodeText::repair` before sorting, so the sort, the comparisons and the
    // notes all use the repaired text.
    for (std::string& name : names)
        name = UnicodeText::repair(name);
    std::sort(names.begin(), names.end()); // UTF-8 byte order is scalar order
    return names;
}

// Returns true only when `RegistryPath::validate` accepts the name as a path, turning its
// exception into a boolean.
bool isSafeName(const std::string& name) {
    try {
        RegistryPath::validate(name);
        return true;
    } catch (const RegistryError&) {
        return false;
    }
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first so that `text.size() - suffix.size()` cannot wrap around: "a"
    // against ".xcodeproj" returns false without comparing.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

ProjectDetection detectPackage(const std::filesystem::path& directory) {
    const std::filesystem::path sources = directory / "Sources";
    std::vector<std::string> targets;
    // Entries starting with "." are skipped, and so are names the path rules refuse and anything
    // that is not a directory.
    for (const auto& name : sortedNames(sources))
        if (name.front() != '.' && isSafeName(name) && FileKind::isDirectory(sources / name))
            targets.push_back(name);

    ProjectDetection result;
    // The kind is set whenever Package.swift exists, even when no target is found below it.
    result.kind = ProjectDetection::Kind::swiftPackage;
    const std::string choose = "Choose the target with `corvel init --path Sources/<Target>/VelinKit`.";
    // With only Sources/App present, the suggestion is "Sources/App/VelinKit".
    if (targets.size() == 1) {
        result.suggestedSourcesPath = "Sources/" + targets.front() + "/VelinKit";
        result.notes = {"Swift package with one target: sources go inside it and are compiled with it.",
                        "Declare `resources: [.process(\"VelinKit/Core/Resources\")]` on the target so that "
                        "VelinKit's strings are bundled."};
    } else if (targets.size() > 1) {
        // The targets are listed in the sorted order that `sortedNames` gave.
        result.notes = {"Several targets were found: " + joined(targets, ", ") + ".", choose};
    } else {
        result.notes = {"No target directory was found under Sources/.", choose};
    }
    return result;
}

ProjectDetection detectXcodeProject(const std::filesystem::path& directory,
                                    const std::vector<std::string>& names) {
    std::vector<std::string> projects;
    for (const auto& name : names)
        if (endsWith(name, ".xcodeproj"))
            projects.push_back(name);

    ProjectDetection result;
    // Without a project file the kind stays `unknown` and no path is suggested.
    if (projects.empty()) {
        result.notes = {"No Package.swift or .xcodeproj here.",
                        "Choose the folder with `corvel init --path <dir>`."};
        return result;
    }
    result.kind = ProjectDetection::Kind::xcodeProject;
    const std::string& project = projects.front();
    // `endsWith` guaranteed the suffix, so "MyApp.xcodeproj" gives "MyApp".
    const std::string folder = project.substr(0, project.size() - std::string(".xcodeproj").size());
    // A path is suggested only when there is exactly one project file and a directory named after
    // it sits beside it.
    if (projects.size() == 1 && isSafeName(folder) && FileKind::isDirectory(directory / folder)) {
        result.suggestedSourcesPath = folder + "/VelinKit";
        result.notes = {
            "Xcode project \"" + project + "\" with a source folder \"" + folder + "\".",
            "corvel never edits the project file. If \"" + folder +
                "\" is a synchronized folder (Xcode 16 and later), the new files are picked up "
                "automatically; otherwise drag the VelinKit folder into the project navigator and add "
                "it to the app target."};
    } else {
        // This branch also covers a single project file whose folder is missing or refused by the
        // path rules.
        result.notes = {
            "The layout of the Xcode project is ambiguous (" + std::to_string(projects.size()) +
                " project file(s), no source folder named after the project).",
            "Choose the folder with `corvel init --path <AppFolder>/VelinKit`, then add that folder "
            "to the app target in Xcode."};
    }
    return result;
}

} // namespace

ProjectDetection ProjectDetection::detect(const std::filesystem::path& directory) {
    const std::vector<std::string> names = sortedNames(directory);
    // Package.swift wins even when an .xcodeproj is also present.
    if (std::find(names.begin(), names.end(), "Package.swift") != names.end())
        return detectPackage(directory);
    return detectXcodeProject(directory, names);
}

std::string ProjectDetection::rawValue(Kind kind) {
    switch (kind) {
    case Kind::swiftPackage:
        return "swiftPackage";
    case Kind::xcodeProject:
        return "xcodeProject";
    case Kind::unknown:
        return "unknown";
    }
    // Reached only for a value outside the three enumerators, such as one produced by a cast.
    return "unknown";
}

JSONValue ProjectDetection::toJSON() const {
    JSONValue::Object members = {
        {"kind", rawValue(kind)},
        {"notes", JSONValue::strings(notes)},
    };
    // The member is omitted when there is no suggestion, rather than written as null.
    if (suggestedSourcesPath)
        members.emplace("suggestedSourcesPath", *suggestedSourcesPath);
    return JSONValue(std::move(members));
}

} // namespace corvel
