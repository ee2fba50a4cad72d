/*
 * Tests StoredFile's readers on a temporary directory. A path with nothing there gives nullopt
 * from read and readDocumentIfPresent, and a filesystem_error from readDocument. A directory or
 * FIFO throws from those two and gives nullopt from readIfReadable. A byte limit bounds what is
 * read, and a larger document raises RegistryError::tooLarge.
 */
#include "registry/StoredFile.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "support/ThrownError.h"

namespace corvel {
namespace {

using test::TempDir;
using test::writeFile;

TEST(StoredFile, NothingThereIsNoneAndWhatCannotBeReadThrows) {
    TempDir dir;
    writeFile(dir / "file", "{}");
    std::filesystem::create_directory(dir / "directory");
    test::makeFifo(dir / "fifo");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");

    // "file/below" has a regular file as its parent, and "dangling" is a symlink to a missing
    // target; both count as absent, like "missing".
    for (const char* absent : {"missing", "file/below", "dangling"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(StoredFile::read(dir / absent, 10), std::nullopt);
        EXPECT_EQ(StoredFile::readDocumentIfPresent(dir / absent, "x", 10), std::nullopt);
        EXPECT_THROW(StoredFile::readDocument(dir / absent, "x", 10), std::filesystem::filesystem_error);
    }
    for (const char* unreadable : {"directory", "fifo"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_THROW(StoredFile::read(dir / unreadable, 10), std::filesystem::filesystem_error);
        EXPECT_THROW(StoredFile::readDocumentIfPresent(dir / unreadable, "x", 10),
                     std::filesystem::filesystem_error);
        EXPECT_EQ(StoredFile::readIfReadable(dir / unreadable, 10), std::nullopt);
    }
    // The limit is inclusive: a 2-byte file read with limit 2 comes back whole.
    EXPECT_EQ(StoredFile::readDocumentIfPresent(dir / "file", "x", 2), "{}");
}

TEST(StoredFile, ALargerDocumentIsReportedWithItsSizeOnDisk) {
    TempDir dir;
    writeFile(dir / "big", std::string(1000, 'a'));
    // Only one byte past the limit is read; the error still tells the whole size.
    EXPECT_EQ(StoredFile::read(dir / "big", 10)->size(), 11u);
    EXPECT_EQ(thrown<RegistryError>([&] { StoredFile::readDocument(dir / "big", "The index", 10); }),
              RegistryError::tooLarge("The index", 1000, 10));
    EXPECT_EQ(
        thrown<RegistryError>([&] { StoredFile::readDocumentIfPresent(dir / "big", "The index", 999); }),
        RegistryError::tooLarge("The index", 1000, 999));
    // A file exactly at its limit, 1000 of 1000, is returned whole, while a limit of 999 throws.
    EXPECT_EQ(StoredFile::readDocument(dir / "big", "The index", 1000).size(), 1000u);
    // As these checks show, sizeOnDisk gives back its second argument both for a missing file and,
    // for the 1000-byte file, when that argument is 2000.
    EXPECT_EQ(StoredFile::sizeOnDisk(dir / "missing", 7), 7);
    EXPECT_EQ(StoredFile::sizeOnDisk(dir / "big", 2000), 2000);
}

} // namespace
} // namespace corvel
