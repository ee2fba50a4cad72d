/*
 * Checks that SourceTransform::forSourceMode removes each line that only imports one of the given
 * modules and leaves every other line byte for byte. Such a line may carry @_exported, spaces and
 * tabs around its words, and one trailing CR. Each test compares the whole returned text.
 */
#include "registry/SourceTransform.h"

#include <gtest/gtest.h>

#include <string>

namespace corvel {
namespace {

TEST(SourceTransform, DropsTheLinesThatOnlyImportAGivenModule) {
    struct Case {
        std::string source, want;
    };
    // A removed line takes its line feed with it, so "a\nimport VelinCore\n\nb\n" becomes
    // "a\n\nb\n". A last line with no line feed is dropped and leaves the text before it. A
    // vertical tab, a second CR, a semicolon, or a dotted or longer name keeps the line.
    const Case cases[] = {
        {"", ""},
        {"import VelinCore\nimport SwiftUI\n", "import SwiftUI\n"},
        {"import VelinCore", ""},
        {"import VelinCore\n", ""},
        {"a\nimport VelinCore\n\nb\n", "a\n\nb\n"},
        {"a\nimport VelinCore", "a"},
        {"  @_exported import VelinCore \t\r\nx", "x"},
        {"@_exported\t import\tVelinCore\n", ""},
        {"a\r\nimport VelinCore\r\nb\r\n", "a\r\nb\r\n"},
        {"import VelinCore\nimport VelinTheme\nimport VelinCore\n", ""},
        // Inside a block comment too: the transform looks at lines only.
        {"/*\n  import VelinCore\n*/", "/*\n*/"},
        // Anything more on the line keeps it.
        {"import VelinCore // core\n", "import VelinCore // core\n"},
        {"import VelinCore;\n", "import VelinCore;\n"},
        {"@testable import VelinCore\n", "@testable import VelinCore\n"},
        {"import struct VelinCore.Badge\n", "import struct VelinCore.Badge\n"},
        {"import VelinCore.Sub\n", "import VelinCore.Sub\n"},
        {"import VelinCoreKit\n", "import VelinCoreKit\n"},
        {"importVelinCore\n", "importVelinCore\n"},
        {"\vimport VelinCore\n", "\vimport VelinCore\n"},
        {"import VelinCore\r\r\n", "import VelinCore\r\r\n"},
        {"/* import VelinCore */\n", "/* import VelinCore */\n"},
        // Bytes that are not UTF-8 stay as they are.
        {"\xff\nimport VelinCore\n\xfe", "\xff\n\xfe"},
        {"import VelinCore\xff\n", "import VelinCore\xff\n"},
    };
    // Every name in the set counts, so the case with VelinTheme between two VelinCore imports
    // comes out empty.
    const std::set<std::string> modules{"VelinCore", "VelinTheme"};
    for (const Case& c : cases)
        EXPECT_EQ(SourceTransform::forSourceMode(c.source, modules), c.want) << c.source;
}

TEST(SourceTransform, WithoutModuleNamesNothingChanges) {
    const std::string source = "import SwiftUI\nimport VelinCore\n";
    // An empty module set matches no line, so the source comes back unchanged.
    EXPECT_EQ(SourceTransform::forSourceMode(source, {}), source);
}

TEST(SourceTransform, LongLinesOfWhiteSpace) {
    // A mebibyte of spaces around each word. The first line is dropped, and the second, importing
    // another module, stays whole with its surrounding spaces.
    const std::string space(1 << 20, ' ');
    const std::string source =
        space + "import" + space + "VelinCore" + space + "\n" + space + "import Other" + space;
    EXPECT_EQ(SourceTransform::forSourceMode(source, {"VelinCore"}), space + "import Other" + space);
}

} // namespace
} // namespace corvel
