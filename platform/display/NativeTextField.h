#pragma once
// A native text-input field of the device: it floats above the display list in a viewport given
// in stage pixels, keeps its own text and settings, and reports edits, focus and the soft
// keyboard to its listeners. Headless it is fed by typeText/keyDown; a windowed runtime feeds the
// focused field from its text input events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace zvp {

class Stage;

enum class NativeTextEventType : uint8_t { Change, FocusIn, FocusOut, KeyDown, KeyboardDeactivate };

struct NativeTextEvent {
    NativeTextEventType type = NativeTextEventType::Change;
    uint32_t charCode = 0;  // key down only
};

class NativeTextField {
public:
    explicit NativeTextField(bool multiline = false);
    ~NativeTextField();
    NativeTextField(const NativeTextField&) = delete;
    NativeTextField& operator=(const NativeTextField&) = delete;

    bool multiline() const { return multiline_; }
    std::string text;
    std::string fontFamily = "_sans";
    double fontSize = 12;
    uint32_t color = 0;
    bool editable = true;
    std::string textAlign = "left";
    bool autoCorrect = false;
    int maxChars = 0;  // 0: no limit
    /// Accepted characters: ranges such as "0-9", a "^" excludes what follows, "\" escapes.
    std::string restrict;
    std::string softKeyboardType = "default";
    bool displayAsPassword = false;
    bool visible = true;
    Rect viewPort;

    /// On a stage or off it (null).
    void setStage(Stage* s) { stage_ = s; }
    Stage* stage() const { return stage_; }

    /// Whether `restrict` lets the character in (with case folding for letters).
    bool accepts(uint32_t c, uint32_t* asTyped = nullptr) const;

    // ---- the user's side
    void focus();
    /// Focus loss: the field leaves and the soft keyboard closes.
    void blur();
    bool focused() const { return focused_; }
    /// Appends what the restriction and the length limit allow; one change event if anything went in.
    void typeText(const std::string& utf8);
    /// A key press: key-down event, then the backspace (8) removes the last character.
    void keyDown(uint32_t charCode);

    // ---- the runtime's side: pointer presses pick the field, text and keys go to the focused one
    /// The field that has the focus, or null.
    static NativeTextField* focusedField();
    /// A press at a stage point: focuses the visible, editable field of that stage under it (true),
    /// or takes the focus from the focused field (false).
    static bool pointerDown(const Stage* stage, float x, float y);

    ListenerId addListener(NativeTextEventType type, std::function<void(const NativeTextEvent&)> fn);
    void removeListener(ListenerId id);

private:
    void send(NativeTextEventType type, uint32_t code = 0);
    bool multiline_;
    bool focused_ = false;
    Stage* stage_ = nullptr;
    struct Listener {
        ListenerId id;
        NativeTextEventType type;
        std::function<void(const NativeTextEvent&)> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId next_ = 1;
};

}  // namespace zvp
