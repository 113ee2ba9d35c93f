/*
 * Draws the ruler for the frame range the scale bar sets: a short tick at each visible frame and,
 * every step frames, a taller tick with an mm:ss label centred on it at half height. The step
 * keeps labels on whole seconds and at least one label width apart.
 */
#include "engine/gui/extra/TimeLineScaleDrawerWidget.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Renderer.h"

#include <algorithm>
#include <cwchar>

namespace zq::gui {

namespace {

const graphics::Color kWhite(0xFFFFFFFFu);

// Whole pixels per unit, at least 1: a ruler zoomed below one pixel still divides by something.
int WholeAtLeastOne(float value)
{
    // Also gives 1 for NaN or values of 1e9 and above, where the comparison fails.
    return value >= 1.0f && value < 1e9f ? static_cast<int>(value) : 1;
}

} // namespace

CTimeLineWidget::CScaleDrawerWidget::CScaleDrawerWidget(CTimeLineWidget* timeLine)
    : CWidget("drawer", 0, 0), m_TimeLine(timeLine)
{
}

CTimeLineWidget::CScaleDrawerWidget::~CScaleDrawerWidget() = default;

void CTimeLineWidget::CScaleDrawerWidget::SetRange(int first, int last)
{
    m_First = first;
    m_Last = last;
}

int CTimeLineWidget::CScaleDrawerWidget::LabelStep(int labelWidth, int framesPerSecond, float pixelsPerFrame)
{
    const int fps = std::max(framesPerSecond, 1);
    const int pixelsPerSecond = WholeAtLeastOne(static_cast<float>(fps) * pixelsPerFrame);
    // Width 40, 25 fps and 2 pixels a frame give 50 pixels a second and a step of 25; at 1 pixel a
    // frame, 25 pixels a second give a step of 50.
    return (labelWidth / pixelsPerSecond + 1) * fps;
}

std::wstring CTimeLineWidget::CScaleDrawerWidget::FormatTimeLabel(float seconds)
{
    const int minutes = static_cast<int>(seconds / 60);
    // Minutes do not wrap at 60; 90.5 seconds gives "01:30".
    const int rest = static_cast<int>(seconds) % 3600 % 60;
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d:%02d", minutes, rest);
    return text;
}

void CTimeLineWidget::CScaleDrawerWidget::DoDraw(graphics::CRenderer& renderer)
{
    CWidget::DoDraw(renderer);
    if (!m_TimeLine)
        return;
    const graphics::CFont* font = m_TimeLine->GetFont();
    const int fps = std::max(m_TimeLine->GetFramesPerSecond(), 1);
    const float k = m_TimeLine->GetPixelsPerFrame();
    const float height = GetSize().y;
    const int labelWidth = font ? font->GetStringWidth(L"00:00") : 0;
    const int step = LabelStep(labelWidth, fps, k);
    // Labels of frames left of the first visible one may reach into view; there is no frame below 0.
    const int from = std::max(m_First - labelWidth / WholeAtLeastOne(k), 0);
    // to is exclusive and stops at the timeline's frame count.
    const int to = std::min(m_Last, m_TimeLine->GetTotalFrames());
    for (int i = from; i < to; ++i) {
        const float x = static_cast<float>(i) * k;
        if (i % step != 0) {
            // Frames left of view get no tick; only labelled ones are drawn there.
            if (i >= m_First)
                renderer.RenderLine(misc::Vector<float>(x, 0), misc::Vector<float>(x, height / 3), kWhite);
            continue;
        }
        if (i >= m_First)
            renderer.RenderLine(misc::Vector<float>(x, 0), misc::Vector<float>(x, height / 2), kWhite);
        if (font) {
            const std::wstring label = FormatTimeLabel(static_cast<float>(i) / static_cast<float>(fps));
            const float width = static_cast<float>(font->GetStringWidth(label));
            renderer.RenderString(font, label, x - width / 2, height / 2, -1, -1, 1.0f, kWhite,
                                  graphics::Color(0u));
        }
    }
}

} // namespace zq::gui
