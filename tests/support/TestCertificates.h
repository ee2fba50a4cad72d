#pragma once
// The certificates of the HTTPS test server: a test CA (ca.pem) and a server
// certificate for 127.0.0.1 that it signed (server.pem, server.key), valid
// for two days. Making them costs three runs of the openssl command, so
// ctest makes them once, in sharedCertificateDirectory(), before the tests
// (the test_certificates fixture); a server started outside ctest makes its
// own when those are missing or too old.

#include <filesystem>

namespace corvel::test {

/// Makes the three files in `directory`, which must exist; throws
/// std::runtime_error when the openssl command fails.
void makeTestCertificates(const std::filesystem::path& directory);

/// Where the fixture keeps the certificates of this build.
std::filesystem::path sharedCertificateDirectory();

/// True when `directory` holds the three files, made less than a day ago (so
/// valid for at least another day).
bool holdsRecentCertificates(const std::filesystem::path& directory);

} // namespace corvel::test
