// Strict base64: any bytes encode to a text that decodes back to them, and a
// text that decodes encodes to a text that decodes to the same bytes.

#include "registry/Base64.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    const std::string_view bytes = fuzz::bytesOf(data, size);

    const std::string text = Base64::encode(bytes);
    fuzz::require(text.size() == (bytes.size() + 2) / 3 * 4, "the encoded length is four per three bytes");
    const auto back = Base64::decode(text);
    fuzz::require(back && *back == bytes, "encoded bytes decode to themselves");

    const auto decoded = Base64::decode(bytes);
    if (!decoded)
        return 0;
    fuzz::require(bytes.size() % 4 == 0, "only whole groups decode");
    fuzz::require(decoded->size() == bytes.size() / 4 * 3 - (bytes.ends_with("==")  ? 2
                                                             : bytes.ends_with("=") ? 1
                                                                                    : 0),
                  "the decoded length follows the padding");
    const auto again = Base64::decode(Base64::encode(*decoded));
    fuzz::require(again && *again == *decoded, "decoded bytes re-encode to a text of the same bytes");
    return 0;
}
