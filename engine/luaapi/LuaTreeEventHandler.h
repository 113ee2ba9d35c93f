#pragma once

#include "engine/gui/TreeWidget.h"

#include <string>

namespace zq::lua {

// A tree's event handler that calls a Lua function by its dotted name from the host's globals:
// handler(tree, event, node, other node or nil). It keeps the host's name, not the host: the host is
// looked up at each event, so a host destroyed while the tree lives is never reached. The function
// name is a copy, so a name a script built at run time stays valid after its string is gone.
//
// The answer is the function's boolean result, or true for a number other than 0. A missing host or
// function, a failed call and any other result (nil included) are reported once and answer false;
// the tree goes on as after a refusal.
class LuaTreeEventHandler {
public:
    LuaTreeEventHandler(const std::string& hostName, const std::string& functionName);

    bool operator()(gui::CTreeWidget& tree, gui::CTreeWidget::Events event, gui::CTreeWidget::CNode& node,
                    gui::CTreeWidget::CNode* other) const;

    const std::string& GetHostName() const { return m_HostName; }
    const std::string& GetFunctionName() const { return m_FunctionName; }

private:
    std::string m_HostName;
    std::string m_FunctionName;
};

} // namespace zq::lua
