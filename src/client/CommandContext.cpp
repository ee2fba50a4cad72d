/*
 * Builds the value handed to a command and reads its --timeout option. The constructor moves every
 * argument in and makes a fresh cancellation token when none is given, so `cancellation` is never
 * null. `timeout` parses the option with a strict reader that accepts only an optional sign
 * followed by ASCII digits that fit 64 bits.
 */
#include "client/CommandContext.h"

#include <charconv>

#include "cli/CLIError.h"

namespace corvel {

CommandContext::CommandContext(ParsedArguments arguments_, Project project_,
                               std::map<std::string, std::string> environment_,
                               std::shared_ptr<RegistrySource> sourceOverride_,
                               std::optional<int64_t> failAfterChanges_,
                               std::shared_ptr<CancellationToken> cancellation_)
    : arguments(std::move(arguments_)), project(std::move(project_)), environment(std::move(environment_)),
      sourceOverride(std::move(sourceOverride_)), failAfterChanges(failAfterChanges_),
      cancellation(cancellation_ ? std::move(cancellation_) : std::make_shared<CancellationToken>()) {}

namespace {

// An optional sign and one or more ASCII digits, fitting a 64-bit integer.
std::optional<int64_t> readWholeNumber(const std::string& text) {
    std::string_view digits = text;
    bool negative = false;
    // The sign is taken off first, so "+" or "-" alone leaves no digits and is refused below.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    // This scan runs before from_chars, so spaces, a decimal point or a second sign, as in "20.5"
    // or "--3", are refused outright.
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // The digits are read as an unsigned magnitude so that "-9223372036854775808", whose magnitude
    // is INT64_MAX + 1, still parses; the two checks below apply the sign's own limit.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (!negative && magnitude > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    if (negative && magnitude > static_cast<uint64_t>(INT64_MAX) + 1)
        return std::nullopt;
    // 0 - magnitude wraps in unsigned arithmetic, so a magnitude of 2^63 becomes INT64_MIN after
    // the cast.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

} // namespace

double CommandContext::timeout() const {
    const auto value = arguments.option("timeout");
    if (!value)
        return 20;
    const auto seconds = readWholeNumber(*value);
    // "0", "301", "-5" and "abc" all end in the same usage error; the accepted range is 1 to 300
    // inclusive.
    if (!seconds || *seconds < 1 || *seconds > 300)
        throw CLIError::usage("--timeout takes a number of seconds between 1 and 300.",
                              "Run `corvel --help`.");
    return static_cast<double>(*seconds);
}

} // namespace corvel
