#pragma once

#include "engine/graphics/Color.h"
#include "engine/misc/EnumRange.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Vector.h"
#include "qe/TreeNode.h"
#include "qe/TreeNodeLink.h"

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

class CSceneGroup;

// What every scene object shares: the editor and object flag words, id, hint, the four script texts,
// the group that holds it, the alpha factor of a running alpha effect, and the drawing and the XML
// attributes built on the placement (position, size, angle) that the concrete classes provide.
class CBaseSceneObject : public CTreeNode {
public:
    enum Flags {
        FlagSelected = 1,
        FlagNoDrag = 2,
        FlagInvisible = 4,
        FlagExpanded = 8,
    };
    friend constexpr zq::misc::EnumRange EnumRangeOf(Flags)
    {
        return zq::misc::EnumFlags(FlagSelected | FlagNoDrag | FlagInvisible | FlagExpanded);
    }
    enum SceneObjectFlags {
        ObjectFlagDisable = 1,
        ObjectFlagHidden = 2,
        ObjectFlagRemoved = 4,
        ObjectFlagDoNotNeed = 8,
        ObjectCanAlwaysTake = 16,
    };
    friend constexpr zq::misc::EnumRange EnumRangeOf(SceneObjectFlags)
    {
        return zq::misc::EnumFlags(ObjectFlagDisable | ObjectFlagHidden | ObjectFlagRemoved | ObjectFlagDoNotNeed |
                                   ObjectCanAlwaysTake);
    }
    enum Scripts {
        ScriptMouseClick = 0,
        ScriptMouseEnter = 1,
        ScriptMouseLeave = 2,
        ScriptInventoryClick = 3,
        ScriptCount = 4,
    };
    enum ObjectKinds {
        ObjectType = 1,
        GroupType = 2,
    };

    CBaseSceneObject() = default;
    // Copies every field, the parent group and the alpha factor included.
    CBaseSceneObject(const CBaseSceneObject&) = default;
    ~CBaseSceneObject() override;

    bool IsSelected() const override;
    void SetSelected(bool selected) override;

    virtual std::string GetId() const;
    virtual zq::misc::Vector<float> GetPos() const;
    virtual zq::misc::Vector<float> GetSize() const;
    virtual float GetAngle() const;
    virtual zq::graphics::Color GetColor() const;
    virtual std::string GetHint() const;
    virtual void SetId(std::string id);
    virtual void SetPos(zq::misc::Vector<float> pos);
    virtual void SetSize(zq::misc::Vector<float> size);
    virtual void SetAngle(float angle);
    virtual void SetColor(zq::graphics::Color color);
    virtual void SetHint(std::string hint);

    virtual void Update();
    // Every drawing draws nothing without a renderer (a script may pass nil); overrides keep that.
    // The content in local coordinates: origin at the position, axes turned by the angle.
    virtual void Draw(zq::graphics::CRenderer* renderer) const;
    virtual void DoDrawForEditor(zq::graphics::CRenderer* renderer) const;
    // Applies the placement and draws; the caller saves the renderer state.
    virtual void DrawTransformed(zq::graphics::CRenderer* renderer) const;
    virtual void DrawGame(zq::graphics::CRenderer* renderer) const;

    // A mask of several bits is raised only when none of them is set, and cleared only when one is.
    virtual void RaiseFlag(Flags mask);
    virtual void ClearFlag(Flags mask);
    virtual bool ReadFlag(Flags mask) const;
    virtual int GetFlags() const;
    virtual void SetFlags(int flags);
    virtual void RaiseObjectFlag(SceneObjectFlags mask);
    virtual void ClearObjectFlag(SceneObjectFlags mask);
    virtual bool ReadObjectFlag(SceneObjectFlags mask) const;
    virtual int GetObjectFlags() const;
    virtual void SetObjectFlags(int flags);

    virtual int GetType() const;
    virtual bool IsContains(zq::misc::Vector<float> point);
    // stateOnly: ids, flags and hints only.
    virtual void Save(zq::misc::CXmlElement& element, bool stateOnly);
    virtual void Load(zq::core::CSettingsGroup* group, bool stateOnly);
    // A new object for the caller to wrap in an intrusive pointer; null for kinds never copied.
    virtual CBaseSceneObject* Clone() = 0;

    const std::string& GetIdRef() const { return m_Id; }
    // The link holds no reference: null once the group is destroyed.
    CSceneGroup* GetParentGroup() const;
    void SetParentGroup(CSceneGroup* group);
    // Only the direct parent is asked; no parent counts as visible.
    bool IsParentGroupVisible() const;
    zq::misc::Poly<4> GetPoly() const;
    // Indices outside the four slots read as empty and are ignored when written.
    std::string GetLuaScript(Scripts index) const;
    void SetLuaScript(std::string text, Scripts index);
    // -1 when no alpha effect runs on the object.
    float GetAlphaFactor() const { return m_AlphaFactor; }
    void SetAlphaFactor(float factor) { m_AlphaFactor = factor; }

protected:
    // True for kinds that draw their own selection outline (areas); the editor then draws no frame.
    virtual bool HasOwnOutline() const;

private:
    void DrawPlacedForEditor(zq::graphics::CRenderer* renderer, const zq::graphics::Color& color) const;
    void DrawSelectionFrame(zq::graphics::CRenderer* renderer) const;

    int m_Flags = 0;
    int m_ObjectFlags = 0;
    std::string m_Id;
    std::string m_Hint;
    std::string m_Scripts[ScriptCount];
    CTreeNodeLink<CSceneGroup> m_ParentGroup;
    float m_AlphaFactor = -1.0f;
};

} // namespace qe
