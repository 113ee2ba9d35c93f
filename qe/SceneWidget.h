#pragma once

#include "engine/gui/Widget.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>

namespace zq::gui {
class CButtonWidget;
class CImageWidget;
} // namespace zq::gui

namespace qe {

class CBaseSceneObject;
class CScene;

// Shows one quest scene in the widget tree and turns the mouse into script calls in the level's host
// "qe_level": hover goes to the scene's level, a click runs the clicked object's click script through
// the scripts' scheduler ("CreateScript" in the thread manager's host). With a border it has a frame
// picture and a close button hanging below its bottom edge. Main thread only.
class CSceneWidget : public zq::gui::CWidget {
public:
    using Ptr = boost::intrusive_ptr<CSceneWidget>;

    CSceneWidget();
    CSceneWidget(const std::string& templateId, bool showBorder, const zq::core::CSettingsGroup* templates);
    ~CSceneWidget() override;

    void SetScene(CScene* scene);
    CScene* GetScene() const { return m_Scene.get(); }
    std::string GetSceneId() const;
    // Close the child scene widgets (all of them, or those showing the scene), in the order of the
    // children; a child that the scripts of an earlier close took out is not closed.
    void CloseChildScenes();
    void CloseChildSceneById(const std::string& id);
    void CloseScene();
    bool IsDead() const { return m_Dead; }

    // A click on the object at a design-coordinate position.
    void RunMouseCickScript(CBaseSceneObject* object, const zq::misc::Vector<float>& position);
    // A click on an inventory item; scripts call it. "IsClikThread" is not asked.
    void RunIventoryClickScript(CBaseSceneObject* object);
    // For the level's hover: nothing while "IsClikThread" answers true.
    static void RunMouseEnterScript(CBaseSceneObject* object);
    static void RunMouseLeaveScript(CBaseSceneObject* object);

    void SetInitPos(const zq::misc::Vector<float>& pos) { m_InitPos = pos; }
    const zq::misc::Vector<float>& GetInitPos() const { return m_InitPos; }
    void SetWorldInitPos(const zq::misc::Vector<float>& pos) { m_WorldInitPos = pos; }
    zq::misc::Vector<float> GetWorldInitPos() const { return m_WorldInitPos; }
    const zq::misc::Vector<float>& GetSceneOrigin() const { return m_SceneOrigin; }

    void SetCloseButtonText(const std::string& text);
    void UpdateCloseButtonPos();
    void DisableCloseButton(bool disable);
    zq::gui::CButtonWidget* GetCloseButton() const;
    zq::gui::CImageWidget* GetBackground() const;

    // Empties the object script cache; the next generated function is numbered 0 again.
    static void ClearScriptCache();

    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, zq::gui::CWidget* sender) override;
    bool OnMouseMove(const zq::misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;

    // The object or area under a point in scene coordinates; null for none.
    CBaseSceneObject* HitTest(const zq::misc::Vector<float>& point) const;

    // The border picture, the scene on black clipped to its size, then the children.
    void DoDraw(zq::graphics::CRenderer& renderer) override;
    void DoUpdate() override;

protected:
    // "show_border", then the "scene_widget_template" it names, then the common keys.
    void Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates) override;

private:
    void InitFromTemplate(const std::string& templateId, const zq::core::CSettingsGroup& templates);
    void HandleSceneClick(const zq::misc::Vector<int>& pos);
    // Closes the child scene widgets the predicate accepts, in the order of the children.
    void CloseChildScenesWhere(const std::function<bool(const CSceneWidget&)>& accept);
    static void RunObjectScript(int kind, CBaseSceneObject* object, bool events, bool wrongItem);

    boost::intrusive_ptr<zq::gui::CImageWidget> m_Background;
    boost::intrusive_ptr<zq::gui::CButtonWidget> m_CloseButton;
    boost::intrusive_ptr<CScene> m_Scene;
    zq::misc::Vector<float> m_SceneOrigin{0.0f, 0.0f};
    bool m_ShowBorder = false;
    zq::misc::Vector<float> m_InitPos{0.0f, 0.0f};
    zq::misc::Vector<float> m_WorldInitPos{0.0f, 0.0f};
    std::string m_CloseButtonText;
    bool m_Dead = false;
};

} // namespace qe
