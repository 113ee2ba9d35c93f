/*
 * Sets up and tears down one Lua state per host, keeps the registries of exported classes and
 * functions, and serves the binding phase. Registration code calls BeginBinding, cuts its records
 * from the phase host's arena with AllocateBindingMemory, hands them to TrackBindingObject, then
 * calls EndBinding. BeginBinding and EndBinding also push and pop the current-host stack, so
 * errors raised meanwhile reach that host. Dotted global names are resolved by WalkPath under
 * lua_pcall, so a raising metamethod cannot escape. Member calls into Lua push this host as
 * current first and pop it afterwards.
 */
#include "engine/lua/Host.h"

#include "engine/core/Log.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/MemoryPool.h"
#include "engine/lua/binding/Exporter.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericFunction.h"
#include "engine/lua/binding/TypeFunctions.h"
#include "engine/misc/FormatText.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mluabind {

namespace {

const char kChannel[] = "lua";

// Read only by a constructor that finds the shared pool not yet created; SetMemoryPoolSize changes
// it for later hosts.
std::size_t g_MemoryPoolSize = CHost::kDefaultMemoryPoolSize;
// The hosts of the open binding phases, innermost last.
std::vector<CHost*>& BindingHosts()
{
    // Allocated once and never freed, so the list stays usable however late during process exit a
    // binding phase is queried.
    static auto* hosts = new std::vector<CHost*>;
    return *hosts;
}

// Walks the dotted path given as a light userdata from the globals and returns what it names, or
// nil when a part before the last is neither a table nor a full userdata. Runs protected: an
// __index metamethod may raise.
int WalkPath(lua_State* L)
{
    // The path arrives as a light userdata, so no Lua string is made for it; the caller's text
    // must outlive the pcall. For "a.b.c": globals.a is fetched, then its b, then the last part c
    // through lua_getfield.
    const char* path = static_cast<const char*>(lua_touserdata(L, 1));
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (;;) {
        const char* dot = std::strchr(path, '.');
        if (!dot) {
            lua_getfield(L, -1, path);
            return 1;
        }
        lua_pushlstring(L, path, static_cast<std::size_t>(dot - path));
        lua_gettable(L, -2);
        // A full userdata may serve fields through its __index; any other value, such as a number
        // at "a" in "a.b", ends the walk with nil.
        if (!lua_istable(L, -1) && lua_type(L, -1) != LUA_TUSERDATA) {
            lua_pushnil(L);
            return 1;
        }
        // Drops the container, so each turn starts with only the current value above the path
        // argument.
        lua_remove(L, -2);
        path = dot + 1;
    }
}

} // namespace

CHost::CHost()
{
    CMemoryPool& pool = CMemoryPool::Instance();
    // A pool that cannot be had now is tried again by the next host; until then Lua's blocks come
    // from the heap.
    if (!pool.IsCreated())
        pool.Create(g_MemoryPoolSize);
    m_State = lua_newstate(&CMemoryPool::LuaAllocator, nullptr);
    // The host lives on with a null state; ReportError, CloseState and PushGlobalByPath test for
    // that.
    if (!m_State) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "Lua state could not be created");
        return;
    }
    // Panic only logs and returns, and Lua 5.1 then ends the process.
    lua_atpanic(m_State, &CHost::Panic);
    RegisterTypeFunctions();
}

CHost::~CHost()
{
    // Objects that Lua owns are finalised while the state closes; they may still need the records.
    CloseState();
    // Temporaries made outside any scope would otherwise never be freed.
    ReleaseTemporaries(0);
    m_ClassesByType.clear();
    m_ClassesByLuaName.clear();
    m_Functions.clear();
    // Destroyed last tracked first, the reverse of the order the objects were made in.
    for (auto it = m_BindingObjects.rbegin(); it != m_BindingObjects.rend(); ++it)
        it->second(it->first);
    m_BindingObjects.clear();
    // Freed last: every tracked object lives in this arena, so freeing it first would leave their
    // destroy functions working on freed memory.
    zq::misc::ChunkPool::FreeAll(m_BindingArena);
}

void CHost::RegisterTypeFunctions()
{
    TypeFunctions::Register(m_State);
}

void CHost::CloseState()
{
    if (!m_State)
        return;
    // Finalisers run by lua_close may call bound functions, which find their host through the
    // current stack.
    PushCurrentLua(this);
    lua_close(m_State);
    PopCurrentLua();
    // Nulled so that a second call, such as the base destructor after a derived host closed the
    // state, does nothing.
    m_State = nullptr;
}

int CHost::Panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    if (!text)
        text = "error object is not a string";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text);
    std::fflush(stderr);
    // The process ends right after this; the log keeps the reason too.
    zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "PANIC: unprotected error in call to Lua API (%s)",
                                     text);
    return 0;
}

std::string CHost::FormatText(const char* fmt, va_list args)
{
    return zq::misc::FormatTextV(fmt, args);
}

void CHost::ReportError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatText(fmt, args);
    va_end(args);
    if (!m_State) {
        zq::diag::CLog::Instance().PrintText(kChannel, zq::diag::LogError, text.c_str());
        return;
    }
    // The message becomes the error object that a surrounding lua_pcall receives.
    lua_pushlstring(m_State, text.data(), text.size());
    // A C++ exception in this build of Lua: the text above is destroyed on the way out.
    lua_error(m_State);
}

void CHost::SetMemoryPoolSize(std::size_t bytes)
{
    if (CMemoryPool::Instance().IsCreated())
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning,
                                         "Lua memory pool exists already: size %zu applies to no pool", bytes);
    g_MemoryPoolSize = bytes;
}

std::size_t CHost::GetMemoryPoolSize()
{
    return g_MemoryPoolSize;
}

std::size_t CHost::GetUsedMemory()
{
    return CMemoryPool::Instance().GetUsedBytes();
}

bool CHost::HasGlobal(const char* path)
{
    PushCurrentLua(this);
    const bool found = HasGlobal(m_State, path);
    PopCurrentLua();
    return found;
}

bool CHost::HasGlobal(lua_State* L, const char* path)
{
    if (!PushGlobalByPath(L, path))
        return false;
    lua_pop(L, 1);
    return true;
}

bool CHost::IsGlobalPath(const std::string& path)
{
    // A std::string may hold NULs that c_str would cut: "a\0b" would be looked up as "a".
    if (path.find('\0') == std::string::npos)
        return true;
    zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "the name %s holds a NUL character: it names nothing",
                                     path.c_str());
    return false;
}

bool CHost::PushGlobalByPath(lua_State* L, const char* path)
{
    // Two slots are needed: the walker function and its path argument.
    if (!L || !path || !lua_checkstack(L, 2))
        return false;
    lua_pushcfunction(L, &WalkPath);
    lua_pushlightuserdata(L, const_cast<char*>(path));
    // Protected, so a metamethod's error becomes a logged warning and a false result, with the
    // error object popped and the stack as it was.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning, "lookup of %s failed: %s", path,
                                         text ? text : luaL_typename(L, -1));
        lua_pop(L, 1);
        return false;
    }
    // A path that names a field set to nil reads as absent, the same as a missing one.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void CHost::BeginBinding(CHost* host)
{
    // The two stacks move together, so every BeginBinding must be matched by one EndBinding.
    BindingHosts().push_back(host);
    PushCurrentLua(host);
}

void CHost::EndBinding()
{
    if (BindingHosts().empty()) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "EndBinding without BeginBinding ignored");
        return;
    }
    // Popped in reverse of BeginBinding's pushes.
    PopCurrentLua();
    BindingHosts().pop_back();
}

CHost* CHost::GetBindingHost()
{
    return BindingHosts().empty() ? nullptr : BindingHosts().back();
}

void* CHost::AllocateBindingMemory(std::size_t n)
{
    CHost* host = GetBindingHost();
    if (!host) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError,
                                         "binding object made outside BeginBinding/EndBinding");
        zq::diag::CLog::Instance().Flush();
        std::abort();
    }
    // The pool packs without alignment: ask for the slack and align here.
    const std::size_t size = (n + kBindingAlignment - 1) / kBindingAlignment * kBindingAlignment;
    void* memory = zq::misc::ChunkPool::Allocate(host->m_BindingArena, kBindingChunkSize, size + kBindingAlignment);
    if (!memory) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "binding object of %zu bytes is too large", n);
        zq::diag::CLog::Instance().Flush();
        std::abort();
    }
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    // Rounds the address up: with alignment 16, 0x1009 becomes 0x1010.
    return reinterpret_cast<void*>((address + kBindingAlignment - 1) / kBindingAlignment * kBindingAlignment);
}

void CHost::TrackBindingObject(void* object, void (*destroy)(void* object))
{
    m_BindingObjects.emplace_back(object, destroy);
}

void CHost::ExportDeclarations(NamespaceDeclaration* declaration)
{
    PushCurrentLua(this);
    Exporter::ExportDeclarations(this, m_State, declaration);
    PopCurrentLua();
}

void CHost::ExportFunction(GenericFunction* function)
{
    PushCurrentLua(this);
    Exporter::ExportFunction(this, m_State, function);
    PopCurrentLua();
}

std::vector<GenericClass*> CHost::GetClasses() const
{
    std::vector<GenericClass*> classes;
    // The map is ordered by SmallString::Less, so the list follows that order.
    classes.reserve(m_ClassesByLuaName.size());
    for (const auto& entry : m_ClassesByLuaName)
        classes.push_back(entry.second);
    return classes;
}

GenericClass* CHost::FindClassByTypeName(const char* typeName) const
{
    auto it = m_ClassesByType.find(typeName);
    return it == m_ClassesByType.end() ? nullptr : it->second;
}

GenericClass* CHost::FindClassByLuaName(std::string_view fullName) const
{
    auto it = m_ClassesByLuaName.find(fullName);
    return it == m_ClassesByLuaName.end() ? nullptr : it->second;
}

const std::vector<GenericFunction*>* CHost::FindFunctions(std::string_view fullName) const
{
    auto it = m_Functions.find(fullName);
    return it == m_Functions.end() ? nullptr : &it->second;
}

void CHost::RegisterClass(GenericClass* cls)
{
    // The key is the pointer that type_info::name returns, and the map compares pointers: equal
    // text at another address misses.
    m_ClassesByType[cls->GetType().name()] = cls;
    m_ClassesByLuaName[cls->GetFullName()] = cls;
}

void CHost::RegisterFunction(GenericFunction* function)
{
    // operator[] creates an empty overload list the first time a name is seen.
    std::vector<GenericFunction*>& overloads = m_Functions[function->GetFullName()];
    // Exporting the same record, or the same function bound again, adds no second overload.
    for (GenericFunction* existing : overloads) {
        if (existing == function || existing->IsSameOverload(*function))
            return;
    }
    // The records already listed are no longer the name's only overload.
    for (GenericFunction* existing : overloads)
        existing->JoinedByAnother();
    overloads.push_back(function);
}

void CHost::ReleaseTemporariesAbove(std::size_t count)
{
    while (m_Temporaries.size() > count) {
        // Copied and popped before the deleter runs, so the vector is already short when the
        // deleter executes.
        const Temporary temporary = m_Temporaries.back();
        m_Temporaries.pop_back();
        temporary.deleter(temporary.object);
    }
}

void CHost::AddTemporary(void* object, void (*deleter)(void* object))
{
    m_Temporaries.push_back({object, deleter});
}

} // namespace mluabind
