#include "game/Branch.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/ImageBuffer.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cstdint>

namespace tavo {

namespace {

const char* kChannel = "game";

std::vector<std::string> StandardLogos()
{
    std::vector<std::string> logos;
    for (int i = 1; i <= 5; ++i)
        logos.push_back("branch/logo" + std::to_string(i) + ".jpg");
    return logos;
}

// The design resolution the logos are centred on.
zq::misc::Vector<int> DesignSize()
{
    if (zq::core::g_Application && zq::core::g_Application->GetRenderer())
        return zq::core::g_Application->GetRenderer()->GetSourceResolution();
    return zq::misc::Vector<int>(1024, 768);
}

float Now()
{
    return static_cast<float>(zq::core::CTimeManager::Instance().GetTime());
}

// Opacity over the slide's life: up during the fade time, full, down during the last fade time.
int Opacity(float elapsed, int displayTime, int fadeTime)
{
    double a = 255;
    if (elapsed < fadeTime)
        a = elapsed * 255.0 / fadeTime;
    else if (elapsed > displayTime - fadeTime)
        a = 255 - (elapsed - (displayTime - fadeTime)) * 255.0 / fadeTime;
    return std::clamp(static_cast<int>(a), 0, 255);
}

} // namespace

CBranch::CBranch() : CBranch(StandardLogos()) {}

CBranch::CBranch(const std::vector<std::string>& logos)
    : CWidget(Id("branch"), 1, BroadcastOnMouseDown),
      m_Image(new zq::gui::CImageWidget(zq::graphics::CImage(), Id(), 0, 0))
{
    for (const std::string& logo : logos)
        AddSlide(logo);
    AddWidget(m_Image);
    ShowCurrentSlide();
}

CBranch::~CBranch() = default;

void CBranch::AddSlide(const std::string& path)
{
    namespace imagelib = zq::misc::imagelib;
    uint32_t width = 0, height = 0;
    // Slivers are not logos; missing files are simply not shown.
    if (!imagelib::GetImageFileInfo(path.c_str(), width, height) || width <= 2 || height <= 2)
        return;
    // The whole picture is copied into the surface: a failed decode, or a picture of another size
    // than its header said, would be read out of bounds.
    imagelib::ImageBuffer pixels;
    if (!imagelib::LoadImageFile(path.c_str(), pixels) || pixels.width != width || pixels.height != height ||
        width > UINT16_MAX || height > UINT16_MAX) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning, "logo '%s' skipped: not decoded whole",
                                         path.c_str());
        return;
    }
    zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(
        static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    if (!surface || !surface->Upload(pixels.pixels)) {
        zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogWarning, "logo '%s' skipped: no texture",
                                         path.c_str());
        return;
    }
    SlideTiming& slide = m_Slides.emplace_back();
    slide.surface = surface;
    slide.texture = zq::graphics::CTexture(surface);
    slide.image = zq::graphics::CImage(&slide.texture);
    slide.displayTime = kDisplayTime;
    slide.fadeTime = kFadeTime;
}

void CBranch::ShowCurrentSlide()
{
    while (!m_Slides.empty()) {
        const SlideTiming& slide = m_Slides.front();
        m_Image->SetImage(slide.image);
        m_Image->SetColor(zq::graphics::Color(0x00FFFFFFu));
        if (slide.image.GetTexture() && slide.image.GetTexture()->GetWidth() >= 3)
            break;
        m_Slides.pop_front();
    }
    // The picture of a dropped slide is gone with it.
    if (m_Slides.empty()) {
        m_Image->SetImage(zq::graphics::CImage());
        return;
    }
    const zq::graphics::CTexture* texture = m_Slides.front().image.GetTexture();
    const float width = static_cast<float>(texture->GetWidth());
    const float height = static_cast<float>(texture->GetHeight());
    m_Image->SetSize(width, height);
    const zq::misc::Vector<int> design = DesignSize();
    m_Image->SetOffset((design.x - width) / 2, (design.y - height) / 2);
    m_StartTime = Now();
}

void CBranch::Finish()
{
    m_Image->SetColor(zq::graphics::Color(0u));
    m_Finished = true;
}

void CBranch::DoUpdate()
{
    CWidget::DoUpdate();
    if (m_Finished)
        return;
    if (m_Slides.empty()) {
        Finish();
        return;
    }
    const float elapsed = Now() - m_StartTime;
    const SlideTiming& slide = m_Slides.front();
    if (elapsed >= slide.displayTime) {
        m_Slides.pop_front();
        ShowCurrentSlide();
        return;
    }
    const uint32_t a = static_cast<uint32_t>(Opacity(elapsed, slide.displayTime, slide.fadeTime));
    m_Image->SetColor(zq::graphics::Color(a << 24 | 0xFFFFFFu));
}

bool CBranch::OnMouseDown(const zq::misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    if (CWidget::OnMouseDown(pos, button, modifiers, broadcast))
        return true;
    // Every press comes twice, in the normal and the broadcast pass; only the broadcast pass, which
    // reaches the slideshow wherever the press is, skips, so that one press skips one logo.
    if (!broadcast)
        return true;
    if (m_Slides.empty()) {
        Finish();
    } else {
        m_Slides.pop_front();
        ShowCurrentSlide();
    }
    return true;
}

void CBranch::DoDraw(zq::graphics::CRenderer& renderer)
{
    // The loading window is transparent while the logos show; they must not be.
    if (!m_Finished)
        renderer.SetColor(zq::graphics::Color(0xFFFFFFFFu));
    CWidget::DoDraw(renderer);
}

void CBranch::SetParentWidget(zq::gui::CBaseWidget* parent)
{
    CWidget::SetParentWidget(parent);
    if (!parent)
        return;
    SetOffset(0, 0);
    SetSize(parent->GetSize().x, parent->GetSize().y);
}

} // namespace tavo
