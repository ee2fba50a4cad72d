#pragma once
// A real HTTPS server on 127.0.0.1 for tests: tests/client/https_server.py,
// run by the system's python3 with a certificate signed by a test CA
// (support/TestCertificates.h). It serves a directory and the
// scripted routes listed in the script, plus a plain-HTTP listener, and logs
// every request it receives. Stopped when the value goes away.

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/TestSupport.h"

namespace corvel::test {

struct LoggedRequest {
    std::string listener; ///< "https" or "http"
    std::string method;
    std::string target;                         ///< as sent, with its query
    std::map<std::string, std::string> headers; ///< names in lower case

    /// The value of a header, empty when it was not sent.
    std::string header(const std::string& lowerCaseName) const;
};

class HttpsTestServer {
  public:
    /// Starts the server on the files of `root` (which must outlive it);
    /// throws std::runtime_error when it cannot.
    explicit HttpsTestServer(std::filesystem::path root);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    /// "https://127.0.0.1:<port>", no trailing slash.
    std::string baseURL() const;
    /// "http://127.0.0.1:<port>" of the plain listener.
    std::string plainBaseURL() const;
    /// The test CA that signed the server's certificate.
    const std::filesystem::path& caFile() const { return caFile_; }

    /// Every request received so far, oldest first.
    std::vector<LoggedRequest> requests() const;
    /// The requests whose target is exactly `target`.
    std::vector<LoggedRequest> requestsFor(const std::string& target) const;
    /// Forgets the requests logged so far.
    void clearLog() const;

  private:
    TempDir dir_;
    std::filesystem::path caFile_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int httpsPort_ = 0;
    int httpPort_ = 0;
};

} // namespace corvel::test
