#pragma once

#include "engine/misc/EnumRange.h"
#include "engine/misc/Vector.h"
#include "qe/BaseSceneObject.h"
#include "qe/TreeNode.h"
#include "qe/TreeNodeLink.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <string>

namespace zq::core {
class CSettingsGroup;
}
namespace zq::graphics {
class CRenderer;
}
namespace zq::misc {
class CXmlElement;
}

namespace qe {

class CLevel;

// One illustrated place of a level: a rectangle holding scene objects (the first is the front-most)
// and areas, the flattened list of clickable objects that hit tests and the editor walk, and a script
// run when the scene is shown. Main thread only.
class CScene : public CTreeNode {
public:
    using ObjectList = std::list<boost::intrusive_ptr<CBaseSceneObject>>;

    enum Flags {
        FlagMainScene = 1,
        FlagSceneInNewWindow = 2,
    };
    friend constexpr zq::misc::EnumRange EnumRangeOf(Flags)
    {
        return zq::misc::EnumFlags(FlagMainScene | FlagSceneInNewWindow);
    }

    CScene() = default;
    // Copies id, size, offset, flags, script and parent level; no objects (Clone copies those).
    CScene(const CScene& other);
    ~CScene() override;

    // Right after `after` when it is in the list, else at the front. The child list is rebuilt only by
    // UpdateTotalChildList.
    virtual void RemoveObject(CBaseSceneObject& object);
    virtual void InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after);
    virtual void RemoveArea(CBaseSceneObject& area);
    virtual void InsertArea(boost::intrusive_ptr<CBaseSceneObject> area, CBaseSceneObject* after);

    std::string GetId() const { return m_Id; }
    const std::string& GetIdRef() const { return m_Id; }
    void SetId(std::string id) { m_Id = std::move(id); }
    zq::misc::Vector<float> GetSize() const { return m_Size; }
    void SetSize(zq::misc::Vector<float> size) { m_Size = size; }
    zq::misc::Vector<float> GetOffset() const { return m_Offset; }
    void SetOffset(zq::misc::Vector<float> offset) { m_Offset = offset; }
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    std::string GetScript() const { return m_Script; }
    void SetScript(std::string script) { m_Script = std::move(script); }
    // The link holds no reference: null once the level is destroyed (a scene shown in a window may
    // outlive its level).
    CLevel* GetParentLevel() const;
    void SetParentLevel(CLevel* level);

    // A mask of several bits is raised only when none is set, and cleared only when one is.
    void RaiseFlag(Flags mask);
    void ClearFlag(Flags mask);
    bool ReadFlag(Flags mask) const;

    // Top-level objects of the object kind and the members of top-level groups, in order.
    void UpdateTotalChildList();
    unsigned int EnumObjects() const { return static_cast<unsigned int>(m_Objects.size()); }
    unsigned int EnumChilds() const { return static_cast<unsigned int>(m_Childs.size()); }
    unsigned int EnumAreas() const { return static_cast<unsigned int>(m_Areas.size()); }
    ObjectList& GetObjects() { return m_Objects; }
    const ObjectList& GetObjects() const { return m_Objects; }
    ObjectList& GetChilds() { return m_Childs; }
    const ObjectList& GetChilds() const { return m_Childs; }
    ObjectList& GetAreas() { return m_Areas; }
    const ObjectList& GetAreas() const { return m_Areas; }

    // The top-level object (area) with the id nearest the end of its list; group members are not
    // searched.
    CBaseSceneObject* IsContentObject(const std::string& id);
    CBaseSceneObject* IsContentArea(const std::string& id);

    // Every element of the child list, last to first.
    void Update();
    // Every top-level object that is not removed, last to first: what the scene widget runs each frame.
    void UpdateGame();
    // The editor drawing of the child list, last to first. Without a renderer nothing is drawn.
    void Draw(zq::graphics::CRenderer* renderer) const;
    void DrawInEditor(zq::graphics::CRenderer* renderer) const;
    void DrawGame(zq::graphics::CRenderer* renderer) const;

    // Defines "quest.on_show_scene" from the script in the host "qe_level" and calls it with the scene.
    void RunSceneScript();

    void Load(zq::core::CSettingsGroup* element, bool stateOnly);
    // Writes onto the element given (the level makes it).
    void Save(zq::misc::CXmlElement& element, bool stateOnly);
    CScene* Clone();

private:
    void ForgetIfFocused(const CBaseSceneObject& object);

    ObjectList m_Objects;
    ObjectList m_Areas;
    ObjectList m_Childs;
    std::string m_Id;
    zq::misc::Vector<float> m_Size;
    zq::misc::Vector<float> m_Offset;
    int m_Flags = 0;
    std::string m_Script;
    CTreeNodeLink<CLevel> m_ParentLevel;
};

} // namespace qe
