/*
 * Keeps 32-frame histories of screen fill and of source pixels, once in total and once per
 * declaration id in two maps. BeginFrame shifts every history so that index 0 is the current
 * frame, and the Add calls accumulate into index 0 of both the total and the id's history. A
 * cached iterator per map skips the lookup while one id is fed repeatedly. WriteStatistics formats
 * both maps, smallest average first, writes the file in one piece and opens it.
 */
#include "engine/graphics/FillRateMeter.h"

#include "engine/core/Log.h"
#include "engine/misc/FormatText.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/ShellOpen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zq::graphics {

CFillRateMeter& CFillRateMeter::Instance()
{
    static CFillRateMeter instance;
    return instance;
}

void CFillRateMeter::Shift(History& history)
{
    // Entries 0..30 move to 1..31, and the old entry 31 is dropped; copy_backward is needed
    // because the ranges overlap toward the end.
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = 0.0f;
}

float CFillRateMeter::Average(const History& history)
{
    float sum = 0.0f;
    for (float v : history)
        sum += v;
    // Always divides by 32, however many frames have been fed: a single frame of 64 in a fresh
    // history averages 2.
    return sum / static_cast<float>(kFrames);
}

void CFillRateMeter::BeginFrame()
{
    Shift(m_TotalFill);
    Shift(m_TotalSource);
    for (auto& entry : m_Fill)
        Shift(entry.second);
    for (auto& entry : m_Source)
        Shift(entry.second);
}

CFillRateMeter::History& CFillRateMeter::Entry(Map& map, Map::iterator& last, const Id& id)
{
    // std::map iterators survive insertions, so the cached one stays usable; try_emplace leaves an
    // existing history untouched.
    if (last == map.end() || !(last->first == id))
        last = map.try_emplace(id, History{}).first;
    return last->second;
}

void CFillRateMeter::AddFillRate(const Id& id, float area, uint32_t count)
{
    // For example, 10 particles of area 4.5 add 45 to the current frame.
    const float amount = static_cast<float>(count) * area;
    m_TotalFill[0] += amount;
    Entry(m_Fill, m_LastFill, id)[0] += amount;
}

void CFillRateMeter::AddSourcePixels(const Id& id, float pixels, uint32_t count)
{
    const float amount = static_cast<float>(count) * pixels;
    m_TotalSource[0] += amount;
    Entry(m_Source, m_LastSource, id)[0] += amount;
}

float CFillRateMeter::GetAverageFill(const Id& id) const
{
    auto it = m_Fill.find(id);
    return it == m_Fill.end() ? 0.0f : Average(it->second);
}

float CFillRateMeter::GetAverageSourcePixels(const Id& id) const
{
    auto it = m_Source.find(id);
    return it == m_Source.end() ? 0.0f : Average(it->second);
}

void CFillRateMeter::WriteSection(std::string& text, const Map& map)
{
    std::vector<std::pair<const char*, float>> rows;
    rows.reserve(map.size());
    // The pointers point into the map's keys, which stay unchanged while this function runs.
    for (const auto& entry : map)
        rows.emplace_back(entry.first.c_str(), Average(entry.second));
    // Equal averages keep the order of their ids.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& l, const auto& r) { return l.second < r.second; });
    // Each id is right-aligned in 30 columns, and its average is rounded to a whole number.
    for (const auto& row : rows)
        text += misc::FormatText("%30s - %.0f\n", row.first, static_cast<double>(row.second));
}

bool CFillRateMeter::WriteStatistics() const
{
    const std::string path = platform::TempFolder() + "/zq_particles_workload_stat.txt";
    std::string text = "==== Fillrate statistics ===\n";
    WriteSection(text, m_Fill);
    text += "\n==== Source pixels usage statistics ===\n";
    WriteSection(text, m_Source);
    // The temporary folder is shared with other users: the file is made under a name nobody can
    // guess and renamed into place, which no other user's file or link at the name can redirect.
    if (const int error = platform::AtomicFile::WriteWhole(path, text.data(), text.size())) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "particle statistics: cannot write %s: %s",
                                     path.c_str(), std::strerror(error));
        return false;
    }
    // The result reports only the write; opening the file afterwards does not change it.
    platform::ShellOpen::OpenForEditing(path);
    return true;
}

void CFillRateMeter::Reset()
{
    m_TotalFill = History{};
    m_TotalSource = History{};
    m_Fill.clear();
    m_Source.clear();
    // After clear the cached iterators would dangle, so they go back to end().
    m_LastFill = m_Fill.end();
    m_LastSource = m_Source.end();
}

} // namespace zq::graphics
