/*
 * Collects input events stamped with the time since Start and saves them as a replay file. Every
 * Record... method goes through AppendPoint or AppendKey, which drop the event unless recording is
 * on, so callers may invoke them at any time. SaveEvents builds the whole file image in memory
 * (record size, count, then each event's bytes) and hands it to a single atomic write.
 */
#include "engine/core/Record.h"

#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"

#include <cstring>

namespace zq::replay {

CRecord& CRecord::Instance()
{
    static CRecord record;
    return record;
}

void CRecord::Start()
{
    m_Recording = true;
    m_StartTime = core::CTimeManager::Instance().GetAppTime();
}

void CRecord::Clear()
{
    // Recording stops too, so Clear leaves the recorder idle as well as empty.
    m_Recording = false;
    m_StartTime = 0;
    m_Events.clear();
}

int32_t CRecord::Elapsed() const
{
    // Current app time minus the start time: an event 250 after Start is stamped 250.
    return core::CTimeManager::Instance().GetAppTime() - m_StartTime;
}

void CRecord::AppendPoint(unsigned kind, const misc::Vector<int>& pos, uint16_t value, unsigned modifiers)
{
    if (m_Recording)
        m_Events.push_back(InputEvent::MakePoint(Elapsed(), kind, modifiers, value, pos.x, pos.y));
}

void CRecord::AppendKey(unsigned kind, uint16_t value, unsigned modifiers, uint32_t lParam)
{
    if (m_Recording)
        m_Events.push_back(InputEvent::MakeKey(Elapsed(), kind, modifiers, value, lParam));
}

void CRecord::RecordMouseDown(const misc::Vector<int>& pos, uint16_t button, unsigned modifiers)
{
    AppendPoint(EventMouseDown, pos, button, modifiers);
}

void CRecord::RecordMouseUp(const misc::Vector<int>& pos, uint16_t button, unsigned modifiers)
{
    AppendPoint(EventMouseUp, pos, button, modifiers);
}

void CRecord::RecordMouseWheel(const misc::Vector<int>& pos, uint16_t notches, unsigned modifiers)
{
    AppendPoint(EventMouseWheel, pos, notches, modifiers);
}

void CRecord::RecordMouseMove(const misc::Vector<int>& pos, unsigned modifiers)
{
    // Moves and double clicks carry no value, so 0 fills the slot.
    AppendPoint(EventMouseMove, pos, 0, modifiers);
}

void CRecord::RecordDoubleClick(const misc::Vector<int>& pos, unsigned modifiers)
{
    AppendPoint(EventDoubleClick, pos, 0, modifiers);
}

void CRecord::RecordKeyDown(uint16_t key, unsigned modifiers, uint32_t lParam)
{
    AppendKey(EventKeyDown, key, modifiers, lParam);
}

void CRecord::RecordKeyUp(uint16_t key, unsigned modifiers, uint32_t lParam)
{
    AppendKey(EventKeyUp, key, modifiers, lParam);
}

void CRecord::RecordChar(uint16_t character, unsigned modifiers, uint32_t lParam)
{
    AppendKey(EventChar, character, modifiers, lParam);
}

bool CRecord::SaveEvents(const std::wstring& path) const
{
    // Sized once for the header plus kSize bytes per event, then filled in place below.
    std::vector<uint8_t> bytes(kReplayHeaderSize + m_Events.size() * InputEvent::kSize);
    WriteLe32(bytes.data(), kReplayRecordSize);
    // The count is written as a u32; the player refuses a file holding more than its kMaxEvents.
    WriteLe32(bytes.data() + 4, static_cast<uint32_t>(m_Events.size()));
    for (std::size_t i = 0; i < m_Events.size(); ++i)
        m_Events[i].Write(bytes.data() + kReplayHeaderSize + i * InputEvent::kSize);

    const std::string file = misc::WideToUtf8(path);
    // Any nonzero result is treated as a failure and reported through strerror.
    if (const int error = platform::AtomicFile::WriteWhole(file, bytes.data(), bytes.size())) {
        diag::CLog::Instance().Print("replay", diag::LogError, "cannot write the replay file %s: %s",
                                     file.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

void CRecord::DrawIndicator(graphics::CRenderer& renderer) const
{
    if (m_Recording)
        renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, 50.0f, 50.0f)),
                                   graphics::Color(0xFFFF0000u));
}

} // namespace zq::replay
