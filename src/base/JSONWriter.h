#pragma once
// The one JSON writer. Its bytes are a file format (they are hashed and
// compared), so the layout is fixed:
//
// - pretty: two spaces per level, members as `"key" : value` in ascending
//   UTF-8 byte order of their keys, an empty container as its opening bracket,
//   two line feeds, the indentation and the closing bracket, "/" unescaped,
//   other characters below U+0020 escaped (\b \f \n \r \t or \u00xx in lower-case
//   hex), all else raw UTF-8, and one line feed at the end (unless the caller
//   omits it);
// - compact: the same members in the same order with no white space between
//   tokens, "/" written as "\/" and no final line feed.
//
// Text that is not valid UTF-8 is repaired (U+FFFD) on the way out.

#include <string>

#include "base/JSONValue.h"

namespace corvel::JSONWriter {

enum class Layout { pretty, compact };

/// What becomes of a number of the Double case.
enum class Fractions {
    refused,  ///< it throws JSONError(Reason::unencodable)
    shortest, ///< the shortest digits that read back as the same number (see JSONWriter.cpp);
              ///< a number that is not finite throws JSONError(Reason::unencodable)
};

/// Whether the pretty layout ends with its line feed (theme files do not).
/// The compact layout never has one.
enum class FinalLineFeed { written, omitted };

/// The bytes of the value in the layout.
std::string write(const JSONValue& value, Layout layout, Fractions fractions = Fractions::refused,
                  FinalLineFeed ending = FinalLineFeed::written);

} // namespace corvel::JSONWriter
