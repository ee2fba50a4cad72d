#pragma once
// The failure of parsing a colour's hexadecimal text.

#include <stdexcept>
#include <string>

namespace corvel {

class VelinColorError : public std::runtime_error {
  public:
    /// Carries the text given to the parser, unchanged.
    static VelinColorError invalidHex(std::string text);

    const std::string& text() const { return text_; }
    /// "Invalid colour \"<text>\": expected #RGB, #RRGGBB or #RRGGBBAA." with
    /// the text cut to its first 32 user-perceived characters.
    std::string description() const { return what(); }

    friend bool operator==(const VelinColorError& a, const VelinColorError& b) { return a.text_ == b.text_; }

  private:
    explicit VelinColorError(std::string text);

    std::string text_;
};

} // namespace corvel
