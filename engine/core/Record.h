#pragma once

#include "engine/core/InputEvent.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::graphics {
class CRenderer;
}

namespace zq::replay {

// The input recorder: while recording, each Record... call appends an event stamped with the
// application time since Start (time spent paused does not count). The widget manager's input entry
// points make these calls, so real input and anything else driving those entry points is recorded.
// The events only grow; SaveEvents writes them as a replay file. Main thread only.
class CRecord {
public:
    static CRecord& Instance();

    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;

    // Earlier events stay: a new recording appends, with times relative to its own start.
    void Start();
    void Stop() { m_Recording = false; }
    bool IsRecording() const { return m_Recording; }

    // Replaces the file atomically with the events so far. False, logged, when it cannot be written.
    bool SaveEvents(const std::wstring& path) const;

    void RecordMouseDown(const misc::Vector<int>& pos, uint16_t button, unsigned modifiers);
    void RecordMouseUp(const misc::Vector<int>& pos, uint16_t button, unsigned modifiers);
    void RecordMouseWheel(const misc::Vector<int>& pos, uint16_t notches, unsigned modifiers);
    void RecordMouseMove(const misc::Vector<int>& pos, unsigned modifiers);
    void RecordDoubleClick(const misc::Vector<int>& pos, unsigned modifiers);
    void RecordKeyDown(uint16_t key, unsigned modifiers, uint32_t lParam);
    void RecordKeyUp(uint16_t key, unsigned modifiers, uint32_t lParam);
    void RecordChar(uint16_t character, unsigned modifiers, uint32_t lParam);

    // While recording: a red square in the top-left corner of the design area.
    void DrawIndicator(graphics::CRenderer& renderer) const;

    const std::vector<InputEvent>& GetEvents() const { return m_Events; }
    // Tests start from an empty recorder.
    void Clear();

private:
    CRecord() = default;

    void AppendPoint(unsigned kind, const misc::Vector<int>& pos, uint16_t value, unsigned modifiers);
    void AppendKey(unsigned kind, uint16_t value, unsigned modifiers, uint32_t lParam);
    int32_t Elapsed() const;

    bool m_Recording = false;
    int m_StartTime = 0;
    std::vector<InputEvent> m_Events;
};

} // namespace zq::replay
