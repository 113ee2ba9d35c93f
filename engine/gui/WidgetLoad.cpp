#include "engine/gui/WidgetLoad.h"

#include "engine/core/Log.h"
#include "engine/gui/BaseWidget.h"

namespace zq::gui {

namespace {

// Set for the length of a load, and taken off on the way out of it, by an exception too.
class CLoadingMark {
public:
    explicit CLoadingMark(bool& loading) : m_Loading(loading) { m_Loading = true; }
    ~CLoadingMark() { m_Loading = false; }
    CLoadingMark(const CLoadingMark&) = delete;
    CLoadingMark& operator=(const CLoadingMark&) = delete;

private:
    bool& m_Loading;
};

} // namespace

CWidgetLoad::CWidgetLoad(CBaseWidget& widget, const core::CSettingsGroup& element,
                         const core::CSettingsGroup& templates)
    : CWidgetLoad(widget, [&] { widget.Load(element, templates); })
{
}

CWidgetLoad::CWidgetLoad(CBaseWidget& widget, const std::function<void()>& load)
{
    if (widget.m_Loading) {
        diag::CLog::Instance().Print("gui", diag::LogError, "widget %s is loading; it is not loaded again meanwhile",
                                     widget.GetId().c_str());
        return;
    }
    const CLoadingMark mark(widget.m_Loading);
    load();
    m_Loaded = true;
}

CWidgetLoad::~CWidgetLoad() = default;

} // namespace zq::gui
