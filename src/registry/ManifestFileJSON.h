#pragma once
// The JSON form of a file record ("path", "sha256", "bytes"), shared by
// manifests and the lock file.

#include <vector>

#include "base/JSONValue.h"
#include "registry/JSONDecoder.h"
#include "registry/ManifestFile.h"

namespace corvel::ManifestFileJSON {

/// Reads "path", "sha256" and "bytes", in that order.
ManifestFile decode(const JSONDecoder& json);
JSONValue toJSON(const ManifestFile& file);

/// The member `key` of `json` read as a list of file records ("files.[2].bytes" in errors).
std::vector<ManifestFile> requiredList(const JSONDecoder& json, std::string_view key);
JSONValue listToJSON(const std::vector<ManifestFile>& files);

} // namespace corvel::ManifestFileJSON
