#include "tools/common/GameLog.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/FileSystem.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cstring>
#include <sstream>
#include <vector>

namespace zq::tools {

namespace {

const char kLogSuffix[] = ".zqlog";

// "[channel][level]: message" of a line "[hh:mm:ss:mmm][channel][level]: message" at level 3, or at
// level 2 of the picture decoders; empty for any other line.
std::string Problem(const std::string& line)
{
    const size_t channel = line.find("][");
    const size_t level = channel == std::string::npos ? channel : line.find("][", channel + 2);
    if (line.empty() || line[0] != '[' || level == std::string::npos)
        return std::string();
    const bool decoder = line.compare(channel + 2, level - channel - 2, "imagelib") == 0;
    if (line.compare(level + 2, 3, "3]:") != 0 && !(decoder && line.compare(level + 2, 3, "2]:") == 0))
        return std::string();
    return line.substr(channel + 1);
}

void AddProblems(const std::string& folder, int depth, std::vector<std::string>& problems)
{
    std::vector<platform::FolderEntry> entries;
    // The game's data folder is a few levels deep; no deeper walk is needed.
    if (depth > 8 || !platform::ListFolder(folder, entries))
        return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = folder + "/" + entry.name;
        if (entry.isDirectory) {
            AddProblems(path, depth + 1, problems);
            continue;
        }
        std::string text;
        if (!boost::algorithm::ends_with(entry.name, kLogSuffix) || !platform::ReadWholeFile(path, text))
            continue;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::string problem = Problem(line);
            if (!problem.empty())
                problems.push_back(std::move(problem));
        }
    }
}

} // namespace

std::string LoggedProblems(const std::string& folder)
{
    std::vector<std::string> problems;
    // A log the game could not write whole hides what it met (the failed save of a full disk, say).
    if (const std::size_t lost = diag::CLog::Instance().GetLostLines())
        problems.push_back(std::to_string(lost) + (lost == 1 ? " line" : " lines") +
                           " that its log file could not take (" +
                           std::strerror(diag::CLog::Instance().GetLostError()) + ")");
    AddProblems(folder, 0, problems);
    if (problems.size() <= 1)
        return problems.empty() ? std::string() : problems.front();
    return problems.front() + " (and " + std::to_string(problems.size() - 1) + " more)";
}

std::string WhyTheRunIsNotKept(const std::string& folder, const std::string& finding)
{
    const std::string problems = LoggedProblems(folder);
    return problems.empty() ? finding : "the game logged " + problems + "; nothing written";
}

} // namespace zq::tools
