/*
 * Builds PNG and JPEG pictures in memory with libpng and libjpeg, and patches the bytes of
 * finished files for the damage tests. WritePNG and WriteJPEG route library errors through
 * setjmp/longjmp back into the function itself, which then frees the library state and returns an
 * empty string. FindPNGChunk walks the chunk headers, FixPNGChunkCRC recomputes a chunk's CRC with
 * zlib, and SetPNGSize combines the two to rewrite IHDR; SetJPEGSize patches the first SOF0, SOF1
 * or SOF2 header in place. ExpectDamageTold decodes one damaged case and checks the decoder's
 * damage text and its log warning.
 */
#include "graphics/ImageFixtures.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zqtest {

namespace {

// Samples per pixel for the colour type; grey, palette and any unlisted type give 1.
int Channels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    default:
        return 1;
    }
}

// libpng write callback: the io pointer is the std::string passed to png_set_write_fn, and each
// block is appended to it.
void AppendToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush: the output is a string in memory.
void Flush(png_structp)
{
}

// manager must stay the first member: info->err points at it, and JPEGErrorExit casts that pointer
// back to the whole struct to reach jump.
struct JPEGError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to the setjmp in
// WriteJPEG.
void JPEGErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

} // namespace

std::string WritePNG(const PNGPicture& picture)
{
    const int channels = Channels(picture.colourType);
    // One byte per sample, or two at depth 16; a 3-pixel RGBA row at depth 8 is 12 bytes. Depths
    // below 8 still get a byte per sample here, and png_set_packing packs them later.
    const std::size_t rowBytes =
        static_cast<std::size_t>(picture.width) * channels * (picture.bitDepth == 16 ? 2 : 1);
    std::vector<uint8_t> rows(rowBytes * picture.height);
    // Copying stops at the shorter of the samples and the picture. Missing samples stay zero, and
    // extra ones are ignored.
    for (std::size_t i = 0; i < picture.samples.size() &&
                            i < static_cast<std::size_t>(picture.width) * picture.height * channels;
         ++i) {
        if (picture.bitDepth == 16) {
            // 16-bit samples are stored high byte first, as PNG requires.
            rows[2 * i] = static_cast<uint8_t>(picture.samples[i] >> 8);
            rows[2 * i + 1] = static_cast<uint8_t>(picture.samples[i]);
        } else {
            rows[i] = static_cast<uint8_t>(picture.samples[i]);
        }
    }
    std::vector<png_bytep> rowPointers(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        rowPointers[y] = rows.data() + y * rowBytes;

    std::vector<png_color> palette;
    // Palette bytes are taken in threes; a trailing one or two bytes are dropped.
    for (std::size_t i = 0; i + 2 < picture.palette.size(); i += 3)
        palette.push_back(png_color{picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});

    // Everything with a destructor exists before setjmp: the unwind must not skip one.
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error longjmps here. The structures are freed, and the caller gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    // Encoded bytes go to out through AppendToString rather than to a FILE.
    png_set_write_fn(png, &out, AppendToString, Flush);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // A per-entry transparency table takes precedence over a colour key; only one tRNS chunk is
    // written.
    if (!picture.transparency.empty()) {
        png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()),
                     nullptr);
    } else if (!picture.colourKey.empty()) {
        png_color_16 key = {};
        // A single key value is a grey key; otherwise the first three values are red, green and
        // blue.
        if (picture.colourKey.size() == 1) {
            key.gray = picture.colourKey[0];
        } else {
            key.red = picture.colourKey[0];
            key.green = picture.colourKey[1];
            key.blue = picture.colourKey[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Set after png_write_info so that rows holding one sample per byte are packed to depths 1, 2
    // or 4.
    if (picture.bitDepth < 8)
        png_set_packing(png);
    // Lets png_write_image emit all Adam7 passes from the full, uninterlaced rows.
    if (picture.interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string WriteJPEG(const JPEGPicture& picture)
{
    jpeg_compress_struct info;
    JPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JPEGErrorExit;
    // Declared before setjmp so that the error path can free whatever jpeg_mem_dest allocated.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A libjpeg error jumps here through JPEGErrorExit; the compressor and the buffer are
    // released, and the result is empty.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::string();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = picture.components;
    // The input colour space follows the component count: 1 is grey, 4 is CMYK, anything else is
    // RGB.
    info.in_color_space = picture.components == 1   ? JCS_GRAYSCALE
                          : picture.components == 4 ? JCS_CMYK
                                                    : JCS_RGB;
    jpeg_set_defaults(&info);
    // Set after jpeg_set_defaults, which picks the stored colour space from in_color_space and
    // would override an earlier choice.
    if (picture.ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 95, TRUE);
    if (picture.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * picture.components;
    while (info.next_scanline < info.image_height) {
        // next_scanline counts the rows already written, so each call passes the next row of
        // samples.
        JSAMPROW row = const_cast<JSAMPLE*>(picture.samples.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the library-allocated buffer is freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::size_t FindPNGChunk(const std::string& png, const char* type)
{
    // Chunks start after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its
    // data and a 4-byte CRC, hence the 12 + length step; an IHDR at 8 with length 13 puts the next
    // chunk at 33.
    std::size_t offset = 8;
    while (offset + 12 <= png.size()) {
        const uint32_t length = static_cast<uint32_t>(static_cast<uint8_t>(png[offset])) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(png[offset + 1])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(png[offset + 2])) << 8 |
                                static_cast<uint8_t>(png[offset + 3]);
        if (png.compare(offset + 4, 4, type) == 0)
            return offset;
        offset += 12 + static_cast<std::size_t>(length);
    }
    return std::string::npos;
}

void FixPNGChunkCRC(std::string& png, std::size_t offset)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data());
    const uint32_t length = static_cast<uint32_t>(bytes[offset]) << 24 |
                            static_cast<uint32_t>(bytes[offset + 1]) << 16 |
                            static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
    // The CRC covers the type and the data (length + 4 bytes from offset + 4), and is stored
    // big-endian right after the data.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes + offset + 4, length + 4));
    for (int i = 0; i < 4; ++i)
        png[offset + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

void SetPNGSize(std::string& png, uint32_t width, uint32_t height)
{
    // IHDR data starts 8 bytes past its length field: width is big-endian at bytes 8 to 11, height
    // at 12 to 15.
    const std::size_t ihdr = FindPNGChunk(png, "IHDR");
    for (int i = 0; i < 4; ++i) {
        png[ihdr + 8 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[ihdr + 12 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    FixPNGChunkCRC(png, ihdr);
}

void SetJPEGSize(std::string& jpeg, uint16_t width, uint16_t height)
{
    // The scan starts after the 2-byte SOI marker. A SOF header is the marker (2 bytes), a length
    // (2) and a precision (1), then height and width (2 each), hence offsets 5 to 8. With no match
    // the bytes stay unchanged.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<uint8_t>(jpeg[i + 1]);
        if (static_cast<uint8_t>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width);
            return;
        }
    }
}

void ExpectDamageTold(zq::misc::imagelib::CImageDecoder& decoder, const DamageCase& c, const char* kind,
                      bool warned, zq::misc::imagelib::ImageBuffer& image)
{
    SCOPED_TRACE(c.what);
    LogCapture log;
    ASSERT_TRUE(decoder.Decode(BytesOf(c.bytes), Size32(c.bytes), image));
    // rfind at 0 asks whether GetDamage starts with the expected text; because "" is a prefix of
    // anything, the next check requires the damage to be empty exactly when "" is expected.
    EXPECT_EQ(decoder.GetDamage().rfind(c.damage, 0), 0u) << decoder.GetDamage();
    EXPECT_EQ(decoder.GetDamage().empty(), *c.damage == '\0') << decoder.GetDamage();
    // Warnings are level-2 lines naming the decoder kind.
    EXPECT_EQ(log.Contains(std::string("[imagelib][2]: ") + kind + ": "), warned) << log.Text();
}

} // namespace zqtest
