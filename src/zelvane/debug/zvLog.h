#pragma once
// The one sink of every log line: the process's debug output, and, numbered, the console panel.
// It also runs the lines typed at the console prompt and keeps their history.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "zelvane/core/Value.h"
#include "zelvane/debug/zvConsoleFont.h"

namespace zvp {
struct KeyEvent;
class Shape;
}  // namespace zvp

/// The console panel is a classic container of three fields (log, prompt, input line), each over a
/// background of its own; the static side is the log sink and the prompt's history.
class zvLog : public zvp::Container {
public:
    /// The sink. Control characters (but tab) reach neither the debug output nor the panel raw:
    /// line feed and carriage return are written \n and \r, others \xNN (C1: \u00NN).
    static void addLine(const std::string& text);
    static std::string escapeControls(std::string_view text);
    /// A null text is dropped like an empty one.
    static void addLine(const char* text);
    /// The next line's number as text, right-aligned in seven columns.
    static std::string formatLineNumber();
    static int32_t lineNumber();
    /// The numbered lines so far ("number | text", without the newline), for the panel.
    static size_t lineCount();
    static std::string_view line(size_t i);
    /// Where numbered lines go once a console panel exists ("number | text").
    static void setPanel(std::function<void(const std::string&)> panel);
    /// Whether lines go to the process's debug output (standard error).
    static void setTrace(bool on);
    /// Every line is also handed here (tests read the log through it).
    static void setObserver(std::function<void(const std::string&)> observer);

    /// A line typed at the prompt: echoed as "> " and the line, run by the command manager, its
    /// reply logged, and the line kept in the history. Secret parameters are masked in the echo and
    /// the history. An empty line does nothing and gives false.
    static bool runInput(const std::string& text);
    /// The history: an empty entry first, then the lines run, oldest first.
    static const std::vector<std::string>& history();
    static int32_t historyIndex();
    /// One step back (Up) or forward (Down) through the history, wrapping; gives the entry to show,
    /// or nothing while the history is empty.
    static std::string historyUp();
    static std::string historyDown();

    /// Forgets the panel too.
    static void reset();

    // ---- the panel
    /// Builds the panel on first call (closed) with its commands congrow, conalpha and conheight.
    static zvLog* GetInstance();
    /// The panel when it exists, else null.
    static zvLog* instance();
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
    /// Lines of the log the panel holds (every line since it was built).
    size_t panelLineCount() const;
    /// Lines that fit into the log field.
    int32_t visibleLines() const;

    zvLog();
    ~zvLog() override;

private:
    void appendLine();
    void scrollTo(int32_t v);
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
