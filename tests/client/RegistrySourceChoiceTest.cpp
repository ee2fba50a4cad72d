#include <gtest/gtest.h>

#include <memory>

#include "ScriptedSource.h"
#include "client/CachingRegistrySource.h"
#include "client/CommandContext.h"
#include "client/HTTPRegistrySource.h"
#include "client/LocalDirectorySource.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

const std::string kHelp = "Run `corvel --help`.";

class SourceChoiceTest : public ::testing::Test {
  protected:
    SourceChoiceTest() {
        fs::create_directories(workspace_ / "app");
        fs::create_directories(workspace_ / "shared-registry");
    }

    CommandContext context(std::map<std::string, std::string> options = {}, std::set<std::string> flags = {},
                           std::shared_ptr<RegistrySource> sourceOverride = nullptr) const {
        ParsedArguments arguments;
        arguments.command = "list";
        arguments.options = std::move(options);
        arguments.flags = std::move(flags);
        return CommandContext(arguments, Project(workspace_ / "app"),
                              {{"CORVEL_CACHE_DIR", (workspace_ / "cache").string()}},
                              std::move(sourceOverride));
    }

    TempDir workspace_;
};

TEST_F(SourceChoiceTest, RefusesWhatIsNeitherAnHttpsRegistryNorADirectory) {
    writeFile(workspace_ / "app/registry.txt", "a file");
    const std::string longName(200, 'r');
    const auto usage = [](std::string message) { return CLIError::usage(std::move(message), kHelp); };
    const CLIError insecure("insecure_registry",
                            "The registry must be an https:// URL without credentials, or a local directory.",
                            std::nullopt, std::nullopt, ExitCode::usage);
    const auto missing = [](const std::string& shown) {
        return CLIError("registry_not_found", "The registry directory \"" + shown + "\" does not exist.",
                        std::nullopt, std::nullopt, ExitCode::notFound);
    };
    const CLIError badTimeout = usage("--timeout takes a number of seconds between 1 and 300.");
    struct Case {
        std::string registry;
        std::map<std::string, std::string> options;
        CLIError expected;
    };
    const std::vector<Case> cases{
        {"http://example.invalid/registry", {}, insecure},
        {"HTTP://example.invalid", {}, insecure},
        {"https://dev@example.invalid", {}, insecure},
        {"https://:@example.invalid", {}, insecure},
        {"https:///registry", {}, insecure},
        {"https://", {}, insecure},
        {"https://exa mple.invalid", {}, usage("\"https://exa mple.invalid\" is not a valid URL.")},
        {"https://dev:s3cret@exa mple.invalid/r",
         {},
         usage("\"https://dev:***@exa mple.invalid/r\" is not a valid URL.")},
        {"https://host:port/", {}, usage("\"https://host:port/\" is not a valid URL.")},
        // The address is parsed first, then the time-out read, then the address judged.
        {"https://exa mple.invalid",
         {{"timeout", "0"}},
         usage("\"https://exa mple.invalid\" is not a valid URL.")},
        {"http://example.invalid", {{"timeout", "0"}}, badTimeout},
        {"https://example.invalid", {{"timeout", "301"}}, badTimeout},
        {"ignored", {{"registry", "http://example.invalid"}}, insecure},
        {"missing-registry", {}, missing("missing-registry")},
        {"registry.txt", {}, missing("registry.txt")},
        {"file://" + (workspace_ / "shared-registry").string(),
         {},
         missing("file://" + (workspace_ / "shared-registry").string())},
        {"ftp://example.invalid", {}, missing("ftp://example.invalid")},
        // The prefix is compared by user-perceived characters: a mark joined to
        // the last "/" makes it another character, so these name directories.
        {"https://\u0301example.invalid", {}, missing("https://\u0301example.invalid")},
        {"HTTP://\u200d", {}, missing("HTTP://\u200d")},
        {"https://\u00e9xample.invalid", {}, usage("\"https://\u00e9xample.invalid\" is not a valid URL.")},
        {longName + "\n", {}, missing(longName.substr(0, 120))},
        {std::string("shared-registry\0x", 17), {}, missing("shared-registryx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registry);
        EXPECT_EQ(thrown<CLIError>([&] { context(c.options).client(c.registry, std::nullopt); }), c.expected);
    }
    EXPECT_FALSE(fs::exists(workspace_ / "cache")) << "checks create nothing";
}

TEST_F(SourceChoiceTest, AWebAddressGoesThroughTheCache) {
    const RegistryClient client = context().client("HTTPS://Example.invalid/registry/", "key");
    const auto* cache = dynamic_cast<const CachingRegistrySource*>(client.source.get());
    ASSERT_NE(cache, nullptr);
    const auto* upstream = dynamic_cast<const HTTPRegistrySource*>(cache->upstream().get());
    ASSERT_NE(upstream, nullptr);
    EXPECT_EQ(upstream->baseURL(), "HTTPS://Example.invalid/registry/");
    EXPECT_EQ(upstream->timeout(), 20.0);
    EXPECT_FALSE(cache->offline());
    EXPECT_EQ(cache->directory().parent_path(), workspace_ / "cache");
    EXPECT_EQ(client.identity(), "HTTPS://Example.invalid/registry");
    EXPECT_EQ(client.publicKey, "key");
    EXPECT_FALSE(fs::exists(workspace_ / "cache"));

    const RegistryClient tuned =
        context({{"timeout", "+7"}}, {"offline"}).client("https://example.invalid/registry", std::nullopt);
    const auto& offline = dynamic_cast<const CachingRegistrySource&>(*tuned.source);
    EXPECT_TRUE(offline.offline());
    EXPECT_EQ(dynamic_cast<const HTTPRegistrySource&>(*offline.upstream()).timeout(), 7.0);
    EXPECT_FALSE(tuned.isAuthenticated());
}

TEST_F(SourceChoiceTest, TheWebSourceOutlivesItsContext) {
    // Nothing listens on port 9 of the loopback address; the fetch itself
    // must still find the cancellation token alive.
    std::optional<RegistryClient> client;
    { client = context({{"timeout", "2"}}).client("https://127.0.0.1:9/registry", std::nullopt); }
    const auto error = thrown<CLIError>([&] { client->index(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->exitCode, ExitCode::network);
}

TEST_F(SourceChoiceTest, ADirectoryIsReadDirectlyRelativeToTheProject) {
    fs::create_directory_symlink(workspace_ / "shared-registry", workspace_ / "app/linked");
    for (const std::string& registry :
         std::vector<std::string>{"../shared-registry", "./../app/../shared-registry", "linked",
                                  (workspace_ / "shared-registry").string()}) {
        SCOPED_TRACE(registry);
        // --timeout and --offline mean nothing for a directory.
        const RegistryClient client = context({{"timeout", "0"}}, {"offline"}).client(registry, std::nullopt);
        const auto* local = dynamic_cast<const LocalDirectorySource*>(client.source.get());
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->root(), fs::canonical(workspace_ / "shared-registry"));
    }
    EXPECT_FALSE(fs::exists(workspace_ / "cache"));
}

TEST_F(SourceChoiceTest, OptionsWinOverTheConfiguration) {
    const RegistryClient chosen = context({{"registry", "../shared-registry"}, {"public-key", ""}})
                                      .client("https://example.invalid", "k");
    EXPECT_NE(dynamic_cast<const LocalDirectorySource*>(chosen.source.get()), nullptr);
    EXPECT_EQ(chosen.publicKey, std::optional<std::string>(""));
    EXPECT_TRUE(chosen.isAuthenticated());
}

TEST_F(SourceChoiceTest, AnInjectedSourceIsUsedAndNothingElseIsLookedAt) {
    auto injected = std::make_shared<test::ScriptedSource>();
    const auto options = std::map<std::string, std::string>{{"registry", "http://bad"}, {"timeout", "0"}};
    const RegistryClient client =
        context(options, {"offline"}, injected).client("missing-registry", "configured");
    EXPECT_EQ(client.source, injected);
    EXPECT_EQ(client.publicKey, "configured");
    EXPECT_EQ(context({{"public-key", "given"}}, {}, injected).client("x", "configured").publicKey, "given");
}

} // namespace
} // namespace corvel
