// Which shared objects the built program maps: libcurl (and the TLS stack it
// brings) only once a command fetches over HTTPS. The dynamic loader's own
// trace (LD_DEBUG=files) on standard error names every object it opens.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandFixture.h"
#include "registry/RegistryHash.h"
#include "support/TestSupport.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> tracing = {{"LD_DEBUG", "files"}};

TEST(BinaryLibraries, OnlyAnHttpsFetchLoadsLibcurl) {
    test::CommandFixture f;
    f.publish("1.0.0", {test::component("velin-button", {{"Button/Button.swift", "struct B {}\n"}})});

    const std::vector<std::vector<std::string>> local = {{"--version"},
                                                         {"--help"},
                                                         {"init", "--registry", "../registry"},
                                                         {"add", "velin-button"},
                                                         {"update"}};
    for (const auto& arguments : local) {
        const test::ProcessResult run = test::runBinary(arguments, f.project, tracing, f.temp.path());
        EXPECT_EQ(run.exitCode, 0) << arguments.front() << run.standardError;
        EXPECT_NE(run.standardError.find("file=libsimdjson"), std::string::npos)
            << "the loader trace is missing: " << run.standardError;
        EXPECT_EQ(run.standardError.find("libcurl"), std::string::npos) << arguments.front();
    }

    // Nothing listens on port 1: the fetch fails as unreachable after loading libcurl.
    const test::ProcessResult https = test::runBinary(
        {"add", "velin-button", "--registry", "https://127.0.0.1:1/registry"}, f.project,
        {{"LD_DEBUG", "files"}, {"CORVEL_CACHE_DIR", (f.temp / "cache").string()}, {"NO_PROXY", "*"}},
        f.temp.path());
    EXPECT_EQ(https.exitCode, 5);
    EXPECT_NE(https.standardError.find("file=libcurl.so.4"), std::string::npos);
    EXPECT_NE(https.standardError.find("error: Network error: the registry is unreachable (7).\n"),
              std::string::npos)
        << https.standardError;
}

TEST(BinaryLibraries, ALibcurlThatCannotBeLoadedIsNoNetworkFailure) {
    test::CommandFixture f;
    f.publish("1.0.0", {test::component("velin-button", {{"Button/Button.swift", "struct B {}\n"}})});
    const std::string registry = "https://127.0.0.1:1/registry";
    // The registry's index in the cache, as an earlier fetch would have left it.
    const fs::path cache = f.temp / "cache";
    test::writeFile(cache / RegistryHash::sha256(registry).substr(0, 16) / "registry.json",
                    test::readFile(f.registry / "registry.json"));
    // A file by libcurl's name that the loader finds first and cannot load.
    const fs::path libraries = f.temp / "libraries";
    test::writeFile(libraries / "libcurl.so.4", "");
    const std::map<std::string, std::string> environment = {
        {"CORVEL_CACHE_DIR", cache.string()}, {"LD_LIBRARY_PATH", libraries.string()}, {"NO_PROXY", "*"}};
    const std::string message =
        "The HTTPS library could not be loaded: " + (libraries / "libcurl.so.4").string() +
        ": file too short.";

    // Its own error, and not the cached index served as if the registry were only unreachable.
    test::ProcessResult run =
        test::runBinary({"list", "--registry", registry}, f.project, environment, f.temp.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "error: " + message +
                  "\nhint: Install libcurl (libcurl.so.4) to reach an HTTPS registry, or use "
                  "a registry in a local directory.\n");

    ASSERT_EQ(
        test::runBinary({"init", "--registry", registry}, f.project, environment, f.temp.path()).exitCode, 0);
    run = test::runBinary({"doctor"}, f.project, environment, f.temp.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.standardOutput.find("\u2717 registry                 " + message + "\n"), std::string::npos)
        << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("\nProblems were found.\n"), std::string::npos);
}

} // namespace
} // namespace corvel
