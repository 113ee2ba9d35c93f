/*
 * Implements the push button as a CWidget with four hidden child image widgets cut from one strip
 * and an optional caption label. SetImageStrip builds the pictures; ChangeState shows a target and
 * a source picture and resets their alpha; the mouse handlers move m_State and flip the sign of
 * the blend timer's k; DoUpdate then cross-fades the pair's alpha and the caption colour from the
 * timer each frame. Load reads a template, rebuilds strip and caption, sizes the button and
 * applies the "disabled" setting before the base Load. SetSize snaps the box's inner part to the
 * template's tile steps.
 */
#include "engine/gui/ButtonWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/core/TimeManager.h"
#include "engine/core/Timer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/TemplateImage.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetSound.h"

#include <algorithm>

namespace zq::gui {

namespace {

// Both the picture flags a box picture needs: nine-slice, whole pixels.
constexpr uint32_t kBoxImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

// Clamps rather than wraps, so a computed alpha of 300 stores 255 and -4 stores 0.
graphics::Color WithAlpha(graphics::Color color, int alpha)
{
    color.a = static_cast<int16_t>(std::clamp(alpha, 0, 255));
    return color;
}

// One axis of the tile rule: the inner size raised to the next multiple of the step (integer
// division truncating toward zero, as the rule is written).
int TileAxis(int inner, int step)
{
    // A step of 0 turns the rule off for that axis. Example: inner 45, step 10 gives (4 + 1) * 10
    // = 50; inner -5, step 10 truncates to 0 and gives 10.
    if (step == 0 || inner % step == 0)
        return inner;
    return (inner / step + 1) * step;
}

} // namespace

CButtonWidget::CButtonWidget(const graphics::CImage& strip, const CLabelWidget::Ptr& label, const Id& id,
                             unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Label(label),
      m_BlendTimer(core::CTimeManager::Instance().AttachTimer(nullptr))
{
    // The button is at least as large as its caption and one quarter of the strip's texture, e.g.
    // a 120-wide texture gives at least 30.
    misc::Vector<float> size = m_Label ? m_Label->GetSize() : misc::Vector<float>();
    if (SetImageStrip(strip)) {
        const graphics::CTexture* texture = strip.GetTexture();
        size.x = std::max(size.x, static_cast<float>(texture->GetWidth() / 4));
        size.y = std::max(size.y, static_cast<float>(texture->GetHeight()));
    }
    // AddWidget is handed the label even when it is null.
    AddWidget(m_Label);
    SetSize(size.x, size.y);
    // The caption covers the button and follows its size, as a loaded button's does: a button made
    // by a script is sized after it is made, and its caption would stay in the top-left corner.
    if (m_Label) {
        m_Label->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
        m_Label->SetSize(GetSize().x, GetSize().y);
    }
    // The normal picture, as a loaded button starts: the pointer is over no button yet, and the
    // scroll bars' arrows and thumbs are made this way.
    ChangeState(StateNormal, StateOver);
    SetBlendK(+1);
}

CButtonWidget::~CButtonWidget() = default;

core::CTimer* CButtonWidget::GetBlendTimer() const
{
    // Null once the timer is gone (its group removed, the time manager torn down with every timer).
    return const_cast<core::CTimer*>(m_BlendTimer.Get());
}

void CButtonWidget::SetBlendK(float k)
{
    if (core::CTimer* timer = GetBlendTimer())
        timer->SetK(k);
}

void CButtonWidget::DropStateImages()
{
    bool dropped = false;
    for (CImageWidget::Ptr& image : m_StateImages) {
        if (image) {
            // Accumulates so that one removed picture is enough to trigger the flush below.
            dropped = RemoveWidget(image.get()) || dropped;
            image.reset();
        }
    }
    // Flushes the deferred removal, so the old pictures leave the child list before the new ones
    // are added.
    if (dropped)
        RemoveDeadWidgets();
}

bool CButtonWidget::SetImageStrip(const graphics::CImage& strip)
{
    const graphics::CTexture* texture = strip.GetTexture();
    if (!texture)
        return false;
    DropStateImages();
    // The UV rect is in 0..1 of the surface, so it is scaled by the surface size to pixels; with
    // no surface every rect collapses to zero.
    const graphics::UVRect uv = texture->GetSurfaceRect();
    const graphics::CSurface* surface = texture->GetSurface();
    const float sw = surface ? surface->GetWidth() : 0.0f;
    const float sh = surface ? surface->GetHeight() : 0.0f;
    const float x0 = sw * uv.u1;
    const float y0 = sh * uv.v1;
    const float width = (uv.u2 - uv.u1) * sw;
    const float height = (uv.v2 - uv.v1) * sh;
    // Truncated, so a 122-pixel strip gives quarters of 30 and its last two columns are never
    // shown. Picture i starts at x0 + i * 30.
    const int quarter = static_cast<int>(width / 4);
    for (int i = 0; i < 4; ++i) {
        CImageWidget::Ptr image(new CImageWidget(strip, Id(), 0, 0));
        m_StateImages[i] = image;
        // Each picture covers the whole button and follows its size through the anchors; it stays
        // hidden until ChangeState shows it.
        image->SetSize(GetSize().x, GetSize().y);
        image->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
        image->GetImage().SetSourceRect(
            misc::Rect<int>(static_cast<int>(x0) + i * quarter, static_cast<int>(y0), quarter, static_cast<int>(height)));
        image->GetImage().SetFlags(image->GetImage().GetFlags() | kBoxImageFlags);
        image->AddFlags(FlagHidden);
    }
    // Picture 0 ends up front-most, picture 3 at the back.
    for (int i = 3; i >= 0; --i)
        AddWidget(m_StateImages[i]);
    return true;
}

void CButtonWidget::ChangeState(int a, int b)
{
    // Only the low two bits of a and b are used by the readers, so an index of 5 acts as 1.
    m_BlendTarget = a;
    m_BlendSource = b;
    SetBlendK(-1);
    for (int i = 0; i < 4; ++i) {
        if (const CImageWidget::Ptr& image = m_StateImages[i]) {
            // Every picture is made fully opaque here; DoUpdate lowers the pair's alpha
            // afterwards.
            image->SetColor(WithAlpha(image->GetColor(), 255));
            if (i == a || i == b)
                image->RemFlags(FlagHidden);
            else
                image->AddFlags(FlagHidden);
        }
    }
    if (m_Label)
        m_Label->SetColor(m_LabelColors[a & 3]);
}

void CButtonWidget::DisableButton(bool disable)
{
    const States state = disable ? StateDisabled : StateNormal;
    // Repeating the current disabled or normal state does nothing, so the blend is not restarted.
    if (state == m_State)
        return;
    m_State = state;
    if (!disable) {
        // Target and source both normal: only the normal picture is shown and DoUpdate has no
        // blend to run.
        ChangeState(0, 0);
        return;
    }
    // Source equal to target stops the blend.
    m_BlendSource = m_BlendTarget;
    // Only the disabled picture is shown; its alpha is left as it was, as ChangeState is not
    // called.
    for (int i = 0; i < 4; ++i) {
        if (const CImageWidget::Ptr& image = m_StateImages[i]) {
            if (i == StateDisabled)
                image->RemFlags(FlagHidden);
            else
                image->AddFlags(FlagHidden);
        }
    }
    if (m_Label)
        m_Label->SetColor(m_LabelColors[StateDisabled]);
}

void CButtonWidget::SetText(const std::wstring& text)
{
    if (m_Label)
        m_Label->SetText(text);
}

std::wstring CButtonWidget::GetText() const
{
    return m_Label ? m_Label->GetText() : std::wstring();
}

void CButtonWidget::SetLabelColor(States state, const graphics::Color& color)
{
    m_LabelColors[state & 3] = color;
}

void CButtonWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    // Without tile steps or pictures the size is taken as given.
    if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_StateImages[0])
        return;
    const misc::Vector<int> texture = m_StateImages[0]->GetImage().GetTextureSize();
    // Two thirds of the texture's size, in whole pixels, is taken as the two box borders together:
    // a 30-wide texture gives 20.
    const int borderX = 2 * (texture.x / 3);
    const int borderY = 2 * (texture.y / 3);
    const int innerX = static_cast<int>(width) - borderX;
    const int innerY = static_cast<int>(height) - borderY;
    const int tiledX = TileAxis(innerX, m_TileStepX);
    const int tiledY = TileAxis(innerY, m_TileStepY);
    // Calls itself once with the snapped size, e.g. width 65 with borders 20 and step 10 becomes
    // 70; the second call finds 50 already a multiple and stops.
    if (tiledX != innerX || tiledY != innerY)
        SetSize(static_cast<float>(tiledX + borderX), static_cast<float>(tiledY + borderY));
}

misc::Vector<float> CButtonWidget::GetPreferredSize() const
{
    misc::Vector<float> size = m_Label ? m_Label->GetPreferredSize() : misc::Vector<float>();
    if (m_StateImages[0]) {
        const misc::Vector<int> texture = m_StateImages[0]->GetImage().GetTextureSize();
        size.x = std::max(size.x, static_cast<float>(texture.x / 4));
        size.y = std::max(size.y, static_cast<float>(texture.y));
    }
    return size;
}

bool CButtonWidget::IsInside(const misc::Vector<int>& pos) const
{
    // Local coordinates, half-open: on a 100-wide button x = 100 is outside.
    return pos.x >= 0 && pos.y >= 0 && pos.x < GetSize().x && pos.y < GetSize().y;
}

void CButtonWidget::OnButtonPressed()
{
    // The sound plays before the parent hears "pressed".
    PlayWidgetSound(m_SoundOnPress);
    CWidget::OnChildAction("pressed", this);
}

bool CButtonWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    CWidget::OnMouseMove(pos, modifiers, broadcast);
    if (m_State == StateDisabled)
        return false;
    // Only a broadcast outside the button counts as leaving; a direct event is always taken as
    // over it.
    if (broadcast && !IsInside(pos)) {
        // A pressed button keeps its state while the pointer is away, so a later release is still
        // matched to the press.
        if (m_State != StatePressed) {
            const bool wasOver = m_State == StateOver;
            m_State = StateNormal;
            if (wasOver)
                CWidget::OnChildAction("lost_over", this);
        }
        // The opposite sign to hovering, which sets -1 below.
        SetBlendK(+1);
        return false;
    }
    CCursor::Instance().SetCursor(CCursor::CursorHand);
    SetBlendK(-1);
    // Sound and "overed" come once on entering, not on every move over the button.
    if (m_State != StatePressed && m_State != StateOver) {
        PlayWidgetSound(m_SoundOnOver);
        m_State = StateOver;
        CWidget::OnChildAction("overed", this);
    }
    return true;
}

bool CButtonWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    CWidget::OnMouseDown(pos, button, modifiers, broadcast);
    // Only a direct press on the button counts; broadcast downs meant for other widgets are
    // ignored.
    if (m_State == StateDisabled || broadcast)
        return false;
    m_State = StatePressed;
    // Shows the over picture fading into the pressed one.
    ChangeState(StateOver, StatePressed);
    return true;
}

bool CButtonWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    CWidget::OnMouseUp(pos, button, modifiers, broadcast);
    const bool inside = IsInside(pos);
    if (m_State == StateDisabled) {
        // A release inside reaches the button in both passes; the sound goes with the normal one,
        // so one click sounds once.
        if (inside && !broadcast)
            PlayWidgetSound(m_SoundOnDisabledPress);
        return false;
    }
    const bool wasPressed = m_State == StatePressed;
    if (wasPressed)
        ChangeState(StateNormal, StateOver);
    // The release always leaves pressed, even outside the button, so a press dragged away and
    // released there reports nothing.
    m_State = inside ? StateOver : StateNormal;
    if (inside && wasPressed)
        OnButtonPressed();
    // Claims only the direct release, leaving the broadcast copy to other widgets.
    return !broadcast;
}

bool CButtonWidget::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    // A double click acts as a second left press; the release that follows reports "pressed"
    // again.
    return OnMouseDown(pos, LeftButton, modifiers, broadcast);
}

void CButtonWidget::DoUpdate()
{
    const int a = m_BlendTarget & 3;
    const int b = m_BlendSource & 3;
    // Nothing to blend when target and source are the same picture (after DisableButton or
    // ChangeState(0, 0)) or either is missing.
    if (a == b || !m_StateImages[a] || !m_StateImages[b])
        return;
    core::CTimer* timer = GetBlendTimer();
    // Without a timer, k is taken as 1, which shows the target picture and caption colour.
    const float k = timer ? timer->GetK() : 1.0f;
    int alpha = 0;
    graphics::Color caption;
    if (m_ImageFadeTime > 0 && timer) {
        // The timer's time is kept within 0..fade time, so d stays in 0..1.
        if (timer->GetTime() < 0)
            timer->SetTime(0);
        else if (timer->GetTime() > static_cast<int>(m_ImageFadeTime))
            timer->SetTime(static_cast<int>(m_ImageFadeTime));
        // Example: fade time 200 and time 50 give d = 0.25, target alpha 63, and a caption three
        // quarters of the way from the target's colour to the source's.
        const float d = static_cast<float>(timer->GetTime()) / m_ImageFadeTime;
        alpha = static_cast<int>(d * 255);
        const graphics::Color& from = m_LabelColors[a];
        const graphics::Color& to = m_LabelColors[b];
        const float rest = 1.0f - d;
        caption = graphics::Color(static_cast<int>(from.a + (to.a - from.a) * rest),
                                  static_cast<int>(from.r + (to.r - from.r) * rest),
                                  static_cast<int>(from.g + (to.g - from.g) * rest),
                                  static_cast<int>(from.b + (to.b - from.b) * rest));
    } else {
        alpha = k >= 0 ? 255 : 0;
        caption = k >= 0 ? m_LabelColors[a] : m_LabelColors[b];
    }
    alpha = std::clamp(alpha, 0, 255);
    m_StateImages[a]->SetColor(WithAlpha(m_StateImages[a]->GetColor(), alpha));
    // The source stays opaque under the fading target and is cleared only once the target is fully
    // opaque.
    m_StateImages[b]->SetColor(WithAlpha(m_StateImages[b]->GetColor(), alpha == 255 ? 0 : 255));
    if (m_Label)
        m_Label->SetColor(caption);
}

void CButtonWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(element, templates, "button_template");
    tmpl.ReadValue("tile_step_x", m_TileStepX);
    tmpl.ReadValue("tile_step_y", m_TileStepY);
    tmpl.ReadValue("image_fade_time", m_ImageFadeTime);
    core::ReadSettingToFixedString(tmpl, "sound_on_press", m_SoundOnPress);
    core::ReadSettingToFixedString(tmpl, "sound_on_over", m_SoundOnOver);
    core::ReadSettingToFixedString(tmpl, "sound_on_disabled_press", m_SoundOnDisabledPress);

    SetImageStrip(TemplateImage(tmpl, "image"));

    // A label template replaces the caption; the text comes from the element, not the template.
    if (!tmpl.GetValue("label_template").empty()) {
        if (m_Label)
            RemoveWidget(m_Label.get());
        RemoveDeadWidgets();
        m_Label.reset(new CLabelWidget());
        const CWidgetLoad load(*m_Label, tmpl, templates);
        m_Label->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
        std::wstring text;
        element.ReadValue("text", text);
        m_Label->SetText(text);
        m_Label->ResizeToFitText(true);
    }
    // Sizing goes through the tile snapping above, then the caption is stretched to the snapped
    // size.
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    if (m_Label) {
        m_Label->SetSize(GetSize().x, GetSize().y);
        AddWidget(m_Label);
    }
    static const char* const kColorKeys[4] = {"color_normal", "color_over", "color_pressed", "color_disabled"};
    for (int i = 0; i < 4; ++i)
        tmpl.ReadValue(kColorKeys[i], m_LabelColors[i]);
    // The colours are read first, so the normal caption colour is applied here.
    ChangeState(StateNormal, StateOver);
    SetBlendK(+1);
    DisableButton(element.GetValueAs<bool>("disabled"));
    // The base Load runs last, after the state and disabled flag are set.
    CWidget::Load(element, templates);
}

} // namespace zq::gui
