// The executable's start-up: SIGINT and SIGTERM become a cancellation request,
// a closed pipe is a failed write rather than a signal, one command line is
// run, its report is written, and the process exits with its code.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CLI.h"
#include "app/OutcomeDelivery.h"
#include "app/Rendering.h"
#include "app/SignalCancellation.h"
#include "base/UnicodeText.h"

extern char** environ;

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        if (!eq)
            continue;
        result.emplace(std::string(*entry, static_cast<std::size_t>(eq - *entry)), std::string(eq + 1));
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    auto cancellation = std::make_shared<corvel::CancellationToken>();
    corvel::SignalCancellation::install(cancellation);
    corvel::OutcomeDelivery::ignoreClosedPipes();

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(corvel::UnicodeText::repair(argv[i]));

    corvel::CLIOutcome outcome;
    std::vector<char> buffer(4096);
    const char* cwd = nullptr;
    while ((cwd = ::getcwd(buffer.data(), buffer.size())) == nullptr && errno == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (cwd == nullptr) {
        // Nothing can run without a project directory; reported like any other failure.
        const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
        outcome =
            corvel::CLI::failure(corvel::CLIError("unexpected",
                                                  "Unexpected error: the current directory cannot be read (" +
                                                      std::string(std::strerror(errno)) + ").",
                                                  std::nullopt, std::nullopt, corvel::ExitCode::failure),
                                 json);
    } else {
        outcome = corvel::CLI::run(arguments, std::filesystem::path(cwd), environment(), nullptr,
                                   std::nullopt, cancellation);
    }

    std::exit(corvel::OutcomeDelivery::deliver(outcome, STDOUT_FILENO, STDERR_FILENO));
}
