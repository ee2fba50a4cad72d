#pragma once
// A small project with one transaction that touches every kind of change, and
// a snapshot of a project's files to compare states by.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/FileChange.h"
#include "support/TestSupport.h"

namespace corvel::test {

/// Every regular file ("f:" + bytes) and symbolic link ("l:" + target) below
/// the root, by relative path; directories left out, and the staging area
/// unless asked for.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& root, bool withStaging = false);

/// The one entry of the project's staging root (empty when there is none).
std::filesystem::path onlyLeftover(const std::filesystem::path& root);

/// A project directory beside an outside directory holding a sentinel file.
struct TransactionFixture {
    TransactionFixture();

    TempDir temp;
    std::filesystem::path root;    // temp/project
    std::filesystem::path outside; // temp/outside

    /// A write into new nested directories, a replace, a delete of a file, a
    /// delete of nothing, an .orig + file pair, a rewrite of a file with the
    /// bytes it holds, and the lock, in that order.
    std::vector<FileChange> changes;
    Snapshot before;
    Snapshot after;
    Snapshot outsideBefore;

    bool stagingRootExists() const;
};

} // namespace corvel::test
