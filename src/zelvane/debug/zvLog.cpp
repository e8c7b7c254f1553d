#include "zelvane/debug/zvLog.h"

#include <cstdio>

namespace {
struct State {
    int32_t lineNumber = 1;
    bool trace = true;
    std::function<void(const std::string&)> panel;
    std::function<void(const std::string&)> observer;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void zvLog::addLine(const std::string& text) {
    State& s = state();
    if (text.empty()) return;
    if (s.trace) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.observer) s.observer(text);
    if (s.panel) s.panel(formatLineNumber() + " | " + text + "\n");
    ++s.lineNumber;
}

std::string zvLog::formatLineNumber() {
    std::string n = std::to_string(state().lineNumber);
    if (n.size() < 7) n.insert(0, 7 - n.size(), ' ');
    return n;
}

int32_t zvLog::lineNumber() { return state().lineNumber; }
void zvLog::setPanel(std::function<void(const std::string&)> panel) { state().panel = std::move(panel); }
void zvLog::setTrace(bool on) { state().trace = on; }
void zvLog::setObserver(std::function<void(const std::string&)> o) { state().observer = std::move(o); }
void zvLog::reset() {
    State& s = state();
    s.lineNumber = 1;
    s.panel = nullptr;
}
