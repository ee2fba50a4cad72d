/*
 * Makes a test CA and a server certificate signed by it by running the openssl command three
 * times, and checks whether a directory holds recent copies. Both use the same three file names.
 */
#include "support/TestCertificates.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "support/Subprocess.h"
#include "support/TestSupport.h"

namespace corvel::test {
namespace {

constexpr const char* openssl = "/usr/bin/openssl";
constexpr const char* files[] = {"ca.pem", "server.pem", "server.key"};

// Any nonzero exit throws, including 127 when openssl could not be started; the message names the
// subcommand and carries openssl's standard error.
void run(const std::vector<std::string>& arguments) {
    const ProcessResult result = runProcess(openssl, arguments);
    if (result.exitCode != 0)
        throw std::runtime_error("openssl " + arguments.front() + " failed: " + result.standardError);
}

} // namespace

void makeTestCertificates(const std::filesystem::path& directory) {
    const std::string d = directory.string() + "/";
    // The first run makes a self-signed CA with an EC P-256 key, valid for two days. ca.key stays
    // in the directory for the signing step.
    run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
         "-subj", "/CN=corvel test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign", "-keyout", d + "ca.key", "-out", d + "ca.pem"});
    run({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
         "/CN=127.0.0.1", "-keyout", d + "server.key", "-out", d + "server.csr"});
    writeFile(directory / "server.ext",
              "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // Signs the request with the CA and adds the extensions written above. -CAcreateserial also
    // leaves a serial file beside the other files.
    run({"x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
         "-CAcreateserial", "-days", "2", "-extfile", d + "server.ext", "-out", d + "server.pem"});
}

std::filesystem::path sharedCertificateDirectory() {
    return CORVEL_TEST_CERTIFICATES;
}

bool holdsRecentCertificates(const std::filesystem::path& directory) {
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const char* name : files) {
        std::error_code error;
        const auto made = std::filesystem::last_write_time(directory / name, error);
        // A missing file sets error. For example, files written 23 hours ago pass, leaving about
        // 25 hours of their two days.
        if (error || now - made > std::chrono::hours(24))
            return false;
    }
    return true;
}

} // namespace corvel::test
