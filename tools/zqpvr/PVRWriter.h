#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::tools {

// Writes PVR files and their LZO-packed ".pvrlzo" form, for the sample game and the tests.
class CPVRWriter
{
public:
    // The uncompressed pixel types by their command-line names ("argb8888", "rgb565", ...); false
    // for any other name.
    static bool TypeFromName(const std::string& name, uint32_t& type);
    // The names TypeFromName knows, separated by spaces.
    static std::string TypeNames();

    // Converts 32-bit A8R8G8B8 pixels into the bytes of an uncompressed pixel type (components
    // truncated to their bit counts, little-endian). False for the block-compressed types, which
    // this writer cannot encode.
    static bool EncodePixels(const uint32_t* pixels, std::size_t count, uint32_t type, std::string& bytes);

    // A PVR file: the 52-byte header and the pixel bytes as given (every level of every surface,
    // in any pixel type; the data size field is their count).
    static std::string BuildPVR(uint32_t width, uint32_t height, uint32_t type, const std::string& pixels,
                                uint32_t mipMapCount = 0, uint32_t surfaceCount = 1);

    // The ".pvrlzo" form of a file: an LZO1X-1 stream, then the stream's size and the file's size as
    // little-endian u32 values. False when the library fails or the file is 4 GiB or more.
    static bool PackLZO(const std::string& file, std::string& packed);
};

} // namespace zq::tools
