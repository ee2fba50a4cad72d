/*
 * Signs and verifies bytes with Ed25519 through OpenSSL's EVP interface, carrying keys and
 * signatures as base64 text. Each incoming text goes through decodeText and must then decode to
 * exactly 32 bytes for a key or 64 for a signature before OpenSSL sees it. A private key text is
 * the raw seed; sign and publicKey rebuild the EVP key from it on each call through privateKeyOf.
 * EVP objects live in unique_ptr with custom deleters, so every throw frees them.
 */
#include "registry/RegistrySignature.h"

#include "base/UnicodeText.h"
#include "registry/Base64.h"
#include "registry/RegistryError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

namespace corvel::RegistrySignature {
namespace {

// The raw Ed25519 key and seed size in bytes; every decoded key text must match it exactly.
constexpr std::size_t keyLength = 32;
constexpr std::size_t signatureLength = 64;

const char* const publicKeyInvalid = "the public key is not a base64 Ed25519 key.";
const char* const privateKeyInvalid = "the private key is not a base64 Ed25519 key.";
const char* const cannotSign = "the private key could not sign.";

// With these deleters, unique_ptr frees the OpenSSL objects on every path, the throws below
// included.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

/// Trims Unicode white space at both ends, then decodes the rest as a whole.
std::optional<std::string> decodeText(std::string_view text) {
    // The text is decoded to scalars so that Unicode white space, not only ASCII, can be trimmed;
    // for example " key\n" keeps just "key".
    const std::u32string scalars = UnicodeText::scalars(text);
    std::size_t begin = 0, end = scalars.size();
    while (begin < end && UnicodeText::isWhiteSpace(scalars[begin]))
        ++begin;
    while (end > begin && UnicodeText::isWhiteSpace(scalars[end - 1]))
        --end;
    std::string ascii;
    ascii.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        // Base64 is ASCII, and the char cast below would narrow a larger scalar, so any non-ASCII
        // scalar left after trimming refuses the text.
        if (scalars[i] >= 0x80)
            return std::nullopt;
        ascii += static_cast<char>(scalars[i]);
    }
    return Base64::decode(ascii);
}

const unsigned char* bytePointer(std::string_view bytes) {
    // OpenSSL wants a valid pointer even for an empty message.
    static const unsigned char empty = 0;
    return bytes.empty() ? &empty : reinterpret_cast<const unsigned char*>(bytes.data());
}

/// The Ed25519 private key of a key text, or nothing when it is not 32 bytes of base64.
Key privateKeyOf(std::string_view text) {
    const auto seed = decodeText(text);
    if (!seed || seed->size() != keyLength)
        return nullptr;
    // A null Key covers both a bad text and OpenSSL refusing the seed; callers report both with
    // one message.
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytePointer(*seed), keyLength));
}

} // namespace

void verify(std::string_view bytes, std::string_view signature, std::string_view publicKey) {
    const auto keyBytes = decodeText(publicKey);
    if (!keyBytes || keyBytes->size() != keyLength)
        throw RegistryError::invalidKey(publicKeyInvalid);
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytePointer(*keyBytes), keyLength));
    if (!key)
        throw RegistryError::invalidKey(publicKeyInvalid);

    const auto signatureBytes = decodeText(signature);
    if (!signatureBytes || signatureBytes->size() != signatureLength)
        throw RegistryError::signatureInvalid();
    const Context context(EVP_MD_CTX_new());
    // OpenSSL runs Ed25519 as a one-shot scheme, so no digest is passed and the whole message goes
    // to EVP_DigestVerify; any result other than 1, errors included, counts as a bad signature.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(context.get(), bytePointer(*signatureBytes), signatureLength, bytePointer(bytes),
                         bytes.size()) != 1)
        throw RegistryError::signatureInvalid();
}

std::string sign(std::string_view bytes, std::string_view privateKey) {
    const Key key = privateKeyOf(privateKey);
    if (!key)
        throw RegistryError::invalidKey(cannotSign);
    const Context context(EVP_MD_CTX_new());
    unsigned char signature[signatureLength];
    // length goes in as the buffer size and comes back as the count written, which is why it must
    // equal 64 afterwards.
    std::size_t length = signatureLength;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, bytePointer(bytes), bytes.size()) != 1 ||
        length != signatureLength)
        throw RegistryError::invalidKey(cannotSign);
    return Base64::encode(std::string_view(reinterpret_cast<const char*>(signature), length));
}

std::string generatePrivateKey() {
    unsigned char seed[keyLength];
    // The system's random source does not fail on a working machine; should it,
    // no key is better than a predictable one.
    if (RAND_bytes(seed, keyLength) != 1)
        throw RegistryError::invalidKey("a private key could not be generated.");
    // The encoded seed is itself the private key text that privateKeyOf reads back.
    return Base64::encode(std::string_view(reinterpret_cast<const char*>(seed), keyLength));
}

std::string publicKey(std::string_view privateKey) {
    const Key key = privateKeyOf(privateKey);
    if (!key)
        throw RegistryError::invalidKey(privateKeyInvalid);
    unsigned char raw[keyLength];
    std::size_t length = keyLength;
    // The public half is derived from the rebuilt private key, not read from the text.
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1 || length != keyLength)
        throw RegistryError::invalidKey(privateKeyInvalid);
    return Base64::encode(std::string_view(reinterpret_cast<const char*>(raw), keyLength));
}

} // namespace corvel::RegistrySignature
