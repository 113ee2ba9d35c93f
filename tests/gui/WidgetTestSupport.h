#pragma once

// Widgets and windows that write what happens to them into a shared list, for checking routing,
// drawing and update order.

#include "engine/core/Settings.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/Widget.h"
#include "engine/gui/WidgetLoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

using zq::misc::Vector;
using Log = std::vector<std::string>;

inline std::string Pos(const Vector<int>& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Every handler writes "<id> <what> <details>[ b]" and answers `consume`.
class LogWidget : public zq::gui::CWidget {
public:
    LogWidget(const char* id, Log& log, unsigned layer = LayerTop, int mask = 0)
        : CWidget(id, layer, mask), m_Log(log)
    {
    }

    bool OnMouseMove(const Vector<int>& p, unsigned, bool b) override { return Note("move " + Pos(p), b); }
    bool OnMouseDown(const Vector<int>& p, int button, unsigned modifiers, bool b) override
    {
        if (passThrough)
            return CWidget::OnMouseDown(p, button, modifiers, b);
        return Note("down " + Pos(p) + " " + std::to_string(button), b);
    }
    bool OnMouseUp(const Vector<int>& p, int button, unsigned modifiers, bool b) override
    {
        if (passThrough)
            return CWidget::OnMouseUp(p, button, modifiers, b);
        return Note("up " + Pos(p) + " " + std::to_string(button), b);
    }
    bool OnDoubleClick(const Vector<int>& p, unsigned, bool b) override { return Note("double " + Pos(p), b); }
    bool OnMouseWheel(const Vector<int>& p, int delta, unsigned, bool b) override
    {
        return Note("wheel " + Pos(p) + " " + std::to_string(delta), b);
    }
    bool OnKeyDown(int key, unsigned, int, bool b) override
    {
        Note("key " + std::to_string(key), b);
        // Keys still go on to the base, which broadcasts them to the children that asked.
        CWidget::OnKeyDown(key, 0, 0, true);
        return consume;
    }
    bool OnChar(uint16_t c, unsigned, int, bool b) override { return Note("char " + std::to_string(c), b); }
    void DoDraw(zq::graphics::CRenderer& renderer) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " draw");
        CWidget::DoDraw(renderer);
    }
    void DoUpdate() override { m_Log.push_back(std::string(GetId().c_str()) + " update"); }
    void SetFocused(bool focused) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + (focused ? " focus" : " blur"));
        CWidget::SetFocused(focused);
    }
    void OnHiddenChanged(bool hidden) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " hidden " + std::to_string(hidden) + " flags " +
                        std::to_string(GetFlags()));
    }
    void OnDisabledChanged(bool disabled) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " disabled " + std::to_string(disabled) + " flags " +
                        std::to_string(GetFlags()));
    }

    bool consume = true;
    // The mouse buttons are routed to the children without a log line.
    bool passThrough = false;

private:
    bool Note(const std::string& what, bool broadcast)
    {
        m_Log.push_back(std::string(GetId().c_str()) + " " + what + (broadcast ? " b" : ""));
        return consume;
    }

    Log& m_Log;
};

// A window that writes its show, hide, actions and the input it receives itself.
class LogWindow : public zq::gui::CBaseWindow {
public:
    LogWindow(const char* id, Log& log) : CBaseWindow(id), m_Log(log) {}

    void OnShow() override { m_Log.push_back(std::string(GetId().c_str()) + " show"); }
    bool OnHide() override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " hide");
        return allowHide;
    }
    void OnChildAction(const char* action, zq::gui::CWidget* sender) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " action " + action + " from " + sender->GetId().c_str());
    }
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " key " + std::to_string(key));
        return CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
    }
    bool OnMouseDown(const Vector<int>& p, int button, unsigned modifiers, bool broadcast) override
    {
        m_Log.push_back(std::string(GetId().c_str()) + " down " + Pos(p) + (broadcast ? " b" : ""));
        return CBaseWindow::OnMouseDown(p, button, modifiers, broadcast);
    }

    bool allowHide = true;

private:
    Log& m_Log;
};

// Hands every report of its children to the test's handler.
class ReportParentWidget : public zq::gui::CWidget {
public:
    void OnChildAction(const char* action, zq::gui::CWidget*) override
    {
        if (heard)
            heard(action);
    }
    std::function<void(const std::string&)> heard;
};

// Has the parent's handler load the widget again, from the element, the first time it hears the
// action; the count of the reports of that action it heard.
inline std::shared_ptr<int> LoadAgainOnReport(ReportParentWidget& parent, const std::string& action,
                                              zq::gui::CBaseWidget& widget, const zq::core::CSettingsGroup& element,
                                              const zq::core::CSettingsGroup& templates)
{
    const auto heard = std::make_shared<int>(0);
    parent.heard = [heard, action, &widget, &element, &templates](const std::string& report) {
        if (report == action && (*heard)++ == 0)
            const zq::gui::CWidgetLoad load(widget, element, templates);
    };
    return heard;
}

// A settings tree made from the elements of an XML text (the declaration is added).
inline std::unique_ptr<zq::core::CSettings> ParseSettings(const std::string& body)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body;
    auto settings = std::make_unique<zq::core::CSettings>();
    EXPECT_TRUE(settings->ParseXml(xml)) << xml;
    return settings;
}

} // namespace guitest
