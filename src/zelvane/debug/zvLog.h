#pragma once
// The one sink of every log line: the process's debug output, numbered lines kept for the console
// panel, and a panel hook. It also runs the lines typed at the console prompt and keeps their history.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class zvLog {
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
    /// The numbered lines so far ("number | text", without the newline), for the panel, counted
    /// from 0 since the last reset. Only the newest are kept in memory (about kKeptLines, and at
    /// most kKeptBlocks megabytes of text): a line gone reads empty.
    static constexpr size_t kKeptLines = 1 << 17;
    static constexpr size_t kKeptBlocks = 16;
    static size_t lineCount();
    /// The oldest line still kept.
    static size_t firstKeptLine();
    static std::string_view line(size_t i);
    /// Where numbered lines go as text ("number | text" and a newline).
    static void setPanel(std::function<void(const std::string&)> panel);
    /// Told after every kept line (the console panel shows the new line); null for none.
    static void setLineWatcher(void (*watcher)());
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

    /// Back to line 1 with no lines, history, panel or watcher.
    static void reset();
};
