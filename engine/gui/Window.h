#pragma once

#include "engine/graphics/Image.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/Insets.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/LuaHandlerTable.h"

#include <string>

namespace zq::gui {

// The window screens are made of: loaded from a window template (a nine-slice background, sounds,
// show and hide effects, a tool-tip label), dragged with the mouse, and scripted from Lua through a
// table of handlers ("lua_overload_table") or, for child actions only, one global function
// ("on_action_script"). Reports stop here: they are not passed on to another window.
class CWindow : public CBaseWindow {
public:
    using Ptr = boost::intrusive_ptr<CWindow>;

    CWindow();
    CWindow(const graphics::CImage& background, const Id& id);
    ~CWindow() override;

    void SetCanDrag(bool canDrag) { m_CanDrag = canDrag; }
    bool IsCanDrag() const { return m_CanDrag; }
    bool IsDragging() const { return m_Dragging; }
    void SetLuaOverloadTable(const std::string& name) { m_Handlers.SetTable(name); }
    const std::string& GetLuaOverloadTable() const { return m_Handlers.GetTable(); }
    lua::CLua* GetLua() const { return m_Handlers.GetHost(); }
    // Shows the text centred below the point (window coordinates), kept inside the window.
    void ShowToolTip(const misc::Vector<int>& point, const std::wstring& text);
    void HideToolTip();
    CLabelWidget::Ptr GetToolTipLabel() const { return m_ToolTipLabel; }
    CImageWidget::Ptr GetToolTipBackground() const { return m_ToolTipBackground; }
    CImageWidget::Ptr GetBackground() const { return m_Background; }

    // The default handlers, for Lua handlers that fall back to them.
    bool SuperOnChar(uint16_t c, unsigned m, int k, bool b) { return CBaseWindow::OnChar(c, m, k, b); }
    bool SuperOnKeyDown(int key, unsigned m, int k, bool b) { return CBaseWindow::OnKeyDown(key, m, k, b); }
    bool SuperOnKeyUp(int key, unsigned m, int k, bool b) { return CBaseWindow::OnKeyUp(key, m, k, b); }
    bool SuperOnMouseMove(const misc::Vector<int>& p, unsigned m, bool b) { return CBaseWindow::OnMouseMove(p, m, b); }
    bool SuperOnMouseDown(const misc::Vector<int>& p, int button, unsigned m, bool b)
    {
        return CBaseWindow::OnMouseDown(p, button, m, b);
    }
    bool SuperOnMouseUp(const misc::Vector<int>& p, int button, unsigned m, bool b)
    {
        return CBaseWindow::OnMouseUp(p, button, m, b);
    }
    bool SuperOnDoubleClick(const misc::Vector<int>& p, unsigned m, bool b)
    {
        return CBaseWindow::OnDoubleClick(p, m, b);
    }
    bool SuperOnMouseWheel(const misc::Vector<int>& p, int d, unsigned m, bool b)
    {
        return CBaseWindow::OnMouseWheel(p, d, m, b);
    }
    void SuperOnChildAction(const char* action, CWidget* sender) { CBaseWidget::OnChildAction(action, sender); }

    // Keeps the middle of the background a whole number of tile steps.
    void SetSize(float width, float height) override;
    // The background picture's size.
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoDraw(graphics::CRenderer& renderer) override;
    void DoUpdate() override;
    void AddChildWindow(const CBaseWindow::Ptr& window) override { CBaseWindow::AddChildWindow(window); }
    void RemoveChildWindow() override { CBaseWindow::RemoveChildWindow(); }
    void OnShow() override;
    bool OnHide() override;

protected:
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // Calls the handler with the window first; false when it is missing, failed or answered false.
    template <typename... A>
    bool Call(CLuaHandlerTable::Handler handler, const A&... args);
    void SetBackground(const graphics::CImage& image);
    void RunEffect(std::wstring& name);

    CLuaHandlerTable m_Handlers;
    std::string m_ActionScript;
    CImageWidget::Ptr m_Background;
    CImageWidget::Ptr m_ToolTipBackground;
    Insets<int> m_ToolTipBackgroundInsets;
    CLabelWidget::Ptr m_ToolTipLabel;
    bool m_CanDrag = true;
    bool m_Dragging = false;
    misc::Vector<float> m_DragStart;
    std::wstring m_ShowEffect;
    std::wstring m_HideEffect;
    String<char, 88> m_OpenSound;
    String<char, 88> m_CloseSound;
    int m_TileStepX = 0;
    int m_TileStepY = 0;
};

} // namespace zq::gui
