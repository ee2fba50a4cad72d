/*
 * Tests the Ed25519 signing functions of RegistrySignature, which take and return base64 text:
 * publicKey derives a public key from a private seed, sign produces a signature, and verify either
 * returns or throws a RegistryError. Known-answer vectors are kept as hex, turned into raw bytes
 * by fromHex and then into base64 by b64, so each call gets the same text form real callers use.
 * The tests cover exact known answers, trimming of white space at the two ends only, which error
 * sentence each kind of bad input produces, and round trips with freshly generated keys. Where a
 * call must succeed, the result of thrown is compared with std::nullopt.
 */
#include "registry/RegistrySignature.h"

#include "registry/Base64.h"
#include "support/ThrownError.h"

#include <gtest/gtest.h>

namespace corvel {
namespace {

// Reads the text two digits at a time. The i + 1 < size bound drops an odd trailing digit instead
// of reading past the end. Empty text gives empty bytes, which the first vector's empty message
// relies on. A pair that starts with a non-hex character makes std::stoi throw, so a mistyped
// vector fails the test at once.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// One known-answer case. Every byte field is written as hex, so binary keys and an empty message
// can be plain literals.
struct Vector {
    std::string name, secretKey, publicKey, message, signature; // hexadecimal
};

// RFC 8032, section 7.1: Ed25519 TEST 1, 2, 3 and TEST 1024 (a 1023-byte message).
const Vector rfc8032[] = {
    {"TEST 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
     "059"
     "5bbe24655141438e7a100b"},
    {"TEST 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2ea"
     "eb430"
     "2aeeb00d291612bb0c00"},
    {"TEST 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e"
     "9716ed2"
     "8dc027beceea1ec40a"},
    {"TEST 1024", "f5e5767cf153319517630f226876b86c8160cc583bc013744c6bf255f5cc0ee5",
     "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
     "08b8b2b733424243760fe426a4b54908632110a66c2f6591eabd3345e3e4eb98fa6e264bf09efe12ee50f8f54e9f77b1e355f6c"
     "5054"
     "4e23fb1433ddf73be84d879de7c0046dc4996d9e773f4bc9efe5738829adb26c81b37c93a1b270b20329d658675fc6ea534e081"
     "0a443"
     "2826bf58c941efb65d57a338bbd2e26640f89ffbc1a858efcb8550ee3a5e1998bd177e93a7363c344fe6b199ee5d02e82d522c4"
     "feba1"
     "5452f80288a821a579116ec6dad2b3b310da903401aa62100ab5d1a36553e06203b33890cc9b832f79ef80560ccb9a39ce76796"
     "7ed62"
     "8c6ad573cb116dbefefd75499da96bd68a8a97b928a8bbc103b6621fcde2beca1231d206be6cd9ec7aff6f6c94fcd7204ed3455"
     "c68c8"
     "3f4a41da4af2b74ef5c53f1d8ac70bdcb7ed185ce81bd84359d44254d95629e9855a94a7c1958d1f8ada5d0532ed8a5aa3fb2d1"
     "7ba70"
     "eb6248e594e1a2297acbbb39d502f1a8c6eb6f1ce22b3de1a1f40cc24554119a831a9aad6079cad88425de6bde1a9187ebb6092"
     "cf67b"
     "f2b13fd65f27088d78b7e883c8759d2c4f5c65adb7553878ad575f9fad878e80a0c9ba63bcbcc2732e69485bbc9c90bfbd62481"
     "d9089"
     "beccf80cfe2df16a2cf65bd92dd597b0707e0917af48bbb75fed413d238f5555a7a569d80c3414a8d0859dc65a46128bab27af8"
     "7a7131"
     "4f318c782b23ebfe808b82b0ce26401d2e22f04d83d1255dc51addd3b75a2b1ae0784504df543af8969be3ea7082ff7fc9888c1"
     "44da2a"
     "f58429ec96031dbcad3dad9af0dcbaaaf268cb8fcffead94f3c7ca495e056a9b47acdb751fb73e666c6c655ade8297297d07ad1"
     "ba5e4"
     "3f1bca32301651339e22904cc8c42f58c30c04aafdb038dda0847dd988dcda6f3bfd15c4b4c4525004aa06eeff8ca61783aacec"
     "57fb3"
     "d1f92b0fe2fd1a85f6724517b65e614ad6808d6f6ee34dff7310fdc82aebfd904b01e1dc54b2927094b2db68d6f903b68401ade"
     "bf5a7"
     "e08d78ff4ef5d63653a65040cf9bfd4aca7984a74d37145986780fc0b16ac451649de6188a7dbdf191f64b5fc5e2ab47b57f7f7"
     "276cd"
     "419c17a3ca8e1b939ae49e488acba6b965610b5480109c8b17b80e1b7b750dfc7598d5d5011fd2dcc5600a32ef5b52a1ecc820e"
     "308a"
     "a342721aac0943bf6686b64b2579376504ccc493d97e6aed3fb0f9cd71a43dd497f01f17c0e2cb3797aa2a2f256656168e6c496"
     "afc5f"
     "b93246f6b1116398a346f1a641f3b041e989f7914f90cc2c7fff357876e506b50d334ba77c225bc307ba537152f3f1610e4eafe"
     "595f6"
     "d9d90d11faa933a15ef1369546868a7f3a45a96768d40fd9d03412c091c6315cf4fde7cb68606937380db2eaaa707b4c4185c32"
     "eddcd"
     "d306705e4dc1ffc872eeee475a64dfac86aba41c0618983f8741c5ef68d3a101e8a3b8cac60c905c15fc910840b94c00a0b9d0",
     "0aab4c900501b3e24d7cdf4663326a3a87df5e4843b2cbdb67cbf6e460fec350aa5371b1508f9f4528ecea23c436d94b5e8fcd4"
     "f681e3"
     "0a6ac00a9704a188a03"},
};

// Produces the base64 text form that RegistrySignature accepts and returns, so expected values
// compare directly as strings.
std::string b64(std::string_view hex) {
    return Base64::encode(fromHex(hex));
}

// The private key has two sentences of its own: one for publicKey and one for sign. Comparing the
// sentence therefore shows which function refused the input. Every signature problem maps to
// RegistryError::signatureInvalid() instead.
const RegistryError badPublicKey = RegistryError::invalidKey("the public key is not a base64 Ed25519 key.");
const RegistryError badPrivateKey = RegistryError::invalidKey("the private key is not a base64 Ed25519 key.");
const RegistryError cannotSign = RegistryError::invalidKey("the private key could not sign.");

// Ed25519 signing is deterministic, so one seed and one message give exactly one signature.
// Comparing sign's output byte for byte is therefore meaningful, and verify must accept the
// published signature.
TEST(RegistrySignature, ReproducesRfc8032Vectors) {
    for (const auto& v : rfc8032) {
        SCOPED_TRACE(v.name);
        const std::string message = fromHex(v.message);
        // The long message is split over many adjacent literals, so checking its 1023 bytes
        // catches a piece that was lost or repeated when they were joined.
        if (v.name == "TEST 1024") {
            EXPECT_EQ(message.size(), 1023u);
        }
        EXPECT_EQ(RegistrySignature::publicKey(b64(v.secretKey)), b64(v.publicKey));
        EXPECT_EQ(RegistrySignature::sign(message, b64(v.secretKey)), b64(v.signature));
        EXPECT_EQ(thrown<RegistryError>(
                      [&] { RegistrySignature::verify(message, b64(v.signature), b64(v.publicKey)); }),
                  std::nullopt);
    }
}

// Uses the third vector, whose message is two bytes. The end pairs mix ASCII white space,
// non-ASCII Unicode spaces (no-break, ideographic, line separator, next line, em space) and an
// empty side. Trimming must therefore recognise UTF-8 encoded Unicode white space and must work
// when only one end has any.
TEST(RegistrySignature, TrimsWhiteSpaceAtBothEndsOnly) {
    const auto& v = rfc8032[2];
    const std::string message = fromHex(v.message), key = b64(v.publicKey), signature = b64(v.signature);
    const std::string ends[][2] = {
        {" ", "\n"}, {"\t\r\n", "\r\n"}, {"\u00a0\u3000", "\u2028\u0085"}, {"", "\n"}, {"\u2003", ""},
    };
    for (const auto& [front, back] : ends) {
        SCOPED_TRACE(front + "|" + back);
        EXPECT_EQ(thrown<RegistryError>([&] {
                      RegistrySignature::verify(message, front + signature + back, front + key + back);
                  }),
                  std::nullopt);
        // The private-key input of publicKey and sign is trimmed the same way, and their outputs
        // carry no padding, so they equal the bare base64 strings.
        EXPECT_EQ(RegistrySignature::publicKey(front + b64(v.secretKey) + back), key);
        EXPECT_EQ(RegistrySignature::sign(message, front + b64(v.secretKey) + back), signature);
    }
    // White space inside a text makes it undecodable.
    const std::string brokenKey = key.substr(0, 20) + "\n" + key.substr(20);
    const std::string brokenSignature = signature.substr(0, 40) + " " + signature.substr(40);
    EXPECT_EQ(thrown<RegistryError>([&] { RegistrySignature::verify(message, signature, brokenKey); }),
              badPublicKey);
    EXPECT_EQ(thrown<RegistryError>([&] { RegistrySignature::verify(message, brokenSignature, key); }),
              RegistryError::signatureInvalid());
    // Characters that are not white space stay, and are not base64.
    EXPECT_EQ(thrown<RegistryError>([&] { RegistrySignature::verify(message, signature, "\u200b" + key); }),
              badPublicKey);
}

// Uses the second vector, whose message is one byte. Each case changes one input. Wrong content, a
// wrong length, undecodable text and missing padding in the signature all give signatureInvalid,
// while every key problem gives the public-key sentence.
TEST(RegistrySignature, VerifyFailures) {
    const auto& v = rfc8032[1];
    const std::string message = fromHex(v.message), key = b64(v.publicKey), signature = b64(v.signature);
    const std::string rawSignature = fromHex(v.signature), rawKey = fromHex(v.publicKey);
    std::string flipped = rawSignature;
    // Flipping the low bit of byte 10 keeps the signature at 64 bytes, so it is refused by the
    // cryptographic check rather than by a length check.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    struct Case {
        const char* name;
        std::string message, signature, key;
        RegistryError error;
    };
    // Worked padding numbers: a 64-byte signature encodes to 88 characters ending in two "=", and
    // a 32-byte key to 44 characters ending in one "=". Dropping those characters shows that
    // padding is required. " \n" trims to empty text. The eight characters "d75a9801" are valid
    // base64 but decode to 6 bytes, not 32. The last case shows the key is reported before the
    // signature.
    const Case cases[] = {
        {"other message", "\x73", signature, key, RegistryError::signatureInvalid()},
        {"message with a byte added", message + " ", signature, key, RegistryError::signatureInvalid()},
        {"key of another pair", message, signature, b64(rfc8032[0].publicKey),
         RegistryError::signatureInvalid()},
        {"altered signature", message, Base64::encode(flipped), key, RegistryError::signatureInvalid()},
        {"63-byte signature", message, Base64::encode(rawSignature.substr(0, 63)), key,
         RegistryError::signatureInvalid()},
        {"65-byte signature", message, Base64::encode(rawSignature + "x"), key,
         RegistryError::signatureInvalid()},
        {"empty signature", message, "", key, RegistryError::signatureInvalid()},
        {"signature not base64", message, "not base64!", key, RegistryError::signatureInvalid()},
        {"signature unpadded", message, signature.substr(0, signature.size() - 2), key,
         RegistryError::signatureInvalid()},
        {"31-byte key", message, signature, Base64::encode(rawKey.substr(0, 31)), badPublicKey},
        {"33-byte key", message, signature, Base64::encode(rawKey + "x"), badPublicKey},
        {"empty key", message, signature, " \n", badPublicKey},
        {"key not base64", message, signature, "d75a9801", badPublicKey},
        {"key unpadded", message, signature, key.substr(0, key.size() - 1), badPublicKey},
        {"bad key and bad signature", message, "!!", "!!", badPublicKey},
    };
    // Each case gets its own trace, so a failure names the broken case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown<RegistryError>([&] { RegistrySignature::verify(c.message, c.signature, c.key); }),
                  c.error);
    }
}

// Each bad private key is refused: 31 or 33 bytes, a non-base64 character, empty text, or a valid
// 32-byte key followed by line feeds and "x". In the last key only the end is trimmed, and the
// inner line feeds then break decoding. sign must answer with cannotSign and publicKey with
// badPrivateKey.
TEST(RegistrySignature, PrivateKeyFailuresUseTheirOwnSentences) {
    const std::string short31 = Base64::encode(std::string(31, '\x01'));
    for (const std::string& key : {short31, Base64::encode(std::string(33, '\x01')), std::string("*"),
                                   std::string(""), Base64::encode(std::string(32, '\x01')) + "\n\nx"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(thrown<RegistryError>([&] { RegistrySignature::sign("bytes", key); }), cannotSign);
        EXPECT_EQ(thrown<RegistryError>([&] { RegistrySignature::publicKey(key); }), badPrivateKey);
    }
}

// Two generated keys must differ, and each must decode to a 32-byte seed that both publicKey and
// sign accept.
TEST(RegistrySignature, GeneratedKeysSignAndVerify) {
    const std::string first = RegistrySignature::generatePrivateKey();
    const std::string second = RegistrySignature::generatePrivateKey();
    EXPECT_NE(first, second);
    ASSERT_TRUE(Base64::decode(first));
    EXPECT_EQ(Base64::decode(first)->size(), 32u);

    const std::string publicKey = RegistrySignature::publicKey(first);
    const std::string index = "{\"items\":[],\"schemaVersion\":1}\n";
    // The messages are empty bytes, a short index text, and 100000 zero bytes, so embedded NUL
    // characters must be signed as data and not end the message.
    for (const std::string& bytes : {std::string(), index, std::string(100000, '\0')}) {
        const std::string signature = RegistrySignature::sign(bytes, first);
        // Every signature decodes to 64 bytes, whatever the message length.
        EXPECT_EQ(Base64::decode(signature)->size(), 64u);
        // The signature file form: the text and one line feed.
        EXPECT_EQ(
            thrown<RegistryError>([&] { RegistrySignature::verify(bytes, signature + "\n", publicKey); }),
            std::nullopt);
        // The second generated key's public key must reject a signature made with the first, so
        // the keys really form separate pairs.
        EXPECT_EQ(thrown<RegistryError>([&] {
                      RegistrySignature::verify(bytes, signature, RegistrySignature::publicKey(second));
                  }),
                  RegistryError::signatureInvalid());
    }
    // The same content encoded differently is other bytes.
    const std::string signature = RegistrySignature::sign(index, first);
    // Reordering the JSON members changes the bytes, so verification covers the exact bytes and
    // not the parsed content.
    EXPECT_EQ(thrown<RegistryError>([&] {
                  RegistrySignature::verify("{\"schemaVersion\":1,\"items\":[]}\n", signature, publicKey);
              }),
              RegistryError::signatureInvalid());
}

} // namespace
} // namespace corvel
