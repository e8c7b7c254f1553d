#pragma once
// The stage: the root of the classic display list. It turns raw pointer input (mouse buttons and
// moves, the wheel, touch points) into display events on the object under the pointer: clicks
// when press and release land on the same object, roll over and out as the pointer crosses
// objects, taps for short touches that stay put.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace zvp {

/// A key-down on the stage; a listener that consumes it hides it from the listeners after it.
struct KeyEvent {
    int keyCode = 0;
    uint16_t mods = 0;
    bool consumed = false;
    void stopImmediatePropagation() { consumed = true; }
};

class Stage : public Container {
public:
    Stage(int width = 1024, int height = 768) : width_(width), height_(height) {}
    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    void setSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    bool hitsLocal(Point) const override { return true; }
    /// The runtime's resize and orientation events; each tells its listener.
    void resize(int w, int h) {
        setSize(w, h);
        if (onResize) onResize();
    }
    void changeOrientation() {
        if (onOrientationChange) onOrientationChange();
    }
    std::function<void()> onResize;
    std::function<void()> onOrientationChange;
    /// The runtime's throttle event: the app is hidden or minimised ("throttle", with the frame rate
    /// it is drawn at meanwhile) or visible again ("resume", with the frame rate of the frame clock).
    void throttle(const std::string& state, double targetFrameRate) {
        if (onThrottle) onThrottle(state, targetFrameRate);
    }
    std::function<void(const std::string& state, double targetFrameRate)> onThrottle;

    void mouseMove(float x, float y);
    void mouseDown(float x, float y);
    void mouseUp(float x, float y);
    void mouseWheel(float x, float y, int delta);
    void touchBegin(int id, float x, float y, bool primary);
    void touchMove(int id, float x, float y);
    void touchEnd(int id, float x, float y);

    /// Where the mouse was last seen, in stage pixels.
    Point mousePosition() const { return mouse_; }
    /// Keyboard: key-down listeners in the order they came; the focused text field takes typed
    /// text (and Backspace) when it is editable, refusing its refused characters.
    ListenerId addKeyDownListener(std::function<void(KeyEvent&)> fn);
    void removeKeyDownListener(ListenerId id);
    /// Gives whether a listener consumed the key.
    bool keyDown(int keyCode, uint16_t mods = 0);
    void textInput(const std::string& utf8);
    TextField* focus() const { return focus_.lock().get(); }
    void setFocus(const std::shared_ptr<TextField>& field);
    /// Told of every focus change (the field that lost it, the one that has it; either may be null).
    ListenerId addFocusListener(std::function<void(TextField* lost, TextField* gained)> fn);
    void removeFocusListener(ListenerId id);

    /// The app was sent to the background (false) or brought back (true); listeners added or
    /// removed while they are told take effect from the next change.
    ListenerId addActivityListener(std::function<void(bool active)> fn);
    void removeActivityListener(ListenerId id);
    void setActive(bool active);
    bool active() const { return active_; }

    /// The runtime's display-frame event: listeners run once per frame of the runtime, whether or not
    /// the frame is drawn (a frame that would show nothing new is not).
    ListenerId addFrameListener(std::function<void()> fn);
    void removeFrameListener(ListenerId id);
    void enterFrame();

    /// Whether the pointer is over an object that shows the hand cursor.
    bool handCursor() const { return hand_; }
    /// The object under the mouse (null when none or the stage itself).
    DisplayObject* overObject() const { return over_.lock().get(); }

private:
    void send(DisplayObject* target, PointerEventType type, float x, float y, int delta = 0, int touchId = 0,
              bool primary = true);
    void rollTo(std::weak_ptr<DisplayObject>& over, DisplayObject* now, bool touch, float x, float y, int id);
    DisplayObject* pick(float x, float y);
    void updateHand();

    int width_, height_;
    bool buttonDown_ = false;
    bool hand_ = false;
    Point mouse_;
    std::weak_ptr<DisplayObject> over_;
    std::weak_ptr<DisplayObject> pressed_;
    struct Touch {
        std::weak_ptr<DisplayObject> over;
        std::weak_ptr<DisplayObject> began;
        float x0 = 0, y0 = 0;
        bool primary = true;
        bool moved = false;
    };
    std::map<int, Touch> touches_;
    std::weak_ptr<TextField> focus_;
    ListenerId nextKeyListener_ = 1;
    std::vector<std::pair<ListenerId, std::function<void(KeyEvent&)>>> keyListeners_;
    std::vector<std::pair<ListenerId, std::function<void(TextField*, TextField*)>>> focusListeners_;
    std::vector<std::pair<ListenerId, std::function<void()>>> frameListeners_;
    std::vector<std::pair<ListenerId, std::function<void(bool)>>> activityListeners_;
    bool active_ = true;
};

}  // namespace zvp
