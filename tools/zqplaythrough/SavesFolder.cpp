#include "tools/zqplaythrough/SavesFolder.h"

#include "tools/common/FileOutput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <utility>
#include <vector>

namespace zq::tools {

namespace {

const std::regex& Identity()
{
    static const std::regex guid("[0-9a-f]{32}");
    return guid;
}

// The text with each identity replaced by its number, numbering new ones as they come.
std::string Number(const std::string& text, std::map<std::string, std::string>& names)
{
    std::string out;
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), Identity()), end; it != end; ++it) {
        out.append(from, text.cbegin() + it->position());
        out += names.emplace(it->str(), "guid" + std::to_string(names.size() + 1)).first->second;
        from = text.cbegin() + it->position() + it->length();
    }
    out.append(from, text.cend());
    return out;
}

} // namespace

std::map<std::string, std::string> ReadSavesWithoutIdentities(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().filename() == "lang")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Files named by an identity (a player's level save) come after the others, whatever the
    // identity, so that the numbers follow the same order in every run.
    const auto key = [](const std::string& name) { return std::regex_replace(name, Identity(), "~"); };
    std::sort(files.begin(), files.end(), [&key](const auto& a, const auto& b) {
        const std::string ka = key(a.first);
        const std::string kb = key(b.first);
        return ka != kb ? ka < kb : a.first < b.first;
    });
    std::map<std::string, std::string> names;
    for (auto& file : files)
        file.second = Number(file.second, names);
    std::map<std::string, std::string> out;
    for (const auto& file : files)
        out[Number(file.first, names)] = file.second;
    return out;
}

bool WriteRecording(const std::string& out, const std::map<std::string, std::string>& saves, std::string replay,
                    std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(out) / "saves";
    CFileOutputs outputs;
    // What else is in the saves folder goes with the write, moved aside until it is done, not
    // removed first.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if ((!entry.is_directory(ec) || entry.is_symlink(ec)) && saves.count(entry.path().filename().string()) == 0)
            outputs.Remove(entry.path().string());
    }
    for (const auto& [name, text] : saves)
        outputs.Add((folder / name).string(), text);
    outputs.Add((fs::path(out) / "replay").string(), std::move(replay));
    return outputs.Write(error);
}

} // namespace zq::tools
