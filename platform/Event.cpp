/*
 * Maps each event type to a fixed name for text output; the names are string literals, so they
 * stay valid for the whole run and must not be freed.
 */
#include "platform/Event.h"

namespace zvp {

const char* eventTypeName(EventType type) {
    // There is no default case, so compilers that check switches over enums can warn when a new
    // type has no name here.
    switch (type) {
        case EventType::None:
            return "none";
        case EventType::Quit:
            return "quit";
        case EventType::Resize:
            return "resize";
        case EventType::OrientationChange:
            return "orientationChange";
        case EventType::Background:
            return "background";
        case EventType::Return:
            return "return";
        case EventType::FocusLost:
            return "focusLost";
        case EventType::FocusGained:
            return "focusGained";
        case EventType::Expose:
            return "expose";
        case EventType::KeyDown:
            return "keyDown";
        case EventType::KeyUp:
            return "keyUp";
        case EventType::TextInput:
            return "textInput";
        case EventType::MouseDown:
            return "mouseDown";
        case EventType::MouseUp:
            return "mouseUp";
        case EventType::MouseMove:
            return "mouseMove";
        case EventType::MouseWheel:
            return "mouseWheel";
        case EventType::TouchDown:
            return "touchDown";
        case EventType::TouchMove:
            return "touchMove";
        case EventType::TouchUp:
            return "touchUp";
    }
    // Reached only by a value outside the enumerators, such as 200 cast to EventType.
    return "unknown";
}

}  // namespace zvp
