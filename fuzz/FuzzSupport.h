#pragma once
// What the fuzz programs share: the property check that stops a run, the
// errors a reader may answer with, and the splitting of one input into
// several.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CLIError.h"
#include "registry/RegistryError.h"
#include "registry/RegistryJSON.h"

namespace corvel::fuzz {

/// Stops the run (libFuzzer keeps the input) when a property does not hold.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Runs `read`; true when it finished, false when it refused the input with
/// one of the program's own errors. Any other exception escapes and ends the
/// run as a crash: a reader of outside bytes answers with its own errors only.
template <class Read> bool accepted(Read&& read) {
    try {
        read();
        return true;
    } catch (const RegistryError&) {
        return false;
    } catch (const CLIError&) {
        return false;
    }
}

/// The pieces of `bytes` between `separator`s, at most `limit` pieces (the
/// last one keeps the rest).
inline std::vector<std::string> split(std::string_view bytes, char separator, size_t limit = SIZE_MAX) {
    std::vector<std::string> pieces;
    while (pieces.size() + 1 < limit) {
        const size_t at = bytes.find(separator);
        if (at == std::string_view::npos)
            break;
        pieces.emplace_back(bytes.substr(0, at));
        bytes.remove_prefix(at + 1);
    }
    pieces.emplace_back(bytes);
    return pieces;
}

/// A registry or project document: what decodes is checked with `validate`
/// (its refusal is fine), then written canonically, and those bytes must
/// decode to the same value.
template <class Document, class Validate>
void checkDocument(std::string_view bytes, std::string_view what, int64_t limit, Validate&& validate) {
    std::optional<Document> document;
    if (!accepted([&] { document.emplace(RegistryJSON::decode<Document>(bytes, what, limit)); }))
        return;
    accepted([&] { validate(*document); });
    const std::string written = RegistryJSON::encode(*document);
    // The canonical layout may take more bytes than the input did.
    std::optional<Document> again;
    require(accepted([&] { again.emplace(RegistryJSON::decode<Document>(written, what, INT64_MAX)); }),
            "the canonical form of a decoded document decodes");
    require(*again == *document, "the canonical form decodes to the same value");
    require(RegistryJSON::encode(*again) == written, "the canonical form is a fixed point");
}

} // namespace corvel::fuzz
