#pragma once
// Reading of component source files: comments and string contents blanked out
// with every position kept, and line-oriented pattern scans for what a file
// declares, which public types it offers, which identifiers it uses and which
// modules it imports. Not a parser: the scans look at lines, and none of them
// fails (a search that reaches its limits ends the scan with what it found).
//
// Sources are UTF-8; bytes that are not are read as U+FFFD, one for each
// maximal ill-formed sequence.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::SwiftSourceScanner {

/// The source with comments and the contents of string literals turned into
/// blanks (U+0020), as many scalars as the source: string delimiters and line
/// feeds stay, except a line feed escaped by a backslash in a single-line
/// string. Block comments nest.
std::string strippingCommentsAndStrings(std::string_view source);

/// Names of the types the source declares, except private and fileprivate
/// ones, then of its functions and variables named "velin" and an upper-case
/// letter; each name once, at its first place.
std::vector<std::string> declaredSymbols(std::string_view source);

/// Names of the types declared public or open; each once, at its first place.
std::vector<std::string> publicTypes(std::string_view source);

/// Every identifier outside comments and strings, keywords included.
std::set<std::string> referencedIdentifiers(std::string_view source);

/// The modules imported, in order, repetitions kept; comments are not skipped.
std::vector<std::string> imports(std::string_view source);

} // namespace corvel::SwiftSourceScanner
