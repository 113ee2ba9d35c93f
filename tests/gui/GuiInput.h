#pragma once

// A user at the keyboard and mouse: SDL events through the platform's translation into window
// messages, handed to a widget manager as the message pump would. Client pixels equal design units
// (screen area at the origin, scale 1) unless the test sets the manager up otherwise. The modifiers
// held are in the events alone: the keyboard's live state says nothing is held, as it does once a
// quick Ctrl+A is let go before its messages are handled.

#include "engine/gui/WidgetManager.h"
#include "engine/platform/win/EventTranslation.h"
#include "engine/platform/win/Messages.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace guitest {

class UserInput {
public:
    explicit UserInput(zq::gui::CWidgetManager& manager) : m_Manager(manager)
    {
        m_State.clientSize = zq::misc::Vector<int>(1024, 768);
        SDL_SetModState(KMOD_NONE);
    }

    void Move(int x, int y)
    {
        m_X = x;
        m_Y = y;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = m_State.mouseButtons;
        Send(e);
    }
    // clicks 2 is the second click of a double click.
    void Press(int sdlButton = SDL_BUTTON_LEFT, int clicks = 1) { Button(SDL_MOUSEBUTTONDOWN, sdlButton, clicks); }
    void Release(int sdlButton = SDL_BUTTON_LEFT) { Button(SDL_MOUSEBUTTONUP, sdlButton, 1); }
    void Click(int x, int y, int sdlButton = SDL_BUTTON_LEFT)
    {
        Move(x, y);
        Press(sdlButton);
        Release(sdlButton);
    }
    void DoubleClick(int x, int y)
    {
        Click(x, y);
        Press(SDL_BUTTON_LEFT, 2);
        Release();
    }
    // Positive notches turn away from the user.
    void Wheel(int notches)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.mouseX = m_X;
        e.wheel.mouseY = m_Y;
        Send(e);
    }
    // A key pressed and released with the modifiers (KMOD_ bits) held.
    void Key(SDL_Keycode key, uint16_t modifiers = KMOD_NONE)
    {
        SetModifiers(modifiers);
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            e.key.keysym.mod = modifiers;
            Send(e);
        }
        SetModifiers(KMOD_NONE);
    }
    // Text typed (UTF-8), as the text input events bring it.
    void Type(const std::string& utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
        Send(e);
    }
    void SetModifiers(uint16_t modifiers) { m_State.modifiers = modifiers; }

private:
    void Button(uint32_t type, int sdlButton, int clicks)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = static_cast<uint8_t>(sdlButton);
        e.button.clicks = static_cast<uint8_t>(clicks);
        e.button.x = m_X;
        e.button.y = m_Y;
        if (type == SDL_MOUSEBUTTONDOWN)
            m_State.mouseButtons |= SDL_BUTTON(sdlButton);
        else
            m_State.mouseButtons &= ~SDL_BUTTON(sdlButton);
        Send(e);
    }

    void Send(const SDL_Event& e)
    {
        for (const zq::platform::Message& m : zq::platform::TranslateSdlEvent(e, m_State)) {
            if (m.msg == zq::platform::WM_KEYDOWN || m.msg == zq::platform::WM_SYSKEYDOWN)
                m_State.lastKeyLParam = m.lParam;
            m_Manager.HandleMessage(m);
        }
    }

    zq::gui::CWidgetManager& m_Manager;
    zq::platform::InputState m_State;
    int m_X = 0;
    int m_Y = 0;
};

} // namespace guitest
