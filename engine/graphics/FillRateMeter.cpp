#include "engine/graphics/FillRateMeter.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/ShellOpen.h"

#include <algorithm>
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
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = 0.0f;
}

float CFillRateMeter::Average(const History& history)
{
    float sum = 0.0f;
    for (float v : history)
        sum += v;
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
    if (last == map.end() || !(last->first == id))
        last = map.try_emplace(id, History{}).first;
    return last->second;
}

void CFillRateMeter::AddFillRate(const Id& id, float area, uint32_t count)
{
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

void CFillRateMeter::WriteSection(std::FILE* file, const Map& map)
{
    std::vector<std::pair<const char*, float>> rows;
    rows.reserve(map.size());
    for (const auto& entry : map)
        rows.emplace_back(entry.first.c_str(), Average(entry.second));
    // Equal averages keep the order of their ids.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& l, const auto& r) { return l.second < r.second; });
    for (const auto& row : rows)
        std::fprintf(file, "%30s - %.0f\n", row.first, static_cast<double>(row.second));
}

bool CFillRateMeter::WriteStatistics() const
{
    const std::string path = platform::TempFolder() + "/zq_particles_workload_stat.txt";
    // The temporary folder is shared with other users.
    std::FILE* file = platform::CreateFileNoFollow(path);
    if (!file) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "particle statistics: cannot create %s",
                                     path.c_str());
        return false;
    }
    std::fputs("==== Fillrate statistics ===\n", file);
    WriteSection(file, m_Fill);
    std::fputs("\n==== Source pixels usage statistics ===\n", file);
    WriteSection(file, m_Source);
    const bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        diag::CLog::Instance().Print("graphics", diag::LogError, "particle statistics: cannot write %s",
                                     path.c_str());
        return false;
    }
    platform::ShellOpen::OpenForEditing(path);
    return true;
}

void CFillRateMeter::Reset()
{
    m_TotalFill = History{};
    m_TotalSource = History{};
    m_Fill.clear();
    m_Source.clear();
    m_LastFill = m_Fill.end();
    m_LastSource = m_Source.end();
}

} // namespace zq::graphics
