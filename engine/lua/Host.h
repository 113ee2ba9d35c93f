#pragma once

#include "engine/lua/binding/SmallString.h"
#include "engine/misc/ChunkPool.h"

#include <cstdarg>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct lua_State;

namespace mluabind {

class GenericClass;
class GenericFunction;
struct NamespaceDeclaration;

// One Lua 5.1 state and everything the binding keeps for it. The state allocates from the shared
// memory pool, which the first host creates. Bound classes and functions are entered in the
// registries when they are exported, and every binding object of the host is cut from its arena,
// which lives as long as the host. Main thread only.
class CHost {
public:
    static constexpr std::size_t kDefaultMemoryPoolSize = 5242880;
    // Pages of the binding arena, and the alignment of every object cut from it.
    static constexpr std::size_t kBindingChunkSize = 32768;
    static constexpr std::size_t kBindingAlignment = alignof(std::max_align_t);

    CHost();
    // Closes the state when a derived host has not done so already (finalisers still find the class
    // records), then destroys the binding records, frees the temporaries left over and the arena.
    virtual ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    // Reports an error of the binding with printf rules. The bare host raises the text as a Lua
    // error and does not return; inside a protected call the call fails with that text, outside of
    // one the panic handler ends the process.
    virtual void ReportError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // The size of the pool the first host creates; no effect once the pool exists.
    static void SetMemoryPoolSize(std::size_t bytes);
    static std::size_t GetMemoryPoolSize();
    // Bytes in use in the shared pool, across every host.
    static std::size_t GetUsedMemory();

    // Whether the dotted path (a.b.c) names a non-nil value in the globals, walking tables and full
    // userdata (metamethods apply). An error raised by a metamethod on the way counts as absent and
    // is logged. The stack is left as it was. The member form runs with this host current.
    bool HasGlobal(const char* path);
    // A path a script may have given, held as a string: one holding a NUL names nothing (logged).
    bool HasGlobal(const std::string& path) { return IsGlobalPath(path) && HasGlobal(path.c_str()); }
    static bool HasGlobal(lua_State* L, const char* path);
    // The value the dotted path names, left on the top of the stack: true. False, with the stack as
    // it was, when the path names nil or the lookup raised an error.
    static bool PushGlobalByPath(lua_State* L, const char* path);
    // False, logged, for a path holding a NUL: read as C text it would name another global.
    static bool IsGlobalPath(const std::string& path);

    // A registration runs between these two: the host is the binding target and the current host,
    // so that errors during registration are reported through it.
    static void BeginBinding(CHost* host);
    static void EndBinding();
    // The host of the open binding phase; null outside one. Phases nest: EndBinding returns to the
    // enclosing phase's host.
    static CHost* GetBindingHost();
    // n bytes, aligned for any object, from the arena of the open binding phase's host. Outside a
    // phase there is no arena: that is a programming error, logged before the process ends.
    static void* AllocateBindingMemory(std::size_t n);
    // Destroys an arena object (a record, a constant, a namespace declaration) with this host, after
    // the state is closed, in reverse order of tracking.
    void TrackBindingObject(void* object, void (*destroy)(void* object));

    // Exports the declaration's classes, then functions, then constants into the globals under
    // their full names and enters classes and functions in the registries. A path part that is not
    // a table is replaced by one. Errors are logged and skip the item. The declaration is emptied.
    void ExportDeclarations(NamespaceDeclaration* declaration);
    void ExportFunction(GenericFunction* function);
    // By the name the run-time type information gives the class (the same text, compared by identity).
    GenericClass* FindClassByTypeName(const char* typeName) const;
    GenericClass* FindClassByLuaName(std::string_view fullName) const;
    // The overloads registered under a full name; null for none.
    const std::vector<GenericFunction*>* FindFunctions(std::string_view fullName) const;
    // Every class exported, in the order of their full Lua names (for programs that look over what a
    // host offers its scripts).
    std::vector<GenericClass*> GetClasses() const;
    // Enters a class in both registries; an earlier class under the same key is replaced.
    void RegisterClass(GenericClass* cls);
    void RegisterFunction(GenericFunction* function);

    // Objects made for one call, freed last made first when the call's scope closes.
    std::size_t TemporariesCount() const { return m_Temporaries.size(); }
    void ReleaseTemporaries(std::size_t count)
    {
        if (m_Temporaries.size() > count)
            ReleaseTemporariesAbove(count);
    }
    void AddTemporary(void* object, void (*deleter)(void* object));

    // Null only when the state could not be created, or after a derived host closed it.
    lua_State* GetLuaState() const { return m_State; }

protected:
    // Closes the state (its finalisers run with this host current); nothing when closed already.
    void CloseState();
    // The whole text of a printf format; reports are not cut short.
    static std::string FormatText(const char* fmt, va_list args);

private:
    // A temporary object built for one call, and how to delete it.
    struct Temporary {
        void* object;
        void (*deleter)(void* object);
    };

    // Enters the type-query and cast globals ("__get_rtti_type", "__get_type", "__get_typeex",
    // "__cast_unsafe", "__const", "__cast") into the state, in that order.
    void RegisterTypeFunctions();

    static int Panic(lua_State* L);
    void ReleaseTemporariesAbove(std::size_t count);

    // Bound classes by the name their run-time type information gives (compared by identity) and
    // by full Lua name; global functions by full Lua name with their overloads in registration order.
    std::map<const char*, GenericClass*> m_ClassesByType;
    std::map<SmallString, GenericClass*, SmallString::Less> m_ClassesByLuaName;
    std::map<SmallString, std::vector<GenericFunction*>, SmallString::Less> m_Functions;
    // Used as a stack only.
    std::vector<Temporary> m_Temporaries;
    lua_State* m_State = nullptr;
    zq::misc::ChunkPool::Chunk* m_BindingArena = nullptr;
    std::vector<std::pair<void*, void (*)(void*)>> m_BindingObjects;
};

} // namespace mluabind
