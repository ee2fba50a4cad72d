#include "registry/FileKind.h"

#include <sys/stat.h>

namespace corvel::FileKind {

bool isDirectory(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace corvel::FileKind
