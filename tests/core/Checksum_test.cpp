#include "engine/core/Checksum.h"

#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace zq::core;
using zq::misc::Utf8ToWide;

namespace {

// The checksum bit by bit, as its definition reads: reflected polynomial, start 0, no final complement.
uint32_t Reference(const std::string& bytes)
{
    uint32_t crc = 0;
    for (const unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
    }
    return crc;
}

} // namespace

TEST(Checksum, FileChecksumsStartFromZeroWithoutTheFinalComplement)
{
    zqtest::TempDir dir;
    std::mt19937 random(7);
    std::string big(200000, '\0');
    for (char& c : big)
        c = static_cast<char>(random());
    struct Case {
        std::string bytes;
        int crc;
    };
    const Case cases[] = {
        {"abc", static_cast<int>(0xCA6598D0u)},  // the usual CRC-32 would give 0x352441C2
        {"a", static_cast<int>(Reference("a"))},
        {std::string(1, '\0'), 0},              // no initial value: zero bytes leave it at 0
        {big, static_cast<int>(Reference(big))},
    };
    EXPECT_EQ(cases[0].crc, -899311408);
    for (const Case& c : cases) {
        const std::string path = dir.File("f");
        ASSERT_TRUE(zqtest::WriteFile(path, c.bytes));
        EXPECT_EQ(CalcFileCRC(Utf8ToWide(path)), c.crc) << c.bytes.size();
        EXPECT_EQ(static_cast<int>(CalcCRC(c.bytes.data(), c.bytes.size())), c.crc) << c.bytes.size();
    }

    // An empty file cannot be mapped: it gets the failure value, as a missing one does.
    ASSERT_TRUE(zqtest::WriteFile(dir.File("empty"), ""));
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("empty"))), -1);
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("none"))), -1);
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.Path())), -1);
}
