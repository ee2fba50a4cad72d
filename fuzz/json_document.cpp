// The bounded JSON reader under every registry and project document, and the
// canonical and compact writers: what is read and written reads back equal.

#include "FuzzSupport.h"

namespace {

// Walks arrays and object members at any depth and answers true as soon as one Double is found;
// every other kind, scalar or empty container, answers false.
bool holdsDouble(const corvel::JSONValue& value) {
    using corvel::JSONValue;
    switch (value.kind()) {
    case JSONValue::Kind::Double:
        return true;
    case JSONValue::Kind::Array:
        for (const JSONValue& element : *value.arrayValue())
            if (holdsDouble(element))
                return true;
        return false;
    case JSONValue::Kind::Object:
        for (const auto& [key, member] : *value.objectValue())
            if (holdsDouble(member))
                return true;
        return false;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    // The depth scan runs on every raw input, including ones the parser goes on to refuse, and it
    // is not wrapped in accepted, so any exception from it ends the run as a crash.
    RegistryJSON::depth(bytes);
    JSONValue tree;
    if (!fuzz::accepted(
            [&] { tree = RegistryJSON::parse(bytes, "document", RegistryJSON::maximumDocumentBytes); }))
        return 0;
    // A fraction anywhere in the tree must make the canonical writer refuse with a program error,
    // and such an input ends here without the compact writer being tried.
    if (holdsDouble(tree)) {
        fuzz::require(!fuzz::accepted([&] { RegistryJSON::encode(tree); }),
                      "a fraction has no canonical form");
        return 0;
    }
    // Both outputs are read back with no size limit, because either layout may take more bytes
    // than the input did.
    for (const std::string& written : {RegistryJSON::encode(tree), RegistryJSON::encodeCompact(tree)}) {
        JSONValue again;
        fuzz::require(fuzz::accepted([&] { again = RegistryJSON::parse(written, "document", INT64_MAX); }),
                      "what the writers write reads back");
        fuzz::require(again == tree, "what the writers write reads back as the same tree");
    }
    return 0;
}
