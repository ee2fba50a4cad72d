#pragma once
// The one failure of the generic JSON reader and writer. Each document format
// turns it into its own error with its own words.

#include <stdexcept>

namespace corvel {

class JSONError : public std::runtime_error {
  public:
    enum class Reason {
        invalid,     ///< the bytes are not a JSON text the reader accepts
        unencodable, ///< the tree holds a value the chosen layout cannot write
    };

    explicit JSONError(Reason reason)
        : std::runtime_error(reason == Reason::invalid ? "not valid JSON" : "not encodable"),
          reason_(reason) {}

    Reason reason() const noexcept { return reason_; }

  private:
    Reason reason_;
};

} // namespace corvel
