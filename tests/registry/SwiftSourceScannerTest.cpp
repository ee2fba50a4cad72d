#include "registry/SwiftSourceScanner.h"
#include "base/UnicodeText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace corvel {
namespace {

using Names = std::vector<std::string>;
namespace Scanner = SwiftSourceScanner;

TEST(SwiftSourceScanner, BlanksCommentsAndStringContentsKeepingEveryPosition) {
    struct Case {
        std::string source, want;
    };
    const Case cases[] = {
        {"", ""},
        {"let a = b / c", "let a = b / c"},
        {"x // say \"hi\"\ny", "x            \ny"},
        {"a /* b /* c */ d */ e", "a                   e"},
        // A second opening needs a second closing: what follows the first stays blank.
        {"/* /* */ x\ny", "          \n "},
        {"/*/ x */y", "        y"},
        {"/* open\nend", "       \n   "},
        {"s = \"a // b\" + c", "s = \"      \" + c"},
        {"\"a\\\"b\" + c", "\"    \" + c"},
        {"\"\" x", "\"\" x"},
        // An interpolation is string content up to its first quote.
        {"\"v: \\(x + \"y\")\" z", "\"         \"y\" \" z"},
        // A single-line string ends at a line feed...
        {"\"abc\ndef \"x\"", "\"   \ndef \" \""},
        // ...unless a backslash escapes it: then the line feed is blanked too.
        {"\"a\\\nb\" c", "\"    \" c"},
        {"\"\\", "\" "},
        {"let s = \"\"\"\n  a \"quoted\" // no\n  \\\nb\n  \"\"\"\nx // c",
         "let s = \"\"\"\n                  \n   \n \n  \"\"\"\nx     "},
        {"\"\"\"\n\\\"\"\"\n\"\"\"x", "\"\"\"\n    \n\"\"\"x"},
        // One blank per scalar, whatever its length in bytes.
        {"// \u00e9\u6f22\U0001F600\nx", "      \nx"},
        {"\"\u00e9\" \u00e9 /*\u6f22*/", "\" \" \u00e9      "},
        // Bytes that are not UTF-8 are read as U+FFFD, one per ill-formed sequence.
        {"a\xff\"\xff\xfe\"", "a\uFFFD\"  \""},
        {"// \xe6\xbc x", "      "},
    };
    for (const Case& c : cases) {
        const std::string got = Scanner::strippingCommentsAndStrings(c.source);
        EXPECT_EQ(got, c.want) << c.source;
        EXPECT_EQ(UnicodeText::scalarCount(got), UnicodeText::scalarCount(c.source)) << c.source;
    }
}

// A component file as the kit writes them, with declarations in comments and
// strings that must not count.
constexpr std::string_view kBadge = R"swift(// VelinBadge.swift: a badge with a count. struct InComment {}
import SwiftUI
@_exported import VelinCore
  @testable import VelinTesting
/*
import Hidden
public struct Commented {}
*/

/// A small badge.
@MainActor
public struct VelinBadge: View {
    let count: Int
    private let label = "struct NotAType"
    public var body: some View {
        Text("\(count)")
    }
}

public final class BadgeModel {}
open class BadgeBase {}
enum BadgeStyle { case plain }
private struct Secret {}
fileprivate enum AlsoSecret {}
@available(iOS 17, *) public indirect enum Tree {}
#if os(iOS)
import UIKit
public typealias BadgeColor = UIColor
#else
import AppKit
public typealias BadgeColor = NSColor
#endif
internal protocol Badged {}
public extension View {
    func velinBadge(_ count: Int) -> some View { modifier(BadgeModifier(count: count)) }
}
extension EnvironmentValues {
    public var velinBadgeStyle: BadgeStyle { get { .plain } set {} }
    public static func velinMake() {}
    private func velinSecret() {}
    func velinbadge() {}
}
let text = """
public struct InString {}
import InString
"""
)swift";

TEST(SwiftSourceScanner, DeclaredSymbolsAreNonPrivateTypesThenVelinMembersEachOnce) {
    EXPECT_EQ(Scanner::declaredSymbols(kBadge),
              (Names{"VelinBadge", "BadgeModel", "BadgeBase", "BadgeStyle", "Tree", "BadgeColor", "Badged",
                     "velinBadge", "velinBadgeStyle", "velinMake"}));
    // "private" anywhere in the modifiers skips the type, even inside an attribute.
    EXPECT_EQ(Scanner::declaredSymbols("@privateUse struct A {}\nprivate(set) struct B {}\nstruct C {}"),
              Names{"C"});
    // A type and a member of the same name are listed once.
    EXPECT_EQ(Scanner::declaredSymbols("func velinA() {}\nstruct velinA {}\nclass B {}\nstruct B {}"),
              (Names{"B", "velinA"}));
}

TEST(SwiftSourceScanner, PublicTypesAreThoseDeclaredPublicOrOpen) {
    EXPECT_EQ(Scanner::publicTypes(kBadge),
              (Names{"VelinBadge", "BadgeModel", "BadgeBase", "Tree", "BadgeColor"}));
    // Modifiers before the access level other than attributes do not count.
    EXPECT_EQ(Scanner::publicTypes("final public class A {}\npublic\n  final\n  class B {}"), Names{"B"});
}

TEST(SwiftSourceScanner, ReferencedIdentifiersAreTheWordsOfTheCode) {
    EXPECT_EQ(Scanner::referencedIdentifiers("let x1 = f(_y, \"s t\") // c\n9z \u00e9_a /* w */"),
              (std::set<std::string>{"let", "x1", "f", "_y", "z", "_a"}));
    const std::set<std::string> words = Scanner::referencedIdentifiers(kBadge);
    for (const char* word :
         {"import", "SwiftUI", "public", "struct", "VelinBadge", "BadgeModifier", "count", "iOS"})
        EXPECT_EQ(words.count(word), 1u) << word;
    for (const char* word : {"InComment", "Commented", "NotAType", "InString", "small"})
        EXPECT_EQ(words.count(word), 0u) << word;
}

TEST(SwiftSourceScanner, ImportsAreReadFromTheRawSource) {
    EXPECT_EQ(Scanner::imports(kBadge),
              (Names{"SwiftUI", "VelinCore", "VelinTesting", "Hidden", "UIKit", "AppKit", "InString"}));
    EXPECT_EQ(Scanner::imports(
                  "import A\nimport A\n// import B\nimport\tC.D\nimport struct E.F\n@_exported  import G"),
              (Names{"A", "A", "C", "struct", "G"}));
}

TEST(SwiftSourceScanner, ScansRunOnManyThreadsAtOnce) {
    const Names want = Scanner::declaredSymbols(kBadge);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (Scanner::declaredSymbols(kBadge) != want || Scanner::imports(kBadge).size() != 7)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(SwiftSourceScanner, EmptySource) {
    EXPECT_EQ(Scanner::strippingCommentsAndStrings(""), "");
    EXPECT_EQ(Scanner::declaredSymbols(""), Names{});
    EXPECT_EQ(Scanner::publicTypes(""), Names{});
    EXPECT_EQ(Scanner::referencedIdentifiers(""), std::set<std::string>{});
    EXPECT_EQ(Scanner::imports(""), Names{});
}

TEST(SwiftSourceScanner, InvalidUTF8IsScannedAroundAndNeverStopsAScan) {
    const std::string source = "import \xff"
                               "A\nimport B\xc3\n\xed\xa0\x80public struct C {}\n"
                               "public struct D\xff {}\nfunc velinE\xfe() {}\n\xf0\x9f"
                               "x_y";
    EXPECT_EQ(Scanner::imports(source), Names{"B"});
    EXPECT_EQ(Scanner::publicTypes(source), Names{"D"});
    EXPECT_EQ(Scanner::declaredSymbols(source), (Names{"D", "velinE"}));
    const std::set<std::string> words = Scanner::referencedIdentifiers(source);
    EXPECT_EQ(words.count("x_y"), 1u);
    EXPECT_EQ(words.count("A"), 1u);
    EXPECT_EQ(words.count("C"), 1u);
}

TEST(SwiftSourceScanner, AMebibyteOfWhiteSpaceInsideADeclaration) {
    const std::string space(1 << 20, ' ');
    const std::string source = "import" + space + "Foundation\n@MainActor" + space + "public" +
                               std::string(1 << 20, '\n') + "final class Big {}\nfunc velinGo() {}\n" + space;
    EXPECT_EQ(Scanner::strippingCommentsAndStrings(source), source);
    EXPECT_EQ(Scanner::imports(source), Names{"Foundation"});
    EXPECT_EQ(Scanner::publicTypes(source), Names{"Big"});
    EXPECT_EQ(Scanner::declaredSymbols(source), (Names{"Big", "velinGo"}));
    EXPECT_EQ(Scanner::referencedIdentifiers(source),
              (std::set<std::string>{"import", "Foundation", "MainActor", "public", "final", "class", "Big",
                                     "func", "velinGo"}));
}

// Each line of a long run of modifier-only (or attribute-only) lines starts a
// match attempt that reads the rest of the run: the search gives up there and
// the scan ends there with what it found before.
TEST(SwiftSourceScanner, AScanThatReachesItsSearchLimitKeepsWhatItFound) {
    std::string modifiers = "struct First {}\n", attributes = "public struct First {}\n";
    while (modifiers.size() < (1u << 20))
        modifiers += "public\n";
    while (attributes.size() < (1u << 20))
        attributes += "@objc\n";
    EXPECT_EQ(Scanner::declaredSymbols(modifiers + "struct Last {}\nfunc velinA() {}"), Names{"First"});
    EXPECT_EQ(Scanner::publicTypes(attributes + "public struct Last {}"), Names{"First"});
}

} // namespace
} // namespace corvel
