#pragma once

#include "engine/gui/Widget.h"

#include <string>

namespace zq::lua {
class CLua;
}

namespace vminigames {

// A widget whose behaviour is written in Lua: its input, per-frame update, preferred size and its
// children's actions go to Lua functions named by a group prefix and a handler name, and it tells its
// parent "end_game" when the script says the game is over. The host is found again by its name at
// every call, so a host that went away is never called. Main thread only.
class CMiniGameWidget : public zq::gui::CWidget {
public:
    using Ptr = boost::intrusive_ptr<CMiniGameWidget>;

    CMiniGameWidget();
    explicit CMiniGameWidget(const std::string& id);
    ~CMiniGameWidget() override;

    void SetOnCharScriptName(const std::string& name) { m_OnChar = name; }
    void SetOnKeyDownScriptName(const std::string& name) { m_OnKeyDown = name; }
    void SetOnKeyUpScriptName(const std::string& name) { m_OnKeyUp = name; }
    void SetOnMouseMoveScriptName(const std::string& name) { m_OnMouseMove = name; }
    void SetOnMouseDownScriptName(const std::string& name) { m_OnMouseDown = name; }
    void SetOnMouseUpScriptName(const std::string& name) { m_OnMouseUp = name; }
    void SetOnDoubleClickScriptName(const std::string& name) { m_OnDoubleClick = name; }
    void SetOnMouseWheelScriptName(const std::string& name) { m_OnMouseWheel = name; }
    void SetOnUpdateScriptName(const std::string& name) { m_OnUpdate = name; }
    void SetGroupScriptName(const std::string& name) { m_Group = name; }
    void SetOnPreferredSizeScriptName(const std::string& name) { m_OnPreferredSize = name; }
    void SetOnChildActionScriptName(const std::string& name) { m_OnChildAction = name; }
    const std::string& GetOnCharScriptName() const { return m_OnChar; }
    const std::string& GetOnKeyDownScriptName() const { return m_OnKeyDown; }
    const std::string& GetOnKeyUpScriptName() const { return m_OnKeyUp; }
    const std::string& GetOnMouseMoveScriptName() const { return m_OnMouseMove; }
    const std::string& GetOnMouseDownScriptName() const { return m_OnMouseDown; }
    const std::string& GetOnMouseUpScriptName() const { return m_OnMouseUp; }
    const std::string& GetOnDoubleClickScriptName() const { return m_OnDoubleClick; }
    const std::string& GetOnMouseWheelScriptName() const { return m_OnMouseWheel; }
    const std::string& GetOnUpdateScriptName() const { return m_OnUpdate; }
    const std::string& GetGroupScriptName() const { return m_Group; }
    const std::string& GetOnPreferredSizeScriptName() const { return m_OnPreferredSize; }
    const std::string& GetOnChildActionScriptName() const { return m_OnChildAction; }
    const std::string& GetOnLoadScriptName() const { return m_OnLoad; }

    // Stores the load handler and the host's name, then calls the handler (unprefixed) when both are
    // there.
    void SetOnLoadScriptName(const std::string& loadName, const std::string& hostName);
    // The host the handlers run in; null when none of that name exists now.
    zq::lua::CLua* GetLua() const;

    // Tells the parent "end_game".
    void OnEndGame();
    float GetGameResult() const { return m_GameResult; }
    virtual void SetGameResult(float result) { m_GameResult = result; }

    zq::misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, zq::gui::CWidget* sender) override;
    // The character goes to the script as its UTF-8 text.
    bool OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast) override;
    bool OnMouseMove(const zq::misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnDoubleClick(const zq::misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseWheel(const zq::misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast) override;
    void DoUpdate() override;

protected:
    // The common keys, "script_name_group", then the load handler "on_load_script" in the host "lua".
    void Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates) override;

private:
    // The full name of a handler; empty when it is not set or there is no host.
    std::string Handler(const std::string& name, zq::lua::CLua*& lua) const;

    std::string m_OnChar;
    std::string m_OnKeyDown;
    std::string m_OnKeyUp;
    std::string m_OnMouseMove;
    std::string m_OnMouseDown;
    std::string m_OnMouseUp;
    std::string m_OnDoubleClick;
    std::string m_OnMouseWheel;
    std::string m_OnUpdate;
    std::string m_Group;
    std::string m_OnPreferredSize;
    std::string m_OnChildAction;
    float m_GameResult = 0.0f;
    std::string m_OnLoad;
    // A host is named; holding its name instead of its address keeps a destroyed host from being called.
    std::string m_LuaName;
};

// The UTF-8 text of one UTF-16 code unit; a lone surrogate half becomes U+FFFD.
std::string CharacterText(uint16_t character);

} // namespace vminigames
