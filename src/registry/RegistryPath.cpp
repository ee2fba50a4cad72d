#include "registry/RegistryPath.h"

#include <string>
#include <vector>

#include "registry/RegistryError.h"
#include "registry/UnicodeText.h"

namespace corvel::RegistryPath {
namespace {

bool isAlphabet(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'+' ||
           c == U'-' || c == U'_' || c == U'.' || c == U' ';
}

// The reason a single component breaks a rule, or empty when it is fine.
// `piece` holds the component's user-perceived characters.
std::string pieceReason(const std::vector<std::string>& piece) {
    if (piece.empty()) return "it has an empty component";
    if (piece.size() == 1 && piece[0] == ".") return "it contains \".\"";
    if (piece.size() == 2 && piece[0] == "." && piece[1] == ".") return "it contains \"..\"";
    if (piece.front() == ".") return "a component starts with a dot";
    if (piece.back() == "." || piece.back() == " " || piece.front() == " ")
        return "a component starts or ends with a space or dot";
    for (const auto& character : piece)
        for (char32_t c : UnicodeText::scalars(character))
            if (!isAlphabet(c)) return "a component uses characters outside A-Z a-z 0-9 + - _ . and space";
    return {};
}

std::string reasonFor(std::string_view path) {
    if (path.empty()) return "it is empty";
    if (path.size() > maximumLength) return "it is longer than 240 bytes";
    const std::vector<std::string> characters = UnicodeText::characters(path);
    if (characters.front() == "/" || characters.front() == "~") return "it is absolute";
    const std::u32string scalars = UnicodeText::scalars(path);
    for (char32_t c : scalars)
        if (c == U'\\') return "it contains a backslash";
    for (char32_t c : scalars)
        if (c < 0x20 || c == 0x7F) return "it contains a control character";
    for (char32_t c : scalars)
        if (c == U':') return "it contains a colon";

    std::vector<std::vector<std::string>> pieces(1);
    for (const auto& character : characters) {
        if (character == "/")
            pieces.emplace_back();
        else
            pieces.back().push_back(character);
    }
    if (pieces.size() > maximumDepth) return "it is nested more than 12 levels";
    for (const auto& piece : pieces) {
        std::string reason = pieceReason(piece);
        if (!reason.empty()) return reason;
    }
    return {};
}

} // namespace

void validate(std::string_view path) {
    std::string reason = reasonFor(path);
    if (!reason.empty()) throw RegistryError::unsafePath(std::string(path), std::move(reason));
}

} // namespace corvel::RegistryPath
