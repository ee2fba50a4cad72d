/*
 * Checks that JSONReader::parse and JSONWriter::write agree. Parsed input skips a leading byte
 * order mark and keeps the first of duplicate keys. Written output sorts keys in both pretty and
 * compact layouts. Parse errors are tagged invalid, and values the writer cannot encode are tagged
 * unencodable. Under Fractions::shortest, doubles are written with the fewest digits that read
 * back to the same number, and every spelling of zero reads back as one value written as 0.
 * reasonOf turns a thrown JSONError into its reason for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/JSONError.h"
#include "base/JSONReader.h"
#include "base/JSONWriter.h"

namespace corvel {
namespace {

using Layout = JSONWriter::Layout;

// Only JSONError is caught, so other exceptions still fail the test; if nothing is thrown, the
// failure is recorded and a default Reason is returned.
JSONError::Reason reasonOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const JSONError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "no JSONError";
    return {};
}

TEST(JSONReaderWriter, ReadsWhatItWritesInBothLayouts) {
    // The text starts with a UTF-8 byte order mark, and key "a" appears twice, first holding an
    // empty object and then 2.
    const std::string text = "\xEF\xBB\xBF{\"b\": [1, true, null, \"x/y\"], \"a\": {}, \"a\": 2}";
    const JSONValue tree = JSONReader::parse(text);
    EXPECT_EQ(tree["a"]->kind(), JSONValue::Kind::Object) << "the first of two equal keys is kept";
    // Keys come out sorted ("a" before "b"). Pretty output writes an empty object with a blank
    // line and leaves "/" unescaped, while compact output escapes it as "\/".
    EXPECT_EQ(JSONWriter::write(tree, Layout::pretty),
              "{\n  \"a\" : {\n\n  },\n  \"b\" : [\n    1,\n    true,\n    null,\n    \"x/y\"\n  ]\n}\n");
    EXPECT_EQ(JSONWriter::write(tree, Layout::compact), R"({"a":{},"b":[1,true,null,"x\/y"]})");
    for (const Layout layout : {Layout::pretty, Layout::compact}) {
        EXPECT_EQ(JSONReader::parse(JSONWriter::write(tree, layout)), tree);
    }
}

TEST(JSONReaderWriter, FailuresCarryTheirReason) {
    // The bad inputs are: empty text, an unclosed object, trailing text after a value, a number
    // too large for a double, and a string holding a byte that is not valid UTF-8.
    for (const std::string_view bad : {"", "{", "[1] x", "{\"a\":1e999}", "\"\xFF\""}) {
        EXPECT_EQ(reasonOf([&] { JSONReader::parse(bad); }), JSONError::Reason::invalid) << bad;
    }
    const JSONValue fraction = JSONReader::parse("[0.5]");
    // Without a Fractions argument the writer refuses a non-integral number such as 0.5.
    EXPECT_EQ(reasonOf([&] { JSONWriter::write(fraction, Layout::pretty); }), JSONError::Reason::unencodable);
}

TEST(JSONReaderWriter, FractionsAreTheShortestDigitsThatReadBack) {
    const std::pair<double, std::string_view> cases[] = {
        {0.15, "0.15"},
        {4.0, "4"},
        {0.0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {1e8, "100000000"},
        {1e16, "1e+16"},
        {9007199254740992.0, "9007199254740992"},
        {9007199254740994.0, "9.007199254740994e+15"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [number, text] : cases) {
        const JSONValue tree = JSONValue::Array{JSONValue::number(number)};
        // Integral doubles up to 2^53 print as plain integers; 1e16 and 2^53+2 switch to exponent
        // form, and 0.1+0.2 needs 17 significant digits to read back.
        const std::string written = JSONWriter::write(tree, Layout::compact, JSONWriter::Fractions::shortest);
        EXPECT_EQ(written, std::string("[").append(text).append("]"));
        const JSONValue back = JSONReader::parse(written);
        const JSONValue& element = back.arrayValue()->front();
        // A number may read back as an integer or as a double, so whichever is present is
        // compared; -0.0 equals 0.0 here, which is why "0" passes for it.
        EXPECT_EQ(element.doubleValue().value_or(static_cast<double>(element.intValue().value_or(-1))),
                  number);
    }
    // Infinities and NaN have no JSON text and stay unencodable even under shortest.
    for (const double bad : std::initializer_list<double>{INFINITY, -INFINITY, NAN}) {
        const JSONValue tree = JSONValue::Array{JSONValue::number(bad)};
        EXPECT_EQ(reasonOf([&] { JSONWriter::write(tree, Layout::pretty, JSONWriter::Fractions::shortest); }),
                  JSONError::Reason::unencodable);
    }
}

// "-0" is the integer 0; every other text of zero must read as that same
// value, or a number written and read again would change its bytes.
TEST(JSONReaderWriter, EveryTextOfZeroIsOneNumber) {
    // "-1e-400" underflows to zero, so it must behave like every other spelling of zero.
    for (const std::string_view text : {"0", "-0", "0.0", "-0.0", "-0e0", "-0.0E+0", "-0e-400", "-1e-400"}) {
        const JSONValue number =
            JSONReader::parse(std::string("[").append(text).append("]")).arrayValue()->front();
        if (const auto fraction = number.doubleValue()) {
            // A double zero must not carry a sign bit, or -0.0 and 0.0 would be distinct values
            // that write the same text.
            EXPECT_FALSE(std::signbit(*fraction)) << text;
            EXPECT_EQ(number, JSONValue::number(0.0)) << text;
        } else {
            EXPECT_EQ(number.intValue(), 0) << text;
        }
        const std::string written =
            JSONWriter::write(JSONValue::Array{number}, Layout::compact, JSONWriter::Fractions::shortest);
        // Every input, integer or double, must be written back as exactly "[0]".
        EXPECT_EQ(written, "[0]") << text;
    }
}

} // namespace
} // namespace corvel
