#include <gtest/gtest.h>

#include "base/JSONError.h"
#include "base/JSONReader.h"
#include "base/JSONWriter.h"

namespace corvel {
namespace {

using Layout = JSONWriter::Layout;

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
    const std::string text = "\xEF\xBB\xBF{\"b\": [1, true, null, \"x/y\"], \"a\": {}, \"a\": 2}";
    const JSONValue tree = JSONReader::parse(text);
    EXPECT_EQ(tree["a"]->kind(), JSONValue::Kind::Object) << "the first of two equal keys is kept";
    EXPECT_EQ(JSONWriter::write(tree, Layout::pretty),
              "{\n  \"a\" : {\n\n  },\n  \"b\" : [\n    1,\n    true,\n    null,\n    \"x/y\"\n  ]\n}\n");
    EXPECT_EQ(JSONWriter::write(tree, Layout::compact), R"({"a":{},"b":[1,true,null,"x\/y"]})");
    for (const Layout layout : {Layout::pretty, Layout::compact}) {
        EXPECT_EQ(JSONReader::parse(JSONWriter::write(tree, layout)), tree);
    }
}

TEST(JSONReaderWriter, FailuresCarryTheirReason) {
    for (const std::string_view bad : {"", "{", "[1] x", "{\"a\":1e999}", "\"\xFF\""}) {
        EXPECT_EQ(reasonOf([&] { JSONReader::parse(bad); }), JSONError::Reason::invalid) << bad;
    }
    const JSONValue fraction = JSONReader::parse("[0.5]");
    EXPECT_EQ(reasonOf([&] { JSONWriter::write(fraction, Layout::pretty); }), JSONError::Reason::unencodable);
}

} // namespace
} // namespace corvel
