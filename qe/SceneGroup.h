#pragma once

#include "qe/BaseSceneObject.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <string>

namespace zq::core {
class CGroupTimer;
}

namespace qe {

// Alternative states of one thing: image and clip objects of which the current one is the one
// without ObjectFlagHidden. Scripts switch states, optionally cross-faded by alpha effects. The group
// draws its members at their own scene positions and is never hit-tested itself.
class CSceneGroup : public CBaseSceneObject {
public:
    using ChildList = std::list<boost::intrusive_ptr<CBaseSceneObject>>;

    CSceneGroup() = default;
    // Copies the base fields only: members are shared by no two groups (Clone clones them).
    CSceneGroup(const CSceneGroup& other);
    ~CSceneGroup() override;

    // The mean position of the current states, or of all members when none is current.
    zq::misc::Vector<float> GetPos() const override;
    void Update() override;
    void DrawTransformed(zq::graphics::CRenderer* renderer) const override;
    int GetType() const override;
    // Writes a child element "group" of the element given.
    void Save(zq::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(zq::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() override;

    // Right after `after` when it is a member, else at the front. The child's parent group is the
    // caller's to set. Refused (reported): no object; as a group, this group or one that holds it, a
    // group that is a member of a group already, and one that would make the groups nest deeper than
    // zq::misc::kMaxTreeDepth. Any other object may be a member of several groups.
    void InsertChild(boost::intrusive_ptr<CBaseSceneObject> child, CBaseSceneObject* after);
    void RemoveChild(CBaseSceneObject& child);
    unsigned int EnumChilds() const { return static_cast<unsigned int>(m_Children.size()); }
    ChildList& GetChilds() { return m_Children; }
    const ChildList& GetChilds() const { return m_Children; }

    CBaseSceneObject* GetStateById(const std::string& id);
    bool FindState(const std::string& id);
    bool IsCurrent(const std::string& id);
    std::string GetFirstVisibleState();
    // Members numbered from 1; any other number hides them all.
    void SetCurrentByNumber(int n);
    // Shows the member with the id and hides the rest; with a duration above 0.01 ms each change is
    // a fade on the timer's group, and only the first fade made gets `hold`.
    void SetCurrent(const std::string& id, bool hold, float duration, zq::core::CGroupTimer* timer);

private:
    // Whether the child may become a member (reported when not).
    bool CanHold(const CBaseSceneObject& child) const;
    // A group member takes this group as its holder.
    void Hold(const boost::intrusive_ptr<CBaseSceneObject>& child);

    ChildList m_Children;
    // The group this one is a member of, whatever parent group scripts set; it reads null once that
    // group is gone.
    CTreeNodeLink<CSceneGroup> m_Holder;
};

} // namespace qe
