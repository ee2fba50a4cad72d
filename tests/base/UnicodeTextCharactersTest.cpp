#include "base/UnicodeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

TEST(UnicodeTextCharacters, CountsAndPrefixesAgreeWithSegmentation) {
    // ASCII texts take a shortcut (CR LF is the only pair that forms one
    // character); the others go through segmentation. Both must agree with it.
    const std::vector<std::string> texts = {
        "",
        "a",
        "https://",
        "../registry",
        "\r\n",
        "a\r\nb",
        "\r\r\n\n",
        "\n\r",
        "x\r",
        "\r",
        "e\u0301t\u00e9",
        "\U0001F469\u200D\U0001F4BB!",
        "a\r\n\u0301",
        "HTTPS://X/",
        "\tq\x7f",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::vector<std::string> characters = UnicodeText::characters(text);
        EXPECT_EQ(UnicodeText::characterCount(text), characters.size());
        std::string prefix;
        for (std::size_t count = 0; count <= characters.size() + 1; ++count) {
            EXPECT_EQ(UnicodeText::characterPrefix(text, count), prefix) << count;
            if (count < characters.size())
                prefix += characters[count];
        }
    }
}

} // namespace
} // namespace corvel
