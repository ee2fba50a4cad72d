#include "registry/SwiftSourceScanner.h"
#include "registry/RegexPattern.h"

#include <unordered_set>

namespace corvel::SwiftSourceScanner {
namespace {

// A type declaration: group 1 is its run of attributes and modifiers, group 2
// its name.
const RegexPattern& typeDeclaration() {
    static const RegexPattern pattern(
        R"re((?m)^[ \t]*((?:(?:@\w+(?:\([^)\n]*\))?|public|open|internal|package|private|fileprivate|final|indirect|nonisolated)\s+)*)(?:struct|enum|class|protocol|actor|typealias)\s+([A-Z][A-Za-z0-9_]*))re");
    return pattern;
}

// A function or variable of the kit's "velin" names: group 1 is the name.
const RegexPattern& velinMember() {
    static const RegexPattern pattern(
        R"re((?m)^[ \t]*(?:public\s+)?(?:static\s+)?(?:func|var)\s+(velin[A-Z][A-Za-z0-9_]*))re");
    return pattern;
}

// A public or open type declaration: group 1 is its name.
const RegexPattern& publicTypeDeclaration() {
    static const RegexPattern pattern(
        R"re((?m)^[ \t]*(?:@\w+(?:\([^)\n]*\))?\s+)*(?:public|open)\s+(?:(?:final|indirect|nonisolated)\s+)*(?:struct|enum|class|protocol|actor|typealias)\s+([A-Z][A-Za-z0-9_]*))re");
    return pattern;
}

const RegexPattern& identifier() {
    static const RegexPattern pattern(R"re([A-Za-z_][A-Za-z0-9_]*)re");
    return pattern;
}

// An import at the start of a line: group 1 is the module.
const RegexPattern& importLine() {
    static const RegexPattern pattern(
        R"re((?m)^[ \t]*(?:@_exported\s+|@testable\s+)?import\s+([A-Za-z_][A-Za-z0-9_]*))re");
    return pattern;
}

// Collects names, each once, in the order they first come.
class FirstOccurrences {
  public:
    void add(std::string_view name) {
        if (seen_.insert(name).second)
            names_.emplace_back(name);
    }
    std::vector<std::string> take() { return std::move(names_); }

  private:
    std::unordered_set<std::string_view> seen_;
    std::vector<std::string> names_;
};

} // namespace

std::vector<std::string> declaredSymbols(std::string_view source) {
    const std::string blanked = strippingCommentsAndStrings(source);
    FirstOccurrences names;
    RegexSearch types(typeDeclaration(), blanked);
    while (types.next()) {
        if (types.group(1).find("private") == std::string_view::npos)
            names.add(types.group(2));
    }
    if (types.failed())
        return names.take();
    RegexSearch members(velinMember(), blanked);
    while (members.next())
        names.add(members.group(1));
    return names.take();
}

std::vector<std::string> publicTypes(std::string_view source) {
    const std::string blanked = strippingCommentsAndStrings(source);
    FirstOccurrences names;
    RegexSearch types(publicTypeDeclaration(), blanked);
    while (types.next())
        names.add(types.group(1));
    return names.take();
}

std::set<std::string> referencedIdentifiers(std::string_view source) {
    const std::string blanked = strippingCommentsAndStrings(source);
    // Most identifiers come again and again: each distinct one is copied once.
    std::unordered_set<std::string_view> distinct;
    RegexSearch words(identifier(), blanked);
    while (words.next())
        distinct.insert(words.group(0));
    return {distinct.begin(), distinct.end()};
}

std::vector<std::string> imports(std::string_view source) {
    std::vector<std::string> modules;
    RegexSearch search(importLine(), source);
    while (search.next())
        modules.emplace_back(search.group(1));
    return modules;
}

} // namespace corvel::SwiftSourceScanner
