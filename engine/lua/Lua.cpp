#include "engine/lua/Lua.h"

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TimeManager.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/misc/FileWatcher.h"
#include "engine/misc/TextConvert.h"

#include <lfs.h>
#include <lua.hpp>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zq::lua {

namespace {

const char kChannel[] = "lua";
const char kErrorCaption[] = "Lua Error";
const char kScriptExtension[] = ".lua";

// Named hosts; they are owned elsewhere and leave it when destroyed.
std::map<std::string, CLua*>& Registry()
{
    static auto* registry = new std::map<std::string, CLua*>;
    return *registry;
}

// Hosts let go of while they ran a script, waiting for it to end.
std::vector<CLua*>& ReleasedHosts()
{
    static auto* released = new std::vector<CLua*>;
    return *released;
}

int32_t g_LastGcStep = 0;

// A script run from a script in another host nests one level deeper; beyond the limit the run is
// refused and reported to the host that asked for it.
bool CanNest(mluabind::CHost* host)
{
    if (!mluabind::CurrentLuaStack::Instance().IsFull())
        return true;
    mluabind::CHost* caller = mluabind::GetCurrentLua();
    (caller ? caller : host)->ReportError("Lua hosts nested too deeply (%d levels): script not run",
                                          mluabind::CurrentLuaStack::kMaxNesting);
    return false;
}

// The host is current while control is in Lua.
class CCurrentHost {
public:
    explicit CCurrentHost(mluabind::CHost* host) { mluabind::PushCurrentLua(host); }
    ~CCurrentHost() { mluabind::PopCurrentLua(); }
    CCurrentHost(const CCurrentHost&) = delete;
    CCurrentHost& operator=(const CCurrentHost&) = delete;
};

// The library functions that hand a script's text to the system as a path (or a command). They read
// it as C text, which ends at the first NUL, so a text holding one would name another file; each is
// wrapped so that such a text is refused with a Lua error before the function runs. The file loaders
// of require also refuse a search path (package.path, package.cpath) holding a NUL, which they read
// the same way.
struct GuardedFunction {
    const char* table; // null: a global
    const char* name;
    const char* what;
};
const GuardedFunction kGuardedFunctions[] = {
    {nullptr, "dofile", "path"},     {nullptr, "loadfile", "path"},     {nullptr, "require", "path"},
    {"io", "open", "path"},          {"io", "lines", "path"},           {"io", "input", "path"},
    {"io", "output", "path"},        {"io", "popen", "command"},        {"os", "remove", "path"},
    {"os", "rename", "path"},        {"os", "execute", "command"},      {"package", "loadlib", "path"},
    {"lfs", "attributes", "path"},   {"lfs", "chdir", "path"},          {"lfs", "dir", "path"},
    {"lfs", "link", "path"},         {"lfs", "lock_dir", "path"},       {"lfs", "mkdir", "path"},
    {"lfs", "rmdir", "path"},        {"lfs", "symlinkattributes", "path"}, {"lfs", "touch", "path"},
};
// package.loaders: the first one looks in package.preload and reads no file.
const int kFirstFileLoader = 2;
const int kLastFileLoader = 4;

bool HoldsNul(lua_State* L, int index)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::strlen(text) != length;
}

// Run in a file loader's guard, which has the loader's environment: the package table the loader
// reads its search path from, whatever the script has done to package.loaded.
void RefuseNulSearchPaths(lua_State* L)
{
    for (const char* field : {"path", "cpath"}) {
        lua_getfield(L, LUA_ENVIRONINDEX, field);
        if (lua_type(L, -1) == LUA_TSTRING && HoldsNul(L, -1))
            luaL_error(L, "package.%s holds a NUL character: no module is searched with it", field);
        lua_pop(L, 1);
    }
}

// package.preload.lfs: the library as the host opened it (upvalue 1), guards and all.
int PreloadedLfs(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Upvalues: the library's C function, what its text arguments are, and whether it reads the search
// paths. The function runs in this frame, with its own environment given to the guard: it sees what
// it sees when a script calls it directly (its errors name the script's line and the name it was
// called by; the files io makes get its environment). It has no upvalues (see GuardFunction).
int CallGuarded(lua_State* L)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (lua_type(L, i) == LUA_TSTRING && HoldsNul(L, i)) {
            lua_pushfstring(L, "a NUL character in a %s is refused", lua_tostring(L, lua_upvalueindex(2)));
            return luaL_argerror(L, i, lua_tostring(L, -1));
        }
    }
    if (lua_toboolean(L, lua_upvalueindex(3)))
        RefuseNulSearchPaths(L);
    const lua_CFunction function = lua_tocfunction(L, lua_upvalueindex(1));
    return function(L);
}

// Replaces the function on the top of the stack by its guard. A function the guard cannot run as its
// own (not a C function, or one with upvalues) is left as it is, and logged.
void GuardFunction(lua_State* L, const char* table, const char* name, const char* what, bool readsSearchPaths)
{
    bool guardable = lua_iscfunction(L, -1) != 0;
    if (guardable && lua_getupvalue(L, -1, 1)) {
        lua_pop(L, 1);
        guardable = false;
    }
    if (!guardable) {
        if (!lua_isnil(L, -1))
            diag::CLog::Instance().Print(kChannel, diag::LogError,
                                         "%s.%s cannot be guarded against paths holding a NUL character",
                                         table ? table : "_G", name);
        return;
    }
    lua_pushvalue(L, -1);
    lua_pushstring(L, what);
    lua_pushboolean(L, readsSearchPaths ? 1 : 0);
    lua_pushcclosure(L, &CallGuarded, 3);
    lua_getfenv(L, -2);
    lua_setfenv(L, -2);
    lua_remove(L, -2);
}

void GuardPathFunctions(lua_State* L)
{
    for (const GuardedFunction& function : kGuardedFunctions) {
        if (function.table)
            lua_getglobal(L, function.table);
        else
            lua_pushvalue(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, function.name);
            GuardFunction(L, function.table, function.name, function.what, false);
            lua_setfield(L, -2, function.name);
        }
        lua_pop(L, 1);
    }
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            for (int i = kFirstFileLoader; i <= kLastFileLoader; ++i) {
                lua_rawgeti(L, -1, i);
                GuardFunction(L, "package.loaders", "(file loader)", "path", true);
                lua_rawseti(L, -2, i);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    lua_pushcfunction(L, &luaopen_lfs);
    lua_pushstring(L, "lfs");
    lua_call(L, 1, 1);
    // require "lfs" then finds the library open, rather than searching for a module of that name
    // built against another Lua.
    if (lua_istable(L, -1)) {
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "lfs");
    }
    lua_settop(L, 0);
    GuardPathFunctions(L);
    // A script that lets go of the loaded module and requires it again gets the same guarded table.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_getglobal(L, "lfs");
    if (lua_istable(L, -2) && lua_istable(L, -1)) {
        lua_pushcclosure(L, &PreloadedLfs, 1);
        lua_setfield(L, -2, "lfs");
    }
    lua_settop(L, 0);
    return 0;
}

// Finalisers run inside a step and may raise.
int StepCollector(lua_State* L)
{
    lua_gc(L, LUA_GCSTEP, CLua::kGcStepValue);
    return 0;
}

void CollectPath(void* user, const char* path)
{
    static_cast<std::vector<std::string>*>(user)->push_back(path);
}

// Directly inside the folder (a folder named without its trailing '/' holds nothing: the text would
// also match files beside it) and named *.lua.
bool IsScriptInFolder(const std::string& path, const std::string& folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        return false;
    if (path.size() <= folder.size())
        return false;
    const std::string name = path.substr(folder.size());
    const std::size_t extension = sizeof(kScriptExtension) - 1;
    return name.find('/') == std::string::npos && name.size() > extension &&
           name.compare(name.size() - extension, extension, kScriptExtension) == 0;
}

} // namespace

CLua::CLua(const std::string& name, bool watch, uint32_t watchPollMs) : m_Name(name)
{
    if (watch)
        m_Watcher = std::make_unique<misc::CFileWatcher>(true, 1000, watchPollMs);
    if (lua_State* L = GetLuaState()) {
        if (lua_cpcall(L, &OpenLibraries, nullptr) != 0) {
            const char* text = lua_tostring(L, -1);
            diag::CLog::Instance().Print(kChannel, diag::LogError, "Lua libraries could not be opened: %s",
                                         text ? text : "no message");
            lua_settop(L, 0);
        }
    }
    if (m_Name.empty())
        return;
    if (!Registry().emplace(m_Name, this).second)
        diag::CLog::Instance().Print(kChannel, diag::LogWarning,
                                     "Lua host name %s is taken: the new host is not registered", m_Name.c_str());
}

CLua::~CLua()
{
    // Closing the state runs finalisers, Lua code that may reach this host through a handle another
    // host keeps: the host reads as gone from here on.
    EndLife();
    Unregister();
    CloseState();
    m_Watcher.reset();
}

CLua* CLua::GetLua(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

void CLua::Unregister()
{
    // A second host of the same name never owned the entry, nor does a host released before.
    auto it = Registry().find(m_Name);
    if (it != Registry().end() && it->second == this)
        Registry().erase(it);
}

bool CLua::IsRunning() const
{
    lua_Debug frame;
    lua_State* L = GetLuaState();
    return L && lua_getstack(L, 0, &frame);
}

void CLua::Release(CLua* host)
{
    if (!host)
        return;
    if (!host->IsRunning()) {
        delete host;
        return;
    }
    host->Unregister();
    ReleasedHosts().push_back(host);
    diag::CLog::Instance().Print(kChannel, diag::LogInfo,
                                 "the host \"%s\" was let go while it runs a script: its name is free, and it goes "
                                 "when the script has ended",
                                 host->m_Name.c_str());
}

int CLua::DeleteReleasedHosts()
{
    // A host's finalisers may release another host meanwhile: the list is read again each turn.
    int deleted = 0;
    std::vector<CLua*>& released = ReleasedHosts();
    for (std::size_t i = 0; i < released.size();) {
        CLua* host = released[i];
        if (host->IsRunning()) {
            ++i;
            continue;
        }
        released.erase(released.begin() + static_cast<std::ptrdiff_t>(i));
        delete host;
        ++deleted;
    }
    return deleted;
}

void CLua::LoadScript(const std::string& path)
{
    lua_State* L = GetLuaState();
    if (!L || !CanNest(this))
        return;
    const int top = lua_gettop(L);
    core::CGamePack& pack = core::CGamePack::Instance();
    std::size_t size = 0;
    if (const uint8_t* data = pack.GetFileData(path.c_str(), &size)) {
        int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, path.c_str());
        if (status == LUA_ERRSYNTAX || status == LUA_ERRMEM) {
            const std::string text = "failed to load lua file: " + path +
                                     (status == LUA_ERRSYNTAX ? " (LUA_ERRSYNTAX)" : " (LUA_ERRMEM)");
            diag::message::ShowA(kErrorCaption, text.c_str());
        }
        if (status == 0) {
            CCurrentHost current(this);
            status = lua_pcall(L, 0, LUA_MULTRET, 0);
        }
        if (status != 0)
            ReportLuaError();
        pack.ReleaseFileData(data);
    }
    lua_settop(L, top);
    if (m_Watcher)
        m_Watcher->WatchFile(misc::AnsiToWide(path), false);
}

void CLua::LoadLuaScripts(const std::string& folder)
{
    // Collected first: the scripts run with the enumeration finished.
    std::vector<std::string> paths;
    core::CGamePack::Instance().EnumFiles(folder.c_str(), &CollectPath, &paths);
    for (const std::string& path : paths) {
        if (IsScriptInFolder(path, folder))
            LoadScript(path);
    }
}

bool CLua::Run(const std::string& text)
{
    lua_State* L = GetLuaState();
    if (!L || !CanNest(this))
        return false;
    const int top = lua_gettop(L);
    int status;
    {
        CCurrentHost current(this);
        status = luaL_loadstring(L, text.c_str());
        if (status == 0)
            status = lua_pcall(L, 0, LUA_MULTRET, 0);
    }
    if (status != 0)
        ReportLuaError();
    lua_settop(L, top);
    return status == 0;
}

bool CLua::Run(const std::wstring& text)
{
    return Run(misc::WideToAnsi(text));
}

void CLua::CheckFileChanges()
{
    if (!m_Watcher || !m_Watcher->IsFilesChanged())
        return;
    // Cleared before the reloads, so that a file saved again meanwhile is reloaded next time.
    const misc::CFileWatcher::WatchList changed = m_Watcher->GetChangedFiles();
    m_Watcher->ResetChanges();
    for (const misc::CFileWatcher::WatchEntry& entry : changed)
        LoadScript(misc::WideToAnsi(entry.path));
}

int CLua::StepGarbageCollectors()
{
    DeleteReleasedHosts();
    const int32_t now = core::g_CurrentTime;
    // Unsigned, so that the pace survives the 32-bit time wrapping around.
    if (static_cast<uint32_t>(now) - static_cast<uint32_t>(g_LastGcStep) <= kGcStepInterval)
        return 0;
    g_LastGcStep = now;

    // A finaliser in one host may destroy another host (one that a script created and owned), so
    // every name is looked up again when its turn comes.
    std::vector<std::string> names;
    for (const auto& entry : Registry())
        names.push_back(entry.first);
    int stepped = 0;
    for (const std::string& name : names) {
        CLua* host = GetLua(name);
        lua_State* L = host ? host->GetLuaState() : nullptr;
        if (!L)
            continue;
        const int top = lua_gettop(L);
        int status;
        {
            CCurrentHost current(host);
            status = lua_cpcall(L, &StepCollector, nullptr);
        }
        if (status != 0)
            host->ReportLuaError();
        lua_settop(L, top);
        ++stepped;
    }
    return stepped;
}

void CLua::ReportError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatText(fmt, args);
    va_end(args);
    diag::message::ShowA(kErrorCaption, text.c_str());
    diag::CLog::Instance().PrintText(kChannel, diag::LogError, text.c_str());
}

void CLua::ReportLuaError()
{
    lua_State* L = GetLuaState();
    if (!L || lua_gettop(L) == 0)
        return;
    const char* text = lua_tostring(L, -1);
    if (!text) {
        diag::CLog::Instance().Print(kChannel, diag::LogWarning, "Lua error without a text (a %s value)",
                                     luaL_typename(L, -1));
        return;
    }
    ReportError("%s", text);
    lua_pop(L, 1);
}

} // namespace zq::lua
