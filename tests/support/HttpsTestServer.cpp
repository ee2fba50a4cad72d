/*
 * Runs tests/client/https_server.py under /usr/bin/python3 as a child process and reads its HTTPS
 * and HTTP ports from the first line it prints. The child is stopped with SIGTERM when the object
 * is destroyed. Certificates come from a shared directory when holdsRecentCertificates accepts it,
 * and otherwise are made in the server's own TempDir. The script appends each request to a log
 * file, which requests() parses anew on each call and clearLog empties.
 */
#include "support/HttpsTestServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "support/TestCertificates.h"

// Passed to posix_spawn so the child gets the same environment as the test process.
extern char** environ;

namespace corvel::test {
namespace {

// The system's interpreter, not whatever a version manager puts first in PATH.
constexpr const char* python = "/usr/bin/python3";

// The pointers point into the strings of `args`, so `args` must stay alive and unchanged until the
// spawn that uses them.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// The first line the child writes, waiting at most ten seconds.
std::string readLine(int fd) {
    std::string line;
    // One hundred rounds of a 100 ms poll make the ten-second limit; a round where poll times out
    // or fails simply passes. Reading stops at end of file or on error. Whatever arrived is
    // returned, even an empty or partial line, and possibly bytes past the first line feed.
    for (int rounds = 0; rounds < 100 && line.find('\n') == std::string::npos; ++rounds) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[128];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

std::string lowercased(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string LoggedRequest::header(const std::string& lowerCaseName) const {
    const auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::string() : it->second;
}

// log_ is built from dir_, which is declared before it and so already exists here.
HttpsTestServer::HttpsTestServer(std::filesystem::path root) : log_(dir_ / "requests.log") {
    std::filesystem::path certificates = sharedCertificateDirectory();
    if (!holdsRecentCertificates(certificates)) {
        certificates = dir_.path();
        makeTestCertificates(certificates);
    }
    caFile_ = certificates / "ca.pem";
    // The log file exists and is empty before the script starts, so requests() can read it at
    // once.
    writeFile(log_, "");

    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe's write end becomes the child's standard output, and the child closes both original
    // descriptors. Once the parent also closes its copy, a read sees end of file when the child
    // closes its output.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> args{python,   std::string(CORVEL_SOURCE_DIR) + "/tests/client/https_server.py",
                                  "--root", root.string(),
                                  "--cert", (certificates / "server.pem").string(),
                                  "--key",  (certificates / "server.key").string(),
                                  "--log",  log_.string()};
    auto argv = argvOf(args);
    const int rc = posix_spawn(&pid_, python, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start the test HTTPS server");
    }
    // The line must hold the HTTPS port and then the HTTP port as integers. Otherwise the child is
    // killed and reaped before the throw, so no process is left running.
    std::istringstream ports(readLine(out[0]));
    close(out[0]);
    if (!(ports >> httpsPort_ >> httpPort_)) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("the test HTTPS server did not report its ports");
    }
}

// Terminates and reaps the child when one was started.
HttpsTestServer::~HttpsTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string HttpsTestServer::baseURL() const {
    return "https://127.0.0.1:" + std::to_string(httpsPort_);
}

std::string HttpsTestServer::plainBaseURL() const {
    return "http://127.0.0.1:" + std::to_string(httpPort_);
}

// The log is read as blocks separated by empty lines. A block's first line gives listener, method
// and target, separated by white space. Each later line is a header "Name: value", stored with its
// name lowercased and its value after the spaces following the colon. Lines without a colon are
// skipped.
std::vector<LoggedRequest> HttpsTestServer::requests() const {
    std::vector<LoggedRequest> result;
    std::istringstream log(readFile(log_));
    std::string line;
    LoggedRequest* current = nullptr;
    while (std::getline(log, line)) {
        if (line.empty()) {
            current = nullptr;
        } else if (current == nullptr) {
            std::istringstream words(line);
            LoggedRequest request;
            words >> request.listener >> request.method >> request.target;
            result.push_back(std::move(request));
            // current is set right after each push_back and cleared at each empty line, so it
            // always points at the last element.
            current = &result.back();
        } else {
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const auto value = line.find_first_not_of(' ', colon + 1);
            current->headers[lowercased(line.substr(0, colon))] =
                value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return result;
}

// Filters a fresh parse of the log, so it sees every request logged before this call.
std::vector<LoggedRequest> HttpsTestServer::requestsFor(const std::string& target) const {
    std::vector<LoggedRequest> matching;
    for (auto& request : requests())
        if (request.target == target)
            matching.push_back(std::move(request));
    return matching;
}

// Truncates the file the script appends to; afterwards requests() shows only what came later.
void HttpsTestServer::clearLog() const {
    writeFile(log_, "");
}

} // namespace corvel::test
