#pragma once

// A saves folder in a temporary folder, with the files of the game layer read and written as text.

#include "support/AsPlayer.h"
#include "support/TempDir.h"

#include "engine/core/Settings.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlWriter.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace gametest {

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class SavesFolder {
public:
    std::wstring Path() const { return zq::misc::Utf8ToWide(m_Dir.File("saves")); }
    std::string File(const std::string& name) const { return m_Dir.File("saves/" + name); }
    std::string Read(const std::string& name) const { return zqtest::ReadFile(File(name)); }
    bool Write(const std::string& name, const std::string& bytes) const { return zqtest::WriteFile(File(name), bytes); }
    // Lets the player of zqtest::AsPlayer pass the temporary folder and makes the saves folder
    // (created when missing) theirs.
    bool GiveToPlayer() const
    {
        std::filesystem::create_directories(File(""));
        return ::chmod(m_Dir.Path().c_str(), 0711) == 0 && zqtest::AsPlayer::Give(m_Dir.File("saves"));
    }

private:
    zqtest::TempDir m_Dir;
};

// A settings tree made from the text of one document.
class ParsedSettings : public zq::core::CSettings {
public:
    explicit ParsedSettings(const std::string& body) { ParseXml(kDeclaration + body); }
};

// The text an object's WriteText makes.
template <class T>
std::string TextOf(const T& object)
{
    zq::misc::CXmlWriter writer(true);
    object.WriteText(writer);
    std::string text;
    writer.GetText(text);
    return text;
}

} // namespace gametest
