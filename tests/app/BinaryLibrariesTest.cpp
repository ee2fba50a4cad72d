// Which shared objects the built program maps: libcurl (and the TLS stack it
// brings) only once a command fetches over HTTPS. The dynamic loader's own
// trace (LD_DEBUG=files) on standard error names every object it opens.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CommandFixture.h"

namespace corvel {
namespace {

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

} // namespace
} // namespace corvel
