#pragma once

#include "engine/graphics/ImageBuffer.h"

#include <cstdint>
#include <string>

namespace zq::misc::imagelib {

// Base of the picture decoders: the memory source of the current decode and the file variants that
// fetch the bytes from the resource pack. Decoders are short-lived values on the stack; a refused
// picture is logged on channel "imagelib" with the reason and reported as false, outputs untouched.
class CImageDecoder
{
public:
    virtual ~CImageDecoder() = default;

    virtual bool ReadHeader(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height);
    // False when the file does not exist (not logged: the caller knows what it asked for).
    virtual bool ReadFileHeader(const char* path, uint32_t& width, uint32_t& height);
    virtual bool Decode(const uint8_t* data, uint32_t size, ImageBuffer& image);
    virtual bool DecodeFile(const char* path, ImageBuffer& image);

    // What the library read past in the last picture it decoded: data cut short or damaged, whose
    // pixels it filled in itself. The picture still decodes (the game shows what there is); a tool
    // that converts it must not take it for whole. Empty for a whole picture or a refused one.
    const std::string& GetDamage() const { return m_Damage; }
    // Why the last picture was refused, as logged; empty when it decoded (or, for a file, was not
    // there). A tool that refuses a picture says this, since it keeps no log.
    const std::string& GetFailure() const { return m_Failure; }

protected:
    // Starts reading from the bytes.
    void SetSource(const uint8_t* data, uint32_t size);
    // Copies min(n, what is left) bytes from the current position and advances; the count copied.
    uint32_t Read(void* destination, uint32_t n);

    // Logs "Cannot decode <kind> "<path>": <reason>" (without the path for bytes from memory) and
    // keeps the reason for GetFailure.
    void LogFailure(const char* kind, const char* reason);
    void LogWarning(const char* kind, const char* reason) const;
    // Keeps the first damage of the picture being decoded.
    void NoteDamage(const char* reason);

    const uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Position = 0;

private:
    std::string m_Damage;
    std::string m_Failure;
    // The file being decoded, for log lines; null for bytes from memory.
    const char* m_Path = nullptr;

    template <typename Step> bool WithFileData(const char* path, Step step);
};

} // namespace zq::misc::imagelib
