#include "zelvane/debug/zvLog.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "zelvane/debug/zvCommandManager.h"

namespace {
struct State {
    int32_t lineNumber = 1;
    bool trace = true;
    std::function<void(const std::string&)> panel;
    std::function<void(const std::string&)> observer;
    void (*watcher)() = nullptr;
    // The kept lines, packed into large blocks so that a line costs no allocation of its own and
    // the cost per line stays the same however long the log grows. A long session would keep
    // every line for ever: past the bound the oldest block goes with its lines.
    struct Block {
        std::unique_ptr<char[]> data;  // size bytes and kHeadRun more
        size_t size = 0;
        size_t used = 0;
        size_t firstLine = 0;  // the number (from 0) of its first line
    };
    std::deque<Block> blocks;
    std::vector<Block> spare;  // emptied blocks, filled again before any new one is made
    std::deque<std::string_view> lines;
    size_t dropped = 0;  // lines gone before lines.front()
    std::vector<std::string> history;
    int32_t historyIndex = 0;
};
constexpr size_t kBlockSize = 1 << 20;
/// A line's head (number and bar) is copied as one fixed run of this many bytes: a block keeps
/// that much room past its end, and the head's buffer is at least that long.
constexpr size_t kHeadRun = 16;

/// Parks an emptied block for reuse when it is of the common size and the spares are not full.
void park(State& s, State::Block&& b) {
    if (b.size == kBlockSize && s.spare.size() < zvLog::kKeptBlocks) s.spare.push_back(std::move(b));
}

void dropOldestBlock(State& s) {
    const size_t end = s.blocks.size() > 1 ? s.blocks[1].firstLine : s.dropped + s.lines.size();
    const size_t n = end - s.dropped;
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(n));
    s.dropped += n;
    park(s, std::move(s.blocks.front()));
    s.blocks.pop_front();
}

std::string_view keep(State& s, std::string_view a, std::string_view b) {
    const size_t n = a.size() + b.size();
    if (s.blocks.empty() || s.blocks.back().used + n > s.blocks.back().size) {
        State::Block next;
        if (!s.spare.empty() && s.spare.back().size >= n) {
            next = std::move(s.spare.back());
            s.spare.pop_back();
        } else {
            next.size = std::max(kBlockSize, n);
            next.data = std::make_unique_for_overwrite<char[]>(next.size + kHeadRun);
        }
        next.used = 0;
        next.firstLine = s.dropped + s.lines.size();
        s.blocks.push_back(std::move(next));
        while (s.blocks.size() > zvLog::kKeptBlocks) dropOldestBlock(s);
    }
    State::Block& blk = s.blocks.back();
    char* at = blk.data.get() + blk.used;
    if (a.size() <= kHeadRun) std::memcpy(at, a.data(), kHeadRun);  // the text overwrites the rest
    else std::memcpy(at, a.data(), a.size());
    std::memcpy(at + a.size(), b.data(), b.size());
    blk.used += n;
    return std::string_view(at, n);
}

/// The line number right-aligned in seven columns (wider when it needs more); gives the length.
/// `out` holds at least 12 bytes. Two digits a step: the chain of divisions was a third of a line's cost.
size_t formatNumber(char* out, int32_t n) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    size_t len = 1;
    for (uint64_t p = 10; p <= u; p *= 10) ++len;
    const size_t width = std::max<size_t>(7, len + (n < 0 ? 1 : 0));
    std::memcpy(out, "        ", 8);
    char* at = out + width;
    for (; u >= 100; u /= 100) {
        at -= 2;
        std::memcpy(at, kPairs + 2 * (u % 100), 2);
    }
    if (u >= 10) {
        at -= 2;
        std::memcpy(at, kPairs + 2 * u, 2);
    } else {
        *--at = static_cast<char>('0' + u);
    }
    if (n < 0) *--at = '-';
    return width;
}

State& state() {
    static State s;
    return s;
}

/// Whether byte i of t starts a control character: C0 but tab, DEL, or C1 (U+0080..U+009F).
size_t controlAt(std::string_view t, size_t i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return 1;
    if (c == 0xC2 && i + 1 < t.size()) {
        const auto d = static_cast<unsigned char>(t[i + 1]);
        if (d >= 0x80 && d <= 0x9F) return 2;
    }
    return 0;
}

/// Whether any byte of the word could start a control (below 0x20, 0x7F or 0xC2), eight at a time.
bool mayHoldControl(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const auto below = [&](uint64_t x, uint64_t n) { return (x - ones * n) & ~x & highs; };
    return (below(w, 0x20) | below(w ^ (ones * 0x7F), 1) | below(w ^ (ones * 0xC2), 1)) != 0;
}

bool hasControl(std::string_view t) {
    // Most lines hold no byte that could start a control: whole words of such bytes are skipped,
    // the last word overlapping the one before it, so no byte is looked at on its own.
    const size_t n = t.size();
    if (n < 8) {
        for (size_t i = 0; i < n; ++i)
            if (controlAt(t, i)) return true;
        return false;
    }
    for (size_t i = 0;; i += 8) {
        if (i + 8 > n) i = n - 8;
        uint64_t w;
        std::memcpy(&w, t.data() + i, 8);
        if (mayHoldControl(w))
            for (size_t j = i; j < i + 8; ++j)
                if (controlAt(t, j)) return true;
        if (i + 8 == n) return false;
    }
}
}  // namespace

std::string zvLog::escapeControls(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const size_t n = controlAt(text, i);
        if (n == 0) {
            out += text[i++];
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i + n - 1]);
        if (n == 1 && c == '\n') out += "\\n";
        else if (n == 1 && c == '\r') out += "\\r";
        else {
            out += n == 1 ? "\\x" : "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        i += n;
    }
    return out;
}

void zvLog::addLine(const std::string& raw) {
    State& s = state();
    if (raw.empty()) return;
    // Text from outside (launch parameters, files, the network) may carry terminal controls:
    // nothing reaches the terminal or the panel raw.
    std::string escaped;
    if (hasControl(raw)) escaped = escapeControls(raw);
    const std::string& text = escaped.empty() ? raw : escaped;
    if (s.trace) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.observer) s.observer(text);
    char head[24] = {};  // at least kHeadRun
    const size_t headLen = formatNumber(head, s.lineNumber);
    std::memcpy(head + headLen, " | ", 3);
    const std::string_view kept = keep(s, std::string_view(head, headLen + 3), text);
    s.lines.push_back(kept);
    if (s.lines.size() > kKeptLines && s.blocks.size() > 1) dropOldestBlock(s);
    if (s.panel) s.panel(std::string(kept) + "\n");
    if (s.watcher) s.watcher();
    // The number wraps like the 32-bit counter it is, without overflowing.
    s.lineNumber = static_cast<int32_t>(static_cast<uint32_t>(s.lineNumber) + 1u);
}

void zvLog::addLine(const char* text) {
    if (text) addLine(std::string(text));
}

std::string zvLog::formatLineNumber() {
    char buf[24];
    return std::string(buf, formatNumber(buf, state().lineNumber));
}

int32_t zvLog::lineNumber() { return state().lineNumber; }
size_t zvLog::lineCount() { return state().dropped + state().lines.size(); }
size_t zvLog::firstKeptLine() { return state().dropped; }
std::string_view zvLog::line(size_t i) {
    const State& s = state();
    return i >= s.dropped && i - s.dropped < s.lines.size() ? s.lines[i - s.dropped] : std::string_view();
}
void zvLog::setPanel(std::function<void(const std::string&)> panel) { state().panel = std::move(panel); }
void zvLog::setLineWatcher(void (*watcher)()) { state().watcher = watcher; }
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
    s.watcher = nullptr;
    s.lines.clear();
    s.dropped = 0;
    // The blocks stay for the next lines: a reset (tests, benchmarks) costs no allocation later.
    while (!s.blocks.empty()) {
        park(s, std::move(s.blocks.front()));
        s.blocks.pop_front();
    }
    s.history.clear();
    s.historyIndex = 0;
}
