#pragma once
// The console panel: the log sink's numbered lines, the prompt and the input line, opened and closed
// with the backquote key, typed lines run through the sink.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "tarnelle/debug/zvConsoleFont.h"
#include "zelvane/core/Value.h"

namespace zvp {
struct KeyEvent;
class Shape;
}  // namespace zvp

/// A classic container of three fields (log, prompt, input line), each over a background of its own.
class tnConsolePanel : public zvp::Container {
public:
    /// Builds the panel on first call (closed) with its commands congrow, conalpha and conheight.
    static tnConsolePanel* GetInstance();
    /// The panel when it exists, else null.
    static tnConsolePanel* instance();
    static void DeleteInstance();

    void Open();
    void Close();
    bool isOpen() const { return _open; }
    bool fullscreen() const { return _fullscreen; }
    int32_t conHeight() const { return _conHeight; }
    double lineHeight() const { return _lineHeight; }
    bool hasFocus() const { return focused_; }
    /// Lays the panel out for the stage size, origin at the stage centre.
    void Resize();
    void UpdateDisplay();
    /// Stage key-down: Enter, Up, Down, Page Up/Down while open, 192 and 223 toggle.
    void KeyListener(zvp::KeyEvent& e);
    void MouseWheelListener(int delta);
    std::string cmdConGrow(const zv::Record& args);
    std::string cmdConAlpha(const zv::Record& args);
    std::string cmdConHeight(const zv::Record& args);

    zvConsoleFont& settings() { return font_; }
    /// The log field, with the lines in view (a closed panel takes them in only when asked or opened).
    zvp::TextField& logField() {
        if (linesStale_) showLines();
        return *log_;
    }
    zvp::TextField& promptField() { return *prompt_; }
    zvp::TextField& inputField() { return *input_; }
    const std::shared_ptr<zvp::TextField>& inputFieldPtr() const { return input_; }
    /// Where the caret of the input line stands (the end of a recalled entry).
    size_t caret() const { return caret_; }
    /// The log's scroll position: the first shown line, from 1; and the largest position.
    int32_t scrollV() const { return scrollV_; }
    int32_t maxScrollV() const;
    /// Lines of the log the panel holds (every line since it was built that the sink still keeps).
    size_t panelLineCount() const;
    /// Lines that fit into the log field.
    int32_t visibleLines() const;

    tnConsolePanel();
    ~tnConsolePanel() override;

    /// Scrolls to the sink's newest line (the sink's line watcher while the panel lives).
    void appendLine();

private:
    void scrollTo(int32_t v);
    size_t firstShownLine() const;
    void showLines();
    void place(zvp::TextField& f, zvp::Shape& bg, float x, float y, float w, float h);
    void watchFocus(bool on);

    std::shared_ptr<zvp::TextField> log_, prompt_, input_;
    std::shared_ptr<zvp::Shape> logBg_, promptBg_, inputBg_;
    zvConsoleFont font_;
    bool _open = false;
    bool linesStale_ = false;  // lines came while the panel was closed
    bool _fullscreen = false;
    int32_t _conHeight = 15;
    double _lineHeight = 0;
    bool focused_ = false;
    uint64_t focusWatch_ = 0;
    size_t firstLine_ = 0;  // the sink's first line that reached the panel
    int32_t scrollV_ = 1;
    size_t caret_ = 0;
};
