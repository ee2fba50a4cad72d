/*
 * Builds the colour-parsing error: the message quotes the offending text shortened by messageText,
 * while text() keeps the full original.
 */
#include "kit/VelinColorError.h"

#include "kit/MessageText.h"

namespace corvel {

VelinColorError::VelinColorError(std::string text)
    : std::runtime_error("Invalid colour \"" + messageText(text, 32) +
                         "\": expected #RGB, #RRGGBB or #RRGGBBAA."),
      text_(std::move(text)) {}

VelinColorError VelinColorError::invalidHex(std::string text) {
    return VelinColorError(std::move(text));
}

} // namespace corvel
