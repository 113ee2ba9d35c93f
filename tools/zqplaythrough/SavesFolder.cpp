#include "tools/zqplaythrough/SavesFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace zq::tools {

std::map<std::string, std::string> ReadSavesWithoutIdentities(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().filename() == "lang")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::regex guid("[0-9a-f]{32}");
    std::map<std::string, std::string> names;
    for (auto& file : files) {
        const std::string& text = file.second;
        std::string out;
        auto from = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), guid), end; it != end; ++it) {
            out.append(from, text.cbegin() + it->position());
            auto known = names.emplace(it->str(), "guid" + std::to_string(names.size() + 1)).first;
            out += known->second;
            from = text.cbegin() + it->position() + it->length();
        }
        out.append(from, text.cend());
        file.second = out;
    }
    return files;
}

} // namespace zq::tools
