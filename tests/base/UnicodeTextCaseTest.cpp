#include <gtest/gtest.h>

#include "base/UnicodeText.h"

namespace corvel {
namespace {

TEST(UnicodeText, MapsCaseOneScalarAtATime) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Velin-OTP_Field 3", "velin-otp_field 3", "VELIN-OTP_FIELD 3"},
        {"Straße", "straße", "STRASSE"},                      // full mappings may be longer
        {"İx", "i\u0307x", "İX"},                             // U+0130 lowers to two scalars
        {"ΟΔΟΣ σοφός", "οδοσ σοφός", "ΟΔΟΣ ΣΟΦΌΣ"},           // no final-sigma context
        {"ǅ ŉ", "ǆ ŉ", "Ǆ ʼN"},                               // title case; a letter with no single capital
        {"e\u0301A\xFF", "e\u0301a\uFFFD", "E\u0301A\uFFFD"}, // invalid bytes become U+FFFD
        {"日本", "日本", "日本"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeText::lowercased(c.text), c.lower) << c.text;
        EXPECT_EQ(UnicodeText::uppercased(c.text), c.upper) << c.text;
    }
}

} // namespace
} // namespace corvel
