#pragma once
// The failure of reading or writing a theme file. Every failure of the theme
// codec is one of these; callers quote `description()`.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace corvel {

class VelinThemeError : public std::exception {
  public:
    enum class Kind { tooLarge, tooDeep, unsupportedSchema, malformed, invalid, notAnObject };

    /// "The theme file is <bytes> bytes; the limit is <limit>."
    static VelinThemeError tooLarge(int64_t bytes, int64_t limit);
    /// "The theme file nests more than <limit> levels."
    static VelinThemeError tooDeep(int limit);
    /// "Schema version <version> is newer than this version of VelinKit (1)."
    static VelinThemeError unsupportedSchema(int64_t version);
    /// "The theme file cannot be read: <reason>"
    static VelinThemeError malformed(std::string reason);
    /// "The theme is invalid: " and the messages joined with one space.
    static VelinThemeError invalid(std::vector<std::string> messages);
    /// "The theme file is not a JSON object."
    static VelinThemeError notAnObject();

    Kind kind() const { return kind_; }
    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    /// Same case and same values.
    friend bool operator==(const VelinThemeError& a, const VelinThemeError& b) {
        return a.kind_ == b.kind_ && a.numbers_ == b.numbers_ && a.texts_ == b.texts_;
    }

  private:
    VelinThemeError(Kind kind, std::vector<int64_t> numbers, std::vector<std::string> texts,
                    std::string description);

    Kind kind_;
    std::vector<int64_t> numbers_;
    std::vector<std::string> texts_;
    std::string description_;
};

} // namespace corvel
