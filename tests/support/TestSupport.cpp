/*
 * Filesystem helpers for tests. They provide a temporary directory that is removed even when its
 * folders lost their permissions, file reads and writes that throw on failure, and a timeout for
 * work that may block reading a FIFO.
 */
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    namespace fs = std::filesystem;
    // Each folder is given full access for its owner first, whoever runs the
    // test, as far as that goes; a folder is opened only once the iterator
    // moves past its own entry, after it was given access.
    const auto giveAccess = [](const fs::path& folder) {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    };
    giveAccess(path_);
    // Errors go into error_code values, so the destructor never throws. An iteration error stops
    // the walk, and remove_all still makes its attempt.
    std::error_code error;
    // symlink_status keeps a link to a directory from being followed, so only folders inside path_
    // have their permissions changed.
    for (auto it =
             fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (fs::is_directory(it->symlink_status(error)))
            giveAccess(it->path());
    fs::remove_all(path_, error);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    // trunc replaces the contents of an existing file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void makeFifo(const std::filesystem::path& fifo) {
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo");
}

bool returnsWithin(std::chrono::milliseconds timeout, const std::filesystem::path& fifo,
                   const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(timeout) == std::future_status::ready) {
        // get rethrows whatever work threw.
        done.get();
        return true;
    }
    // On Linux, opening the FIFO read-write with O_NONBLOCK does not wait for a reader. The open
    // wakes a reader blocked opening the FIFO, and the close gives a reader blocked in read an end
    // of file.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
    // This waits for work to end however long it takes; the future from std::async would block in
    // its destructor anyway.
    done.wait();
    return false;
}

} // namespace corvel::test
