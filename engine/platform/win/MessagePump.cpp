/*
 * Turns SDL events into window messages and dispatches them. PumpEvents polls SDL, and
 * QueueSdlEvent first updates the tracked modifiers and mouse buttons from each event itself. It
 * then snapshots that state, with the window's position and cached client size, through
 * ReadInputState, and queues the translated messages. Posted messages share the same deque.
 * Because PeekMessage reads new events only when the deque is empty, everything already queued is
 * handed out first. DispatchMessage pushes a record so that the procedure and
 * DefaultMessageHandler work on the current message; SendMessage and nested RunLoop calls re-enter
 * it.
 */
#include "engine/platform/win/MessagePump.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/Clock.h"
#include "engine/platform/win/Messages.h"
#include "engine/platform/win/PlatformWindow.h"
#include "engine/platform/win/VirtualKeys.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace zq::platform {

namespace {

// Returns 0 for events without a window, such as SDL_QUIT, so that ReadInputState then skips every
// window query.
WindowHandle EventWindow(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    default:
        return 0;
    }
}

} // namespace

// Seeded from SDL's live state so that messages posted before the first key event still carry the
// modifiers held.
CMessagePump::CMessagePump() : m_Modifiers(static_cast<uint16_t>(SDL_GetModState()))
{
}

void CMessagePump::AddEventSource(EventSource source)
{
    // Empty functions are dropped, so PumpEvents never calls an empty std::function, which would
    // throw.
    if (source)
        m_Sources.push_back(std::move(source));
}

void CMessagePump::PostMessage(WindowHandle window, uint32_t msg, WParam wParam, LParam lParam)
{
    Message m;
    m.window = window;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Clock::TickCount();
    m.modifiers = m_Modifiers;
    m_Queue.push_back(m);
}

bool CMessagePump::PeekMessage(Message& out, bool remove)
{
    // The queue refills only when empty, so a message posted behind earlier events stays behind
    // them.
    if (m_Queue.empty())
        PumpEvents();
    if (m_Queue.empty())
        return false;
    out = m_Queue.front();
    if (remove)
        m_Queue.pop_front();
    return true;
}

void CMessagePump::PumpEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            QueueSdlEvent(event);
        // Cleared after the drain, so cached client sizes are reused only within one pump and read
        // fresh on the next.
        m_PumpClientSizes.clear();
    }
    // Queued after the SDL events of this pump. It is still checked when SDL's event subsystem is
    // not initialised.
    if (CSignalsAsClose::TakeClose())
        PostMessage(m_MainWindow, WM_QUIT, 0, 0);
    // A source may add another source; index so that the loop survives the vector growing.
    for (std::size_t i = 0; i < m_Sources.size(); ++i) {
        // Copied, because a source that adds a source may reallocate the vector and invalidate a
        // reference to the element.
        EventSource source = m_Sources[i];
        source(*this);
    }
}

InputState CMessagePump::ReadInputState(const SDL_Event& event)
{
    InputState state;
    state.modifiers = m_Modifiers;
    state.mouseButtons = m_MouseButtons;
    state.mainWindow = m_MainWindow;
    state.lastKeyLParam = m_LastKeyLParam;
    const WindowHandle id = EventWindow(event);
    // An id of 0, or a window already gone, leaves the position and size at their defaults and
    // maximized false.
    SDL_Window* window = id != 0 ? SDL_GetWindowFromID(id) : nullptr;
    if (window) {
        SDL_GetWindowPosition(window, &state.windowPosition.x, &state.windowPosition.y);
        auto known = std::find_if(m_PumpClientSizes.begin(), m_PumpClientSizes.end(),
                                  [id](const auto& entry) { return entry.first == id; });
        // Any window event rereads its window's size. Example: a burst of motion events for one
        // window reads the size once, and a resize in the same burst reads it again.
        if (known != m_PumpClientSizes.end() && event.type == SDL_WINDOWEVENT) {
            m_PumpClientSizes.erase(known);
            known = m_PumpClientSizes.end();
        }
        if (known == m_PumpClientSizes.end()) {
            m_PumpClientSizes.emplace_back(id, CPlatformWindow::GetRealClientSize(window));
            known = std::prev(m_PumpClientSizes.end());
        }
        state.clientSize = known->second;
        state.maximized = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    }
    return state;
}

void CMessagePump::QueueSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        m_Modifiers = event.key.keysym.mod;
        break;
    case SDL_MOUSEMOTION:
        // A motion event carries the full button mask, while button events change one bit: the
        // right button, SDL button 3, is SDL_BUTTON(3) = 4.
        m_MouseButtons = event.motion.state;
        break;
    case SDL_MOUSEBUTTONDOWN:
        m_MouseButtons |= SDL_BUTTON(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        m_MouseButtons &= ~SDL_BUTTON(event.button.button);
        break;
    case SDL_WINDOWEVENT:
        // Keys pressed or released while another program had the focus sent no events to us.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            m_Modifiers = static_cast<uint16_t>(SDL_GetModState());
        break;
    default:
        break;
    }
    // Every message made from one event gets the same time.
    const uint32_t now = Clock::TickCount();
    for (Message& m : TranslateSdlEvent(event, ReadInputState(event))) {
        // Only key downs are remembered, for the typed characters that follow to copy.
        if (m.msg == WM_KEYDOWN || m.msg == WM_SYSKEYDOWN)
            m_LastKeyLParam = m.lParam;
        m.time = now;
        m_Queue.push_back(m);
    }
}

LResult CMessagePump::DispatchMessage(const Message& message)
{
    Message& record = m_Stack.Push(message);
    // The procedure's return value becomes the result, whatever it stored in the record.
    const LResult result = m_Proc ? m_Proc(*this) : DefaultMessageHandler();
    record.result = result;
    m_Stack.Pop();
    return result;
}

LResult CMessagePump::SendMessage(WindowHandle window, uint32_t msg, WParam wParam, LParam lParam)
{
    Message m;
    m.window = window;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Clock::TickCount();
    m.modifiers = m_Modifiers;
    return DispatchMessage(m);
}

LResult CMessagePump::DefaultMessageHandler()
{
    // Outside any dispatch there is no record to write, so the result is 0.
    if (m_Stack.IsEmpty())
        return 0;
    // Copied: handling may send messages, and the record is read again only to store the result.
    const Message m = m_Stack.Top();
    LResult result = 0;
    switch (m.msg) {
    case WM_SYSKEYDOWN:
        // Posted rather than handled here, so the close command runs after the current handler
        // returns.
        if (m.wParam == static_cast<WParam>(VK_F4) && (static_cast<uint32_t>(m.lParam) & KF_ALTDOWN_BIT))
            PostMessage(m.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case WM_SYSCOMMAND: {
        SDL_Window* window = m.window != 0 ? SDL_GetWindowFromID(m.window) : nullptr;
        // The low four bits are cleared before comparing, so a command with flags in them still
        // matches.
        switch (m.wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent, so WM_CLOSE is handled before this default processing returns.
            SendMessage(m.window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            if (window)
                SDL_MinimizeWindow(window);
            break;
        case SC_MAXIMIZE:
            if (window)
                SDL_MaximizeWindow(window);
            break;
        case SC_RESTORE:
            if (window)
                SDL_RestoreWindow(window);
            break;
        default:
            break;
        }
        break;
    }
    case WM_QUERYENDSESSION:
        result = 1;
        break;
    default:
        break;
    }
    // Once nested sends have popped their records, Top is this message's record again.
    m_Stack.Top().result = result;
    return result;
}

uint32_t CMessagePump::RegisterMessage(const std::wstring& name)
{
    // Shared by every pump for the whole process. Numbers go in order of first registration: the
    // first name gets kFirstRegisteredMessage and the second the next number.
    static std::map<std::wstring, uint32_t> registered;
    if (name.empty())
        return 0;
    auto found = registered.find(name);
    if (found != registered.end())
        return found->second;
    const uint32_t next = kFirstRegisteredMessage + static_cast<uint32_t>(registered.size());
    // Names that get 0 are not stored, so each later request for such a name logs the error again.
    if (next > kLastRegisteredMessage) {
        diag::CLog::Instance().Print("platform", diag::LogError, "no message number left to register");
        return 0;
    }
    registered.emplace(name, next);
    return next;
}

void CMessagePump::RunLoop(const bool& stop, bool& quit, const std::function<void()>& frame)
{
    // A quit asked before this loop began is the enclosing loop's: it ends that one once this returns.
    const bool enclosingQuit = quit;
    quit = false;
    while (!quit) {
        Message m;
        // Drains until empty; each PeekMessage on an empty queue reads SDL again, so events
        // arriving meanwhile are handled in this pass.
        while (!stop && PeekMessage(m, true))
            DispatchMessage(m);
        if (stop)
            break;
        // Quit is tested only at the top of the loop. After a handler sets it, the remaining
        // queued messages are still dispatched and one more frame runs.
        if (frame)
            frame();
    }
    quit = enclosingQuit;
}

} // namespace zq::platform
