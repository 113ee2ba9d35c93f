#pragma once

#include "engine/misc/String.h"

#include <array>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>

namespace zq::graphics {

// How much screen the particle systems cover and how many texture pixels they use, per particle
// declaration and in total, over the last 32 frames. The renderer moves the histories on at every
// frame; the particles feed the current frame.
// Main thread only.
class CFillRateMeter {
public:
    static constexpr int kFrames = 32;
    using History = std::array<float, kFrames>;
    using Id = String<char, 88>;

    static CFillRateMeter& Instance();

    // Every history moves one frame back; the oldest frame is dropped, the current one starts at 0.
    void BeginFrame();
    // Nothing to do at the end of a frame.
    void EndFrame() {}

    // count x area into the current frame, in total and for the declaration.
    void AddFillRate(const Id& id, float area, uint32_t count);
    void AddSourcePixels(const Id& id, float pixels, uint32_t count);

    // Sums over the 32 frames / 32.
    float GetAverageFill() const { return Average(m_TotalFill); }
    float GetAverageSourcePixels() const { return Average(m_TotalSource); }
    // 0 for a declaration never fed.
    float GetAverageFill(const Id& id) const;
    float GetAverageSourcePixels(const Id& id) const;

    // Writes the averages per declaration, smallest first, into "zq_particles_workload_stat.txt" in
    // the temporary folder and opens it for viewing; false when the file cannot be written.
    bool WriteStatistics() const;

    // Forgets everything. For tests.
    void Reset();

    CFillRateMeter(const CFillRateMeter&) = delete;
    CFillRateMeter& operator=(const CFillRateMeter&) = delete;

private:
    using Map = std::map<Id, History>;

    CFillRateMeter() = default;

    static float Average(const History& history);
    static void Shift(History& history);
    // The declaration's history, trying the one used last first (the common case while one
    // system's particles are drawn).
    static History& Entry(Map& map, Map::iterator& last, const Id& id);
    // The section of one map: a line per declaration, sorted by average.
    static void WriteSection(std::string& text, const Map& map);

    History m_TotalFill{};
    History m_TotalSource{};
    Map m_Fill;
    Map m_Source;
    Map::iterator m_LastFill = m_Fill.end();
    Map::iterator m_LastSource = m_Source.end();
};

} // namespace zq::graphics
