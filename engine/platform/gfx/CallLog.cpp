/*
 * Filters and clears the recorded call lines and draws.
 */
#include "engine/platform/gfx/CallLog.h"

namespace zq::platform::gfx {

std::vector<std::string> CCallLog::Filter(const std::string& name) const
{
    std::vector<std::string> out;
    for (const std::string& line : m_Lines) {
        // The name must end the line or be followed by a space, so "SetTexture" does not match
        // "SetTextureStageState ...".
        if (line.compare(0, name.size(), name) == 0 &&
            (line.size() == name.size() || line[name.size()] == ' '))
            out.push_back(line);
    }
    return out;
}

void CCallLog::Clear()
{
    m_Lines.clear();
    m_Draws.clear();
}

} // namespace zq::platform::gfx
