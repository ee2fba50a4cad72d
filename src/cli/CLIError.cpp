/*
 * Maps raw exit numbers back to ExitCode, builds CLIErrors from parts, from usage messages and
 * from RegistryErrors, and picks the exit code of each registry case. wrap turns whatever was
 * thrown into a CLIError: a CLIError passes through unchanged, a registry error and cancellation
 * get their own codes, and anything else becomes "unexpected" with exit code 1.
 */
#include "cli/CLIError.h"

#include <filesystem>
#include <system_error>

#include "cli/Cancellation.h"

namespace corvel {

// Any value outside the nine listed, such as 8 or 129, gives none.
std::optional<ExitCode> exitCodeFromRaw(int32_t raw) {
    switch (raw) {
    case 0:
        return ExitCode::success;
    case 1:
        return ExitCode::failure;
    case 2:
        return ExitCode::usage;
    case 3:
        return ExitCode::conflict;
    case 4:
        return ExitCode::integrity;
    case 5:
        return ExitCode::network;
    case 6:
        return ExitCode::notFound;
    case 7:
        return ExitCode::invalidData;
    case 130:
        return ExitCode::interrupted;
    default:
        return std::nullopt;
    }
}

CLIError::CLIError(std::string code_, std::string message_, std::optional<std::string> hint_,
                   std::optional<std::string> details_, ExitCode exitCode_)
    : code(std::move(code_)), message(std::move(message_)), hint(std::move(hint_)),
      details(std::move(details_)), exitCode(exitCode_) {}

CLIError::CLIError(const RegistryError& error)
    : CLIError(error.code(), error.description(), std::nullopt, std::nullopt, exitCodeFor(error)) {}

CLIError CLIError::usage(std::string message, std::optional<std::string> hint) {
    return CLIError("usage", std::move(message), std::move(hint), std::nullopt, ExitCode::usage);
}

// Bad identifiers and versions count as usage (2), missing items as not found (6), hash, size and
// signature failures as integrity (4); every other kind falls to invalid data (7).
ExitCode CLIError::exitCodeFor(const RegistryError& error) {
    using K = RegistryError::Kind;
    switch (error.kind()) {
    case K::invalidIdentifier:
    case K::invalidVersion:
        return ExitCode::usage;
    case K::unknownItem:
    case K::unknownVersion:
        return ExitCode::notFound;
    case K::hashMismatch:
    case K::sizeMismatch:
    case K::signatureMissing:
    case K::signatureInvalid:
        return ExitCode::integrity;
    default:
        return ExitCode::invalidData;
    }
}

CLIError CLIError::wrap(std::exception_ptr error) noexcept {
    const auto unexpected = [](const std::string& description) {
        return CLIError("unexpected", "Unexpected error: " + description, std::nullopt, std::nullopt,
                        ExitCode::failure);
    };
    // The outer catch takes anything thrown while an inner handler builds its reply and returns a
    // fixed message instead.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const CLIError& e) {
            return e;
        } catch (const RegistryError& e) {
            return CLIError(e);
        } catch (const Cancelled&) {
            return CLIError("interrupted", "Interrupted. No change was kept.", std::nullopt, std::nullopt,
                            ExitCode::interrupted);
        } catch (const std::filesystem::filesystem_error& e) {
            std::string text = e.code().message();
            if (!e.path1().empty())
                text += " (" + e.path1().string() + ")";
            return unexpected(text);
        } catch (const std::system_error& e) {
            return unexpected(e.code().message());
        } catch (const std::exception& e) {
            return unexpected(e.what());
        } catch (...) {
            return unexpected("unknown error");
        }
    } catch (...) {
        return CLIError("unexpected", "Unexpected error.", std::nullopt, std::nullopt, ExitCode::failure);
    }
}

} // namespace corvel
