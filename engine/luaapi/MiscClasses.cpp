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
#include <stdexcept>
#include <string>
#include <vector>

namespace mluabind {

// An element still writing into a script's writer keeps it: the last element deletes it.
template <>
struct LuaOwnedDeleter<zq::misc::CXmlWriter> {
    static void Delete(zq::misc::CXmlWriter* writer) { zq::misc::CXmlWriter::Release(writer); }
};

} // namespace mluabind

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
    // What a script saves is the player's (a level's state): readable by the user alone, and the
    // script learns whether the file was replaced, since a failed save must not go unnoticed.
    static bool SaveToFile(const CXmlWriter* writer, const std::wstring& path)
    {
        return writer->TrySaveToFile(path, true);
    }
};

// Names from scripts are checked, so that no script can write markup through them.
void CheckXmlName(const char* name)
{
    if (!misc::IsXmlName(name))
        throw std::invalid_argument(std::string("\"") + (name ? name : "") + "\" is not an XML name");
}

struct XmlElementOps {
    template <typename Parent>
    static void* Create(CHost*, lua_State* L, int first)
    {
        Parent* parent = ParamTraits<Parent&>::Extract(L, first);
        const char* name = ParamTraits<const char*>::Extract(L, first + 1);
        if (!parent)
            return nullptr;
        CheckXmlName(name);
        return new CXmlElement(*parent, name);
    }
    template <typename Parent>
    static void AddConstructor(CCl<CXmlElement>& cls)
    {
        using Args = ArgList<Parent&, const char*>;
        cls.AddConstructor(NewBindingObject<ConstructorRecord>(typeid(CXmlElement), &Args::Match, &Args::Signature,
                                                               &Create<Parent>, KeepPolicy(KeepParentAlivePolicy()),
                                                               false, Args::kCount));
    }
    // A script's value is text of any kind: it is always escaped.
    static void Attr(CXmlElement* element, const char* name, const char* value)
    {
        CheckXmlName(name);
        element->AttrEscaped(name, value ? value : "");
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
                       .ExplicitConstructor<bool, bool>()
                       .Method("SaveToFile", &XmlWriterOps::SaveToFile)
                       .Method("Write", &XmlWriterOps::Write)
                       .Method("Write", &XmlWriterOps::WriteWide));

    CCl<CXmlElement>& element = MakeCCl<CXmlElement>("CXmlElement");
    XmlElementOps::AddConstructor<CXmlElement>(element);
    XmlElementOps::AddConstructor<CXmlWriter>(element);
    misc->AddClass(element.Method("Flush", &CXmlElement::Flush).Method("Attr", &XmlElementOps::Attr));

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
