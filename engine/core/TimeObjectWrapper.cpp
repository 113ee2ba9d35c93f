#include "engine/core/TimeObjectWrapper.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"

namespace zq::core {

namespace {

bool Holds(const CTimer* timer) { return CTimeManager::Instance().HoldsTimer(timer); }
bool Holds(const CGroupTimer* group) { return CTimeManager::Instance().HoldsGroupTimer(group); }
void Remove(const CTimer* timer) { CTimeManager::Instance().RemoveTimer(timer); }
void Remove(const CGroupTimer* group) { CTimeManager::Instance().RemoveGroupTimer(group); }

} // namespace

template <typename T>
CTimeObjectWrapper<T>::CTimeObjectWrapper(T* object)
{
    Take(object);
}

template <typename T>
CTimeObjectWrapper<T>::CTimeObjectWrapper(const CTimeObjectWrapper& other)
{
    const T* source = other.Get();
    Take(source ? source->Clone() : nullptr);
}

template <typename T>
CTimeObjectWrapper<T>& CTimeObjectWrapper<T>::operator=(const CTimeObjectWrapper& other)
{
    if (this != &other) {
        Reset();
        const T* source = other.Get();
        Take(source ? source->Clone() : nullptr);
    }
    return *this;
}

template <typename T>
CTimeObjectWrapper<T>::~CTimeObjectWrapper()
{
    Reset();
}

template <typename T>
void CTimeObjectWrapper<T>::Reset(T* object)
{
    T* held = Get();
    if (held && object == held)
        return;
    // An object removed with its group is gone already: only a held one is removed.
    if (held)
        Remove(held);
    Take(object);
}

template <typename T>
void CTimeObjectWrapper<T>::Take(T* object)
{
    // A pointer given from outside is taken only when the manager holds it: its life cannot be
    // asked of an object that is gone.
    const bool held = object && Holds(object);
    m_Object = held ? object : nullptr;
    m_Life = held ? object->GetLife() : boost::weak_ptr<const void>();
}

template class CTimeObjectWrapper<CTimer>;
template class CTimeObjectWrapper<CGroupTimer>;

} // namespace zq::core
