// The address of an https registry: the first line is the address, the second
// a registry path. An address that splits is its parts put together again; a
// base the HTTPS source accepts gives, for every safe path, an address with the
// same scheme, host, port, query and fragment.

#include "FuzzSupport.h"
#include "cli/Cancellation.h"
#include "client/HTTPRegistrySource.h"
#include "client/StrictURL.h"
#include "registry/RegistryPath.h"

namespace {

std::string joined(const corvel::URLParts& parts) {
    std::string text = parts.scheme + ":";
    if (parts.hasAuthority) {
        text += "//";
        if (parts.userInfo)
            text += *parts.userInfo + "@";
        text += parts.host;
        if (parts.port)
            text += ":" + *parts.port;
    }
    text += parts.path;
    if (parts.query)
        text += "?" + *parts.query;
    if (parts.fragment)
        text += "#" + *parts.fragment;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    const auto lines = fuzz::split(fuzz::bytesOf(data, size), '\n', 2);
    const std::string& address = lines[0];
    StrictURL::maskingPassword(address);
    const auto parts = StrictURL::parse(address);
    if (!parts)
        return 0;
    fuzz::require(joined(*parts) == address, "an address is its parts put together");
    fuzz::require(StrictURL::scheme(address) == parts->scheme, "the scheme is found alike");

    static const CancellationToken never;
    std::optional<HTTPRegistrySource> source;
    if (!fuzz::accepted([&] { source.emplace(address, 20.0, never); }))
        return 0;
    fuzz::require(StrictURL::isHTTPS(parts->scheme) && !parts->host.empty() && !parts->userInfo,
                  "only https with a host and no user information is a registry");
    fuzz::require(!source->identity().ends_with('/'), "the identity has no trailing slash");
    if (lines.size() < 2 || !fuzz::accepted([&] { RegistryPath::validate(lines[1]); }))
        return 0;
    const auto target = StrictURL::parse(source->addressOf(lines[1]));
    fuzz::require(target.has_value(), "the address of a registry path is an address");
    fuzz::require(target->scheme == parts->scheme && target->hasAuthority && target->host == parts->host &&
                      target->port == parts->port && !target->userInfo && target->query == parts->query &&
                      target->fragment == parts->fragment,
                  "the address of a registry path stays on the registry's server");
    fuzz::require(target->path.ends_with(RegistryPath::components(lines[1]).back()) ||
                      target->path.find('%') != std::string::npos,
                  "the address of a registry path ends with its last component");
    return 0;
}
