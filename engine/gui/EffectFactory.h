#pragma once

#include <functional>
#include <map>
#include <string>

namespace zq::gui {

class CEffect;

// Effects that windows create by name for showing and hiding ("show_window_effect", ...), each with
// a function that makes a new one. Filled during start-up, read afterwards; main thread only.
class EffectFactory {
public:
    using Creator = std::function<CEffect*()>;

    static EffectFactory& Instance();

    // False, and the first creator kept, when the name is taken; an empty creator is refused too.
    bool Register(const std::wstring& name, Creator creator);
    bool IsRegistered(const std::wstring& name) const;
    // A new effect, or null with a log line for a name that is not registered.
    CEffect* CreateObject(const std::wstring& name) const;

private:
    EffectFactory() = default;

    std::map<std::wstring, Creator> m_Creators;
};

} // namespace zq::gui
