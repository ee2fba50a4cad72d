/*
 * Tests ProjectDetection::detect, which looks at a directory and classifies it as a Swift package,
 * an Xcode project or unknown. It gives a suggested sources path when the layout leaves one
 * choice, and notes that explain the result. Each case builds a small tree of directories, files
 * and symbolic links in a temporary directory with build, then compares kind, suggestion and
 * notes. Further tests cover a missing directory, entries whose lookup fails through a link loop,
 * which must surface as a filesystem_error, and the JSON form of a detection.
 */
#include "cli/ProjectDetection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "registry/RegistryJSON.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Kind = ProjectDetection::Kind;

const std::string kOneTarget1 =
    "Swift package with one target: sources go inside it and are compiled with it.";
const std::string kOneTarget2 = "Declare `resources: [.process(\"VelinKit/Core/Resources\")]` on the target "
                                "so that VelinKit's strings are "
                                "bundled.";
const std::string kChooseTarget = "Choose the target with `corvel init --path Sources/<Target>/VelinKit`.";
const std::string kNoTarget = "No target directory was found under Sources/.";
const std::string kUnknown1 = "No Package.swift or .xcodeproj here.";
const std::string kUnknown2 = "Choose the folder with `corvel init --path <dir>`.";
const std::string kAmbiguous2 = "Choose the folder with `corvel init --path <AppFolder>/VelinKit`, then add "
                                "that folder to the app target in "
                                "Xcode.";

// The count is spliced in, and the wording "project file(s)" is the same for one project file and
// for several.
std::string ambiguous(int count) {
    return "The layout of the Xcode project is ambiguous (" + std::to_string(count) +
           " project file(s), no source folder named after the project).";
}

// A fixture line: "d:path" a directory, "f:path" a file, "l:path>target" a symbolic link.
void build(const fs::path& root, const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        // Drops the one-letter kind and its colon.
        const std::string path = entry.substr(2);
        if (entry[0] == 'd')
            fs::create_directories(root / path);
        if (entry[0] == 'f')
            test::writeFile(root / path, "x");
        if (entry[0] == 'l') {
            const auto arrow = path.find('>');
            // Parents are created first because a link may be the first entry under Sources.
            fs::create_directories((root / path.substr(0, arrow)).parent_path());
            // The link target is stored as written, so "../Real" is resolved from the link's own
            // directory.
            fs::create_symlink(path.substr(arrow + 1), root / path.substr(0, arrow));
        }
    }
}

// One layout: the entries for build and the expected kind, suggestion and notes.
struct Case {
    const char* name;
    std::vector<std::string> entries;
    Kind kind;
    std::optional<std::string> suggestion;
    std::vector<std::string> notes;
};

TEST(ProjectDetection, ClassifiesLayouts) {
    // A target is a directory under Sources, or a link resolving to one. A leading dot or space or
    // a colon, as in these cases, keeps a name from counting, but an inner space does not. Exactly
    // one target suggests Sources/<target>/VelinKit. Several are listed in byte order, "Zeta"
    // before "alpha", with no suggestion. The manifest name is matched with its case, and a
    // package wins over a project. A project gets <Name>/VelinKit only when it is the one project
    // file and a directory of that name exists.
    const Case cases[] = {
        {"empty", {}, Kind::unknown, std::nullopt, {kUnknown1, kUnknown2}},
        {"lower-case manifest is no package",
         {"f:package.swift", "d:Sources/App"},
         Kind::unknown,
         std::nullopt,
         {kUnknown1, kUnknown2}},
        {"one target among hidden, unsafe and plain entries",
         {"f:Package.swift", "d:Sources/App", "d:Sources/.generated", "f:Sources/README",
          "d:Sources/Bad:Name"},
         Kind::swiftPackage,
         "Sources/App/VelinKit",
         {kOneTarget1, kOneTarget2}},
        {"link to a directory is a target",
         {"f:Package.swift", "d:Real", "l:Sources/Linked>../Real"},
         Kind::swiftPackage,
         "Sources/Linked/VelinKit",
         {kOneTarget1, kOneTarget2}},
        {"space inside a name counts",
         {"f:Package.swift", "d:Sources/My App"},
         Kind::swiftPackage,
         "Sources/My App/VelinKit",
         {kOneTarget1, kOneTarget2}},
        {"targets sorted by byte",
         {"f:Package.swift", "d:Sources/alpha", "d:Sources/Zeta"},
         Kind::swiftPackage,
         std::nullopt,
         {"Several targets were found: Zeta, alpha.", kChooseTarget}},
        {"no Sources", {"f:Package.swift"}, Kind::swiftPackage, std::nullopt, {kNoTarget, kChooseTarget}},
        {"Sources is a file",
         {"f:Package.swift", "f:Sources"},
         Kind::swiftPackage,
         std::nullopt,
         {kNoTarget, kChooseTarget}},
        {"a dangling link is no target",
         {"f:Package.swift", "d:Sources/App", "l:Sources/Gone>../nowhere"},
         Kind::swiftPackage,
         "Sources/App/VelinKit",
         {kOneTarget1, kOneTarget2}},
        {"only unusable names",
         {"f:Package.swift", "d:Sources/.hidden", "d:Sources/ lead", "f:Sources/File"},
         Kind::swiftPackage,
         std::nullopt,
         {kNoTarget, kChooseTarget}},
        {"package wins over a project",
         {"f:Package.swift", "d:Sources/App", "d:App.xcodeproj", "d:App"},
         Kind::swiftPackage,
         "Sources/App/VelinKit",
         {kOneTarget1, kOneTarget2}},
        {"project with its folder",
         {"d:App.xcodeproj", "d:App"},
         Kind::xcodeProject,
         "App/VelinKit",
         {"Xcode project \"App.xcodeproj\" with a source folder \"App\".",
          "corvel never edits the project file. If \"App\" is a synchronized folder (Xcode 16 and later), "
          "the new "
          "files are picked up automatically; otherwise drag the VelinKit folder into the project navigator "
          "and "
          "add it to the app target."}},
        {"project without its folder",
         {"d:App.xcodeproj", "f:App"},
         Kind::xcodeProject,
         std::nullopt,
         {ambiguous(1), kAmbiguous2}},
        {"two projects",
         {"d:App.xcodeproj", "d:Other.xcodeproj", "d:App"},
         Kind::xcodeProject,
         std::nullopt,
         {ambiguous(2), kAmbiguous2}},
        {"unsafe folder name",
         {"d:.xcodeproj"},
         Kind::xcodeProject,
         std::nullopt,
         {ambiguous(1), kAmbiguous2}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        build(dir.path(), c.entries);
        const ProjectDetection detection = ProjectDetection::detect(dir.path());
        EXPECT_EQ(detection.kind, c.kind) << c.name;
        EXPECT_EQ(detection.suggestedSourcesPath, c.suggestion) << c.name;
        EXPECT_EQ(detection.notes, c.notes) << c.name;
    }
}

// A missing directory is not an error. It gives the same unknown result and notes as an empty one.
TEST(ProjectDetection, MissingDirectoryCountsAsEmpty) {
    test::TempDir dir;
    const ProjectDetection detection = ProjectDetection::detect(dir / "missing");
    EXPECT_EQ(detection.kind, Kind::unknown);
    EXPECT_EQ(detection.notes, (std::vector<std::string>{kUnknown1, kUnknown2}));
}

TEST(ProjectDetection, AnEntryThatCannotBeLookedAtIsAnError) {
    // Links to themselves, which cannot be looked at: taken for nothing, each
    // would leave one target, or none, where there may be more.
    const struct {
        const char* name;
        std::vector<std::string> entries;
        std::string failing; // the path whose look fails, below the directory
    } failing[] = {
        {"the directory itself", {"l:loop>loop"}, "loop"},
        {"Sources", {"f:Package.swift", "l:Sources>Sources"}, "Sources"},
        {"an entry beside the one target",
         {"f:Package.swift", "d:Sources/App", "l:Sources/Other>Other"},
         "Sources/Other"},
        {"the project's folder", {"d:App.xcodeproj", "l:App>App"}, "App"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        build(dir.path(), c.entries);
        // In the first case the inspected directory is itself the looping link. In the others it
        // is the temporary directory.
        const fs::path directory = c.failing == "loop" ? dir / "loop" : dir.path();
        try {
            const ProjectDetection detection = ProjectDetection::detect(directory);
            // Reaching this line means detect returned, which fails the case. The message shows
            // what was detected instead.
            ADD_FAILURE() << "detected " << ProjectDetection::rawValue(detection.kind) << " "
                          << detection.suggestedSourcesPath.value_or("without a suggestion");
        } catch (const fs::filesystem_error& error) {
            // The error names the entry whose lookup failed, not only the directory being
            // inspected.
            EXPECT_EQ(error.code(), std::errc::too_many_symbolic_link_levels);
            EXPECT_EQ(error.path1(), dir / c.failing);
        }
    }
}

TEST(ProjectDetection, JsonLeavesOutAnAbsentSuggestion) {
    // A default detection has kind unknown and no suggestion.
    ProjectDetection detection;
    detection.notes = {"a", "b"};
    // The absent suggestion leaves no key, and the members come out in sorted order.
    EXPECT_EQ(RegistryJSON::encode(detection.toJSON()),
              "{\n  \"kind\" : \"unknown\",\n  \"notes\" : [\n    \"a\",\n    \"b\"\n  ]\n}\n");
    // The kind is encoded by its raw name.
    detection.kind = Kind::swiftPackage;
    detection.suggestedSourcesPath = "Sources/A/VelinKit";
    EXPECT_EQ(RegistryJSON::encode(detection.toJSON()),
              "{\n  \"kind\" : \"swiftPackage\",\n  \"notes\" : [\n    \"a\",\n    \"b\"\n  ],\n"
              "  \"suggestedSourcesPath\" : \"Sources/A/VelinKit\"\n}\n");
}

} // namespace
} // namespace corvel
