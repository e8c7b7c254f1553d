#pragma once
// The one sink of every log line: the process's debug output, and, numbered, the console panel.
#include <cstdint>
#include <functional>
#include <string>

class zvLog {
public:
    static void addLine(const std::string& text);
    /// The next line's number as text, right-aligned in seven columns.
    static std::string formatLineNumber();
    static int32_t lineNumber();
    /// Where numbered lines go once a console panel exists ("number | text").
    static void setPanel(std::function<void(const std::string&)> panel);
    /// Whether lines go to the process's debug output (standard error).
    static void setTrace(bool on);
    /// Every line is also handed here (tests read the log through it).
    static void setObserver(std::function<void(const std::string&)> observer);
    static void reset();
};
