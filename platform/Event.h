#pragma once
// One tagged event struct for everything the runtime reports: stage, app life, keys, text, mouse, touch.
#include <cstdint>
#include <string>

namespace zvp {

enum class EventType : uint8_t {
    None,
    Quit,               // the platform or the user asks the app to close
    Resize,             // stage size changed: width, height (pixels)
    OrientationChange,  // landscape <-> portrait: orientation, width, height
    Background,         // minimised or sent to the background
    Return,             // restored or back in the foreground
    FocusLost,
    FocusGained,
    Expose,   // the window's picture was lost (uncovered, or damaged) and must be drawn again
    KeyDown,  // keyCode, sdlKey, scancode, mods, repeat
    KeyUp,
    TextInput,  // text (UTF-8)
    MouseDown,  // button, x, y, clicks
    MouseUp,
    MouseMove,   // x, y, dx, dy, buttons
    MouseWheel,  // wheelX, wheelY (positive = away from the user / right), x, y
    TouchDown,   // touchId, x, y (stage pixels), pressure
    TouchMove,   // touchId, x, y, dx, dy
    TouchUp,     // touchId, x, y
};

enum class Orientation : uint8_t { Landscape, Portrait };

// A square stage counts as landscape.
inline Orientation orientationOf(int width, int height) {
    return width < height ? Orientation::Portrait : Orientation::Landscape;
}

enum class MouseButton : uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

// Modifier bits of key and pointer events.
enum KeyMod : uint16_t {
    ModNone = 0,
    ModShift = 1 << 0,
    ModCtrl = 1 << 1,
    ModAlt = 1 << 2,
    ModGui = 1 << 3,
    ModCaps = 1 << 4,
    ModNum = 1 << 5,
};

struct Event {
    EventType type = EventType::None;
    uint32_t timestampMs = 0;

    // Resize, OrientationChange
    int width = 0;
    int height = 0;
    Orientation orientation = Orientation::Landscape;

    // KeyDown, KeyUp: keyCode is the runtime's key code (13 Enter, 38 Up, 65 'A', 192 backquote...),
    // sdlKey and scancode the platform's own.
    int keyCode = 0;
    int32_t sdlKey = 0;
    int scancode = 0;
    uint16_t mods = ModNone;
    bool repeat = false;

    // TextInput
    std::string text;

    // Mouse and touch, in stage pixels
    float x = 0;
    float y = 0;
    float dx = 0;
    float dy = 0;
    MouseButton button = MouseButton::None;
    uint32_t buttons = 0;  // bit (1 << (button - 1)) per held button, for MouseMove
    int clicks = 0;
    float wheelX = 0;
    float wheelY = 0;
    int64_t touchId = 0;
    float pressure = 0;

    bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
    bool isMouse() const { return type >= EventType::MouseDown && type <= EventType::MouseWheel; }
    bool isTouch() const { return type >= EventType::TouchDown && type <= EventType::TouchUp; }
};

const char* eventTypeName(EventType type);

}  // namespace zvp
