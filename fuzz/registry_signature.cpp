// Ed25519 verification of the index: the input is the index bytes, then
// (after NUL bytes) a signature text and a public key text. A signature made
// with the fixture key verifies; a signature text verifies under that key only
// when it holds exactly the bytes of that signature; any key text is either
// refused or used, never a crash.

#include "FuzzSupport.h"
#include "base/UnicodeText.h"
#include "registry/Base64.h"
#include "registry/RegistrySignature.h"

namespace {

// The bytes a key or signature text stands for: Unicode white space trimmed,
// the rest strict base64.
std::optional<std::string> decodedText(std::string_view text) {
    using namespace corvel;
    const std::u32string scalars = UnicodeText::scalars(text);
    size_t begin = 0, end = scalars.size();
    while (begin < end && UnicodeText::isWhiteSpace(scalars[begin]))
        ++begin;
    while (end > begin && UnicodeText::isWhiteSpace(scalars[end - 1]))
        --end;
    return Base64::decode(UnicodeText::encode(std::u32string_view(scalars).substr(begin, end - begin)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    // A key for this program only: 32 bytes of 0x2A.
    static const std::string privateKey = Base64::encode(std::string(32, '\x2A'));
    static const std::string publicKey = RegistrySignature::publicKey(privateKey);

    const auto pieces = fuzz::split(fuzz::bytesOf(data, size), '\0', 3);
    const std::string& message = pieces[0];
    const std::string signature = RegistrySignature::sign(message, privateKey);
    fuzz::require(fuzz::accepted([&] { RegistrySignature::verify(message, signature, publicKey); }),
                  "a signature of the fixture key verifies");
    if (pieces.size() < 2)
        return 0;

    const std::string& signatureText = pieces[1];
    if (fuzz::accepted([&] { RegistrySignature::verify(message, signatureText, publicKey); }))
        fuzz::require(decodedText(signatureText) == Base64::decode(signature),
                      "only the signature's own bytes verify");
    if (pieces.size() < 3)
        return 0;

    const std::string& keyText = pieces[2];
    fuzz::accepted([&] { RegistrySignature::verify(message, signatureText, keyText); });
    std::string derived;
    if (fuzz::accepted([&] { derived = RegistrySignature::publicKey(keyText); })) {
        const std::string made = RegistrySignature::sign(message, keyText);
        fuzz::require(fuzz::accepted([&] { RegistrySignature::verify(message, made, derived); }),
                      "a signature verifies under the key's own public key");
    }
    return 0;
}
