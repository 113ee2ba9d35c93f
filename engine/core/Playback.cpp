/*
 * Replays recorded input. Loading parses a replay file's header and fixed-size records into
 * m_Events, and Start stamps the start time. Step, called each frame, hands every due event to
 * Deliver, which dispatches it to the widget manager by kind. Each load or start bumps m_Run, so a
 * step loop notices when a handler replaced the events or restarted playback and stops delivering.
 * CheckHeader is shared by the file loader and the memory loader, which differ only in how they
 * get the bytes.
 */
#include "engine/core/Playback.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/WidgetManager.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/FileSystem.h"

#include <cstdio>
#include <memory>

namespace zq::replay {

namespace {

const char* kChannel = "replay";

struct FileCloser {
    // Lets unique_ptr close the file on every return path.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

CPlayback& CPlayback::Instance()
{
    static CPlayback playback;
    return playback;
}

void CPlayback::Start()
{
    m_Playing = true;
    m_StartTime = static_cast<float>(core::CTimeManager::Instance().GetAppTime());
    m_Next = 0;
    // Begins a new run, so a Step loop already in progress stops at its next check.
    ++m_Run;
}

bool CPlayback::CheckHeader(const uint8_t* header, std::size_t available, uint64_t size, uint32_t& count,
                            const std::string& name)
{
    diag::CLog& log = diag::CLog::Instance();
    if (available < 4) {
        log.Print(kChannel, diag::LogError, "replay file %s is too short for its header", name.c_str());
        return false;
    }
    // A wrong record size is the one failure shown to the user; the others are only logged.
    if (ReadLe32(header) != kReplayRecordSize) {
        diag::message::ShowA("Ошибка", "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой "
                                       "версией движка");
        return false;
    }
    if (available < kReplayHeaderSize) {
        log.Print(kChannel, diag::LogError, "replay file %s is too short for its header", name.c_str());
        return false;
    }
    count = ReadLe32(header + 4);
    // The count is only believed when the file holds exactly that many events.
    const uint64_t expected = kReplayHeaderSize + static_cast<uint64_t>(count) * InputEvent::kSize;
    // A size of 0 (file length unknown) never matches, since the expected size includes the
    // header.
    if (expected != size) {
        log.Print(kChannel, diag::LogError,
                  "replay file %s announces %u events (%llu bytes) but has %llu bytes", name.c_str(), count,
                  static_cast<unsigned long long>(expected), static_cast<unsigned long long>(size));
        return false;
    }
    // Checked after the size test, so a count over the limit only gets here from data that really
    // is that large.
    if (count > kMaxEvents) {
        log.Print(kChannel, diag::LogError, "replay file %s has %u events, more than %u", name.c_str(), count,
                  kMaxEvents);
        return false;
    }
    return true;
}

bool CPlayback::LoadEventsFromMemory(const uint8_t* data, std::size_t size)
{
    m_Events.clear();
    m_Next = 0;
    ++m_Run;
    uint32_t count = 0;
    // The buffer length serves both as the bytes available for the header and as the whole size.
    if (!data || !CheckHeader(data, size, size, count, "in memory"))
        return false;
    m_Events.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Events.push_back(InputEvent::Read(data + kReplayHeaderSize + static_cast<std::size_t>(i) * InputEvent::kSize));
    return true;
}

bool CPlayback::LoadEvents(const std::wstring& path)
{
    const std::string name = misc::WideToUtf8(path);
    std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFile(name, "rb"));
    if (!file)
        return false;
    // Cleared only after the open succeeded, so a file that cannot be opened keeps the earlier
    // events.
    m_Events.clear();
    m_Next = 0;
    ++m_Run;

    uint64_t size = 0;
    // If seeking or ftell fails, size stays 0 and CheckHeader rejects the file.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(file.get());
        size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    std::rewind(file.get());
    uint8_t header[kReplayHeaderSize];
    const std::size_t got = std::fread(header, 1, sizeof(header), file.get());
    uint32_t count = 0;
    if (!CheckHeader(header, got, size, count, name))
        return false;

    std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * InputEvent::kSize);
    // A short read fails the load, whether from a read error or from a file that changed after its
    // size was taken.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "cannot read the events of replay file %s",
                                     name.c_str());
        return false;
    }
    m_Events.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Events.push_back(InputEvent::Read(bytes.data() + static_cast<std::size_t>(i) * InputEvent::kSize));
    return true;
}

void CPlayback::Deliver(const InputEvent& event, gui::CWidgetManager& widgets) const
{
    const misc::Vector<int> point = gui::ShortPointToVector(event.GetX(), event.GetY());
    const unsigned modifiers = event.GetModifiers();
    const int keyData = static_cast<int>(event.data);
    switch (event.GetKind()) {
    case EventMouseDown:
        widgets.OnMouseDown(point, event.value, modifiers);
        break;
    case EventMouseUp:
        widgets.OnMouseUp(point, event.value, modifiers);
        break;
    case EventMouseMove: {
        widgets.OnMouseMove(point, modifiers);
        core::CApplication* app = core::g_Application;
        core::CSystemIntegration* system = app ? app->GetSystemIntegration() : nullptr;
        const graphics::CRenderer* renderer = app ? app->GetRenderer() : nullptr;
        if (system && renderer) {
            // Example: point (100, 50) with scale (2, 2) and an active area at (10, 20) gives
            // (210, 120) in the client area. That point is then converted to screen coordinates
            // for the real pointer.
            const misc::Vector<float> scale = renderer->GetScale();
            const misc::Rect<float> area = renderer->GetActiveRect();
            misc::Vector<int> pointer(static_cast<int>(static_cast<float>(point.x) * scale.x),
                                      static_cast<int>(static_cast<float>(point.y) * scale.y));
            pointer += misc::Vector<int>(static_cast<int>(area.x), static_cast<int>(area.y));
            system->ClientToScreenPoint(pointer);
            system->SetMousePos(pointer);
        }
        break;
    }
    case EventDoubleClick:
        widgets.OnDoubleClick(point, modifiers);
        break;
    case EventMouseWheel:
        // The wheel value is stored unsigned; reading it as int16_t restores the sign, so 0xFFFF
        // plays as -1.
        widgets.OnMouseWheel(point, static_cast<int16_t>(event.value), modifiers);
        break;
    case EventKeyDown:
        widgets.OnKeyDown(event.value, modifiers, keyData);
        break;
    case EventKeyUp:
        widgets.OnKeyUp(event.value, modifiers, keyData);
        break;
    case EventChar:
        widgets.OnChar(event.value, modifiers, keyData);
        break;
    default:
        // A kind this engine does not know: skipped.
        break;
    }
}

void CPlayback::Step(gui::CWidgetManager& widgets)
{
    if (!m_Playing)
        return;
    // Example: started at app time 1000 and now at 1250, elapsed is 250, and events with a time
    // below 250 are due.
    const int elapsed =
        static_cast<int>(static_cast<float>(core::CTimeManager::Instance().GetAppTime()) - m_StartTime);
    // A handler may stop the playback, load other events or start it over: a stop ends the step at
    // once, and other events or a new start are played from the next step, against their own start.
    const unsigned run = m_Run;
    while (m_Playing && run == m_Run && m_Next < m_Events.size() && m_Events[m_Next].time < elapsed) {
        // Copied, not referenced: a handler that loads events clears m_Events, which would leave a
        // reference dangling.
        const InputEvent event = m_Events[m_Next++];
        Deliver(event, widgets);
    }
    // Stops once every event is delivered; an empty event list stops at the first step.
    if (m_Next >= m_Events.size())
        m_Playing = false;
}

void CPlayback::DrawIndicator(graphics::CRenderer& renderer) const
{
    if (!m_Playing)
        return;
    misc::Poly<4> triangle;
    triangle.points[0] = misc::Vector<float>(0.0f, 0.0f);
    triangle.points[1] = misc::Vector<float>(40.0f, 25.0f);
    // Points 1 and 2 coincide, so the four-point poly draws as a triangle.
    triangle.points[2] = misc::Vector<float>(40.0f, 25.0f);
    triangle.points[3] = misc::Vector<float>(0.0f, 50.0f);
    renderer.RenderFilledPoly4(triangle, graphics::Color(0xFF00FF00u));
}

} // namespace zq::replay
