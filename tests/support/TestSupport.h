#pragma once
// Helpers shared by the test programs: temporary directories and files.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace corvel::test {

/// A fresh directory under the system's temporary directory, removed with its
/// contents when the value goes away, also where a failing test left a folder
/// in it read-only or unreadable.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

  private:
    std::filesystem::path path_;
};

/// Writes the bytes to the file, creating its parent directories.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

/// All the bytes of the file; throws when it cannot be read.
std::string readFile(const std::filesystem::path& file);

/// Creates a FIFO (named pipe) at the path.
void makeFifo(const std::filesystem::path& fifo);

/// Runs `work` on another thread and tells whether it returned within
/// `timeout`. When it did not, a writer opens and closes the FIFO at `fifo`
/// so that a reader blocked on it wakes up and the thread can end.
bool returnsWithin(std::chrono::milliseconds timeout, const std::filesystem::path& fifo,
                   const std::function<void()>& work);

} // namespace corvel::test
