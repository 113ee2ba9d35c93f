// CApplication: the frame tick, the render and the message handling.
#include "engine/core/Application.h"

#include "engine/core/FrameLimiter.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "engine/core/SystemIntegration.h"
#include "engine/core/ThreadHelpers.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/WidgetManager.h"
#include "engine/lua/Lua.h"
#include "engine/media/Flash.h"
#include "engine/media/VideoPlayer.h"
#include "engine/misc/CallScope.h"
#include "engine/platform/win/KeyboardState.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/VirtualKeys.h"
#include "engine/sound/AudioManager.h"

namespace zq::core {

void CApplication::Tick()
{
    if (m_ShutDown)
        return;
    if (!IsActive()) {
        ThreadSleep(50);
        // Loading goes on in the background, one step per 50 ms.
        if (m_State != StateLoading && m_State != StateLoadingInactive)
            return;
    }
    CFrameLimiter::Instance().Wait();
    {
        // A frame step is a running call: what its handlers let go of is deleted when it ends.
        const misc::CFrameScope step;
        replay::CPlayback::Instance().Step(*m_WidgetManager);
        lua::CLua::StepGarbageCollectors();
        m_WidgetManager->Update();
        CTimeManager::Instance().Update();
        CAudioManager::Instance().Update();
        CTextureManager::Instance().UpdatePreloading();
        Update();

        if (m_SystemIntegration) {
            misc::Vector<int> mouse;
            m_SystemIntegration->GetMousePos(mouse);
            m_SystemIntegration->ScreenToClientPoint(mouse);
            misc::Rect<int> client;
            m_SystemIntegration->GetClientArea(client);
            if (client.IsContains(mouse))
                gui::CCursor::Instance().UpdateShape();
        }
    }

    // After the step: the shutdown tears down what the step's deletions still reach.
    if (m_ShutdownRequested)
        DoShutdown();
}

void CApplication::Render()
{
    if (m_ShutDown || m_Minimized || !m_Renderer->BeginScene())
        return;
    // Drawing handlers run: what they let go of is deleted when the frame is drawn.
    const misc::CFrameScope drawing;
    Draw(*m_Renderer);
    replay::CPlayback::Instance().DrawIndicator(*m_Renderer);
    replay::CRecord::Instance().DrawIndicator(*m_Renderer);
    if (IsActive())
        gui::CCursor::Instance().Draw(*m_Renderer);
    DrawLetterbox();
    m_Renderer->EndScene();
}

void CApplication::DrawLetterbox()
{
    const misc::Rect<float> active = m_Renderer->GetActiveRect();
    const misc::Vector<float> scale = m_Renderer->GetScale();
    const misc::Vector<int> source = m_Renderer->GetSourceResolution();
    const float width = static_cast<float>(source.x);
    const float height = static_cast<float>(source.y);
    const graphics::Color black(0xFF000000u);
    if (active.x > 0.0f && scale.x != 0.0f) {
        const float bar = active.x / scale.x;
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(-bar, 0.0f, bar, height)), black);
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(width, 0.0f, bar, height)), black);
    } else if (active.y > 0.0f && scale.y != 0.0f) {
        const float bar = active.y / scale.y;
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.0f, -bar, width, bar)), black);
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.0f, height, width, bar)), black);
    }
}

void CApplication::FollowWindowSize()
{
    // The client area, not the message's size: that is SDL's idea, which for full screen may be
    // the size it asked for rather than the one the window has.
    misc::Rect<int> client;
    m_SystemIntegration->GetClientArea(client);
    if (client.width <= 0 || client.height <= 0 ||
        (client.width == m_Renderer->GetWidth() && client.height == m_Renderer->GetHeight()))
        return;
    diag::CLog::Instance().Print("app", diag::LogInfo, "the window was resized to %dx%d", client.width,
                                 client.height);
    m_Renderer->InitGraphics();
}

void CApplication::PauseMedia(bool pause)
{
    if (m_MediaPaused == pause)
        return;
    CAudioManager::Instance().PauseAll(pause);
    if (pause)
        graphics::CVideoPlayer::PauseActive();
    else
        graphics::CVideoPlayer::ResumeActive();
    graphics::CFlash::PauseAll(pause);
    m_MediaPaused = pause;
}

void CApplication::UpdateActiveState()
{
    const bool active = m_Focused && !m_Minimized;
    if (active == m_Active)
        return;
    m_Active = active;
    // Loading is not held up by a loss of focus; the time manager's pauses nest, so resuming what
    // was never paused is harmless.
    if (!(m_State == StateLoading && !active))
        CTimeManager::Instance().Pause(!active);
    if (active) {
        if (m_State == StateLoadingInactive)
            m_State = StateLoading;
        PauseMedia(false);
    } else {
        if (m_Renderer->IsFullscreen() && m_State == StateLoading)
            m_State = StateLoadingInactive;
        m_WidgetManager->ReleaseMouseCapture();
        if (m_SystemIntegration)
            m_SystemIntegration->ShowSystemCursor(true);
        PauseMedia(true);
    }
    OnActivate(active);
}

bool CApplication::TogglePlaybackKey(const platform::Message& message)
{
    using namespace platform;
    if (message.msg != WM_KEYDOWN || (message.wParam != 'P' && message.wParam != static_cast<WParam>(VK_F1)))
        return false;
    // Held with the key, not now: a quick Ctrl+Alt+P is let go before its message is handled.
    if (!CKeyboardState::IsModifierDown(message.modifiers, VK_MENU) ||
        !CKeyboardState::IsModifierDown(message.modifiers, VK_CONTROL))
        return false;
    replay::CPlayback& playback = replay::CPlayback::Instance();
    if (playback.IsPlaying()) {
        playback.Stop();
    } else {
        // Started even when the file is missing or bad: it then stops at its first step. A missing
        // file leaves the events held, which play again; with none held the key plays nothing, and
        // the log says why (a game folder as built has no replay).
        if (!playback.LoadEvents(L"replay") && playback.GetEventCount() == 0) {
            std::wstring folder;
            GetCurrentDirectoryPath(folder);
            diag::CLog::Instance().PrintW("app", diag::LogWarning,
                                          L"nothing to replay: no readable file \"replay\" in %ls", folder.c_str());
        }
        playback.Start();
    }
    return true;
}

platform::LResult CApplication::HandleMessage()
{
    // Handling a message is a running call: what its handlers let go of is deleted when it ends.
    const misc::CFrameScope handling;
    return OnMessage();
}

platform::LResult CApplication::OnMessage()
{
    using namespace platform;
    if (!m_SystemIntegration)
        return 0;
    if (m_ShutDown)
        return m_SystemIntegration->DefaultMessageHandler();
    // Copied: handling may dispatch other messages, whose records come and go above this one.
    const Message message = m_SystemIntegration->GetCurrentMessage();
    switch (message.msg) {
    case WM_SIZE: {
        const bool minimized = message.wParam == SIZE_MINIMIZED;
        if (minimized != m_Minimized) {
            m_Minimized = minimized;
            PauseMedia(minimized);
        }
        UpdateActiveState();
        if (!minimized)
            FollowWindowSize();
        break;
    }
    case WM_CLOSE:
    case WM_QUIT:
    case WM_ENDSESSION:
        Stop();
        break;
    case WM_ACTIVATEAPP:
        m_Focused = message.wParam != 0;
        UpdateActiveState();
        break;
    case WM_SETCURSOR:
        gui::CCursor::Instance().Update();
        break;
    default:
        if (TogglePlaybackKey(message)) {
            m_SystemIntegration->GetCurrentMessage().result = 1;
            return 1;
        }
        break;
    }
    if (IsActive())
        m_WidgetManager->HandleMessage(message);
    return m_SystemIntegration->DefaultMessageHandler();
}

} // namespace zq::core
