#pragma once

#include "engine/lua/Host.h"

#include <new>
#include <type_traits>
#include <utility>

namespace mluabind {

// Binding objects are cut from the arena of the host in the open binding phase and never freed one
// by one. A part of a record (method, constructor record, adapter, policy) is destroyed by its
// record; a record itself (class, function, constant, namespace declaration) is tracked and
// destroyed by the host after its state is closed.
template <typename T, typename... Args>
T* NewBindingObject(Args&&... args)
{
    static_assert(sizeof(T) + CHost::kBindingAlignment <= CHost::kBindingChunkSize - 8,
                  "binding objects must fit in one arena page");
    void* memory = CHost::AllocateBindingMemory(sizeof(T));
    return new (memory) T(std::forward<Args>(args)...);
}

template <typename T, typename... Args>
T* NewTrackedBindingObject(Args&&... args)
{
    T* object = NewBindingObject<T>(std::forward<Args>(args)...);
    if (!std::is_trivially_destructible<T>::value)
        CHost::GetBindingHost()->TrackBindingObject(object, [](void* p) { static_cast<T*>(p)->~T(); });
    return object;
}

// Runs the destructor of an arena object; its memory stays in the arena.
template <typename T>
void DestroyBindingObject(T* object)
{
    if (object)
        object->~T();
}

} // namespace mluabind
