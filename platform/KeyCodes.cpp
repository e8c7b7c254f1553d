/*
 * Translates SDL's physical key positions and modifier bits into the runtime's own numbers. Runs
 * of keys that are consecutive in both numberings are shifted by arithmetic, and the rest go
 * through a switch. Both functions keep no state and accept any value: a key without a counterpart
 * gives 0, and an unlisted modifier bit is dropped.
 */
#include "platform/KeyCodes.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>

#include "platform/Event.h"

namespace zvp {

int runtimeKeyCode(int sc) {
    // C lies two places after A, so it gives 65 + 2 = 67.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
    // SDL orders the digit row 1 to 9 and then 0, while the runtime's codes start at 0. Zero would
    // come out as 58 here, so it has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
    // The keypad is ordered in the same way: 5 gives 97 + 4 = 101, and its 0 is left to the
    // switch.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_0: return 48;
        case SDL_SCANCODE_KP_0: return 96;
        // Both Enter keys share one code, so callers cannot tell them apart; the left and right
        // Shift, Control and Alt keys below are merged likewise.
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return key::Enter;
        case SDL_SCANCODE_ESCAPE: return key::Escape;
        case SDL_SCANCODE_BACKSPACE: return key::Backspace;
        case SDL_SCANCODE_TAB: return key::Tab;
        case SDL_SCANCODE_SPACE: return key::Space;
        case SDL_SCANCODE_MINUS: return 189;
        case SDL_SCANCODE_EQUALS: return 187;
        case SDL_SCANCODE_LEFTBRACKET: return 219;
        case SDL_SCANCODE_RIGHTBRACKET: return 221;
        case SDL_SCANCODE_BACKSLASH: return 220;
        case SDL_SCANCODE_SEMICOLON: return 186;
        case SDL_SCANCODE_APOSTROPHE: return 222;
        case SDL_SCANCODE_GRAVE: return key::Backquote;
        case SDL_SCANCODE_COMMA: return 188;
        case SDL_SCANCODE_PERIOD: return 190;
        case SDL_SCANCODE_SLASH: return 191;
        case SDL_SCANCODE_CAPSLOCK: return key::CapsLock;
        case SDL_SCANCODE_PAUSE: return 19;
        case SDL_SCANCODE_INSERT: return key::Insert;
        case SDL_SCANCODE_HOME: return key::Home;
        case SDL_SCANCODE_PAGEUP: return key::PageUp;
        case SDL_SCANCODE_DELETE: return key::Delete;
        case SDL_SCANCODE_END: return key::End;
        case SDL_SCANCODE_PAGEDOWN: return key::PageDown;
        case SDL_SCANCODE_RIGHT: return key::Right;
        case SDL_SCANCODE_LEFT: return key::Left;
        case SDL_SCANCODE_DOWN: return key::Down;
        case SDL_SCANCODE_UP: return key::Up;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
        case SDL_SCANCODE_SCROLLLOCK: return 145;
        case SDL_SCANCODE_KP_MULTIPLY: return 106;
        case SDL_SCANCODE_KP_PLUS: return 107;
        case SDL_SCANCODE_KP_MINUS: return 109;
        case SDL_SCANCODE_KP_PERIOD: return 110;
        case SDL_SCANCODE_KP_DIVIDE: return 111;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return key::Shift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return key::Control;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return key::Alt;
        default: return 0;
    }
}

uint16_t keyModsFromSdl(uint16_t m) {
    uint16_t out = ModNone;
    // SDL's combined masks cover the left and the right key, so either one sets the bit.
    if (m & KMOD_SHIFT) out |= ModShift;
    if (m & KMOD_CTRL) out |= ModCtrl;
    if (m & KMOD_ALT) out |= ModAlt;
    if (m & KMOD_GUI) out |= ModGui;
    if (m & KMOD_CAPS) out |= ModCaps;
    if (m & KMOD_NUM) out |= ModNum;
    return out;
}

}  // namespace zvp
