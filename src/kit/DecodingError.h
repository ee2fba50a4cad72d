#pragma once
// The failure of reading a kit value out of a JSON tree, with where it
// happened: the keys from the top-level object down to the failing value.

#include <stdexcept>
#include <string>
#include <vector>

namespace corvel {

class DecodingError : public std::runtime_error {
  public:
    enum class Kind {
        typeMismatch,  ///< a value of another JSON type
        valueNotFound, ///< null where a value is required
        keyNotFound,   ///< a required member is absent
        dataCorrupted, ///< the right type, but the reader refused the value
    };

    static DecodingError typeMismatch(std::vector<std::string> codingPath);
    static DecodingError valueNotFound(std::vector<std::string> codingPath);
    static DecodingError keyNotFound(std::vector<std::string> codingPath, std::string key);
    static DecodingError dataCorrupted(std::vector<std::string> codingPath, std::string detail);

    Kind kind() const { return kind_; }
    const std::vector<std::string>& codingPath() const { return codingPath_; }
    /// The missing key (keyNotFound) or the reader's text (dataCorrupted).
    const std::string& detail() const { return detail_; }

    /// One sentence naming the place: "wrong type at <path>.", "missing value
    /// at <path>.", "missing field \"<key>\"." or "<path>: <detail>", the path
    /// joined with "." and "root" when empty.
    std::string reason() const;

    friend bool operator==(const DecodingError& a, const DecodingError& b) {
        return a.kind_ == b.kind_ && a.codingPath_ == b.codingPath_ && a.detail_ == b.detail_;
    }

  private:
    DecodingError(Kind kind, std::vector<std::string> codingPath, std::string detail);

    Kind kind_;
    std::vector<std::string> codingPath_;
    std::string detail_;
};

} // namespace corvel
