/*
 * Computes SHA-256 checksums with OpenSSL's EVP interface and renders them as lower-case
 * hexadecimal. In-memory bytes take the one-shot EVP_Digest path. Files stream through a
 * DigestContext, fed piece by piece by RegularFile::readPieces. contentDigest hashes a text built
 * from path-sorted records, and verify compares the size first, then the checksum, throwing
 * RegistryError on a mismatch. All calls share the digest method that sha256Method fetches once.
 */
#include "registry/RegistryHash.h"

#include "base/RegularFile.h"
#include "registry/RegistryError.h"
#include "registry/TextOrder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace corvel::RegistryHash {
namespace {

// A SHA-256 digest is 32 bytes, which gives 64 hexadecimal digits.
constexpr std::size_t digestLength = 32;
constexpr char hexDigits[] = "0123456789abcdef";

// Writes the high nibble, then the low nibble of each byte. For example, byte 0xA7 becomes "a7".
std::string hex(const unsigned char (&digest)[digestLength]) {
    std::string text(2 * digestLength, '0');
    for (std::size_t i = 0; i < digestLength; ++i) {
        text[2 * i] = hexDigits[digest[i] >> 4];
        text[2 * i + 1] = hexDigits[digest[i] & 0x0F];
    }
    return text;
}

// The implementation, looked up once: with EVP_sha256() every digest would
// look it up again in the provider tables.
const EVP_MD* sha256Method() {
    // A function-local static, so it is initialised once even with concurrent callers. If the
    // fetch returns null, the built-in EVP_sha256 method is used instead.
    static const EVP_MD* const method = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched != nullptr ? fetched : EVP_sha256();
    }();
    return method;
}

// Owns one digest context for its lifetime. A failed allocation or initialisation frees the
// context and throws std::bad_alloc. Copying is deleted so that the context is freed exactly once.
struct DigestContext {
    DigestContext() : context(EVP_MD_CTX_new()) {
        if (context == nullptr || EVP_DigestInit_ex(context, sha256Method(), nullptr) != 1) {
            EVP_MD_CTX_free(context);
            throw std::bad_alloc();
        }
    }
    ~DigestContext() { EVP_MD_CTX_free(context); }
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;
    EVP_MD_CTX* context;
};

} // namespace

// The length check guarantees that all 32 digest bytes were written before hex reads them.
std::string sha256(std::string_view bytes) {
    unsigned char digest[digestLength];
    unsigned int length = 0;
    // EVP_Digest only fails when the process cannot allocate a context.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha256Method(), nullptr) != 1 ||
        length != digestLength)
        throw std::bad_alloc();
    return hex(digest);
}

std::string sha256OfFile(const std::filesystem::path& path) {
    struct stat status {};
    // Opens the file without following a final symbolic link and fills status for the overload
    // below.
    const FileDescriptor file = RegularFile::open(path, RegularFile::FinalLink::refuse, status);
    return sha256OfFile(file.get(), status, path);
}

std::string sha256OfFile(int file, const struct stat& status, const std::filesystem::path& path) {
    DigestContext digest;
    RegularFile::readPieces(file, status, path, [&digest](std::string_view piece) {
        // Updating an initialised SHA-256 context cannot fail.
        EVP_DigestUpdate(digest.context, piece.data(), piece.size());
    });
    unsigned char out[digestLength];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(digest.context, out, &length) != 1 || length != digestLength)
        throw std::bad_alloc();
    return hex(out);
}

// Needs exactly 64 digits from 0-9 and a-f. A checksum in upper case, or one of 63 characters, is
// rejected.
bool isSHA256(std::string_view text) {
    return text.size() == 2 * digestLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Records are sorted through pointers, so nothing is copied. For example, records b→x and a→y hash
// the text "a TAB y LF b TAB x LF". An empty span hashes zero bytes.
std::string contentDigest(std::span<const ManifestFile> files) {
    const auto sorted = TextOrder::sortedPointers(
        files, [](const ManifestFile& file) -> const std::string& { return file.path; });
    std::size_t total = 0;
    // Adds 2 per record for the tab and the newline, so the reserve covers the whole text.
    for (const auto& file : files)
        total += file.path.size() + file.sha256.size() + 2;

    std::string text;
    text.reserve(total);
    for (const ManifestFile* file : sorted) {
        text += file->path;
        text += '\t';
        text += file->sha256;
        text += '\n';
    }
    return sha256(text);
}

// The size is cast to int64_t to compare with record.bytes. For example, 10 bytes against a record
// of 12 throws sizeMismatch(path, 12, 10).
void verifySize(std::string_view bytes, const ManifestFile& record) {
    const auto size = static_cast<int64_t>(bytes.size());
    if (size != record.bytes)
        throw RegistryError::sizeMismatch(record.path, record.bytes, size);
}

// The checksum is computed only after the size matches, and it is compared as exact text.
void verify(std::string_view bytes, const ManifestFile& record) {
    verifySize(bytes, record);
    std::string actual = sha256(bytes);
    if (actual != record.sha256)
        throw RegistryError::hashMismatch(record.path, record.sha256, std::move(actual));
}

} // namespace corvel::RegistryHash
