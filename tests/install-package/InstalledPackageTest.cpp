// The installed package, used as an application developer uses it: this build
// installed into a temporary prefix, then the separate project of
// tests/install-package/consumer configured with find_package against that
// prefix, built, installed into its bin/ and run from another directory.

#include "support/Subprocess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvel {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = CORVEL_SOURCE_DIR;
const fs::path themeFile = sourceDir / "examples" / "registry" / "themes" / "harbor.json";

/// The arguments that configure a project against the prefix, with this
/// build's compiler, build type and sanitizer flags.
std::vector<std::string> configureArguments(const fs::path& source, const fs::path& build,
                                            const fs::path& prefix) {
    const std::string flags = CORVEL_CONSUMER_FLAGS;
    return {"-S",
            source.string(),
            "-B",
            build.string(),
            "-DCMAKE_PREFIX_PATH=" + prefix.string(),
            "-DCMAKE_INSTALL_PREFIX=" + prefix.string(),
            "-DCMAKE_BUILD_TYPE=" CORVEL_BUILD_TYPE,
            "-DCMAKE_CXX_COMPILER=" CORVEL_CXX_COMPILER,
            "-DCMAKE_CXX_FLAGS=" + flags,
            "-DCMAKE_EXE_LINKER_FLAGS=" + flags};
}

class InstalledPackage : public ::testing::Test {
  protected:
    /// Installs and builds once for every test of the suite. The first step
    /// that fails is reported here with the end of its output, and every test
    /// fails naming it.
    static void SetUpTestSuite() {
        work = std::make_unique<test::TempDir>();
        const fs::path prefix = *work / "prefix";
        const fs::path consumerBuild = *work / "consumer-build";
        const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
            {"installing this build", {"--install", CORVEL_BUILD_DIR, "--prefix", prefix.string()}},
            {"configuring the consumer",
             configureArguments(sourceDir / "tests" / "install-package" / "consumer", consumerBuild, prefix)},
            {"building the consumer", {"--build", consumerBuild.string()}},
            {"installing the consumer", {"--install", consumerBuild.string()}},
        };
        for (const auto& [step, arguments] : steps) {
            const test::ProcessResult result = test::runProcess(CORVEL_CMAKE, arguments);
            if (result.exitCode != 0) {
                failedStep = step;
                const std::string output = result.standardOutput + result.standardError;
                ADD_FAILURE() << step << " failed:\n"
                              << output.substr(output.size() - std::min<std::size_t>(output.size(), 8192));
                return;
            }
        }
    }

    static void TearDownTestSuite() { work.reset(); }

    void SetUp() override { ASSERT_EQ(failedStep, "") << "failed while setting up the suite"; }

    static fs::path prefix() { return *work / "prefix"; }

    /// Runs a program of the prefix's bin/ from a directory of its own, far from the prefix.
    static test::ProcessResult runInstalled(const std::string& name,
                                            const std::vector<std::string>& arguments) {
        const test::TempDir elsewhere;
        return test::runProcess((prefix() / "bin" / name).string(), arguments, elsewhere.path().string());
    }

    static std::unique_ptr<test::TempDir> work;
    static std::string failedStep;
};

std::unique_ptr<test::TempDir> InstalledPackage::work;
std::string InstalledPackage::failedStep;

// The application finds the bundle beside its own bin/, wherever it is run from,
// and links everything the kit needs (ICU through the theme's validation,
// simdjson through its reading) by find_package alone.
TEST_F(InstalledPackage, AnInstalledApplicationPrintsFrenchAndRoundTripsATheme) {
    const test::ProcessResult result = runInstalled("velin_hello", {themeFile.string()});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "Réessayer\nharbor (Harbor): decoded, encoded and decoded again unchanged\n");
}

TEST_F(InstalledPackage, InstalledCorvelRunsFromItsBin) {
    const test::ProcessResult result = runInstalled("corvel", {"--version"});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "corvel " CORVEL_VERSION "\n");
}

// Every installed header compiles with nothing but the package: none includes
// a header that was left out of the prefix. The package also answers a request
// for this exact version.
TEST_F(InstalledPackage, EveryInstalledHeaderCompilesAgainstThePackageAlone) {
    const fs::path include = prefix() / "include" / "corvel";
    std::string includes;
    for (const auto& entry : fs::recursive_directory_iterator(include))
        if (entry.is_regular_file())
            includes += "#include \"" + fs::relative(entry.path(), include).generic_string() + "\"\n";
    ASSERT_NE(includes, "");

    const fs::path project = *work / "every-header";
    test::writeFile(project / "CMakeLists.txt",
                    "cmake_minimum_required(VERSION 3.25)\n"
                    "project(every_header LANGUAGES CXX)\n"
                    "find_package(corvel-kit " CORVEL_VERSION " EXACT CONFIG REQUIRED)\n"
                    "add_library(every_header OBJECT every_header.cpp)\n"
                    "target_link_libraries(every_header PRIVATE corvel::kit)\n");
    test::writeFile(project / "every_header.cpp", includes);
    const fs::path build = *work / "every-header-build";
    const test::ProcessResult configured =
        test::runProcess(CORVEL_CMAKE, configureArguments(project, build, prefix()));
    ASSERT_EQ(configured.exitCode, 0) << configured.standardOutput << configured.standardError;
    const test::ProcessResult built = test::runProcess(CORVEL_CMAKE, {"--build", build.string()});
    EXPECT_EQ(built.exitCode, 0) << built.standardOutput << built.standardError;
}

} // namespace
} // namespace corvel
