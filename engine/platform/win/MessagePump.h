#pragma once

#include "engine/platform/win/EventTranslation.h"
#include "engine/platform/win/Message.h"
#include "engine/platform/win/MessageStack.h"
#include "engine/platform/sys/StopSignals.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zq::platform {

// The thread's message queue and dispatcher: SDL events become window messages (TranslateSdlEvent)
// in a queue that posted messages share; dispatching calls the one window procedure with the
// message's record on the current-message stack. Main thread only.
class CMessagePump
{
public:
    // The window procedure of every window. It reads the message from GetCurrentMessage, may store
    // a result there (DefaultMessageHandler does), and returns the message's result.
    using WindowProc = std::function<LResult(CMessagePump& pump)>;
    // Polled each time the pump reads SDL events; may post messages (a second program instance
    // asking to be brought to the front, for example).
    using EventSource = std::function<void(CMessagePump& pump)>;

    CMessagePump();

    // Without a procedure every message gets the default processing.
    void SetWindowProc(WindowProc proc) { m_Proc = std::move(proc); }
    // The window a quit request from the system (SDL_QUIT, and a SIGHUP or SIGQUIT: see
    // CSignalsAsClose) is addressed to.
    void SetMainWindow(WindowHandle window) { m_MainWindow = window; }
    WindowHandle GetMainWindow() const { return m_MainWindow; }
    void AddEventSource(EventSource source);

    // Appends a message to the queue (PostMessage). Posted and sent messages carry the modifiers
    // held as of the events read so far.
    void PostMessage(WindowHandle window, uint32_t msg, WParam wParam, LParam lParam);

    // The oldest queued message; when the queue is empty, pending SDL events are read and the
    // sources polled first. Removes it when asked. False when there is none (PeekMessage).
    bool PeekMessage(Message& out, bool remove);

    // Reads every pending SDL event into the queue and polls the sources. SDL events are read only
    // while SDL's event subsystem is initialised; a SIGHUP noted meanwhile is queued as SDL_QUIT is.
    void PumpEvents();

    std::size_t GetQueueLength() const { return m_Queue.size(); }

    // Calls the window procedure with the message's record on top of the current-message stack and
    // returns its result (DispatchMessage).
    LResult DispatchMessage(const Message& message);
    // Dispatches at once, bypassing the queue (SendMessage).
    LResult SendMessage(WindowHandle window, uint32_t msg, WParam wParam, LParam lParam);

    // The record of the message being handled (the innermost when handling nests); a blank record
    // outside any dispatch.
    Message& GetCurrentMessage() { return m_Stack.Top(); }
    std::size_t GetDispatchDepth() const { return m_Stack.Depth(); }

    // The default processing of the current message (DefWindowProc); the result is stored in its
    // record and returned. Alt+F4 asks for WM_SYSCOMMAND SC_CLOSE, which sends WM_CLOSE; the
    // SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE commands act on the window. WM_CLOSE does not destroy
    // the window: the program ends its loop and destroys its window itself.
    LResult DefaultMessageHandler();

    // A message number for the name, the same for the same name for the whole process, from
    // kFirstRegisteredMessage upwards (RegisterWindowMessage); 0 for an empty name or when the
    // numbers have run out.
    static uint32_t RegisterMessage(const std::wstring& name);

    // A message loop for a program or a modal window. Until quit is set: dispatches the queued
    // messages, checking stop before each one and leaving when it is set, then runs one frame once
    // the queue is empty. Loops nest: a frame or a handler may run another; quit ends the innermost,
    // stop every one. A quit set when a loop begins is the enclosing loop's: the loop starts with it
    // clear and leaves it as it found it, so that the enclosing loop ends next.
    void RunLoop(const bool& stop, bool& quit, const std::function<void()>& frame);

private:
    InputState ReadInputState(const SDL_Event& event);
    void QueueSdlEvent(const SDL_Event& event);

    // A closed terminal or its quit key closes the program as SIGTERM does, whether or not SDL reads
    // events.
    CSignalsAsClose m_CloseSignals;
    std::deque<Message> m_Queue;
    CMessageStack m_Stack;
    WindowProc m_Proc;
    std::vector<EventSource> m_Sources;
    WindowHandle m_MainWindow = 0;
    // Kept from the events in their order, since SDL's live state is that after the last event read.
    uint16_t m_Modifiers = 0;
    uint32_t m_MouseButtons = 0;
    LParam m_LastKeyLParam = 0;
    // Each window's client size, read once for the events of one pump: in full screen it may be a
    // round trip to the display server, and a moving mouse sends hundreds of events. A window event
    // of the window reads it again.
    std::vector<std::pair<WindowHandle, misc::Vector<int>>> m_PumpClientSizes;
};

} // namespace zq::platform
