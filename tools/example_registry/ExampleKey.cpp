/*
 * Loads the example registry's signing key from a file, or makes and stores a new key when the
 * file does not exist.
 */
#include "ExampleKey.h"

#include <cerrno>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "registry/RegistryError.h"
#include "registry/RegistrySignature.h"

namespace corvel::example {
namespace {

/// A key file is one line of base64; anything longer is no key.
constexpr int64_t kMaximumKeyBytes = 1024;

// A filesystem_error with a generic errno code lets callers compare its code with std::errc
// values.
[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

} // namespace

std::string privateKey(const std::filesystem::path& file) {
    try {
        const std::string key = RegularFile::read(file, RegularFile::FinalLink::follow, kMaximumKeyBytes);
        if (static_cast<int64_t>(key.size()) > kMaximumKeyBytes)
            fail("the key file is too large", file, EFBIG);
        try {
            // Deriving the public key checks the content. Its error is replaced by one that names
            // the file and says how to recover.
            RegistrySignature::publicKey(key);
        } catch (const RegistryError&) {
            throw RegistryError::invalidKey(
                file.string() + " is not a base64 Ed25519 private key; remove it to make a new key.");
        }
        return key;
    } catch (const std::filesystem::filesystem_error& error) {
        // Only a missing file leads to a new key; any other failure reaches the caller.
        if (error.code() != std::errc::no_such_file_or_directory)
            throw;
    }
    const std::string key = RegistrySignature::generatePrivateKey();
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    // Whole or absent, and readable by its owner only.
    AtomicFile::write(file, key + "\n", AtomicFile::Flush::durable, 0600);
    return key;
}

} // namespace corvel::example
