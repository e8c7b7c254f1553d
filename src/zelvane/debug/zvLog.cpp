#include "zelvane/debug/zvLog.h"

#include <cstdio>

#include "zelvane/debug/zvCommandManager.h"

namespace {
struct State {
    int32_t lineNumber = 1;
    bool trace = true;
    std::function<void(const std::string&)> panel;
    std::function<void(const std::string&)> observer;
    std::vector<std::string> lines;
    std::vector<std::string> history;
    int32_t historyIndex = 0;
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
    std::string numbered = formatLineNumber();
    numbered.append(" | ").append(text);
    if (s.panel) s.panel(numbered + "\n");
    s.lines.push_back(std::move(numbered));
    // The number wraps like the 32-bit counter it is, without overflowing.
    s.lineNumber = static_cast<int32_t>(static_cast<uint32_t>(s.lineNumber) + 1u);
}

void zvLog::addLine(const char* text) {
    if (text) addLine(std::string(text));
}

std::string zvLog::formatLineNumber() {
    std::string n = std::to_string(state().lineNumber);
    if (n.size() < 7) n.insert(0, 7 - n.size(), ' ');
    return n;
}

int32_t zvLog::lineNumber() { return state().lineNumber; }
const std::vector<std::string>& zvLog::lines() { return state().lines; }
void zvLog::setPanel(std::function<void(const std::string&)> panel) { state().panel = std::move(panel); }
void zvLog::setTrace(bool on) { state().trace = on; }
void zvLog::setObserver(std::function<void(const std::string&)> o) { state().observer = std::move(o); }

bool zvLog::runInput(const std::string& text) {
    if (text.empty()) return false;
    zvCommandManager& commands = zvCommandManager::GetInstance();
    const std::string shown = commands.maskSecrets(text);
    addLine("> " + shown);
    addLine(commands.performCommand(text));
    State& s = state();
    if (!s.history.empty()) s.history.erase(s.history.begin());
    s.history.push_back(shown);
    s.history.insert(s.history.begin(), std::string());
    s.historyIndex = static_cast<int32_t>(s.history.size());
    return true;
}

const std::vector<std::string>& zvLog::history() { return state().history; }
int32_t zvLog::historyIndex() { return state().historyIndex; }

std::string zvLog::historyUp() {
    State& s = state();
    if (s.history.empty()) return {};
    if (--s.historyIndex < 0) s.historyIndex = static_cast<int32_t>(s.history.size()) - 1;
    return s.history[static_cast<size_t>(s.historyIndex)];
}

std::string zvLog::historyDown() {
    State& s = state();
    if (s.history.empty()) return {};
    if (++s.historyIndex > static_cast<int32_t>(s.history.size()) - 1) s.historyIndex = 0;
    return s.history[static_cast<size_t>(s.historyIndex)];
}

void zvLog::reset() {
    State& s = state();
    s.lineNumber = 1;
    s.panel = nullptr;
    s.lines.clear();
    s.history.clear();
    s.historyIndex = 0;
}
