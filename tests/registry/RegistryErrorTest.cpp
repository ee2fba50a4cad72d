/*
 * Tests the RegistryError factories: the machine code each one reports, the full sentence its
 * description renders, the clip helper that cleans text before it goes into a message, and
 * equality between errors. Each factory builds its sentence from its arguments. Some arguments
 * lose their control characters: the identifier loses a newline and the manifest name loses a tab.
 * Others keep them: the tooLarge subject and the immutableVersion id keep "\n". hashMismatch
 * shortens both checksums to a prefix followed by an ellipsis.
 */
#include "registry/RegistryError.h"

#include <gtest/gtest.h>

namespace corvel {
namespace {

// One row of the table: a built error, the code() it must report and the exact description() text
// it must render.
struct Case {
    RegistryError error;
    const char* code;
    const char* message;
};

// The exit codes of the cases are the command line's (tests/cli/CLIErrorTest.cpp).
TEST(RegistryError, CodesAndMessages) {
    // Both checksums are 64 characters long, so the message can only show the first twelve of
    // each: "aaaaaaaaaaaa" and "0123456789ab".
    const std::string sha1(64, 'a'), sha2 = "0123456789abcdef" + std::string(48, 'f');
    const Case cases[] = {
        {RegistryError::invalidIdentifier("Bad\nId"), "invalid_identifier",
         "\"BadId\" is not a valid identifier (lower-case letters, digits and single hyphens, at most 64 "
         "characters)."},
        {RegistryError::invalidVersion("1.x"), "invalid_version",
         "\"1.x\" is not a semantic version (MAJOR.MINOR.PATCH)."},
        {RegistryError::unsafePath("../a", "it leaves the directory"), "unsafe_path",
         "Unsafe path \"../a\": it leaves the directory."},
        {RegistryError::pathCollision("A.swift", "a.swift"), "path_collision",
         "Paths \"A.swift\" and \"a.swift\" collide."},
        {RegistryError::tooLarge("The registry\nindex", 2000000, 1048576), "too_large",
         "The registry\nindex is 2000000 bytes; the limit is 1048576."},
        {RegistryError::tooDeep("x", 12), "too_deep", "x nests more than 12 levels."},
        {RegistryError::malformed("corvel.json", "it is not valid JSON."), "malformed",
         "corvel.json cannot be read: it is not valid JSON."},
        {RegistryError::unsupportedSchema("corvel.json", 2), "unsupported_schema",
         "corvel.json uses schema version 2, which this version does not support."},
        {RegistryError::invalidManifest("a\tb", "bad."), "invalid_manifest",
         "Manifest \"ab\" is invalid: bad."},
        {RegistryError::hashMismatch("f.swift", sha1, sha2), "hash_mismatch",
         "Checksum mismatch for \"f.swift\": expected aaaaaaaaaaaa\u2026, got 0123456789ab\u2026."},
        {RegistryError::hashMismatch("f", "abcde", "e\u0301xyz"), "hash_mismatch",
         "Checksum mismatch for \"f\": expected abcde\u2026, got e\u0301xyz\u2026."},
        {RegistryError::sizeMismatch("f", 10, 12), "size_mismatch",
         "Size mismatch for \"f\": expected 10 bytes, got 12."},
        {RegistryError::unknownItem("velin-x"), "unknown_item", "\"velin-x\" is not in the registry."},
        {RegistryError::unknownVersion("velin-button", "9.9.9"), "unknown_version",
         "Version 9.9.9 of \"velin-button\" is not in the registry."},
        {RegistryError::dependencyCycle({"a", "b", "a"}), "dependency_cycle",
         "Dependency cycle: a \u2192 b \u2192 a."},
        {RegistryError::dependencyCycle({}), "dependency_cycle", "Dependency cycle: ."},
        {RegistryError::invalidKey("The key is not base64."), "invalid_key",
         "Invalid key: The key is not base64."},
        {RegistryError::immutableVersion("a\nb", "1.0.0"), "immutable_version",
         "Version 1.0.0 of \"a\nb\" is already published with different content. Published versions are "
         "immutable: release a new version."},
        {RegistryError::signatureMissing(), "signature_missing",
         "The registry index is not signed, but a public key is configured."},
        {RegistryError::signatureInvalid(), "signature_invalid",
         "The signature of the registry index does not match the configured public key."},
    };
    // The rows are checked in one loop, so SCOPED_TRACE tags each failure with the row's code to
    // show which factory broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.description(), c.message);
    }
}

// 200 'x' shrink to 120. C0 controls (\x01), DEL (\x7f) and C1 controls (U+0085, U+009F) are
// removed before the count, but U+00A0 stays because it is not a control. Removing first means
// dropped controls never use up the 120.
TEST(RegistryError, ClipDropsControlsThenKeeps120Scalars) {
    EXPECT_EQ(RegistryError::clip(std::string(200, 'x')), std::string(120, 'x'));
    EXPECT_EQ(RegistryError::clip("a\x01\x7f"
                                  "b\u0085\u009f\u00a0c"),
              "ab\u00a0c");
    // Scalars, not characters: the cut may split an accent from its letter.
    EXPECT_EQ(RegistryError::clip(std::string(119, 'x') + "e\u0301"), std::string(119, 'x') + "e");
    // Invalid UTF-8 becomes U+FFFD rather than raw bytes.
    EXPECT_EQ(RegistryError::clip("a\xff"
                                  "b"),
              "a\uFFFD"
              "b");
}

TEST(RegistryError, Equality) {
    // Equality compares the kind and every argument. The tooLarge pair has the same values in
    // swapped slots and must differ, so the arguments are compared by position, not as a set.
    EXPECT_EQ(RegistryError::hashMismatch("p", "a", "b"), RegistryError::hashMismatch("p", "a", "b"));
    EXPECT_FALSE(RegistryError::signatureMissing() == RegistryError::signatureInvalid());
    EXPECT_FALSE(RegistryError::tooLarge("x", 1, 2) == RegistryError::tooLarge("x", 2, 1));
}

} // namespace
} // namespace corvel
