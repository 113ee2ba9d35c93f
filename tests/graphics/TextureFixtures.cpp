/*
 * Makes pixel data at test time and turns it into picture files for the texture tests. It works
 * from 0xAARRGGBB values: a position pattern with every alpha level, or one solid colour. The PNG
 * and JPEG writers from ImageFixtures and the PVR writer encode the pixels. ResourcesXml wraps
 * surface and group text into a resources document.
 */
#include "graphics/TextureFixtures.h"

#include "graphics/ImageFixtures.h"
#include "tools/zqpvr/PVRWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zqtest {

uint32_t PatternPixel(uint32_t x, uint32_t y)
{
    // band = (x + 2y) % 7 gives alpha 0 when it is 0, 0x80 when it is 1, and 0xFF otherwise. For
    // example (0,0) is transparent, (1,0) is half transparent and (2,0) is opaque.
    const uint32_t band = (x + 2 * y) % 7;
    const uint32_t alpha = band == 0 ? 0x00 : band == 1 ? 0x80 : 0xFF;
    // Red is x * 37, green is y * 53 and blue is (x ^ y) * 11, each cut to its low byte.
    return alpha << 24 | (x * 37 & 0xFF) << 16 | (y * 53 & 0xFF) << 8 | ((x ^ y) * 11 & 0xFF);
}

std::vector<uint32_t> PatternPixels(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels;
    // The pixels are row-major, so pixel (x, y) sits at y * width + x.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(PatternPixel(x, y));
    return pixels;
}

std::vector<uint32_t> SolidPixels(uint32_t width, uint32_t height, uint32_t argb)
{
    // The width is widened to size_t before the multiply so the count is not formed in 32 bits.
    return std::vector<uint32_t>(size_t(width) * height, argb);
}

std::string PNGFile(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    PNGPicture picture;
    picture.width = width;
    picture.height = height;
    // Each pixel is written as R, G, B, A bytes in that order.
    for (uint32_t p : argb) {
        picture.samples.push_back(p >> 16 & 0xFF);
        picture.samples.push_back(p >> 8 & 0xFF);
        picture.samples.push_back(p & 0xFF);
        picture.samples.push_back(p >> 24);
    }
    const std::string file = WritePNG(picture);
    // A failed write marks the test as failed but still returns the empty string.
    EXPECT_FALSE(file.empty());
    return file;
}

std::string JPEGFile(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    JPEGPicture picture;
    picture.width = width;
    picture.height = height;
    for (uint32_t p : argb) {
        picture.samples.push_back(static_cast<uint8_t>(p >> 16));
        picture.samples.push_back(static_cast<uint8_t>(p >> 8));
        picture.samples.push_back(static_cast<uint8_t>(p));
    }
    const std::string file = WriteJPEG(picture);
    EXPECT_FALSE(file.empty());
    return file;
}

std::string PVRFile(uint32_t width, uint32_t height, uint32_t type, const std::vector<uint32_t>& argb,
                    bool lzo)
{
    using zq::tools::CPVRWriter;
    std::string pixels;
    // The pixels are first encoded in the layout of the given PVR type, then wrapped by BuildPVR.
    EXPECT_TRUE(CPVRWriter::EncodePixels(argb.data(), argb.size(), type, pixels));
    const std::string file = CPVRWriter::BuildPVR(width, height, type, pixels);
    if (!lzo)
        return file;
    std::string packed;
    // The LZO packing covers the whole PVR file, header included.
    EXPECT_TRUE(CPVRWriter::PackLZO(file, packed));
    return packed;
}

std::string ResourcesXml(const std::string& surfaces, const std::string& groups)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n" + surfaces +
           "</surfaces>\n" + groups + "</resources>\n";
}


} // namespace zqtest
