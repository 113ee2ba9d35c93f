#pragma once

#include "engine/core/InputEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq::graphics {
class CRenderer;
}
namespace zq::gui {
class CWidgetManager;
}

namespace zq::replay {

// The input player: replays a replay file's events into the widget manager at their recorded
// application times, as if the user repeated them. While it plays, the widget manager ignores real
// input. Main thread only.
class CPlayback {
public:
    // A longer recording (64 MiB of events, hours of input) is refused rather than allocated.
    static constexpr uint32_t kMaxEvents = 1u << 22;

    static CPlayback& Instance();

    CPlayback(const CPlayback&) = delete;
    CPlayback& operator=(const CPlayback&) = delete;

    // Plays from the first event, with times counted from now.
    void Start();
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing; }

    // Reads a replay file. A file that cannot be opened gives false and keeps the events held;
    // otherwise they are dropped first. A record size other than 16 shows a message box; a count
    // that does not match the file's size is logged; both give false and no events.
    bool LoadEvents(const std::wstring& path);
    // The same checks on the bytes of a replay file.
    bool LoadEventsFromMemory(const uint8_t* data, std::size_t size);

    // Once per frame: delivers every event whose time has passed, moves the mouse pointer with the
    // mouse moves, and stops after the last event. Unknown kinds are skipped.
    void Step(gui::CWidgetManager& widgets);

    // While playing: a green triangle in the top-left corner of the design area.
    void DrawIndicator(graphics::CRenderer& renderer) const;

    std::size_t GetEventCount() const { return m_Events.size(); }
    std::size_t GetNextIndex() const { return m_Next; }

private:
    CPlayback() = default;

    // Checks the header against the whole size; false (reported) when the events cannot be read.
    static bool CheckHeader(const uint8_t* header, std::size_t available, uint64_t size, uint32_t& count,
                            const std::string& name);
    void Deliver(const InputEvent& event, gui::CWidgetManager& widgets) const;

    bool m_Playing = false;
    std::vector<InputEvent> m_Events;
    std::size_t m_Next = 0;
    float m_StartTime = 0.0f;
    // Counts the starts and loads, so that a step tells when a handler started the playback over.
    unsigned m_Run = 0;
};

} // namespace zq::replay
