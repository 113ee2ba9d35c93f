/*
 * Tests the PVR loader against the tool-side writer. A header is built by hand byte by byte,
 * checked field by field after loading, and compared with the writer's output for the same
 * picture. Writer-built files of each supported pixel type must load back both plain and
 * LZO-packed. Other tests cover the per-level size arithmetic, the hand-off of the shared unpack
 * buffer between images, and the bytes a file must hold. Every damaged input must fail with a log
 * line naming the file and the reason, and must leave the image unloaded.
 */
#include "engine/graphics/PVRImage.h"

#include "graphics/ImageFixtures.h"
#include "support/ScopedPack.h"
#include "tools/zqpvr/PVRWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using zq::misc::imagelib::CLZOBuffer;
using zq::misc::imagelib::CPVRImage;
using zq::misc::imagelib::PVRHeader;
using zq::tools::CPVRWriter;
using zqtest::BytesOf;

namespace {

// Fills the buffer with a repeating byte pattern so that misplaced or shifted pixels show up in a
// byte comparison: byte i is (i*31+seed)%251, so byte 1 with seed 0 is 31. A different seed gives
// each case different pixels.
std::string Pattern(std::size_t size, int seed = 0)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed) % 251);
    return bytes;
}

// Packing failure is reported through EXPECT_TRUE rather than an assert, so the caller still gets
// a string back; on failure the later load then fails visibly.
std::string Packed(const std::string& file)
{
    std::string packed;
    EXPECT_TRUE(CPVRWriter::PackLZO(file, packed));
    return packed;
}

// Writes the value little-endian. For example 0x8105 at offset 16 becomes the bytes 05 81 00 00,
// which matches how the header fields are laid out.
void PutU32(std::string& bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// Two uppercase hex digits per byte, so a failed comparison prints readable bytes instead of raw
// binary.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

TEST(PVRImage, TheHeaderIsReadFieldByFieldAndThePixelsFollowIt)
{
    // Written by hand, independent of the writer: 4×2 ARGB 8888, one mip-map level.
    std::string file(52, '\0');
    // The thirteen 32-bit fields, in file order: header size, height, width, mip-map count, flags,
    // data size, bit count, the red, green, blue and alpha masks, the magic and the surface count.
    // Field i sits at offset 4*i.
    const uint32_t fields[] = {52,       2,      4,    1,          0x8105,     40, 32,
                               0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x21525650, 1};
    for (int i = 0; i < 13; ++i)
        PutU32(file, 4 * i, fields[i]);
    // The magic's little-endian bytes at offset 44 spell "PVR!", which confirms that PutU32 lays
    // out bytes the way the loader reads them.
    EXPECT_EQ(file.substr(44, 4), "PVR!");
    // 40 bytes of data: the 4×2 base level at 4 bytes a pixel is 32 bytes, and the single mip-map
    // level of 2×1 adds 8 more.
    file += Pattern(40);

    CPVRImage image;
    ASSERT_TRUE(image.LoadFromMemory(BytesOf(file), file.size(), false));
    const PVRHeader& h = image.GetHeader();
    EXPECT_EQ(h.headerSize, 52u);
    EXPECT_EQ(h.height, 2u);
    EXPECT_EQ(h.width, 4u);
    EXPECT_EQ(h.mipMapCount, 1u);
    EXPECT_EQ(h.flags, 0x8105u);
    // The pixel type is the low byte of flags: 0x8105 gives 5, just as 0x8063 in the damaged-file
    // test gives 99.
    EXPECT_EQ(h.PixelType(), 5u);
    EXPECT_EQ(h.dataSize, 40u);
    EXPECT_EQ(h.bitCount, 32u);
    EXPECT_EQ(h.redMask, 0xFF0000u);
    EXPECT_EQ(h.alphaMask, 0xFF000000u);
    EXPECT_EQ(h.surfaceCount, 1u);
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetFormatCode(), 1u);
    EXPECT_EQ(image.GetPixels(), BytesOf(file) + 52);
    // Only the base level is reported: 4*2*4 = 32 bytes, not the data size of 40. The pixel
    // pointer aims into the caller's buffer just past the 52-byte header, so an unpacked load
    // reads in place.
    EXPECT_EQ(image.GetPixelBytes(), 32u);

    // The writer lays out the same header.
    const std::string written = CPVRWriter::BuildPVR(4, 2, 5, Pattern(40), 1);
    // BuildPVR's fifth argument is the mip-map count, which here is 1, so it must produce exactly
    // the hand-written bytes.
    EXPECT_EQ(Hex(written), Hex(file));
}

TEST(PVRImage, LevelSizesCountWholeBlocksAndTheMinimumPVRTCSize)
{
    struct Case
    {
        uint32_t type;
        uint32_t width;
        uint32_t height;
        uint64_t bytes;
    };
    // Uncompressed types multiply out directly, so 5 at 3×5 is 3*5*4 = 60. Block types round up to
    // whole 4×4 blocks: 32 at 5×5 is 2*2 blocks of 8 bytes, giving 32, and 36 at 1×9 is 1*3 blocks
    // of 16 bytes, giving 48. Types 25 and 24 never go below 32 bytes; 25 at 16×8 is 64 bytes (4
    // bits a pixel) and 24 at 32×8 is 64 (2 bits). Types 3 and 99 give 0.
    const Case cases[] = {
        {5, 3, 5, 60},   {18, 1, 1, 4},  {0, 3, 3, 18},   {2, 7, 1, 14},  {32, 5, 5, 32},
        {32, 1, 1, 8},   {34, 4, 4, 16}, {36, 1, 9, 48},  {54, 6, 2, 16}, {25, 4, 4, 32},
        {25, 16, 8, 64}, {24, 4, 4, 32}, {24, 32, 8, 64}, {3, 4, 4, 0},   {99, 4, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVRHeader::LevelBytes(c.type, c.width, c.height), c.bytes)
            << c.type << " " << c.width << "x" << c.height;
}

TEST(PVRImage, EveryPixelTypeRoundTripsPlainAndPacked)
{
    struct Case
    {
        uint32_t type;
        uint32_t formatCode;
        std::size_t bytes; // of an 8×8 level
    };
    // For each type, the loader's format code and the byte size of the base level at 8×8. The
    // block types come out far smaller, for example 32 bytes for type 32.
    const Case cases[] = {
        {0, 3, 128},  {1, 6, 128}, {2, 5, 128}, {5, 1, 256},  {16, 4, 128}, {17, 7, 128}, {18, 2, 256},
        {19, 5, 128}, {24, 9, 32}, {25, 8, 32}, {32, 11, 32}, {34, 13, 64}, {36, 15, 64}, {54, 10, 32},
    };
    for (const Case& c : cases) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + (compressed ? " packed" : " plain"));
            const std::string pixels = Pattern(c.bytes, static_cast<int>(c.type));
            std::string file = CPVRWriter::BuildPVR(8, 8, c.type, pixels);
            if (compressed)
                file = Packed(file);
            CPVRImage image;
            ASSERT_TRUE(image.LoadFromMemory(BytesOf(file), file.size(), compressed));
            EXPECT_EQ(image.GetWidth(), 8u);
            EXPECT_EQ(image.GetHeight(), 8u);
            EXPECT_EQ(image.GetFormatCode(), c.formatCode);
            ASSERT_EQ(image.GetPixelBytes(), c.bytes);
            EXPECT_EQ(std::memcmp(image.GetPixels(), pixels.data(), c.bytes), 0);
        }
    }
}

TEST(PVRImage, TheWriterEncodesEachUncompressedType)
{
    // Each expected string is the encoded value's bytes in little-endian order. For argb4444 the
    // nibbles a=8, r=F, g=8, b=4 make 0x8F84, written as "848F". For rgb565, r=0xFF>>3=31,
    // g=0x80>>2=32 and b=0x40>>3=8 make 0xFC08, written as "08FC".
    const uint32_t pixel = 0x80FF8040; // a 0x80, r 0xFF, g 0x80, b 0x40
    struct Case
    {
        const char* name;
        uint32_t type;
        const char* hex;
    };
    const Case cases[] = {
        {"argb8888", 5, "4080FF80"}, {"rgba8888", 18, "FF804080"}, {"argb4444", 0, "848F"},
        {"argb1555", 1, "08FE"},     {"rgb565", 2, "08FC"},        {"rgb565gl", 19, "08FC"},
        {"rgba4444", 16, "48F8"},    {"rgba5551", 17, "11FC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a value no case expects means a successful lookup that left the type unset
        // would still fail the check.
        uint32_t type = 999;
        ASSERT_TRUE(CPVRWriter::TypeFromName(c.name, type));
        EXPECT_EQ(type, c.type);
        std::string bytes;
        ASSERT_TRUE(CPVRWriter::EncodePixels(&pixel, 1, type, bytes));
        EXPECT_EQ(Hex(bytes), c.hex);
    }
    uint32_t type = 0;
    EXPECT_FALSE(CPVRWriter::TypeFromName("dxt1", type));
    std::string bytes;
    // Type 32 is a block format, so the writer refuses to encode it from raw pixels.
    EXPECT_FALSE(CPVRWriter::EncodePixels(&pixel, 1, 32, bytes));
}

TEST(PVRImage, SmallUnpackedFilesUseTheSharedBufferAndLargerOnesTheirOwn)
{
    // 255×256 ARGB 8888 is 261120 bytes of pixels; padding brings the whole file to the sizes wanted.
    const std::string level = Pattern(255 * 256 * 4);
    struct Case
    {
        std::size_t fileSize;
        bool shared;
    };
    // The boundary is exact: an unpacked size equal to kStaticSize still fits the shared buffer,
    // and one byte more needs a buffer of its own.
    for (const Case c : {Case{CLZOBuffer::kStaticSize, true}, Case{CLZOBuffer::kStaticSize + 1, false}}) {
        SCOPED_TRACE(c.fileSize);
        // The padding after the level is sized so that 52 header bytes plus the level plus the
        // padding equal the target file size exactly.
        const std::string file =
            CPVRWriter::BuildPVR(255, 256, 5, level + std::string(c.fileSize - 52 - level.size(), 'x'));
        ASSERT_EQ(file.size(), c.fileSize);
        const std::string packed = Packed(file);
        CPVRImage image;
        ASSERT_TRUE(image.LoadFromMemory(BytesOf(packed), packed.size(), true));
        EXPECT_EQ(image.UsesStaticBuffer(), c.shared);
        ASSERT_EQ(image.GetPixelBytes(), level.size());
        EXPECT_EQ(std::memcmp(image.GetPixels(), level.data(), level.size()), 0);
    }

    // A picture of one colour packs about as tightly as LZO1X goes and is still within reach.
    const std::string flat = CPVRWriter::BuildPVR(1024, 1024, 5, std::string(1024 * 1024 * 4, '\0'));
    const std::string flatPacked = Packed(flat);
    // Four MiB of zeros must pack by more than 200 to 1 and still load, so the loader's ratio
    // limit does not refuse a legitimately flat picture.
    EXPECT_GT(flat.size() / flatPacked.size(), 200u);
    CPVRImage flatImage;
    EXPECT_TRUE(flatImage.LoadFromMemory(BytesOf(flatPacked), flatPacked.size(), true));

    // A second picture unpacked while the first holds the shared buffer gets its own.
    const std::string small = Packed(CPVRWriter::BuildPVR(2, 2, 5, Pattern(16, 1)));
    const std::string other = Packed(CPVRWriter::BuildPVR(2, 2, 5, Pattern(16, 2)));
    CPVRImage first;
    CPVRImage second;
    ASSERT_TRUE(first.LoadFromMemory(BytesOf(small), small.size(), true));
    // While the first image holds the shared buffer, the second unpacks into its own; both must
    // keep their own pixels intact.
    ASSERT_TRUE(second.LoadFromMemory(BytesOf(other), other.size(), true));
    EXPECT_TRUE(first.UsesStaticBuffer());
    EXPECT_FALSE(second.UsesStaticBuffer());
    EXPECT_EQ(std::memcmp(first.GetPixels(), Pattern(16, 1).data(), 16), 0);
    EXPECT_EQ(std::memcmp(second.GetPixels(), Pattern(16, 2).data(), 16), 0);
    // Releasing the first image hands the shared buffer back, so the next packed load can take it
    // again.
    first.Release();
    CPVRImage third;
    ASSERT_TRUE(third.LoadFromMemory(BytesOf(other), other.size(), true));
    EXPECT_TRUE(third.UsesStaticBuffer());
}

TEST(PVRImage, AFileMustHoldEveryLevelAndSurfaceItClaims)
{
    struct Case
    {
        const char* what;
        uint32_t type;
        uint32_t mipMaps;
        uint32_t surfaces;
        std::size_t required; // bytes of pixels
    };
    // mipMaps counts levels beyond the base, so 8×8 with 3 adds levels of 4×4, 2×2 and 1×1. RGB565
    // then needs 128+32+8+2 bytes. Block types never drop below one block (8 bytes for DXT1) or
    // below 32 bytes for type 25.
    const Case cases[] = {
        {"RGB 565 8x8 with 3 mip-maps", 2, 3, 1, 128 + 32 + 8 + 2},
        {"DXT1 8x8 with 3 mip-maps", 32, 3, 1, 32 + 8 + 8 + 8},
        {"PVRTC 4 8x8 with 2 mip-maps", 25, 2, 1, 32 + 32 + 32},
        {"ARGB 8888 8x8, 6 surfaces", 5, 0, 6, 6 * 256},
        {"surface count 0 is one surface", 5, 0, 0, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole =
            CPVRWriter::BuildPVR(8, 8, c.type, Pattern(c.required), c.mipMaps, c.surfaces);
        CPVRImage image;
        EXPECT_TRUE(image.LoadFromMemory(BytesOf(whole), whole.size(), false));
        zqtest::LogCapture log;
        // One byte short, with the data size field telling the truth about it.
        std::string shortFile = whole.substr(0, whole.size() - 1);
        // Offset 20 is the data size. Lowering it to match the shortened file means the refusal
        // must come from the summed levels and surfaces, not from the data size disagreeing with
        // the file length.
        PutU32(shortFile, 20, static_cast<uint32_t>(c.required - 1));
        EXPECT_FALSE(image.LoadFromMemory(BytesOf(shortFile), shortFile.size(), false));
        EXPECT_NE(log.Content().find("bytes of pixels but claims " + std::to_string(c.required)),
                  std::string::npos)
            << log.Content();
    }
}

TEST(PVRImage, DamagedFilesAreRefusedWithALogLine)
{
    const std::string good = CPVRWriter::BuildPVR(8, 8, 5, Pattern(256));
    const auto changed = [&](std::size_t offset, uint32_t value) {
        std::string file = good;
        PutU32(file, offset, value);
        return file;
    };
    const std::string packed = Packed(good);
    std::string damagedStream = packed;
    // Overwrites stream bytes 4 to 23 and leaves the 8-byte trailer alone, so the stored size
    // still looks valid and only decompression can catch the damage.
    for (std::size_t i = 4; i < 24; ++i)
        damagedStream[i] = static_cast<char>(0xF0 + i);
    std::string storedSmall = packed;
    // The trailer's last four bytes hold the unpacked size. Here 100 is fewer than the 308-byte
    // file, so the decompressor runs out of room.
    PutU32(storedSmall, storedSmall.size() - 4, 100);
    std::string storedZero = packed;
    PutU32(storedZero, storedZero.size() - 4, 0);
    std::string storedHuge = packed;
    PutU32(storedHuge, storedHuge.size() - 4, CLZOBuffer::kMaxSize + 1);
    // Within the size limit, but more than this short stream can unpack to.
    std::string storedUnreachable = packed;
    // The largest size the loader will believe this stream can produce: its length without the
    // trailer times kMaxRatio, plus kRatioSlack. One more must be refused before anything is
    // unpacked.
    const uint32_t reach =
        static_cast<uint32_t>((packed.size() - 8) * CLZOBuffer::kMaxRatio + CLZOBuffer::kRatioSlack);
    PutU32(storedUnreachable, storedUnreachable.size() - 4, reach + 1);

    struct Case
    {
        const char* what;
        std::string bytes;
        bool compressed;
        const char* reason;
    };
    // Header offsets used by changed(): 4 height, 8 width, 12 mip-map count, 16 flags, 20 data
    // size, 44 magic. An 8×8 picture has room for only 3 mip-map levels. The last case has an
    // empty reason, so only the common log prefix is required.
    const Case cases[] = {
        {"shorter than the header", good.substr(0, 51), false, "shorter than the 52-byte header"},
        {"no pixels", good.substr(0, 52), false, "holds 0 bytes of pixels but claims 256"},
        {"last pixel byte missing", good.substr(0, good.size() - 1), false,
         "holds 255 bytes of pixels but claims 256"},
        {"data size past the end", changed(20, 257), false, "claims 257"},
        {"wrong magic", changed(44, 0x21525651), false, "the magic is not \"PVR!\""},
        {"RGB 555", changed(16, 3), false, "unsupported pixel type 3"},
        {"unknown type", changed(16, 0x8063), false, "unsupported pixel type 99"},
        {"width 0", changed(8, 0), false, "a picture of 0x8 pixels is not allowed"},
        {"16385 high", changed(4, 16385), false, "a picture of 8x16385 pixels is not allowed"},
        {"too many pixels", changed(4, 0xFFFFFFFF), false, "not allowed"},
        {"4 mip-maps for 8x8", changed(12, 4), false, "4 mip-map levels for a 8x8 picture"},
        {"huge mip-map count", changed(12, 0xFFFFFFFF), false, "mip-map levels"},
        {"packed, no trailer", packed.substr(packed.size() - 7), true, "shorter than its 8-byte trailer"},
        {"packed, stored size 0", storedZero, true, "stored size 0 is out of range"},
        {"packed, stored size too large", storedHuge, true, "is out of range"},
        {"packed, stored size out of the stream's reach", storedUnreachable, true,
         "more than the stream can unpack to"},
        {"packed, stored size too small", storedSmall, true, "LZO stream is damaged"},
        {"packed, damaged stream", damagedStream, true, "LZO stream is damaged"},
        {"packed, stream cut", packed.substr(0, packed.size() / 2) + packed.substr(packed.size() - 8), true,
         "LZO stream is damaged"},
        {"packed, wrong magic inside", Packed(changed(44, 0)), true, "the magic is not"},
        {"plain file read as packed", good, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::LogCapture log;
        CPVRImage image;
        // The name passed here is what appears in quotes in the log line.
        EXPECT_FALSE(image.LoadFromMemory(BytesOf(c.bytes), c.bytes.size(), c.compressed, "t.pvr"));
        EXPECT_FALSE(image.IsLoaded());
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(image.GetFormatCode(), 0u);
        const std::string text = log.Content();
        // A failed load must leave no state behind: not loaded, no pixels and format code 0, even
        // after partial parsing.
        EXPECT_NE(text.find("[imagelib][3]: Cannot read PVR \"t.pvr\": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// game.pack rewritten in place under a picture that keeps reading its pixels from it: the header
// turned hostile (a huge size, more levels and data than the file holds). Size, format and pixel
// count stay those checked, and the pixels are read only within the file.
TEST(PVRImage, AFileRewrittenInPlaceKeepsItsCheckedHeader)
{
    const std::string file = CPVRWriter::BuildPVR(4, 2, 5, Pattern(40), 1);
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"pic.pvr", file}});
    CPVRImage image;
    ASSERT_TRUE(image.Load("pic.pvr"));
    // All 0xFF bytes set every header field to 0xFFFFFFFF, including huge sizes and counts, to
    // check that the values read at load time stay in use.
    std::string hostile(52, '\xFF');
    pack.RewriteFile("pic.pvr", 0, hostile);
    // Rewrites exactly the 32 bytes of the base level and the 8 bytes of the mip-map that follow
    // it, so what the image returns must be the new bytes.
    pack.RewriteFile("pic.pvr", 52, std::string(40, '\x11'));
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetFormatCode(), 1u);
    EXPECT_EQ(image.GetHeader().mipMapCount, 1u);
    ASSERT_EQ(image.GetPixelBytes(), 32u);
    // The pixels are the file's bytes as they are now: what is drawn changes, not where it is read.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetPixels()), image.GetPixelBytes()),
              std::string(32, '\x11'));
}
