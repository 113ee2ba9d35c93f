#include "engine/core/Settings.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/FileSystem.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zq::core {

namespace {

using misc::CXmlParser;
using misc::XmlElementRecord;
using misc::XmlSlice;
using Name = CSettingsGroup::Name;

struct Loader {
    CSettingsGroup* root;
    // The "name" of the named_object open at each depth; the record's user slot is null for those.
    std::string objectNames[CXmlParser::kMaxDepth];
    // What this text added to the root, taken back when the parser refuses the text.
    std::vector<const CSettingsGroup*> added;
};

bool IsWord(const char* text, int length, const char* word, int wordLength)
{
    return length == wordLength && strncasecmp(text, word, static_cast<size_t>(length)) == 0;
}

Name MakeName(const char* text, int length, const char* what)
{
    if (!Name::Fits(text, static_cast<size_t>(length))) {
        diag::CLog::Instance().Print("core", diag::LogWarning, "CSettings::LoadXml: %s '%.*s' is cut to 87 characters",
                                     what, length, text);
    }
    return Name(text, static_cast<size_t>(length));
}

void OnElementStart(void* user, XmlElementRecord* records, int depth)
{
    Loader& loader = *static_cast<Loader*>(user);
    XmlElementRecord& record = records[depth];
    if (IsWord(record.name, record.nameLength, "named_object", 12)) {
        record.userSlot = nullptr;
        loader.objectNames[depth].clear();
        return;
    }
    const CSettingsGroup::Ptr node(new CSettingsGroup(MakeName(record.name, record.nameLength, "element name")));
    record.userSlot = node.get();

    // The nearest enclosing element that has a node; the object name only when a named_object lies
    // directly between the two.
    CSettingsGroup* parent = loader.root;
    const std::string* objectName = nullptr;
    for (int d = depth - 1; d >= 0; --d) {
        if (records[d].userSlot) {
            parent = static_cast<CSettingsGroup*>(records[d].userSlot);
            if (d == depth - 2)
                objectName = &loader.objectNames[depth - 1];
            break;
        }
    }
    const Name object =
        objectName ? MakeName(objectName->data(), static_cast<int>(objectName->size()), "object name") : Name();
    // A document that lies deep in a tree of its own refuses elements past the tree's depth (so does
    // everything inside them): nothing may write into a node that was never added. A refused node is
    // freed on the way out, so it is not among the nodes a refused text takes back.
    if (!parent->AddChild(node, object)) {
        record.userSlot = nullptr;
        loader.objectNames[depth].clear();
        return;
    }
    if (parent == loader.root)
        loader.added.push_back(node.get());
}

void OnAttribute(void* user, XmlElementRecord* records, int depth, const XmlSlice& name, const XmlSlice& value, bool)
{
    Loader& loader = *static_cast<Loader*>(user);
    XmlElementRecord& record = records[depth];
    if (record.userSlot) {
        static_cast<CSettingsGroup*>(record.userSlot)
            ->AddValue(MakeName(name.data, name.length, "attribute name"),
                       std::string(value.data, static_cast<size_t>(value.length)));
    } else if (IsWord(name.data, name.length, "name", 4)) {
        // The value may sit in the parser's scratch area, valid only during this call.
        loader.objectNames[depth].assign(value.data, static_cast<size_t>(value.length));
    }
}

} // namespace

bool CSettings::ParseXml(const char* text, std::size_t length)
{
    Loader loader{this, {}, {}};
    if (CXmlParser::Parse(text, length, &loader, OnElementStart, OnAttribute, nullptr, nullptr, nullptr))
        return true;
    for (const CSettingsGroup* node : loader.added)
        RemoveChild(*node);
    return false;
}

bool CSettings::LoadXml(const std::string& path)
{
    diag::CLog::Instance().Print("core", diag::LogTrace, "CSettings::LoadXml loading %s", path.c_str());
    // The pack takes C text: a path holding a NUL would be read as a shorter one.
    if (!platform::AcceptPath(path))
        return false;
    CGamePack& pack = CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(path.c_str(), &size);
    if (!data) {
        // Neither in the pack nor on the disk: what the disk answered is the reason.
        diag::CLog::Instance().Print("core", diag::LogError, "CSettings::LoadXml failed on file %s: %s", path.c_str(),
                                     std::strerror(errno));
        return false;
    }
    const bool ok = ParseXml(reinterpret_cast<const char*>(data), size);
    pack.ReleaseFileData(data);
    if (!ok)
        diag::CLog::Instance().Print("core", diag::LogError, "CSettings::LoadXml failed on file %s", path.c_str());
    return ok;
}

bool CSettings::LoadXmlDirect(const std::wstring& path)
{
    diag::CLog::Instance().PrintW("core", diag::LogTrace, L"CSettings::LoadXml loading %ls", path.c_str());
    std::size_t size = 0;
    const uint8_t* data = MapFileW(path, &size);
    if (!data) {
        diag::CLog::Instance().PrintW("core", diag::LogError, L"CSettings::LoadXml failed on file %ls: %hs", path.c_str(),
                                      std::strerror(errno));
        return false;
    }
    const bool ok = ParseXml(reinterpret_cast<const char*>(data), size);
    UnmapFile(data);
    if (!ok)
        diag::CLog::Instance().PrintW("core", diag::LogError, L"CSettings::LoadXml failed on file %ls", path.c_str());
    return ok;
}

} // namespace zq::core
