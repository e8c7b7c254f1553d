/*
 * Maps one SDL event at a time to runtime events appended to the caller's vector. It keeps the
 * window and drawable sizes, which turn pointer positions from window points into drawable pixels,
 * so setSizes or resized must run before positions are right on a high-DPI screen. Two flags
 * remember whether the window is minimised and whether the app is in the background, so that
 * repeated notices give one Background and one Return. An event with no runtime counterpart leaves
 * the vector as it was.
 */
#include "platform/SdlEventTranslator.h"

#include "platform/KeyCodes.h"

namespace zvp {

// Sizes below 1 become 1, so scaleX and scaleY never divide by zero, even when a minimised window
// reports 0.
void SdlEventTranslator::setSizes(Size window, Size drawable) {
    window_ = {window.width > 0 ? window.width : 1, window.height > 0 ? window.height : 1};
    drawable_ = {drawable.width > 0 ? drawable.width : 1, drawable.height > 0 ? drawable.height : 1};
}

// Pixels per point: a window 800 points wide with a 1600 pixel drawable gives 2, so a click at x
// 100 lands on stage x 200.
float SdlEventTranslator::scaleX() const {
    return static_cast<float>(drawable_.width) / window_.width;
}
float SdlEventTranslator::scaleY() const {
    return static_cast<float>(drawable_.height) / window_.height;
}

// The sizes are stored before the comparison, so a change of the window size alone still updates
// the scale but emits nothing.
void SdlEventTranslator::resized(Size window, Size drawable, uint32_t timestamp, std::vector<Event>& out) {
    const Size before = drawable_;
    setSizes(window, drawable);
    if (drawable_ == before) return;
    Event e;
    e.type = EventType::Resize;
    e.timestampMs = timestamp;
    e.width = drawable_.width;
    e.height = drawable_.height;
    e.orientation = orientationOf(e.width, e.height);
    out.push_back(e);
    // The second event is the first with another type, so both carry the same new size and
    // orientation. Resize comes first.
    if (orientationOf(before.width, before.height) != e.orientation) {
        e.type = EventType::OrientationChange;
        out.push_back(e);
    }
}

void SdlEventTranslator::translate(const SDL_Event& s, std::vector<Event>& out) {
    Event e;
    e.timestampMs = s.common.timestamp;
    const auto button = [](uint8_t b) {
        switch (b) {
            case SDL_BUTTON_LEFT:
                return MouseButton::Left;
            case SDL_BUTTON_MIDDLE:
                return MouseButton::Middle;
            case SDL_BUTTON_RIGHT:
                return MouseButton::Right;
            case SDL_BUTTON_X1:
                return MouseButton::X1;
            case SDL_BUTTON_X2:
                return MouseButton::X2;
            default:
                return MouseButton::None;
        }
    };
    switch (s.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            e.type = EventType::Quit;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (background_) return;
            background_ = true;
            e.type = EventType::Background;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (!background_) return;
            background_ = false;
            e.type = EventType::Return;
            break;
        case SDL_WINDOWEVENT:
            switch (s.window.event) {
                // The drawable size is worked out with the old scale, before resized stores the
                // new sizes: at scale 2, an event of 1000 x 500 gives a drawable of 2000 x 1000.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Without a window to ask, the event's size stands for both sizes.
                    resized({s.window.data1, s.window.data2},
                            {static_cast<int>(s.window.data1 * scaleX()),
                             static_cast<int>(s.window.data2 * scaleY())},
                            s.common.timestamp, out);
                    return;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Minimising may bring both MINIMIZED and HIDDEN; the flag lets only the first
                    // through.
                    if (minimised_) return;
                    minimised_ = true;
                    e.type = EventType::Background;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // A window shown for the first time was not minimised, so it causes no Return.
                    if (!minimised_) return;
                    minimised_ = false;
                    e.type = EventType::Return;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    e.type = EventType::FocusLost;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    e.type = EventType::FocusGained;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    e.type = EventType::Expose;
                    break;
                default:
                    return;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.type = s.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            e.scancode = s.key.keysym.scancode;
            e.sdlKey = s.key.keysym.sym;
            // Looked up from the scancode, the key's physical position, and not from the layout's
            // symbol, which sdlKey keeps.
            e.keyCode = runtimeKeyCode(s.key.keysym.scancode);
            e.mods = keyModsFromSdl(s.key.keysym.mod);
            e.repeat = s.key.repeat != 0;
            break;
        case SDL_TEXTINPUT:
            e.type = EventType::TextInput;
            e.text = s.text.text;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.type = s.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
            e.button = button(s.button.button);
            e.clicks = s.button.clicks;
            e.mods = keyModsFromSdl(static_cast<uint16_t>(SDL_GetModState()));  // Shift extends a text selection
            e.x = s.button.x * scaleX();
            e.y = s.button.y * scaleY();
            break;
        case SDL_MOUSEMOTION:
            e.type = EventType::MouseMove;
            e.x = s.motion.x * scaleX();
            e.y = s.motion.y * scaleY();
            e.dx = s.motion.xrel * scaleX();
            e.dy = s.motion.yrel * scaleY();
            // SDL's bit mask of the buttons held during the motion, passed on unchanged.
            e.buttons = s.motion.state;
            break;
        case SDL_MOUSEWHEEL: {
            e.type = EventType::MouseWheel;
            // SDL marks the wheel as flipped when the system reverses scrolling; multiplying by -1
            // undoes that for both axes.
            const float flip = s.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.wheelX = s.wheel.preciseX * flip;
            e.wheelY = s.wheel.preciseY * flip;
            e.x = s.wheel.mouseX * scaleX();
            e.y = s.wheel.mouseY * scaleY();
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            e.type = s.type == SDL_FINGERDOWN ? EventType::TouchDown
                     : s.type == SDL_FINGERUP ? EventType::TouchUp
                                              : EventType::TouchMove;
            e.touchId = s.tfinger.fingerId;
            // Finger positions come normalised to the window.
            e.x = s.tfinger.x * drawable_.width;
            // No scaleY here: 0.5 on a drawable 1080 high is already pixel 540.
            e.y = s.tfinger.y * drawable_.height;
            e.dx = s.tfinger.dx * drawable_.width;
            e.dy = s.tfinger.dy * drawable_.height;
            e.pressure = s.tfinger.pressure;
            break;
        default:
            return;  // the wake-up event (posted work) and the rest carry nothing for the game
    }
    // Reached only by cases that set a type; the others have returned, and a resize has appended
    // its own events.
    out.push_back(std::move(e));
}

}  // namespace zvp
