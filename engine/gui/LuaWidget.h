#pragma once

#include "engine/gui/LuaHandlerTable.h"
#include "engine/gui/Widget.h"

#include <string>

namespace zq::gui {

// A widget whose behaviour is written in Lua: every input event, child report, draw and update is
// first offered to the function of that name in the handler table, and the default behaviour runs
// when the function is missing or does not claim the event. A table can act as a class: its
// "__CreateInstance" may answer the name of a fresh table for this widget.
class CLuaWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CLuaWidget>;

    CLuaWidget(const Id& id, unsigned layer, int broadcastMask);
    ~CLuaWidget() override;

    void SetLua(const std::string& hostName);
    // With a host, "<name>.__CreateInstance" may replace the name.
    void SetOverloadTable(const std::string& name);
    const char* GetOverloadTable() const { return m_Handlers.GetTable().c_str(); }
    lua::CLua* GetLua() const { return m_Handlers.GetHost(); }
    // The defaults, for Lua handlers that want them in their own place.
    void BaseDoDraw(graphics::CRenderer& renderer) { CBaseWidget::DoDraw(renderer); }
    void BaseDoUpdate() { CBaseWidget::DoUpdate(); }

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

protected:
    // The common keys, then "lua" and "lua_overload_table", then the table's own "Load".
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // Calls the handler with the widget first; false when it is missing, failed or answered false.
    template <typename... A>
    bool Call(CLuaHandlerTable::Handler handler, const A&... args);

    CLuaHandlerTable m_Handlers;
};

} // namespace zq::gui
