// The built program itself: exact bytes on each stream and the exit status.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>

#include "app/SignalCancellation.h"
#include "cli/ProjectLock.h"
#include "registry/RegistryBuilder.h"
#include "registry/RegistryJSON.h"
#include "support/Subprocess.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

TEST(Binary, WritesHelpVersionAndErrorsExactly) {
    const std::string help =
        test::readFile(std::string(CORVEL_SOURCE_DIR) + "/tests/cli/golden/general-help.txt");
    test::TempDir dir;

    auto run = test::runProcess(CORVEL_BINARY, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, help);
    EXPECT_EQ(run.standardError, "");

    run = test::runProcess(CORVEL_BINARY, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "corvel 1.0.0\n");

    run = test::runProcess(CORVEL_BINARY, {"--cwd", "nowhere", "list"}, dir.path().string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "error: --cwd \"nowhere\" is not a directory.\nhint: Run `corvel --help`.\n");

    // Arguments that are not UTF-8 are repaired before anyone reads them.
    run = test::runProcess(CORVEL_BINARY, {"--bogus\xff", "--json"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.standardOutput.find("Unknown option --bogus\uFFFD."), std::string::npos)
        << run.standardOutput;
}

TEST(Binary, ListAndInfoWriteTheirReportsAndExitCodes) {
    test::TempDir dir;
    RegistryBuilder(dir / "registry", "Example", "https://example.invalid", "MIT", "1.0.0", "2026-01-15",
                    {"iOS"}, {{"iOS", "26.0"}}, false)
        .build({RegistryItemSource("velin-core", "Core", "primitive", std::nullopt, "Tokens.", {}, {},
                                   {{"Core/Tokens.swift", "let a = 1\n"}}, {}, {}, {}, {"First."})},
               {}, std::nullopt);
    const LockedItem core{"velin-core", "1.0.0", "primitive", true, {}, std::string(64, 'a'), {}};
    test::writeFile(dir / "corvel.lock.json", RegistryJSON::encode(ProjectLock("r", {core}, {}).toJSON()));

    // No corvel.json: the registry comes from the command line; the mark is UTF-8.
    auto run = test::runProcess(CORVEL_BINARY, {"list", "--registry", "registry"}, dir.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "\xE2\x9C\x93 velin-core                 1.0.0    primitive          -\n");
    EXPECT_EQ(run.standardError, "");

    run = test::runProcess(CORVEL_BINARY, {"info", "velin-slider", "--registry", "registry"},
                           dir.path().string());
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "error: \"velin-slider\" is not in the registry.\n");
}

TEST(SignalCancellation, SigintAndSigtermCancelTheTokenWithoutEndingTheProcess) {
    // The mask is inherited by threads made later, so the waiting thread is
    // the only one that receives the two signals from here on.
    auto token = std::make_shared<CancellationToken>();
    SignalCancellation::install(token);
    EXPECT_FALSE(token->isCancelled());
    ::kill(::getpid(), SIGINT);
    for (int i = 0; i < 500 && !token->isCancelled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(token->isCancelled());
    ::kill(::getpid(), SIGTERM); // a second request changes nothing and does not end the process
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(token->isCancelled());
}

} // namespace
} // namespace corvel
