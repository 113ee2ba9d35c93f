#pragma once

#include "engine/misc/String.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zq::gui {

class CWidget;

// The widget types that layouts may name ("button_widget", ...), each with a function that makes a
// new widget of its class. Filled during start-up, read afterwards; main thread only.
class WidgetFactory {
public:
    using Name = zq::String<char, 88>;
    using Creator = std::function<CWidget*()>;

    static WidgetFactory& Instance();

    // False, and the first creator kept, when the name is taken; an empty creator is refused too.
    bool Register(const Name& name, Creator creator);
    bool IsRegistered(const Name& name) const;
    // A new widget, or null with a log line for a name that is not registered.
    CWidget* CreateObject(const Name& name) const;
    // The names registered, in order.
    std::vector<std::string> GetNames() const;

private:
    WidgetFactory() = default;

    std::map<std::string, Creator> m_Creators;
};

} // namespace zq::gui
