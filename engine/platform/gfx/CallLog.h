#pragma once

#include "engine/platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::platform::gfx {

// What a device was asked to do, one line per call, for tests to compare. A line is the operation's
// name and its arguments separated by spaces; colours, flags and formats of four-character codes
// in hexadecimal, textures as "tex<N>" (N counts from 1 per device), no texture as "null"; a failed
// call ends with " = <result in hexadecimal>". Draws also keep a copy of their vertices.
class CCallLog
{
public:
    struct Draw
    {
        uint32_t primitiveType = 0;
        uint32_t primitiveCount = 0;
        std::vector<PretransformedVertex> vertices;
    };

    void Add(std::string line) { m_Lines.push_back(std::move(line)); }
    void AddDraw(Draw draw) { m_Draws.push_back(std::move(draw)); }

    const std::vector<std::string>& Lines() const { return m_Lines; }
    const std::vector<Draw>& Draws() const { return m_Draws; }

    // The lines that begin with the given operation name, in order.
    std::vector<std::string> Filter(const std::string& name) const;

    void Clear();

private:
    std::vector<std::string> m_Lines;
    std::vector<Draw> m_Draws;
};

} // namespace zq::platform::gfx
