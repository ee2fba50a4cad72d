#include "base/JSONReader.h"

#include <new>
#include <simdjson.h>

#include "base/JSONError.h"

namespace corvel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The parser has already checked the text, and its depth limit bounds the
// recursion.
JSONValue treeOf(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        const simdjson::dom::array children(element);
        JSONValue::Array elements;
        elements.reserve(children.size());
        for (simdjson::dom::element child : children) {
            elements.push_back(treeOf(child));
        }
        return JSONValue(std::move(elements));
    }
    case Type::OBJECT: {
        JSONValue::Object members;
        for (simdjson::dom::key_value_pair member : simdjson::dom::object(element)) {
            // Of two members with the same key the first is kept (and the
            // later one is not even converted).
            // Keys mostly come in ascending order: then the place is the end.
            const auto place = members.empty() || members.rbegin()->first < member.key
                                   ? members.end()
                                   : members.lower_bound(member.key);
            if (place == members.end() || place->first != member.key) {
                members.emplace_hint(place, std::string(member.key), treeOf(member.value));
            }
        }
        return JSONValue(std::move(members));
    }
    case Type::INT64:
        return JSONValue(int64_t(element));
    case Type::UINT64:
        // Plain digits past the signed range: no integer field can take them.
        return JSONValue::number(static_cast<double>(uint64_t(element)));
    case Type::DOUBLE:
        return JSONValue::number(double(element));
    case Type::STRING:
        return JSONValue(std::string_view(element));
    case Type::BOOL:
        return JSONValue(bool(element));
    case Type::NULL_VALUE:
        break;
    }
    return JSONValue();
}

} // namespace

JSONValue JSONReader::parse(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The parser copies the text into a padded buffer; never hand it a null pointer.
    const char* text = bytes.empty() ? "" : bytes.data();
    const simdjson::error_code error = parser.parse(text, bytes.size()).get(root);
    if (error == simdjson::MEMALLOC) {
        throw std::bad_alloc();
    }
    if (error != simdjson::SUCCESS) {
        throw JSONError(JSONError::Reason::invalid);
    }
    return treeOf(root);
}

} // namespace corvel
