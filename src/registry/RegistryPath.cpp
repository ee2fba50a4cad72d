#include "registry/RegistryPath.h"

#include <algorithm>
#include <map>

#include "registry/RegistryError.h"
#include "registry/UnicodeText.h"

namespace corvel::RegistryPath {
namespace {

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The user-perceived characters of a path, each as a view of its bytes. In
// ASCII text every byte is one character except CR LF, which only matters after
// the control-character test has already refused it; so ASCII text needs no
// segmentation and no copy.
class Characters {
public:
    explicit Characters(std::string_view path) : ascii_(isAscii(path) ? path : std::string_view()) {
        if (ascii_.empty()) {
            owned_ = UnicodeText::characters(path);
            views_.assign(owned_.begin(), owned_.end());
        }
    }
    std::size_t size() const { return ascii_.empty() ? views_.size() : ascii_.size(); }
    std::string_view operator[](std::size_t i) const { return ascii_.empty() ? views_[i] : ascii_.substr(i, 1); }

private:
    std::string_view ascii_;
    std::vector<std::string> owned_;
    std::vector<std::string_view> views_;
};

// Characters [begin, end) of a path.
struct Piece {
    const Characters& all;
    std::size_t begin;
    std::size_t end;

    std::size_t size() const { return end - begin; }
    std::string_view front() const { return all[begin]; }
    std::string_view back() const { return all[end - 1]; }
};

// A byte below 0x80 is always a scalar of its own, even in ill-formed UTF-8, and
// every other byte belongs to a scalar of U+0080 or above (or to U+FFFD).
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Every scalar allowed in a component is ASCII, so a character passes exactly
// when each of its bytes is one of them.
bool isAllowedInComponent(std::string_view character) {
    for (const char c : character)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '_' || c == '.' || c == ' '))
            return false;
    return true;
}

// The reason the piece breaks a component rule, or null.
const char* pieceFailure(const Piece& piece) {
    if (piece.size() == 0) return "it has an empty component";
    if (piece.size() == 1 && piece.front() == ".") return "it contains \".\"";
    if (piece.size() == 2 && piece.front() == "." && piece.back() == ".") return "it contains \"..\"";
    if (piece.front() == ".") return "a component starts with a dot";
    if (piece.back() == "." || piece.back() == " " || piece.front() == " ")
        return "a component starts or ends with a space or dot";
    for (std::size_t i = piece.begin; i < piece.end; ++i)
        if (!isAllowedInComponent(piece.all[i]))
            return "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    return nullptr;
}

// The reason of the first rule the path breaks, or empty.
std::string failure(std::string_view path) {
    if (path.empty()) return "it is empty";
    if (path.size() > maximumLength) return "it is longer than " + std::to_string(maximumLength) + " bytes";
    const Characters all(path);
    if (all[0] == "/" || all[0] == "~") return "it is absolute";
    if (path.find('\\') != std::string_view::npos) return "it contains a backslash";
    for (const char c : path)
        if (isControl(static_cast<unsigned char>(c))) return "it contains a control character";
    if (path.find(':') != std::string_view::npos) return "it contains a colon";

    std::size_t depth = 1;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == "/") ++depth;
    if (depth > maximumDepth) return "it is nested more than " + std::to_string(maximumDepth) + " levels";
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != "/") continue;
        if (const char* reason = pieceFailure(Piece{all, begin, i})) return reason;
        begin = i + 1;
    }
    return {};
}

} // namespace

bool isValidIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    if (text.front() == '-' || text.back() == '-') return false;
    if (text.find("--") != std::string_view::npos) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

void validateIdentifier(std::string_view text) {
    if (!isValidIdentifier(text)) throw RegistryError::invalidIdentifier(std::string(text));
}

void validate(std::string_view path) {
    auto reason = failure(path);
    if (!reason.empty()) throw RegistryError::unsafePath(std::string(path), std::move(reason));
}

void validateSet(const std::vector<std::string>& paths) {
    std::map<std::string, const std::string*> byKey;
    for (const auto& path : paths) {
        validate(path);
        const auto [earlier, inserted] = byKey.emplace(collisionKey(path), &path);
        if (!inserted) throw RegistryError::pathCollision(*earlier->second, path);
    }
    for (const auto& path : paths) {
        const auto parts = components(path);
        std::string run;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (i > 0) run += '/';
            run += parts[i];
            const auto file = byKey.find(collisionKey(run));
            if (file != byKey.end()) throw RegistryError::pathCollision(*file->second, path);
        }
    }
}

std::string collisionKey(std::string_view path) { return UnicodeText::lowercased(path); }

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace corvel::RegistryPath
