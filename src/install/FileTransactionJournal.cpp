// The journal's text: one compact JSON object, written through the program's
// JSON writer and read back through its bounded reader.

#include <algorithm>
#include <cstdint>

#include "base/JSONValue.h"
#include "install/FileTransaction.h"
#include "registry/RegistryError.h"
#include "registry/RegistryHash.h"
#include "registry/RegistryJSON.h"

namespace corvel {

std::string FileTransaction::Journal::encodeEntry(const Entry& entry) {
    JSONValue::Object member{{"path", entry.path}, {"action", std::string(rawValue(entry.action))}};
    if (entry.backup)
        member.emplace("backup", *entry.backup);
    if (entry.sha256)
        member.emplace("sha256", *entry.sha256);
    return RegistryJSON::encodeCompact(JSONValue(std::move(member)));
}

std::string FileTransaction::Journal::encodeList(std::string_view entries) {
    // The text of an object whose one member, "entries", is the list.
    std::string text;
    // 14 is the length of the text around the entries: 12 for the opening text and 2 for the
    // closing "]}".
    text.reserve(entries.size() + 14);
    return text.append("{\"entries\":[").append(entries).append("]}");
}

std::string FileTransaction::Journal::encode() const {
    // Entries are joined by "," just as commit appends them one at a time, so both give the same
    // text for the same entries.
    std::string list;
    for (const Entry& entry : entries) {
        if (!list.empty())
            list += ',';
        list += encodeEntry(entry);
    }
    return encodeList(list);
}

std::string FileTransaction::Journal::encodeSealed() const {
    std::string text = encode();
    const std::string seal = RegistryHash::sha256(text);
    // The seal hashes the unsealed text; dropping its final "}" lets the member be appended, so
    // "{"entries":[]}" becomes "{"entries":[],"sha256":"<64 hex digits>"}".
    text.pop_back(); // the closing brace
    return text.append(",\"sha256\":\"").append(seal).append("\"}");
}

bool FileTransaction::Journal::isSealedBy(const std::string& seal) const {
    // Hashes a fresh encoding rather than the bytes read, so the seal holds only while the decoded
    // entries encode back to exactly the text that was sealed.
    return RegistryHash::sha256(encode()) == seal;
}

bool FileTransaction::Journal::hasChecksums() const {
    // An empty journal has no checksums.
    return std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.sha256; });
}

namespace {

// Only 64 lower-case hexadecimal digits are a checksum this program writes.
bool readChecksum(const JSONValue* member, std::optional<std::string>& into) {
    if (member == nullptr || member->kind() == JSONValue::Kind::Null)
        return true;
    if (member->stringValue() == nullptr || !RegistryHash::isSHA256(*member->stringValue()))
        return false;
    into = *member->stringValue();
    return true;
}

} // namespace

std::optional<FileTransaction::Journal> FileTransaction::Journal::decode(std::string_view bytes,
                                                                         std::optional<std::string>* seal) {
    JSONValue document;
    try {
        // Bounded by the input's own size; a parse error means the bytes are not a journal rather
        // than an exception.
        document = RegistryJSON::parse(bytes, "journal.json", static_cast<std::int64_t>(bytes.size()));
    } catch (const RegistryError&) {
        return std::nullopt;
    }
    const JSONValue* list = document["entries"];
    if (list == nullptr || list->arrayValue() == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    if (!readChecksum(document["sha256"], found))
        return std::nullopt;
    Journal journal;
    for (const JSONValue& item : *list->arrayValue()) {
        const JSONValue* path = item["path"];
        const JSONValue* action = item["action"];
        const JSONValue* backup = item["backup"];
        const JSONValue* sha256 = item["sha256"];
        if (path == nullptr || path->stringValue() == nullptr || action == nullptr ||
            action->stringValue() == nullptr)
            return std::nullopt;
        const auto kind = fromRawValue<FileChange::Action>(*action->stringValue());
        // Only the action texts in RawValues, "write" or "delete", are accepted.
        if (!kind)
            return std::nullopt;
        Entry entry{*path->stringValue(), *kind, std::nullopt};
        // A null backup counts as no backup.
        if (backup != nullptr && backup->kind() != JSONValue::Kind::Null) {
            if (backup->stringValue() == nullptr)
                return std::nullopt;
            entry.backup = *backup->stringValue();
        }
        if (!readChecksum(sha256, entry.sha256))
            return std::nullopt;
        journal.entries.push_back(std::move(entry));
    }
    // Set only on success, so a rejected journal leaves the caller's seal untouched.
    if (seal != nullptr)
        *seal = std::move(found);
    return journal;
}

} // namespace corvel
