#pragma once

// Shared by the clip declaration suites: raw reads of the image at fixed offsets, a fixture of
// declarations, and running inside a game folder (images are built by support/ClipsImage.h).

#include "engine/anim/ClipsBuilder.h"
#include "engine/core/Paths.h"
#include "engine/misc/String.h"
#include "engine/misc/TextConvert.h"
#include "support/ClipsImage.h"
#include "support/CurrentFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace zqtest {

template <typename T> T ReadAt(const Bytes& bytes, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    else
        ADD_FAILURE() << "read past the image at " << offset;
    return value;
}

inline uint32_t U32(const Bytes& b, std::size_t at)
{
    return ReadAt<uint32_t>(b, at);
}
inline int32_t I32(const Bytes& b, std::size_t at)
{
    return ReadAt<int32_t>(b, at);
}
inline float F32(const Bytes& b, std::size_t at)
{
    return ReadAt<float>(b, at);
}
inline int16_t I16(const Bytes& b, std::size_t at)
{
    return ReadAt<int16_t>(b, at);
}
inline uint16_t U16(const Bytes& b, std::size_t at)
{
    return ReadAt<uint16_t>(b, at);
}
inline uint8_t U8(const Bytes& b, std::size_t at)
{
    return ReadAt<uint8_t>(b, at);
}

template <typename T> void WriteAt(Bytes& bytes, std::size_t offset, T value)
{
    ASSERT_LE(offset + sizeof(T), bytes.size());
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

// The text of the fixed string at the offset (u16 length, u16 capacity, u16 hash, u16 0, text).
inline std::string Str(const Bytes& b, std::size_t at)
{
    return std::string(b.data() + at + 8, std::min<std::size_t>(U16(b, at), b.size() - at - 8));
}

inline uint16_t HashOf(const char* text)
{
    zq::String<char, 88> s(text);
    return s.ComputeHash();
}

// Four i16 r, g, b, a.
inline std::vector<int> ColorAt(const Bytes& b, std::size_t at)
{
    return {I16(b, at), I16(b, at + 2), I16(b, at + 4), I16(b, at + 6)};
}

// One clip of each kind of object, with path, key and sound points. Its layout:
//   8     directory: "Alpha" -> 208, "intro" -> 328
//   208   "Alpha": an empty clip of 120 bytes
//   328   "intro" (2464 bytes): path at 444 (400 bytes), image at 844 (616), particle at 1460 (380),
//         clip at 1840 (372), text at 2212 (576), end marker at 2788; 2792 bytes in all
inline std::string FixtureXml()
{
    return Declarations(
        "  <Clip id=\"intro\" x=\"1.5\" y=\"2\" w=\"640\" h=\"480\">\n"
        "    <path id=\"route\" closed=\"1\" p=\"3 4\" vis=\"true\">\n"
        "      <p p1=\"1 2\" p2=\"3 4\" a=\"5 6\"/>\n"
        "      <p p1=\"7 8\"/>\n"
        "      <kp t=\"100\" k=\"0.5\" itpl=\"true\"/>\n"
        "    </path>\n"
        "    <image id=\"hero\" p=\"10 20\" py=\"1 2 3 4 5 6 7 8\" a=\"0.25\" c=\"-16777216\" "
        "add_b=\"true\"\n"
        "           flip=\"3\" uflags=\"7\" vis=\"true\" at=\"1\" ad=\"1\" path=\"route\" snap=\"true\"\n"
        "           i_id=\"hero_tex\">\n"
        "      <kp t=\"0\" p=\"1 2\" k=\"0.25\" py=\"8 7 6 5 4 3 2 1\" a=\"1.5\" c=\"-1\" fl=\"1\" cf=\"9\"\n"
        "          itpl=\"true\"/>\n"
        "      <kp t=\"500\"/>\n"
        "      <sd k=\"250\" id=\"step\"/>\n"
        "    </image>\n"
        "    <particle id=\"smoke\" p_id=\"smoke_decl\" adv_time=\"300\" fix_emit=\"true\" scale=\"true\"/>\n"
        "    <clip id=\"inner\" clip_id=\"other\"/>\n"
        "    <text id=\"label\" ft=\"arial\" tx_fl=\"5\" bnd=\"1 2 3 4\" bk=\"panel\" bk_c=\"-2147483648\"\n"
        "          ins=\"5 6 7 8\" tx=\"Gr\xC3\xBC\xC3\x9F\x65\"/>\n"
        "  </Clip>\n"
        "  <Clip id=\"Alpha\"/>\n");
}

} // namespace zqtest
