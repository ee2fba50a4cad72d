#pragma once
// The one error type of the registry library: every rule that reads, checks or
// writes registry and project documents fails with one of these cases.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

class RegistryError : public std::exception {
  public:
    enum class Kind {
        invalidIdentifier,
        invalidVersion,
        unsafePath,
        pathCollision,
        tooLarge,
        tooDeep,
        malformed,
        unsupportedSchema,
        invalidManifest,
        hashMismatch,
        sizeMismatch,
        unknownItem,
        unknownVersion,
        dependencyCycle,
        invalidKey,
        immutableVersion,
        signatureMissing,
        signatureInvalid,
    };

    static RegistryError invalidIdentifier(std::string text);
    static RegistryError invalidVersion(std::string text);
    static RegistryError unsafePath(std::string path, std::string reason);
    static RegistryError pathCollision(std::string first, std::string second);
    static RegistryError tooLarge(std::string what, int64_t bytes, int64_t limit);
    static RegistryError tooDeep(std::string what, int64_t limit);
    static RegistryError malformed(std::string what, std::string detail);
    static RegistryError unsupportedSchema(std::string what, int64_t version);
    static RegistryError invalidManifest(std::string id, std::string detail);
    static RegistryError hashMismatch(std::string path, std::string expected, std::string actual);
    static RegistryError sizeMismatch(std::string path, int64_t expected, int64_t actual);
    static RegistryError unknownItem(std::string id);
    static RegistryError unknownVersion(std::string id, std::string version);
    static RegistryError dependencyCycle(std::vector<std::string> cycle);
    static RegistryError invalidKey(std::string sentence);
    static RegistryError immutableVersion(std::string id, std::string version);
    static RegistryError signatureMissing();
    static RegistryError signatureInvalid();

    Kind kind() const { return kind_; }

    /// The machine code of the case ("hash_mismatch").
    std::string code() const;
    /// The English message of the case.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    /// The most Unicode scalars of outside text that a message quotes.
    static constexpr std::size_t messageLimit = 120;

    /// Cleans outside text for a message: control scalars dropped, `messageLimit` scalars kept.
    static std::string clip(std::string_view text);

    friend bool operator==(const RegistryError& a, const RegistryError& b) {
        return a.kind_ == b.kind_ && a.first_ == b.first_ && a.second_ == b.second_ && a.third_ == b.third_ &&
               a.number1_ == b.number1_ && a.number2_ == b.number2_ && a.list_ == b.list_;
    }

  private:
    explicit RegistryError(Kind kind) : kind_(kind) {}
    RegistryError& finish();

    Kind kind_;
    // Payload, read only by the message and by ==, by case:
    //  first:  the identifier, version text, path, first path, `what`, `id` or the key sentence
    //  second: reason, second path, detail, version, expected checksum
    //  third:  actual checksum
    //  number1: bytes, limit (tooDeep), schema version, expected size
    //  number2: limit (tooLarge), actual size
    //  list:   the cycle
    std::string first_, second_, third_;
    int64_t number1_ = 0, number2_ = 0;
    std::vector<std::string> list_;
    std::string description_;
};

} // namespace corvel
