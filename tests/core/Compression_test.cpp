/*
 * Checks that Compress writes a gzip file and that Uncompress restores the source exactly, through
 * a fixture that keeps every file in one temporary folder and turns bare names into wide paths.
 * Round trips cover empty, single-byte and multi-chunk sources. A second test feeds truncated,
 * altered and non-gzip inputs, plus missing sources and missing output folders, and expects false
 * each time.
 */
#include "engine/core/Compression.h"

#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace zq::core;
using zq::misc::Utf8ToWide;

namespace {

class CompressionTest : public ::testing::Test {
protected:
    std::wstring W(const std::string& name) const { return Utf8ToWide(m_Dir.File(name)); }
    std::string Read(const std::string& name) const { return zqtest::ReadFile(m_Dir.File(name)); }
    void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(zqtest::WriteFile(m_Dir.File(name), bytes)); }

    zqtest::TempDir m_Dir;
};

// Seed 11 is fixed, so two calls with the same n give the same bytes. Values fall in 0..6, so the
// output is neither incompressible noise nor one repeated byte.
std::string RandomBytes(std::size_t n)
{
    std::mt19937 random(11);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() % 7);  // compressible, but not trivially
    return bytes;
}

} // namespace

TEST_F(CompressionTest, CompressThenUncompressRestoresTheFileByteForByte)
{
    // Sizes around the 32768-byte chunks the copy loops use.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(32768), std::size_t(100001)}) {
        // The 100001-byte size is three full 32768-byte chunks (98304 bytes) plus 1697, so a short
        // last chunk is exercised too.
        const std::string original = RandomBytes(size);
        Write("\u0438\u0441\u0445\u043e\u0434\u043d\u044b\u0439", original);
        ASSERT_TRUE(Compress(W("\u0438\u0441\u0445\u043e\u0434\u043d\u044b\u0439"), W("packed.gz"))) << size;
        const std::string packed = Read("packed.gz");
        // 18 bytes is the smallest gzip file, a 10-byte header plus an 8-byte trailer, and even
        // the empty source must reach it.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b") << size;  // gzip
        ASSERT_TRUE(Uncompress(W("packed.gz"), W("restored"))) << size;
        EXPECT_EQ(Read("restored"), original) << size;
    }
}

TEST_F(CompressionTest, DamagedOrForeignSourcesAreNotReportedAsRestored)
{
    const std::string original = RandomBytes(50000);
    Write("original", original);
    ASSERT_TRUE(Compress(W("original"), W("good.gz")));
    const std::string good = Read("good.gz");

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flippedTrailer = good;
    // The trailer is a 4-byte CRC followed by a 4-byte length. Bytes size-8 to size-5 therefore
    // hold the CRC, and size-6 is its third byte.
    flippedTrailer[flippedTrailer.size() - 6] ^= 0x55;  // the CRC of the data
    std::string flippedData = good;
    flippedData[good.size() / 2] ^= 0x55;
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"cut before the trailer", good.substr(0, good.size() - 8)},
        {"checksum trailer damaged", flippedTrailer},
        {"data damaged", flippedData},
        {"not gzip data", "plain text, not compressed"},
    };
    for (const Case& c : cases) {
        Write("bad.gz", c.bytes);
        EXPECT_FALSE(Uncompress(W("bad.gz"), W("out"))) << c.what;
    }

    EXPECT_FALSE(Uncompress(W("none.gz"), W("out")));
    EXPECT_FALSE(Uncompress(W("good.gz"), W("no/folder/out")));
    EXPECT_FALSE(Compress(W("none"), W("x.gz")));
    EXPECT_FALSE(Compress(W("original"), W("no/folder/x.gz")));
    // A folder opens for reading but cannot be read.
    EXPECT_FALSE(Compress(Utf8ToWide(m_Dir.Path()), W("x.gz")));
}
