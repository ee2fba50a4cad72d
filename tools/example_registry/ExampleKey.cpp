#include "ExampleKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/FileDescriptor.h"
#include "base/RegularFile.h"
#include "registry/RegistryError.h"
#include "registry/RegistrySignature.h"

namespace corvel::example {
namespace {

/// A key file is one line of base64; anything longer is no key.
constexpr int64_t kMaximumKeyBytes = 1024;

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

/// Writes the key to a temporary file of mode 0600 beside `file`, flushed,
/// then renames it into place: the key file is whole or absent.
void writeKey(const std::filesystem::path& file, const std::string& key) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::filesystem::path temporary = file;
    temporary += ".new";
    FileDescriptor out(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out)
        fail("cannot create the key file", temporary, errno);
    // A file left by an interrupted run keeps its mode through O_CREAT.
    if (::fchmod(out.get(), 0600) != 0)
        fail("cannot restrict the key file", temporary, errno);
    if (const int error = writeAll(out.get(), key + "\n"))
        fail("cannot write the key file", temporary, error);
    if (::fsync(out.get()) != 0)
        fail("cannot flush the key file", temporary, errno);
    if (out.close() != 0)
        fail("cannot close the key file", temporary, errno);
    std::filesystem::rename(temporary, file);
}

} // namespace

std::string privateKey(const std::filesystem::path& file) {
    try {
        const std::string key = RegularFile::read(file, RegularFile::FinalLink::follow, kMaximumKeyBytes);
        if (static_cast<int64_t>(key.size()) > kMaximumKeyBytes)
            fail("the key file is too large", file, EFBIG);
        try {
            RegistrySignature::publicKey(key);
        } catch (const RegistryError&) {
            throw RegistryError::invalidKey(
                file.string() + " is not a base64 Ed25519 private key; remove it to make a new key.");
        }
        return key;
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory)
            throw;
    }
    const std::string key = RegistrySignature::generatePrivateKey();
    writeKey(file, key);
    return key;
}

} // namespace corvel::example
