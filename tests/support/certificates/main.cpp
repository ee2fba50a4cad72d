// Makes the HTTPS test server's certificates for the tests of this build,
// unless recent ones are there already. Run by ctest before the tests.

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/TestCertificates.h"

int main() {
    namespace fs = std::filesystem;
    using namespace corvel::test;
    const fs::path directory = sharedCertificateDirectory();
    try {
        if (holdsRecentCertificates(directory))
            return 0;
        // Made beside it and renamed into place, so that the directory never
        // holds a CA without the server certificate it signed.
        const fs::path fresh = directory.string() + ".new-" + std::to_string(::getpid());
        fs::remove_all(fresh);
        fs::create_directories(fresh);
        makeTestCertificates(fresh);
        fs::remove_all(directory);
        fs::rename(fresh, directory);
    } catch (const std::exception& error) {
        std::cerr << "make_test_certificates: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
