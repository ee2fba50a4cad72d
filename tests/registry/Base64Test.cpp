/*
 * Tests Base64 against the RFC 4648 vectors in both directions, round-trips every byte value
 * without line breaks, and checks that decoding is strict. Text with white space, missing padding,
 * "=" away from the end, URL-safe characters or any byte outside the standard alphabet decodes to
 * std::nullopt. Non-zero leftover bits in the last group are still accepted.
 */
#include "registry/Base64.h"

#include <gtest/gtest.h>

namespace corvel {
namespace {

TEST(Base64, EncodesRfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(plain), encoded);
        EXPECT_EQ(Base64::decode(encoded), plain);
    }
}

TEST(Base64, RoundTripsEveryByteValueWithoutLineBreaks) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The lengths 0, 37, 74 and on up to 222 leave remainders 0, 1 and 2 modulo 3, so every
    // padding form is covered. Taking each slice from the end keeps the high byte values in every
    // slice.
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(bytes.size() - length);
        const std::string text = Base64::encode(part);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Base64::decode(text), part);
    }
    // 0xfb 0xff splits into 111110, 111111 and 1111 padded to 111100, which is indexes 62, 63 and
    // 60: "+", "/" and "8" in the standard alphabet.
    EXPECT_EQ(Base64::encode("\xfb\xff"), "+/8=");
    EXPECT_EQ(Base64::decode("+/8="), "\xfb\xff");
}

TEST(Base64, DecodesOnlyWholePaddedText) {
    const std::string refused[] = {
        "Zm9v\nYmFy",  "Zm9v YmFy", "Zm9vYmFy\n", " Zm9v",
        "Zm9v\r\n",                                        // no white space anywhere
        "Zg",          "Zg=",       "Zm8",        "Zm9vY", // padding required, whole groups
        "Zg===",       "Z===",      "====",       "=Zg=",
        "Zg=a",        "Zm=v",      "Zg==Zg==", // "=" only as final padding
        "Zm9-",        "Zm9_",      "Zm9.",       std::string("Zm9\0", 4),
        "Zm9\xc3\xa9",
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64::decode(text), std::nullopt);
    }
}

TEST(Base64, IgnoresUnusedLowBitsOfTheLastGroup) {
    // "Zh==" and "Zm9=" carry non-zero bits past the last byte; they decode
    // like their canonical forms "Zg==" and "Zm8=".
    EXPECT_EQ(Base64::decode("Zh=="), "f");
    EXPECT_EQ(Base64::decode("Zm9="), "fo");
}

} // namespace
} // namespace corvel
