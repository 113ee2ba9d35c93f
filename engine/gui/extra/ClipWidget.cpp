/*
 * Wraps one animation clip as a widget. The widget's size is passed on to the clip, and the clip's
 * view size is the preferred size. Loading sizes the widget to that view size before the common
 * settings are read. Each update advances the clip, each draw renders it, and each attach to a
 * parent stops and replays it.
 */
#include "engine/gui/extra/ClipWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/misc/FloatMatrix.h"

namespace zq::gui {

CClipWidget::CClipWidget(const Id& id, unsigned layer, int broadcastMask) : CWidget(id, layer, broadcastMask) {}

CClipWidget::~CClipWidget() = default;

void CClipWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    m_Clip.SetSize(misc::Vector<float>(width, height));
}

misc::Vector<float> CClipWidget::GetPreferredSize() const
{
    return m_Clip.GetViewSize();
}

void CClipWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    String<char, 88> name;
    core::ReadSettingToFixedString(element, "clip", name);
    // An empty name leaves the clip as it was, and the widget still takes its current view size.
    if (!name.empty())
        m_Clip.Load(name, true);
    const misc::Vector<float> size = m_Clip.GetViewSize();
    SetSize(size.x, size.y);
    CWidget::Load(element, templates);
}

void CClipWidget::DoDraw(graphics::CRenderer& renderer)
{
    const misc::Vector<float>& size = m_Clip.GetSize();
    // The origin moves by half the clip's size before drawing, so a 64 by 32 clip is drawn with
    // the origin at (32, 16).
    renderer.ApplyMatrix(misc::MatrixTranslation(size.x / 2, size.y / 2));
    m_Clip.Draw(&renderer);
}

void CClipWidget::DoUpdate()
{
    m_Clip.Update();
}

void CClipWidget::SetParentWidget(CBaseWidget* parent)
{
    m_Clip.Stop();
    m_Clip.Play();
    CWidget::SetParentWidget(parent);
}

} // namespace zq::gui
