#include "engine/luaapi/MiscDeclarations.h"

#include "engine/lua/binding/Binding.h"
#include "engine/lua/binding/UserdataHolder.h"
#include "engine/luaapi/StdVector.h"
#include "engine/misc/FileWatcher.h"
#include "engine/misc/LocalString.h"
#include "engine/misc/RefCountedObj.h"
#include "engine/misc/StringTable.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace zq::lua {

namespace {

using namespace mluabind;
using misc::CFileWatcher;
using misc::CLocalString;
using misc::CStringTable;
using misc::CXmlElement;
using misc::CXmlWriter;
using WStringList = std::vector<std::wstring>;

// An element writes into its parent (or writer) until it is flushed, so the new userdata holds
// its first argument: the garbage collector then cannot free the writer under a live element.
class KeepParentAlivePolicy : public GenericMethodPolicy {
public:
    KeepParentAlivePolicy() : GenericMethodPolicy(ListSelf()) {}
    KeepParentAlivePolicy(const KeepParentAlivePolicy& other) = default;

    int After(CHost*, lua_State* L, UserdataHolder*, bool, int results) override
    {
        if (results == 1)
            KeepOwnerAlive(L, 1);
        return results;
    }
};

struct XmlWriterOps {
    // The length a script gives is trusted only as far as the text goes: a larger one would read
    // past the end of the string.
    static void Write(CXmlWriter* writer, const char* text, int length)
    {
        if (!text)
            return;
        const std::size_t size = std::strlen(text);
        writer->Write(text, length < 0 || static_cast<std::size_t>(length) > size ? static_cast<int>(size) : length);
    }
    static void WriteWide(CXmlWriter* writer, const wchar_t* text)
    {
        if (text)
            writer->Write(std::wstring(text));
    }
};

struct FileWatcherOps {
    static WStringList GetChangedFiles(const CFileWatcher* watcher)
    {
        WStringList paths;
        for (const CFileWatcher::WatchEntry& entry : watcher->GetChangedFiles())
            paths.push_back(entry.path);
        return paths;
    }
};

} // namespace

void DeclareMiscClasses(NamespaceDeclaration* misc)
{
    // The one-parameter constructor is explicit: a bool must never turn into a temporary writer
    // that an element would go on writing into.
    misc->AddClass(MakeCCl<CXmlWriter>("CXmlWriter")
                       .Constructor<>()
                       .ExplicitConstructor<bool>()
                       .Method("SaveToFile", &CXmlWriter::SaveToFile)
                       .Method("Write", &XmlWriterOps::Write)
                       .Method("Write", &XmlWriterOps::WriteWide));

    misc->AddClass(MakeCCl<CXmlElement>("CXmlElement")
                       .Constructor<CXmlElement&, const char*>(KeepParentAlivePolicy())
                       .Constructor<CXmlWriter&, const char*>(KeepParentAlivePolicy())
                       .Method("Flush", &CXmlElement::Flush)
                       .Method("Attr", static_cast<void (CXmlElement::*)(const char*, const char*)>(&CXmlElement::Attr)));

    misc->AddClass(MakeCCl<misc::CRefCountedObj>("CRefCountedObj"));

    misc->AddClass(MakeCCl<CLocalString>("CLocalString")
                       .Constructor<>()
                       .Constructor<const std::wstring&>()
                       .Constructor<const CLocalString&>()
                       .Method("c_str", &CLocalString::c_str));

    misc->AddClass(MakeCCl<CStringTable>("CStringTable")
                       .Constructor<>()
                       .Method("GetString", &CStringTable::GetString)
                       .Method("FormatByStringsID",
                               static_cast<std::wstring (CStringTable::*)(const std::wstring&) const>(&CStringTable::FormatByStringsID))
                       .Method("FormatByStringsID",
                               static_cast<std::wstring (CStringTable::*)(const std::string&) const>(&CStringTable::FormatByStringsID))
                       .Method("FormatByStringsID",
                               static_cast<std::wstring (CStringTable::*)(const char*) const>(&CStringTable::FormatByStringsID)));

    NamespaceDeclaration* stringTable = MakeNamespaceDeclaration("g_StringTable");
    stringTable->AddFunction(MakeFunctionClass("Instance", &CStringTable::Instance));
    misc->AddNamespace(stringTable);

    // The changed files cross as a vector of wide strings, which needs a class of its own.
    RegisterStdVector<WStringList>(misc, "WStringVector");
    misc->AddClass(MakeCCl<CFileWatcher>("CFileWatcher")
                       .Constructor<bool, int>()
                       .Method("WatchFile", &CFileWatcher::WatchFile)
                       .Method("ClearWatches", &CFileWatcher::ClearWatches)
                       .Method("IsFilesChanged", &CFileWatcher::IsFilesChanged)
                       .Method("ResetChanges", &CFileWatcher::ResetChanges)
                       .Method("GetChangedFiles", &FileWatcherOps::GetChangedFiles));
}

} // namespace zq::lua
