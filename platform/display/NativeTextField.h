#pragma once
// A native text-input field of the device: it floats above the display list in a viewport given
// in stage pixels, keeps its own text, caret and selection, edits them with the desktop keys
// (arrows, Home/End, Backspace/Delete, Shift to select, Ctrl+A/C/X/V through the clipboard), and
// reports edits, key-downs, focus and the soft keyboard to its listeners. Its view is a classic
// display object that the owner puts into the display list where the field should be stacked;
// the classic drawer draws text, selection, caret and focus ring at the viewport.
//
// Positions in the text are code point indices; the text itself is UTF-8.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace zvp {

class Stage;
class NativeTextField;

enum class NativeTextEventType : uint8_t { Change, FocusIn, FocusOut, KeyDown, KeyboardDeactivate };

struct NativeTextEvent {
    NativeTextEventType type = NativeTextEventType::Change;
    uint32_t charCode = 0;  // key down: the character the key types, 0 for keys that type none
    uint32_t keyCode = 0;   // key down: the runtime's key code
};

/// Text measures in a font at a pixel size. The drawer installs the real font's; until then every
/// character counts 0.6 of the pixel size.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float width(const std::string& font, float pixelSize, std::u32string_view run) const;
    virtual float lineHeight(const std::string& font, float pixelSize) const;
};

/// The classic display object that stands for a field in the display list. It draws nothing by
/// itself, takes no pointer input and adds nothing to its parent's bounds.
class NativeTextView : public DisplayObject {
public:
    NativeTextView() { mouseEnabled = false; }
    NativeTextField* field() const { return field_; }
    bool hitsLocal(Point) const override { return false; }

private:
    friend class NativeTextField;
    NativeTextField* field_ = nullptr;
};

class NativeTextField {
public:
    explicit NativeTextField(bool multiline = false);
    ~NativeTextField();
    NativeTextField(const NativeTextField&) = delete;
    NativeTextField& operator=(const NativeTextField&) = delete;

    bool multiline() const { return multiline_; }
    /// Written by the owner too; a write from outside puts the caret at the end.
    std::string text;
    std::string fontFamily = "_sans";
    double fontSize = 12;  // stage pixels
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
    /// The focus ring and the selection band.
    uint32_t focusColor = 0x3D8EF0;

    /// On a stage or off it (null).
    void setStage(Stage* s) { stage_ = s; }
    Stage* stage() const { return stage_; }
    /// The display object the owner stacks in the display list.
    const std::shared_ptr<NativeTextView>& view() const { return view_; }

    /// Whether `restrict` lets the character in (with case folding for letters).
    bool accepts(uint32_t c, uint32_t* asTyped = nullptr) const;

    // ---- text, caret and selection
    /// Replaces the text without an edit: no change event, the caret at the end.
    void setText(const std::string& t);
    size_t length() const;
    size_t caret() const;
    size_t anchor() const;
    size_t selectionBegin() const;
    size_t selectionEnd() const;
    bool hasSelection() const { return selectionBegin() != selectionEnd(); }
    std::string selectedText() const;
    /// Selects from anchor to caret (clamped to the text).
    void setSelection(size_t anchor, size_t caret);
    void selectAll();

    // ---- the user's side
    void focus();
    /// Focus loss: the field leaves and the soft keyboard closes.
    void blur();
    bool focused() const { return focused_; }
    /// Types at the caret over the selection, as far as the restriction and the length limit allow;
    /// one change event if anything changed.
    void typeText(const std::string& utf8);
    /// A key press: the key-down event first, then the key's edit or move.
    void keyDown(uint32_t keyCode, uint16_t mods = 0);
    void copy() const;
    void cut();
    void paste();
    /// The character a key types (0 for keys that type none), US layout.
    static uint32_t charCodeOf(uint32_t keyCode, uint16_t mods);

    // ---- the runtime's side: pointer presses pick the field, text and keys go to the focused one
    /// The field that has the focus, or null.
    static NativeTextField* focusedField();
    /// A press at a stage point: focuses the visible, editable field of that stage under it and puts
    /// the caret there (Shift extends the selection, a double press selects a word, a triple press
    /// all), or takes the focus from the focused field (false).
    static bool pointerDown(const Stage* stage, float x, float y, bool shift = false, int clicks = 1);
    /// While the press that began in a field is held, the selection follows the pointer.
    static void pointerMove(float x, float y);
    static void pointerUp();
    /// The text position nearest a stage point.
    size_t indexAt(float x, float y) const;

    /// Copy and paste go through the runtime's clipboard once one is given; an in-process one before.
    struct Clipboard {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };
    static void setClipboard(Clipboard clipboard);
    static std::string clipboardText();
    static void setClipboardText(const std::string& t);
    static void setMetrics(const TextMetrics* metrics);
    static const TextMetrics& metrics();

    // ---- what the view draws, in stage pixels inside the viewport
    /// The text as shown (bullets for a password).
    std::u32string shownText() const;
    struct Line {
        size_t begin = 0, end = 0;  // code points of the shown text, the line break left out
        float x = 0, y = 0;         // top-left of the line from the viewport's top-left, scroll applied
    };
    /// The lines, aligned and scrolled so that the caret lies inside the box.
    std::vector<Line> lines();
    float padding() const;
    float lineHeight() const;
    /// Pixels from a line's left edge to a position in it.
    float offsetIn(const Line& line, size_t index) const;

    ListenerId addListener(NativeTextEventType type, std::function<void(const NativeTextEvent&)> fn);
    void removeListener(ListenerId id);

private:
    /// False when a listener destroyed the field.
    bool send(NativeTextEventType type, uint32_t charCode = 0, uint32_t keyCode = 0);
    void sync();
    std::u32string codepoints() const;
    void store(const std::u32string& t);
    /// Replaces the selection by typed characters; true when the text changed.
    bool insert(std::u32string_view typed);
    bool eraseSelection(std::u32string& t);
    void moveTo(size_t index, bool extend);
    size_t wordStart(const std::u32string& t, size_t from) const;
    size_t wordEnd(const std::u32string& t, size_t from) const;
    size_t lineStart(const std::u32string& t, size_t from) const;
    size_t lineEnd(const std::u32string& t, size_t from) const;
    size_t verticalMove(const std::u32string& t, int lines) const;
    void keepCaretVisible(const std::vector<Line>& lines, float lineWidth);

    bool multiline_;
    bool focused_ = false;
    Stage* stage_ = nullptr;
    std::shared_ptr<NativeTextView> view_;
    std::shared_ptr<bool> alive_;
    std::string known_;  // the text as the field last left it
    size_t caret_ = 0, anchor_ = 0;
    float scrollX_ = 0, scrollY_ = 0;
    struct Listener {
        ListenerId id;
        NativeTextEventType type;
        std::function<void(const NativeTextEvent&)> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId next_ = 1;
};

}  // namespace zvp
