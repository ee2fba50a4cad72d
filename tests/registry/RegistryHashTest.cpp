/*
 * Tests RegistryHash against fixed expectations. sha256 must give the known hex digests for
 * strings. isSHA256 must accept only the 64-lower-case-hex format. contentDigest must equal the
 * sha256 of "path\tchecksum\n" lines, sorted by path, with sizes left out. verify must compare a
 * record's size before its checksum. sha256OfFile must read a regular file in pieces and refuse
 * anything else. File tests write into a test::TempDir from the test support code.
 */
#include "registry/RegistryHash.h"

#include "support/TestSupport.h"
#include "support/ThrownError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace corvel {
namespace {

// The digest of empty input, as the first assertion shows. It is reused for an empty contentDigest
// and for checking an empty file.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(RegistryHash, Sha256MatchesPublishedVectors) {
    EXPECT_EQ(RegistryHash::sha256(""), emptyDigest);
    EXPECT_EQ(RegistryHash::sha256("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(RegistryHash::sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes spans many hash blocks, so this case exercises the multi-block path rather
    // than a single final block.
    EXPECT_EQ(RegistryHash::sha256(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // The length argument keeps the NUL byte; "\0" alone would make an empty string and repeat the
    // first case.
    EXPECT_EQ(RegistryHash::sha256(std::string("\0", 1)),
              "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
}

TEST(RegistryHash, IsSHA256AcceptsOnly64LowerCaseHexDigits) {
    const std::string good = "0123456789abcdef" + std::string(48, 'f');
    EXPECT_TRUE(RegistryHash::isSHA256(good));
    EXPECT_TRUE(RegistryHash::isSHA256(emptyDigest));
    // Rejected: empty, 63 and 65 digits, an upper-case digit at the front or at the end, a non-hex
    // 'g', and a space at either end. The last text is 62 digits plus "é", which is two UTF-8
    // bytes, so it is 64 bytes long. The check must therefore look at every character, not only
    // the length.
    const std::string bad[] = {
        "",
        good.substr(0, 63),
        good + "0",
        "A" + good.substr(1),
        good.substr(0, 63) + "F",
        good.substr(0, 63) + "g",
        good.substr(0, 63) + " ",
        " " + good.substr(1),
        good.substr(0, 62) + "\u00e9", // 64 bytes, not 64 hex digits
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(RegistryHash::isSHA256(text));
    }
}

TEST(RegistryHash, ContentDigestHashesSortedPathTabChecksumLines) {
    const std::string x(64, '1'), y(64, '2');
    // The records are listed b before a, and the expected text lists a first, so contentDigest
    // sorts by path. The sizes 10 and 20 appear nowhere in the hashed text.
    const std::vector<ManifestFile> files = {{"b.swift", x, 10}, {"a.swift", y, 20}};
    EXPECT_EQ(RegistryHash::contentDigest(files),
              RegistryHash::sha256("a.swift\t" + y + "\nb.swift\t" + x + "\n"));
    // No records mean no lines, so the digest is that of empty input.
    EXPECT_EQ(RegistryHash::contentDigest({}), emptyDigest);
    // Checksum texts enter as they stand, even when they are not checksums.
    EXPECT_EQ(RegistryHash::contentDigest(std::vector<ManifestFile>{{"p", "NOT HEX", 0}}),
              RegistryHash::sha256("p\tNOT HEX\n"));
}

TEST(RegistryHash, ContentDigestIgnoresOrderAndSizeButNotTextCase) {
    const std::vector<ManifestFile> files = {{"Sources/B.swift", std::string(64, 'a'), 1},
                                             {"Sources/a.swift", std::string(64, 'b'), 2},
                                             {"Sources/a/c.swift", std::string(64, 'c'), 3},
                                             {"README.md", std::string(64, 'd'), 4}};
    const std::string digest = RegistryHash::contentDigest(files);

    auto shuffled = files;
    // next_permutation walks every order only when it starts from the order sorted by the same
    // comparator. The sizes 1 to 4 are distinct, so all 24 orders are visited, and each must give
    // the same digest.
    std::sort(shuffled.begin(), shuffled.end(),
              [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
    do {
        EXPECT_EQ(RegistryHash::contentDigest(shuffled), digest);
    } while (std::next_permutation(shuffled.begin(), shuffled.end(),
                                   [](const auto& a, const auto& b) { return a.bytes < b.bytes; }));

    // Changing only a size leaves the digest unchanged, because sizes do not enter the hashed
    // lines.
    auto resized = files;
    resized[0].bytes = 999;
    EXPECT_EQ(RegistryHash::contentDigest(resized), digest);

    auto renamed = files;
    // "Sources/B.swift" becomes "Sources/b.swift", a case-only rename, and the digest must change.
    // The upper-case checksum below must change it too: texts are hashed as stored.
    renamed[0].path = "Sources/b.swift";
    EXPECT_NE(RegistryHash::contentDigest(renamed), digest);
    auto recased = files;
    recased[1].sha256 = std::string(64, 'B');
    EXPECT_NE(RegistryHash::contentDigest(recased), digest);
}

TEST(RegistryHash, ContentDigestSortsByByteOrderAndIsStableForEqualPaths) {
    const std::string a(64, 'a'), b(64, 'b');
    // "B" < "a" < "a.b" < "a/b": byte order, not a case-folded or path-aware order.
    const std::vector<ManifestFile> files = {{"a/b", a, 0}, {"a", a, 0}, {"a.b", a, 0}, {"B", a, 0}};
    // The order is 'B' (0x42) before 'a' (0x61), then "a" before its longer extensions, then '.'
    // (0x2E) before '/' (0x2F).
    EXPECT_EQ(RegistryHash::contentDigest(files),
              RegistryHash::sha256("B\t" + a + "\na\t" + a + "\na.b\t" + a + "\na/b\t" + a + "\n"));

    // Records with equal paths keep their list order.
    const std::vector<ManifestFile> twice = {{"x", b, 0}, {"x", a, 0}};
    // Two records with the path "x" hash in their given order (b's checksum first), so the sort
    // must be stable.
    EXPECT_EQ(RegistryHash::contentDigest(twice), RegistryHash::sha256("x\t" + b + "\nx\t" + a + "\n"));

    // Non-ASCII paths order by their canonical scalars; canonically equal paths
    // count as equal, and each line keeps the path as stored.
    const std::string composed = "\u00e9", decomposed = "e\u0301";
    const std::vector<ManifestFile> accents = {{decomposed, a, 0}, {"z", a, 0}, {composed, b, 0}};
    EXPECT_EQ(
        RegistryHash::contentDigest(accents),
        RegistryHash::sha256("z\t" + a + "\n" + decomposed + "\t" + a + "\n" + composed + "\t" + b + "\n"));
}

TEST(RegistryHash, VerifyChecksSizeBeforeChecksum) {
    const std::string bytes = "hello\n";
    const std::string sum = RegistryHash::sha256(bytes);
    // The real checksum with its hex letters upper-cased: the same value in another case, used to
    // show the comparison is exact text.
    const std::string upper = [&] {
        std::string s = sum;
        std::transform(s.begin(), s.end(), s.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
        return s;
    }();
    struct Case {
        std::string bytes;
        ManifestFile record;
        std::optional<RegistryError> error;
    };
    // A mismatch error takes the record's value first and the actual value second, e.g.
    // sizeMismatch("Sources/A.swift", 7, 6) for a 7-byte record of 6 bytes. A record size of -1 is
    // simply unequal to 0.
    const Case cases[] = {
        {bytes, {"Sources/A.swift", sum, 6}, std::nullopt},
        {"", {"empty", emptyDigest, 0}, std::nullopt},
        // Wrong size and wrong checksum: the size is reported.
        {bytes,
         {"Sources/A.swift", std::string(64, '0'), 7},
         RegistryError::sizeMismatch("Sources/A.swift", 7, 6)},
        {"", {"f", std::string(64, '0'), -1}, RegistryError::sizeMismatch("f", -1, 0)},
        // An empty file with size 0 still has its checksum checked.
        {"",
         {"f", std::string(64, '0'), 0},
         RegistryError::hashMismatch("f", std::string(64, '0'), emptyDigest)},
        // Upper-case checksum texts never verify.
        {bytes, {"f", upper, 6}, RegistryError::hashMismatch("f", upper, sum)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.path);
        // c.error is nullopt for rows that must pass without throwing.
        EXPECT_EQ(thrown<RegistryError>([&] { RegistryHash::verify(c.bytes, c.record); }), c.error);
    }
}

TEST(RegistryHash, FileChecksumEqualsTheChecksumOfItsBytesAcrossPieceBoundaries) {
    test::TempDir dir;
    // Sizes around the 64 KiB pieces the file is read in.
    for (const std::size_t size : {0, 1, 65535, 65536, 65537, 3 * 65536 + 17}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) % 251);
        test::writeFile(dir / "file", bytes);
        EXPECT_EQ(RegistryHash::sha256OfFile(dir / "file"), RegistryHash::sha256(bytes)) << size;
    }
}

TEST(RegistryHash, FileChecksumRefusesWhatIsNotARegularFileAndAFinalLink) {
    test::TempDir dir;
    test::writeFile(dir / "file", "abc");
    std::filesystem::create_symlink(dir / "file", dir / "link");
    test::makeFifo(dir / "fifo"); // refused at once, never waited on
    // A symlink at the end of the path, a FIFO, a missing name and the directory itself (dir / "")
    // must all throw filesystem_error.
    for (const char* name : {"link", "fifo", "missing", ""})
        EXPECT_THROW(RegistryHash::sha256OfFile(dir / name), std::filesystem::filesystem_error) << name;
}

} // namespace
} // namespace corvel
