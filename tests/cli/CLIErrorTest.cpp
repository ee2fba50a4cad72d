/*
 * Checks the CLI error layer. ExitCode accepts exactly nine raw values and round-trips them.
 * CLIError::wrap turns any captured exception into a CLIError: its own errors unchanged, Cancelled
 * into an interrupted error, other exceptions and non-exception values into "unexpected" failures.
 * Registry errors keep their code and description and take an exit code chosen by their case. A
 * usage error has the code "usage" and the usage exit code.
 */
#include "cli/CLIError.h"

#include <gtest/gtest.h>

#include <system_error>

#include "cli/Cancellation.h"

namespace corvel {
namespace {

TEST(ExitCode, AcceptsExactlyTheNineValues) {
    // Scans -1 through 299; only 0 to 7 and 130 may convert, and each accepted value must convert
    // back to the same number.
    for (int32_t raw = -1; raw < 300; ++raw) {
        const auto code = exitCodeFromRaw(raw);
        const bool known = (raw >= 0 && raw <= 7) || raw == 130;
        EXPECT_EQ(code.has_value(), known) << raw;
        if (code) {
            EXPECT_EQ(rawValue(*code), raw);
        }
    }
}

TEST(CLIError, WrapNormalisesEveryKindOfError) {
    const CLIError own("x_y", "Own.", std::nullopt, std::nullopt, ExitCode::conflict);
    // Wrapping a CLIError returns it as it was, exit code included.
    EXPECT_EQ(CLIError::wrap(std::make_exception_ptr(own)), own);

    const CLIError cancelled = CLIError::wrap(std::make_exception_ptr(Cancelled()));
    EXPECT_EQ(cancelled, CLIError("interrupted", "Interrupted. No change was kept.", std::nullopt,
                                  std::nullopt, ExitCode::interrupted));

    // A std::system_error has no mapping of its own and becomes an "unexpected" failure.
    const CLIError platform =
        CLIError::wrap(std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error))));
    EXPECT_EQ(platform.code, "unexpected");
    // rfind at position 0 returns 0 only when the message starts with the prefix.
    EXPECT_EQ(platform.message.rfind("Unexpected error: ", 0), 0u);
    EXPECT_EQ(platform.exitCode, ExitCode::failure);

    // Even a thrown int, which is not an exception type, is wrapped rather than escaping.
    const CLIError odd = CLIError::wrap(std::make_exception_ptr(42));
    EXPECT_EQ(odd.code, "unexpected");
    EXPECT_EQ(odd.exitCode, ExitCode::failure);
}

TEST(CLIError, RegistryErrorsKeepCodeAndMessageAndTakeTheirCaseExitCode) {
    // Invalid identifiers and versions map to usage, unknown items and versions to notFound, hash,
    // size and signature problems to integrity, and every other case shown to invalidData.
    const std::pair<RegistryError, ExitCode> cases[] = {
        {RegistryError::invalidIdentifier("X"), ExitCode::usage},
        {RegistryError::invalidVersion("1"), ExitCode::usage},
        {RegistryError::unknownItem("a"), ExitCode::notFound},
        {RegistryError::unknownVersion("a", "1.0.0"), ExitCode::notFound},
        {RegistryError::hashMismatch("p", "a", "b"), ExitCode::integrity},
        {RegistryError::sizeMismatch("p", 1, 2), ExitCode::integrity},
        {RegistryError::signatureMissing(), ExitCode::integrity},
        {RegistryError::signatureInvalid(), ExitCode::integrity},
        {RegistryError::unsafePath("p", "r"), ExitCode::invalidData},
        {RegistryError::pathCollision("a", "b"), ExitCode::invalidData},
        {RegistryError::tooLarge("w", 2, 1), ExitCode::invalidData},
        {RegistryError::tooDeep("w", 12), ExitCode::invalidData},
        {RegistryError::malformed("w", "d."), ExitCode::invalidData},
        {RegistryError::unsupportedSchema("w", 2), ExitCode::invalidData},
        {RegistryError::invalidManifest("a", "d."), ExitCode::invalidData},
        {RegistryError::dependencyCycle({"a", "a"}), ExitCode::invalidData},
        {RegistryError::invalidKey("k."), ExitCode::invalidData},
        {RegistryError::immutableVersion("a", "1.0.0"), ExitCode::invalidData},
    };
    for (const auto& [error, exit] : cases) {
        SCOPED_TRACE(error.code());
        EXPECT_EQ(CLIError::wrap(std::make_exception_ptr(error)),
                  CLIError(error.code(), error.description(), std::nullopt, std::nullopt, exit));
    }
}

TEST(CLIError, UsageHasNoDetails) {
    // A usage error built with no hint has code "usage" and exit code usage.
    const CLIError e = CLIError::usage("Bad.", std::nullopt);
    EXPECT_EQ(e, CLIError("usage", "Bad.", std::nullopt, std::nullopt, ExitCode::usage));
}

} // namespace
} // namespace corvel
