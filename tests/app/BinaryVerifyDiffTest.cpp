// verify and diff as the built program: the exact bytes on each stream and the
// exit status, for a report that succeeds, one that exits with integrity, and
// an error.

#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"
#include "support/Subprocess.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::kit;

// Checks the exact bytes and exit status of verify and diff as the built program, on a clean
// project, a modified one and ones with errors.
TEST(Binary, VerifyAndDiffStreamsAndExitCodes) {
    test::CommandFixture f;
    // Two files are published, so a clean verify reports 2 identical files.
    f.publish("1.0.0",
              {test::component("velin-core", {{"Core/A.swift", "a\nb\n"}, {"Core/B.swift", "c\n"}})});
    ASSERT_EQ(f.run({"init", "--registry", "../registry"}).exitCode, 0);
    ASSERT_EQ(f.run({"add", "velin-core"}).exitCode, 0);
    const std::string project = f.project.string();

    auto run = test::runProcess(CORVEL_BINARY, {"verify"}, project);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "1 component, 0 themes: 2 files identical to the registry version.\n");
    EXPECT_EQ(run.standardError, "");
    run = test::runProcess(CORVEL_BINARY, {"diff"}, project);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "No local change.\n");

    // One file is changed and the other deleted. Verify then exits 4 but still writes a full
    // result, with "ok" false, the keys in sorted order and each path listed.
    f.write(kit("Core/A.swift"), "a\nB\n");
    fs::remove(f.project / kit("Core/B.swift"));
    run = test::runProcess(CORVEL_BINARY, {"verify", "--json"}, project);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.standardOutput, "{\n  \"command\" : \"verify\",\n  \"ok\" : false,\n  \"result\" : {\n"
                                  "    \"identical\" : 0,\n    \"missing\" : [\n      \"" +
                                      kit("Core/B.swift") + "\"\n    ],\n    \"modified\" : [\n      \"" +
                                      kit("Core/A.swift") + "\"\n    ],\n    \"strict\" : false\n  }\n}\n");
    EXPECT_EQ(run.standardError, "");
    // diff exits 0 even with local changes: a unified hunk for the edited file, then a "missing"
    // line for the deleted one.
    run = test::runProcess(CORVEL_BINARY, {"diff"}, project);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "--- registry/" + kit("Core/A.swift") + " (1.0.0)\n+++ local/" +
                                      kit("Core/A.swift") + "\n@@ -1,2 +1,2 @@\n a\n-b\n+B\nmissing  " +
                                      kit("Core/B.swift") + "\n");
    EXPECT_EQ(run.standardError, "");

    // A component that is not installed gives exit 6 with the error on standard error only.
    run = test::runProcess(CORVEL_BINARY, {"diff", "velin-x"}, project);
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "error: \"velin-x\" is not installed.\n");
    // A directory where a tracked file belongs makes verify stop with exit 7 and an unsafe-path
    // error, not a missing file.
    fs::create_directories(f.project / kit("Core/B.swift"));
    run = test::runProcess(CORVEL_BINARY, {"verify"}, project);
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "error: Unsafe path \"" + kit("Core/B.swift") + "\": a directory is in the way.\n");
}

} // namespace
} // namespace corvel
