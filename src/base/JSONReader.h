#pragma once
// Reading a JSON text into the program's tree. The caller bounds the size and
// nesting of the bytes it hands over; this reads them as they are.

#include <string_view>

#include "base/JSONValue.h"

namespace corvel::JSONReader {

/// The JSON text (UTF-8, a leading byte-order mark skipped) as a tree. Of two
/// members with the same key the first is kept. Integer literals within the
/// signed 64-bit range are Int, every other number Double. A number that
/// cannot be represented (beyond the range of a double), invalid UTF-8, any
/// syntax error or nesting past the parser's limit throws
/// JSONError(Reason::invalid); std::bad_alloc passes through.
JSONValue parse(std::string_view bytes);

} // namespace corvel::JSONReader
