/*
 * Keeps the inventory as a list of BoxItems. Each item pairs a picked-up object with the object
 * that draws it in the box. FindObjectInventCondition picks the drawn object once, at insertion.
 * After that, only the two state setters change it, and they also switch the group's current child
 * so the group and the box agree. Lookups go by id and act on every matching item.
 */
#include "qe/ObjectsBox.h"

#include "qe/GroupStates.h"
#include "qe/SceneGroup.h"
#include "qe/SceneObject.h"

#include <algorithm>
#include <iterator>

namespace qe {

BoxItem::BoxItem(CBaseSceneObject* item, CSceneObject* state) : Item(item), InventState(state) {}

CObjectsBox::~CObjectsBox() = default;

void CObjectsBox::InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after)
{
    // Without `after`, or when no item holds it, found stays at end and the object is appended.
    auto found = m_Objects.end();
    if (after)
        found = std::find_if(m_Objects.begin(), m_Objects.end(),
                             [after](const BoxItem& item) { return item.Item.get() == after; });
    BoxItem item(object.get(), FindObjectInventCondition(object.get()));
    if (found == m_Objects.end())
        m_Objects.push_back(item);
    else
        m_Objects.insert(std::next(found), item);
}

void CObjectsBox::RemoveObject(const std::string& id)
{
    m_Objects.remove_if([&id](const BoxItem& item) { return item.Item && item.Item->GetId() == id; });
}

bool CObjectsBox::FindObjectInBox(const std::string& id) const
{
    return std::any_of(m_Objects.begin(), m_Objects.end(),
                       [&id](const BoxItem& item) { return item.Item && item.Item->GetId() == id; });
}

BoxItem* CObjectsBox::GetObject(unsigned index)
{
    if (index >= m_Objects.size())
        return nullptr;
    // A list cannot be indexed directly, so the item is reached by stepping; index 2 steps past
    // two items.
    return &*std::next(m_Objects.begin(), index);
}

void CObjectsBox::SetItemNextState(const std::string& id)
{
    for (BoxItem& item : m_Objects) {
        // Items without a state are skipped, since there is no current state to step from.
        if (!item.Item || item.Item->GetId() != id || !item.InventState)
            continue;
        auto* group = dynamic_cast<CSceneGroup*>(item.Item.get());
        if (!group)
            continue;
        const std::string current = item.InventState->GetId();
        auto& children = group->GetChilds();
        auto it = std::find_if(children.begin(), children.end(),
                               [&current](const auto& child) { return child->GetId() == current; });
        // When the current state is not among the children, or is already the last one, the item
        // stays as it is.
        if (it == children.end() || std::next(it) == children.end())
            continue;
        // A next child that is not a CSceneObject cannot serve as the box state, so nothing moves.
        auto* next = dynamic_cast<CSceneObject*>(std::next(it)->get());
        if (!next)
            continue;
        group->SetCurrent(next->GetId(), false, 0.0f, nullptr);
        item.InventState = next;
    }
}

void CObjectsBox::SetItemStateById(const std::string& id, const std::string& stateId)
{
    for (BoxItem& item : m_Objects) {
        if (!item.Item || item.Item->GetId() != id)
            continue;
        auto* group = dynamic_cast<CSceneGroup*>(item.Item.get());
        if (!group)
            continue;
        auto& children = group->GetChilds();
        auto it = std::find_if(children.begin(), children.end(),
                               [&stateId](const auto& child) { return child->GetId() == stateId; });
        if (it == children.end())
            continue;
        auto* state = dynamic_cast<CSceneObject*>(it->get());
        if (!state)
            continue;
        group->SetCurrent(stateId, false, 0.0f, nullptr);
        item.InventState = state;
    }
}

CSceneObject* FindObjectInventCondition(CBaseSceneObject* object)
{
    const auto* group = dynamic_cast<const CSceneGroup*>(object);
    // A plain object shows itself; the result is null when it is not a CSceneObject.
    if (!group)
        return dynamic_cast<CSceneObject*>(object);
    const GroupStates states(*group);
    // Preference runs inventory, cursor, first shown, first. For example, a group with a cursor
    // state and shown children picks the cursor state.
    CBaseSceneObject* chosen = states.inventory   ? states.inventory
                               : states.cursor    ? states.cursor
                               : states.firstShown ? states.firstShown
                                                   : states.first;
    return dynamic_cast<CSceneObject*>(chosen);
}

CSceneObject* FindObjectCursorInventState(CBaseSceneObject* object)
{
    auto* group = dynamic_cast<CSceneGroup*>(object);
    if (!group)
        return nullptr;
    for (const auto& child : group->GetChilds()) {
        // The first child with that id wins; later ones are never reached.
        if (child->GetId() == "__cur")
            return dynamic_cast<CSceneObject*>(child.get());
    }
    return nullptr;
}

} // namespace qe
