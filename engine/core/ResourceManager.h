#pragma once

#include "engine/core/DeclarationGroup.h"

#include <map>
#include <string>

namespace zq::core {

// Items made from the declarations of a tree of groups, stored by declaration id.
template <typename T, typename D>
class CResourceManager {
public:
    virtual ~CResourceManager() = default;

    // Child groups first, then each declaration of the group in order; an item is stored when it
    // loaded. The count goes up for every declaration, loaded or not.
    virtual void LoadAll(const DeclarationGroup& group, int* count = nullptr)
    {
        for (const DeclarationGroup& child : group.GetChildren())
            LoadAll(child, count);
        for (const D& declaration : group.template GetDeclarations<D>()) {
            T item;
            if (LoadItem(declaration, item))
                m_Items[declaration.GetId().c_str()] = std::move(item);
            if (count)
                ++*count;
        }
    }

    // Like LoadAll, but an item already stored is loaded again in place, so that pointers to it
    // stay valid. The flag is only handed down to the child groups.
    virtual void ReloadGroup(const DeclarationGroup& group, bool flag, int* count)
    {
        for (const DeclarationGroup& child : group.GetChildren())
            ReloadGroup(child, flag, count);
        for (const D& declaration : group.template GetDeclarations<D>()) {
            auto found = m_Items.find(declaration.GetId().c_str());
            if (found != m_Items.end()) {
                LoadItem(declaration, found->second);
            } else {
                T item;
                if (LoadItem(declaration, item))
                    m_Items[declaration.GetId().c_str()] = std::move(item);
            }
            if (count)
                ++*count;
        }
    }

    virtual bool LoadItem(const D& declaration, T& item) = 0;
    // Loads and answers true whatever the outcome.
    virtual bool LoadItemAnyway(const D& declaration, T& item) = 0;

    // The item stored under the declaration id, or null.
    T* GetItem(const char* name)
    {
        auto found = m_Items.find(name ? name : "");
        return found != m_Items.end() ? &found->second : nullptr;
    }
    const T* GetItem(const char* name) const
    {
        auto found = m_Items.find(name ? name : "");
        return found != m_Items.end() ? &found->second : nullptr;
    }
    size_t GetItemCount() const { return m_Items.size(); }
    // Every item under its name, for lookups by object rather than by name.
    const std::map<std::string, T>& GetItems() const { return m_Items; }

protected:
    std::map<std::string, T> m_Items; // map nodes keep item addresses stable
};

} // namespace zq::core
