/*
 * Checks RegularFile::read. Without a limit it returns the whole file; with a limit it returns at
 * most one byte past it, so a caller can tell the file was too long. It follows a final symbolic
 * link only when asked. Fifos, directories and devices are refused with the notRegularFile error
 * code instead of being opened and read. errorOf returns the code of a thrown filesystem_error, so
 * each case compares against a known code.
 */
#include "base/RegularFile.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace corvel {
namespace {

using RegularFile::FinalLink;
using test::TempDir;
using test::writeFile;

// An empty error_code comes back when nothing is thrown, so a case expecting an error fails
// visibly; other exception types propagate.
std::error_code errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::filesystem::filesystem_error& e) {
        return e.code();
    }
    return {};
}

TEST(RegularFile, ReadsEveryByteOrStopsOnePastTheLimit) {
    TempDir dir;
    // The leading bytes include NUL and 0xFF to check that contents are binary-safe; the file is
    // 200005 bytes in all.
    const std::string bytes = std::string("a\0b\xff\n", 5) + std::string(200000, 'x');
    writeFile(dir / "f", bytes);
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse), bytes);
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse, 200005), bytes);
    // A limit of 200004 allows limit+1 = 200005 bytes, which is the whole file.
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse, 200004), bytes);
    // With limit 100000, reading stops at 100001 bytes, one past the limit.
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse, 100000), bytes.substr(0, 100001));
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse, 0), "a");
    // A negative limit yields no bytes at all.
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse, -1), "");
    // INT64_MAX as the limit must not overflow when one is added; the whole file comes back.
    EXPECT_EQ(RegularFile::read(dir / "f", FinalLink::refuse, INT64_MAX), bytes);
    writeFile(dir / "empty", "");
    EXPECT_EQ(RegularFile::read(dir / "empty", FinalLink::follow, 0), "");
}

TEST(RegularFile, FinalLinkIsFollowedOnlyWhenAsked) {
    TempDir dir;
    writeFile(dir / "target", "T");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    EXPECT_EQ(RegularFile::read(dir / "link", FinalLink::follow), "T");
    // Refusing the final link reports ELOOP (too_many_symbolic_link_levels), not a missing file.
    EXPECT_EQ(errorOf([&] { RegularFile::read(dir / "link", FinalLink::refuse); }),
              std::make_error_code(std::errc::too_many_symbolic_link_levels));
    EXPECT_EQ(errorOf([&] { RegularFile::read(dir / "missing", FinalLink::follow); }),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST(RegularFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    test::makeFifo(dir / "fifo");
    std::filesystem::create_directory(dir / "sub");
    std::error_code fifo, sub, device;
    // Opening a fifo with no writer could block, so the call must return within five seconds.
    ASSERT_TRUE(test::returnsWithin(std::chrono::seconds(5), dir / "fifo", [&] {
        fifo = errorOf([&] { RegularFile::read(dir / "fifo", FinalLink::refuse); });
    }));
    sub = errorOf([&] { RegularFile::read(dir / "sub", FinalLink::follow); });
    // /dev/zero never ends, but it is refused as not a regular file rather than read up to the
    // limit.
    device = errorOf([&] { RegularFile::read("/dev/zero", FinalLink::follow, 10); });
    EXPECT_EQ(fifo, RegularFile::notRegularFile());
    EXPECT_EQ(sub, RegularFile::notRegularFile());
    EXPECT_EQ(device, RegularFile::notRegularFile());
    // The error code's category gives this exact message.
    EXPECT_EQ(RegularFile::notRegularFile().message(), "not a regular file");
}

} // namespace
} // namespace corvel
