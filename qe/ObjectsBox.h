#pragma once

#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <string>

namespace qe {

class CBaseSceneObject;
class CSceneObject;

// One item of the inventory box: the object picked up and the object that shows it in the box.
struct BoxItem {
    BoxItem(CBaseSceneObject* item, CSceneObject* state);

    boost::intrusive_ptr<CBaseSceneObject> Item;
    // The item itself or one of its group's states; may be null.
    boost::intrusive_ptr<CSceneObject> InventState;
};

// The objects the player has picked up, in display order. Its look and clicks are the scripts'.
class CObjectsBox : public zq::misc::CRefCountedObj {
public:
    using ObjectsList = std::list<BoxItem>;

    CObjectsBox() = default;
    ~CObjectsBox() override;

    // Right behind the item of `after`, or at the end when no item holds it; duplicates are allowed.
    void InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after);
    // Every item of that id.
    void RemoveObject(const std::string& id);
    bool FindObjectInBox(const std::string& id) const;
    void Clear() { m_Objects.clear(); }
    unsigned EnumObjects() const { return static_cast<unsigned>(m_Objects.size()); }
    // Null past the last item.
    BoxItem* GetObject(unsigned index);
    ObjectsList& GetObjects() { return m_Objects; }
    const ObjectsList& GetObjects() const { return m_Objects; }
    // Every item of that id moves to its group's next state; the last state stays (no wrap).
    void SetItemNextState(const std::string& id);
    // Every item of that id shows the group state of that id, when the group has one.
    void SetItemStateById(const std::string& id, const std::string& stateId);

private:
    ObjectsList m_Objects;
};

// The state that shows the object in the box: the object itself, or for a group its "__inv" state,
// else "__cur", else the first shown, else the first; null for a group without states.
CSceneObject* FindObjectInventCondition(CBaseSceneObject* object);
// A group's first "__cur" state; null for anything else.
CSceneObject* FindObjectCursorInventState(CBaseSceneObject* object);

} // namespace qe
