#pragma once
// The names in a directory, read whole: a listing that fails part-way is an
// error, never a shorter list.

#include <filesystem>
#include <string>
#include <vector>

#include "base/RegularFile.h"

namespace corvel::DirectoryListing {

/// Every name directly in `directory` but "." and "..", in the order the file
/// system gives them. A symbolic link as the last component is followed or
/// refused as `finalLink` says. Throws `std::filesystem::filesystem_error` when
/// the directory cannot be opened or read to its end.
std::vector<std::string> names(const std::filesystem::path& directory, RegularFile::FinalLink finalLink);

} // namespace corvel::DirectoryListing
