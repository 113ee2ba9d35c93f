#pragma once

#include "engine/graphics/LZOBuffer.h"
#include "engine/graphics/PVRHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::misc::imagelib {

// A PVR picture read whole and checked, ready for a texture to take its first level as it is.
// Accepted: the "PVR!" magic, a supported pixel type, a size the decoders allow, no more mip-map
// levels than the size has, and a file that holds every byte it claims: the header's data size and
// all levels of all surfaces in the pixel type. Refusals are logged on channel "imagelib".
class CPVRImage
{
public:
    CPVRImage() = default;
    ~CPVRImage();
    CPVRImage(const CPVRImage&) = delete;
    CPVRImage& operator=(const CPVRImage&) = delete;

    // Reads the file through the resource pack, unpacking it first when the path contains
    // ".pvrlzo". False when the path is empty or the file does not exist (not logged) or the
    // picture is refused.
    bool Load(const char* path);
    // The same for bytes in memory; the name is for log lines only. Plain bytes are borrowed: they
    // must outlive this object's use of them.
    bool LoadFromMemory(const uint8_t* data, std::size_t size, bool compressed, const char* name = nullptr);
    void Release();

    bool IsLoaded() const { return m_Pixels != nullptr; }
    // Why the last load refused the picture, as logged; empty when it loaded or was not there.
    const std::string& GetRefusal() const { return m_Refusal; }
    const PVRHeader& GetHeader() const { return m_Header; }
    uint32_t GetWidth() const { return m_Header.width; }
    uint32_t GetHeight() const { return m_Header.height; }
    uint32_t GetFormatCode() const { return m_FormatCode; }
    // The first level: what a texture of the format code and the picture's size is filled from.
    const uint8_t* GetPixels() const { return m_Pixels; }
    std::size_t GetPixelBytes() const { return m_PixelBytes; }
    // Whether the unpacked file sits in the process's shared buffer.
    bool UsesStaticBuffer() const { return m_Unpacked.UsesStaticBuffer(); }

private:
    bool Check(const uint8_t* file, std::size_t size, const char* name);
    // Logs the refusal and keeps its reason.
    void Refuse(const char* name, const std::string& reason);

    const uint8_t* m_PackData = nullptr; // handed back to the pack on release
    CLZOBuffer m_Unpacked;
    PVRHeader m_Header;
    uint32_t m_FormatCode = 0;
    const uint8_t* m_Pixels = nullptr;
    std::size_t m_PixelBytes = 0;
    std::string m_Refusal;
};

// The PVR file's size and format code (each output may be null), after the same checks as
// CPVRImage::Load; false and outputs untouched when that refuses the file.
bool ReadPVRHeader(const char* path, uint32_t* width, uint32_t* height, uint32_t* formatCode);

} // namespace zq::misc::imagelib
