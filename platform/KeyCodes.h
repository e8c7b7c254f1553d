#pragma once
// The runtime's key codes (8 Backspace, 9 Tab, 13 Enter, 16-18 Shift/Ctrl/Alt, 27 Escape, 32 Space,
// 33/34 Page Up/Down, 35 End, 36 Home, 37-40 arrows, 45 Insert, 46 Delete, 48-57 digits, 65-90
// letters, 96-111 keypad, 112-123 F1-F12, 186-192 and 219-222 punctuation, 192 the backquote key),
// taken from the physical key so they do not depend on the keyboard layout.
#include <cstdint>

namespace zvp {

namespace key {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18, CapsLock = 20,
              Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Backquote = 192;
}  // namespace key

// SDL scancode to runtime key code; 0 for keys without one.
int runtimeKeyCode(int sdlScancode);
// SDL modifier bits to KeyMod bits.
uint16_t keyModsFromSdl(uint16_t sdlMods);

}  // namespace zvp
