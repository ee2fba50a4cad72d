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

// The user-perceived characters of a path. In ASCII text every byte is one
// character except CR LF, which only matters after the control-character test
// has already refused it.
class Characters {
public:
    explicit Characters(std::string_view path) {
        if (isAscii(path)) {
            for (std::size_t i = 0; i < path.size(); ++i) views_.push_back(path.substr(i, 1));
        } else {
            owned_ = UnicodeText::characters(path);
            for (const auto& c : owned_) views_.emplace_back(c);
        }
    }
    const std::vector<std::string_view>& all() const { return views_; }

private:
    std::vector<std::string> owned_;
    std::vector<std::string_view> views_;
};

using Piece = std::vector<std::string_view>;

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

bool isAllowedInComponent(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'+' ||
           c == U'-' || c == U'_' || c == U'.' || c == U' ';
}

// The reason the piece breaks a component rule, or empty.
std::string pieceFailure(const Piece& piece) {
    if (piece.empty()) return "it has an empty component";
    if ((piece.size() == 1 && piece[0] == ".") || (piece.size() == 2 && piece[0] == "." && piece[1] == "."))
        return piece.size() == 1 ? "it contains \".\"" : "it contains \"..\"";
    if (piece.front() == ".") return "a component starts with a dot";
    if (piece.back() == "." || piece.back() == " " || piece.front() == " ")
        return "a component starts or ends with a space or dot";
    for (const auto character : piece)
        for (const char32_t c : UnicodeText::scalars(character))
            if (!isAllowedInComponent(c)) return "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    return {};
}

// The reason of the first rule the path breaks, or empty.
std::string failure(std::string_view path) {
    if (path.empty()) return "it is empty";
    if (path.size() > maximumLength) return "it is longer than " + std::to_string(maximumLength) + " bytes";
    const Characters characters(path);
    const auto& all = characters.all();
    if (all.front() == "/" || all.front() == "~") return "it is absolute";
    if (path.find('\\') != std::string_view::npos) return "it contains a backslash";
    for (const char32_t c : UnicodeText::scalars(path))
        if (isControl(c)) return "it contains a control character";
    if (path.find(':') != std::string_view::npos) return "it contains a colon";

    std::vector<Piece> pieces(1);
    for (const auto character : all) {
        if (character == "/")
            pieces.emplace_back();
        else
            pieces.back().push_back(character);
    }
    if (pieces.size() > maximumDepth) return "it is nested more than " + std::to_string(maximumDepth) + " levels";
    for (const auto& piece : pieces) {
        auto reason = pieceFailure(piece);
        if (!reason.empty()) return reason;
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
