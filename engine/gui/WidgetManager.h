#pragma once

#include "engine/gui/BaseWindow.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"
#include "engine/platform/win/Message.h"

#include <cstdint>

namespace zq::graphics {
class CRenderer;
}

namespace zq::gui {

// Key codes the widgets receive: digits and letters keep their virtual-key codes, the special keys
// below are mapped, every other key is ZQ_NONE.
enum EngineKeyCode : int {
    ZQ_NONE = 0,
    ZQ_LEFT = 10000,
    ZQ_RIGHT,
    ZQ_UP,
    ZQ_DOWN,
    ZQ_HOME,
    ZQ_END,
    ZQ_PGUP,
    ZQ_PGDOWN,
    ZQ_INSERT,
    ZQ_DELETE,
    ZQ_SPACE,
    ZQ_BACK,
    ZQ_RETURN,
    ZQ_TAB,
    ZQ_ESC,
    ZQ_F1,
    ZQ_F2,
    ZQ_F3,
    ZQ_F4,
    ZQ_F5,
    ZQ_F6,
    ZQ_F7,
    ZQ_F8,
    ZQ_F9,
    ZQ_F10,
    ZQ_F11,
    ZQ_F12,
    ZQ_OEM_2,
};

// Two 16-bit values as a point, each sign-extended.
inline misc::Vector<int> ShortPointToVector(int16_t x, int16_t y)
{
    return misc::Vector<int>(x, y);
}

// Connects the widget tree to the application: holds the main window, switches to a new one between
// frames, updates and draws it once per frame, and turns the game window's mouse and keyboard
// messages into widget events in design coordinates (every mouse event twice: a normal pass, then a
// broadcast pass). Main thread only.
class CWidgetManager {
public:
    using WindowPtr = boost::intrusive_ptr<CBaseWindow>;

    CWidgetManager() = default;
    CWidgetManager(const CWidgetManager&) = delete;
    CWidgetManager& operator=(const CWidgetManager&) = delete;

    // The window becomes the main window at the next Update.
    void SetMainWindow(const WindowPtr& window) { m_PendingWindow = window; }
    WindowPtr GetMainWindow() const { return m_MainWindow; }

    void Update();
    void Draw(graphics::CRenderer& renderer);
    // Drops the pending and the main window.
    void Reset();

    // Where the picture lies in the window's client area and the window pixels per design unit.
    void SetScreenArea(const misc::Rect<float>& area, const misc::Vector<float>& scale);
    const misc::Rect<float>& GetScreenArea() const { return m_ScreenArea; }
    const misc::Vector<float>& GetScale() const { return m_Scale; }

    void ReleaseMouseCapture();
    int GetCaptureCount() const { return m_CaptureCount; }

    // A window message of the game window; ignored while input playback runs. Its modifiers are
    // those held when its input happened, which the message carries: a quick Ctrl+A may be released
    // before the message is handled.
    void HandleMessage(const platform::Message& message);

    void OnChar(uint16_t character, unsigned modifiers, int keyData);
    void OnKeyDown(int key, unsigned modifiers, int keyData);
    void OnKeyUp(int key, unsigned modifiers, int keyData);
    void OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers);
    void OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers);
    void OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers);
    void OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers);
    void OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers);

    // Shift, Control and Alt held now, as CBaseWidget::KeyModifiers bits.
    static unsigned GetKeyboardState();
    static int TranslateVirtualKey(platform::WParam key);

    // A client position in design units, then in the main window's coordinates.
    misc::Vector<int> ScreenToGui(const misc::Vector<int>& clientPos) const;

private:
    // The main window when it takes input: present and neither disabled nor dead.
    CBaseWindow* InputWindow() const;
    // Shift, Control and Alt as the message carries them; for a mouse message Shift and Control
    // come from its key flags.
    static unsigned KeyModifiers(const platform::Message& message);
    static unsigned MouseModifiers(const platform::Message& message);
    void AddCapture(int delta);
    void HandleMouseMove(const platform::Message& message);
    // Where the widgets last saw the pointer, in the main window's coordinates.
    void NotePointer(const misc::Vector<int>& pos, unsigned modifiers);
    // When a child window went away, the window under it learns where the pointer is now: a widget
    // that was under the pointer when the child window came stays hovered otherwise.
    void OnChildWindowsClosed();
    // The move to the input window, routed then broadcast; not recorded.
    void DeliverMouseMove(const misc::Vector<int>& pos, unsigned modifiers);

    WindowPtr m_PendingWindow;
    WindowPtr m_MainWindow;
    misc::Rect<float> m_ScreenArea;
    misc::Vector<float> m_Scale{1.0f, 1.0f};
    int m_CaptureCount = 0;
    // How many child windows lay over the main window at the end of the last Update.
    int m_ChildWindows = 0;
    bool m_PointerSeen = false;
    misc::Vector<int> m_Pointer;
    unsigned m_PointerModifiers = 0;
};

} // namespace zq::gui
