#include <gtest/gtest.h>

#include <memory>

#include "ScriptedSource.h"
#include "client/LocalDirectorySource.h"
#include "client/RegistryClient.h"
#include "kit/VelinThemeCodec.h"
#include "registry/RegistryBuilder.h"
#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

VelinTheme ocean() {
    VelinTheme theme("ocean", "Ocean", "Deep blues.");
    theme.light.set(VelinColorToken::primary, VelinRGBA::fromRGB(0x0B5CAD));
    theme.dark.set(VelinColorToken::primary, VelinRGBA::fromRGB(0x7CB8F2));
    return theme;
}

// A registry published by the builder with four themes, one of them valid.
class ClientThemeTest : public ::testing::Test {
  protected:
    ClientThemeTest() {
        RegistryBuilder(registryDir_.path(), "Example", "https://example.invalid", "MIT", "1.0.0",
                        "2026-01-15", {"iOS"}, {{"iOS", "26.0"}}, false)
            .build({},
                   {RegistryThemeSource("ocean", "Ocean", "Deep blues.", oceanBytes_),
                    RegistryThemeSource("listed-array", "Array", "Not a theme.", "[]"),
                    RegistryThemeSource("bad-colour", "Bad", "Bad colour.",
                                        R"({"id":"bad-colour","name":"Bad","light":{"primary":"#12"}})"),
                    RegistryThemeSource("huge", "Huge", "Too large.", std::string(262'145, ' '))},
                   std::nullopt);
    }

    RegistryClient local() const {
        return RegistryClient(std::make_shared<LocalDirectorySource>(registryDir_.path()), std::nullopt);
    }

    test::TempDir registryDir_;
    const std::string oceanBytes_ = VelinThemeCodec::encode(ocean());
};

TEST_F(ClientThemeTest, ReadsAVerifiedThemeWithItsExactBytesAndRecord) {
    const RegistryClient client = local();
    const RegistryIndex index = client.index();
    for (const auto& version : {std::optional<std::string>(), std::optional<std::string>("1.0.0")}) {
        const auto fetched = client.theme("ocean", version, index);
        EXPECT_EQ(fetched.theme, ocean());
        EXPECT_EQ(fetched.data, oceanBytes_);
        EXPECT_EQ(fetched.version, *index.theme("ocean")->version("1.0.0"));
    }
}

TEST_F(ClientThemeTest, AFileTheCodecRefusesIsInvalidTheme) {
    const RegistryClient client = local();
    const RegistryIndex index = client.index();
    const auto invalidTheme = [](const std::string& message) {
        return CLIError("invalid_theme", message, std::nullopt, std::nullopt, ExitCode::invalidData);
    };
    EXPECT_EQ(reportedError([&] { client.theme("listed-array", std::nullopt, index); }),
              invalidTheme("Theme \"listed-array\": The theme file is not a JSON object."));
    EXPECT_EQ(
        reportedError([&] { client.theme("bad-colour", std::nullopt, index); }),
        invalidTheme("Theme \"bad-colour\": The theme file cannot be read: light.primary: Invalid colour "
                     "\"#12\": expected #RGB, #RRGGBB or #RRGGBBAA."));
    // Refused by the source's limit before the codec sees it.
    const auto tooLarge = reportedError([&] { client.theme("huge", std::nullopt, index); });
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->code, "too_large");
    EXPECT_EQ(tooLarge->exitCode, ExitCode::invalidData);
}

TEST_F(ClientThemeTest, LookUpFailuresFetchNothing) {
    const RegistryIndex index = local().index();
    auto source = std::make_shared<test::ScriptedSource>();
    const RegistryClient client(source, std::nullopt);
    EXPECT_EQ(thrown<RegistryError>([&] { client.theme("Ocean", std::nullopt, index); }),
              RegistryError::invalidIdentifier("Ocean"));
    EXPECT_EQ(thrown<RegistryError>([&] { client.theme("forest", std::nullopt, index); }),
              RegistryError::unknownItem("forest"));
    EXPECT_EQ(thrown<RegistryError>([&] { client.theme("ocean", "2.0.0", index); }),
              RegistryError::unknownVersion("ocean", "2.0.0"));
    EXPECT_TRUE(source->fetched.empty());
}

TEST_F(ClientThemeTest, AThemeFileChangedAfterPublishingIsAHashMismatch) {
    const RegistryClient client = local();
    const RegistryIndex index = client.index();
    const std::string path = index.theme("ocean")->version("1.0.0")->path;
    test::writeFile(registryDir_.path() / path, oceanBytes_ + " ");
    const auto error = reportedError([&] { client.theme("ocean", std::nullopt, index); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "hash_mismatch");
    EXPECT_EQ(error->exitCode, ExitCode::integrity);
}

} // namespace
} // namespace corvel
