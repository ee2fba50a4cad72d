/*
 * Encodes a JSON value in JSONWriter's pretty or compact layout, with one helper that turns any
 * JSONError from the writer into RegistryError::malformed, so callers of both encoders see only
 * registry errors.
 */
#include "registry/RegistryJSON.h"

#include "base/JSONError.h"
#include "base/JSONWriter.h"
#include "registry/RegistryError.h"

namespace corvel {
namespace {

std::string written(const JSONValue& value, JSONWriter::Layout layout) {
    try {
        return JSONWriter::write(value, layout);
    } catch (const JSONError&) {
        throw RegistryError::malformed("value", "it could not be encoded.");
    }
}

} // namespace

std::string RegistryJSON::encode(const JSONValue& value) {
    return written(value, JSONWriter::Layout::pretty);
}

std::string RegistryJSON::encodeCompact(const JSONValue& value) {
    return written(value, JSONWriter::Layout::compact);
}

} // namespace corvel
