#pragma once
// Everything read from a registry passes through this interface: a
// registry-relative path and a byte limit in, the file's bytes out.

#include <cstdint>
#include <string>

namespace corvel {

class RegistrySource {
  public:
    virtual ~RegistrySource() = default;

    /// A stable name of the registry behind the source.
    virtual std::string identity() const = 0;

    /// The whole content of the registry file at `path` ("registry.json",
    /// "components/<id>/<version>/manifest.json"), refused when larger than
    /// `limit` bytes. Throws `RegistryError` for a path that breaks the
    /// safe-path rules, `CLIError` for every other failure, `Cancelled` when
    /// the command was cancelled. A missing file and an unreachable registry
    /// are reported as client/FetchFailure.h describes.
    virtual std::string fetch(const std::string& path, int64_t limit) = 0;
};

} // namespace corvel
