// The scans of component source files: blanking keeps every scalar's place
// and changes scalars only into spaces, and every identifier found is text
// that survives the blanking.

#include "FuzzSupport.h"
#include "base/UnicodeText.h"
#include "registry/SwiftSourceScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    const std::string_view source = fuzz::bytesOf(data, size);

    // The input may be any bytes, invalid UTF-8 included, yet the blanked text must come out valid
    // UTF-8.
    const std::string blanked = SwiftSourceScanner::strippingCommentsAndStrings(source);
    fuzz::require(UnicodeText::isValid(blanked), "the blanked source is UTF-8");
    // Compared as scalars, not bytes: a multi-byte scalar turned into a space shortens the byte
    // string while the scalar count stays the same.
    const std::u32string before = UnicodeText::scalars(source);
    const std::u32string after = UnicodeText::scalars(blanked);
    fuzz::require(before.size() == after.size(), "blanking keeps the number of scalars");
    // Position by position, each scalar is either kept or replaced by a space.
    for (size_t i = 0; i < before.size(); ++i)
        fuzz::require(after[i] == before[i] || after[i] == U' ', "blanking only turns scalars into spaces");

    // find is a plain substring search, so a name only has to occur somewhere in the blanked text,
    // not at the place it was found.
    for (const std::string& name : SwiftSourceScanner::referencedIdentifiers(source))
        fuzz::require(!name.empty() && blanked.find(name) != std::string::npos,
                      "a referenced identifier is code outside comments and strings");
    for (const std::string& name : SwiftSourceScanner::declaredSymbols(source))
        fuzz::require(!name.empty() && blanked.find(name) != std::string::npos,
                      "a declared name is code outside comments and strings");
    for (const std::string& name : SwiftSourceScanner::publicTypes(source))
        fuzz::require(!name.empty() && blanked.find(name) != std::string::npos,
                      "a public type is code outside comments and strings");
    // Imported names are only required to be non-empty; they are not looked up in the blanked
    // text.
    for (const std::string& name : SwiftSourceScanner::imports(source))
        fuzz::require(!name.empty(), "an imported module has a name");
    return 0;
}
