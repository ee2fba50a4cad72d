// CommandContext::client: where the registry files of a command come from.

#include "base/UnicodeText.h"
#include "cli/CLIError.h"
#include "cli/RegistryText.h"
#include "client/CachingRegistrySource.h"
#include "client/CommandContext.h"
#include "client/HTTPRegistrySource.h"
#include "client/LocalDirectorySource.h"
#include "client/StrictURL.h"
#include "registry/FileKind.h"

namespace corvel {
namespace {

// Whether the text in lower case begins with `prefix`, compared character by
// character: a mark joined to the last "/" makes it another character.
bool beginsWith(const std::string& text, std::string_view prefix) {
    const std::string head =
        UnicodeText::characterPrefix(UnicodeText::lowercased(text), UnicodeText::characterCount(prefix));
    return UnicodeText::canonicallyEqual(head, prefix);
}

std::shared_ptr<RegistrySource> webSource(const CommandContext& context, const std::string& address) {
    if (!StrictURL::parse(address))
        throw CLIError::usage(
            "\"" + RegistryText::clip(StrictURL::maskingPassword(address), RegistryText::messageLimit) +
                "\" is not a valid URL.",
            "Run `corvel --help`.");
    const double timeout = context.timeout();
    // The source refers to the token; its deleter keeps the token alive for as
    // long as the source lives.
    const std::shared_ptr<CancellationToken> token = context.cancellation;
    std::shared_ptr<RegistrySource> upstream(new HTTPRegistrySource(address, timeout, *token),
                                             [token](RegistrySource* source) { delete source; });
    return std::make_shared<CachingRegistrySource>(
        std::move(upstream), CachingRegistrySource::defaultCacheRoot(context.environment),
        context.arguments.flag("offline"));
}

std::shared_ptr<RegistrySource> directorySource(const CommandContext& context, const std::string& registry) {
    // A text holding a NUL byte names no file.
    if (registry.find('\0') == std::string::npos) {
        const std::filesystem::path directory = (context.project.root() / registry).lexically_normal();
        if (FileKind::resolvesToDirectory(directory))
            return std::make_shared<LocalDirectorySource>(directory);
    }
    throw CLIError("registry_not_found",
                   "The registry directory \"" + RegistryText::clip(registry, RegistryText::messageLimit) +
                       "\" does not exist.",
                   std::nullopt, std::nullopt, ExitCode::notFound);
}

} // namespace

RegistryClient CommandContext::client(const std::string& registry,
                                      const std::optional<std::string>& publicKey) const {
    std::optional<std::string> key = arguments.option("public-key");
    if (!key)
        key = publicKey;
    if (sourceOverride)
        return RegistryClient(sourceOverride, std::move(key));

    const std::string text = arguments.option("registry").value_or(registry);
    if (beginsWith(text, "https://") || beginsWith(text, "http://"))
        return RegistryClient(webSource(*this, text), std::move(key));
    return RegistryClient(directorySource(*this, text), std::move(key));
}

} // namespace corvel
