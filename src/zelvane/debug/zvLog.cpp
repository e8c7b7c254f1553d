#include "zelvane/debug/zvLog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/TextLayout.h"
#include "platform/display/Stage.h"
#include "platform/IRuntime.h"
#include "platform/gpu2d/Fonts.h"
#include "tarnelle/tnScene.h"
#include "zelvane/debug/zvCommandManager.h"

namespace {
struct State {
    int32_t lineNumber = 1;
    bool trace = true;
    std::function<void(const std::string&)> panel;
    std::function<void(const std::string&)> observer;
    // The kept lines, packed into large blocks so that a line costs no allocation of its own and
    // the cost per line stays the same however long the log grows.
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<size_t> blockSizes;
    size_t block = 0;  // the block being filled
    size_t blockUsed = 0;
    std::vector<std::string_view> lines;
    std::vector<std::string> history;
    int32_t historyIndex = 0;
    std::shared_ptr<zvLog> instance;
};
constexpr size_t kBlockSize = 1 << 20;

std::string_view keep(State& s, std::string_view a, std::string_view b) {
    const size_t n = a.size() + b.size();
    if (s.blocks.empty() || s.blockUsed + n > s.blockSizes[s.block]) {
        // Move on to the next block: one kept from before a reset when it is large enough.
        size_t next = s.blocks.empty() ? 0 : s.block + 1;
        if (next < s.blocks.size() && s.blockSizes[next] < n) {
            s.blocks.erase(s.blocks.begin() + static_cast<std::ptrdiff_t>(next), s.blocks.end());
            s.blockSizes.resize(next);
        }
        if (next == s.blocks.size()) {
            const size_t size = std::max(kBlockSize, n);
            s.blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            s.blockSizes.push_back(size);
        }
        s.block = next;
        s.blockUsed = 0;
    }
    char* at = s.blocks[s.block].get() + s.blockUsed;
    std::memcpy(at, a.data(), a.size());
    std::memcpy(at + a.size(), b.data(), b.size());
    s.blockUsed += n;
    return std::string_view(at, n);
}

/// The line number right-aligned in seven columns (wider when it needs more); gives the length.
size_t formatNumber(char* out, int32_t n) {
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, n);
    const size_t len = static_cast<size_t>(res.ptr - digits);
    const size_t pad = len < 7 ? 7 - len : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, digits, len);
    return pad + len;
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

bool hasControl(std::string_view t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (controlAt(t, i)) return true;
    return false;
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
    char head[24];
    const size_t headLen = formatNumber(head, s.lineNumber);
    std::memcpy(head + headLen, " | ", 3);
    const std::string_view kept = keep(s, std::string_view(head, headLen + 3), text);
    s.lines.push_back(kept);
    if (s.panel) s.panel(std::string(kept) + "\n");
    if (s.instance) s.instance->appendLine();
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
size_t zvLog::lineCount() { return state().lines.size(); }
std::string_view zvLog::line(size_t i) { return i < state().lines.size() ? state().lines[i] : std::string_view(); }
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
    DeleteInstance();
    s.lineNumber = 1;
    s.panel = nullptr;
    s.lines.clear();
    // The blocks stay for the next lines: a reset (tests, benchmarks) costs no allocation later.
    s.block = 0;
    s.blockUsed = 0;
    s.history.clear();
    s.historyIndex = 0;
}

// ---- the panel

namespace {
constexpr float kPromptWidth = 15;
// Typing these never reaches the input line: the backquote key toggles the panel.
constexpr const char* kRefused = "`~\t";

/// The shortest decimal text that reads back as the same real (0.8, 1, 0.25).
std::string shortest(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::shared_ptr<zvp::TextField> field(bool multiline, bool selectable, bool editable) {
    auto f = std::make_shared<zvp::TextField>();
    f->multiline = multiline;
    f->wordWrap = multiline;
    f->selectable = selectable;
    f->input = editable;
    return f;
}
}  // namespace

zvLog* zvLog::GetInstance() {
    State& s = state();
    if (!s.instance) s.instance = std::make_shared<zvLog>();
    return s.instance.get();
}

zvLog* zvLog::instance() { return state().instance.get(); }

void zvLog::DeleteInstance() {
    State& s = state();
    if (!s.instance) return;
    std::shared_ptr<zvLog> gone = std::move(s.instance);
    gone->Close();
    gone->removeFromParent();
}

zvLog::zvLog() {
    // The handlers look the panel up: a command run after the panel went finds none.
    zvCommandManager::add("congrow", [](const zv::Record& r) { return instance() ? instance()->cmdConGrow(r) : std::string(); })
        .addMan("toggles fullscreen mode for the console");
    zvCommandManager::add("conalpha", [](const zv::Record& r) { return instance() ? instance()->cmdConAlpha(r) : std::string(); })
        .addParameter("val", zvParamType::Real)
        .addMan("Sets the background alpha for console");
    zvCommandManager::add("conheight", [](const zv::Record& r) { return instance() ? instance()->cmdConHeight(r) : std::string(); })
        .addParameter("val", zvParamType::Int)
        .addMan("Sets the height of the console when not in fullscreen");
    log_ = field(true, true, false);
    prompt_ = field(false, false, false);
    prompt_->text = "> ";
    input_ = field(false, true, true);
    input_->refusedChars = kRefused;
    logBg_ = std::make_shared<zvp::Shape>();
    promptBg_ = std::make_shared<zvp::Shape>();
    inputBg_ = std::make_shared<zvp::Shape>();
    for (auto* bg : {&logBg_, &promptBg_, &inputBg_}) (*bg)->mouseEnabled = false;
    addChild(logBg_);
    addChild(log_);
    addChild(promptBg_);
    addChild(prompt_);
    addChild(inputBg_);
    addChild(input_);
    firstLine_ = state().lines.size();
    zvConsoleFont::registerFont(font_.textFormat.font);
    UpdateDisplay();
    // The height of one line of the log, measured with a sample text.
    log_->text = "test";
    zvp::Font* f = zvp::g2d::Fonts::shared().font(log_->font, false, static_cast<int>(log_->size));
    _lineHeight = f ? zvp::TextLayout::build(*f, log_->text).height() : log_->size * 1.25;
    log_->text.clear();
    Close();
}

// Nothing to undo here: DeleteInstance closes the panel, which stops watching the focus.
zvLog::~zvLog() = default;

void zvLog::UpdateDisplay() {
    for (auto* f : {log_.get(), prompt_.get(), input_.get()}) {
        f->alpha = static_cast<float>(font_.bgAlpha);
        f->font = font_.textFormat.font;
        f->size = font_.textFormat.size;
        f->color = font_.fontColor;
    }
    for (auto* bg : {logBg_.get(), promptBg_.get(), inputBg_.get()}) bg->alpha = static_cast<float>(font_.bgAlpha);
    Resize();
}

void zvLog::place(zvp::TextField& f, zvp::Shape& bg, float x, float y, float w, float h) {
    f.x = bg.x = x;
    f.y = bg.y = y;
    f.width = w;
    f.height = h;
    bg.clear();
    bg.beginFill(font_.bgColor, 1);
    bg.drawRect(0, 0, std::max(w, 0.0f), std::max(h, 0.0f));
}

void zvLog::Resize() {
    const auto W = static_cast<float>(tnScene::stageWidth());
    const auto H = static_cast<float>(tnScene::stageHeight());
    const auto L = static_cast<float>(_lineHeight);
    const auto R = std::trunc(L + 5);
    float logH = 0, rowY = 0;
    if (_fullscreen) {
        logH = H - R;
        rowY = H / 2 - R;
    } else {
        logH = std::min(static_cast<float>(_conHeight) * L, H - R);
        rowY = -H / 2 + logH;
    }
    place(*log_, *logBg_, -W / 2, -H / 2, W, logH);
    place(*prompt_, *promptBg_, -W / 2, rowY, kPromptWidth, R);
    place(*input_, *inputBg_, -W / 2 + kPromptWidth, rowY, W - kPromptWidth, R);
    scrollTo(maxScrollV());
}

void zvLog::watchFocus(bool on) {
    zvp::Stage& stage = tnScene::stage();
    if (focusWatch_) stage.removeFocusListener(focusWatch_);
    focusWatch_ = 0;
    if (!on) return;
    focusWatch_ = stage.addFocusListener([this](zvp::TextField* lost, zvp::TextField* gained) {
        if (gained == input_.get()) focused_ = true;
        else if (lost == input_.get()) focused_ = false;
    });
}

void zvLog::Open() {
    for (auto* o : std::initializer_list<zvp::DisplayObject*>{log_.get(), prompt_.get(), input_.get(), logBg_.get(),
                                                              promptBg_.get(), inputBg_.get()})
        o->visible = true;
    tnScene::stage().setFocus(input_);
    focused_ = true;
    input_->text.clear();
    caret_ = 0;
    _open = true;
    watchFocus(true);
    if (zvp::IRuntime* rt = tnScene::runtime()) {
        const zvp::Point at = input_->localToGlobal({0, 0});
        rt->startTextInput(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(input_->width),
                           static_cast<int>(input_->height));
    }
    Resize();
}

void zvLog::Close() {
    for (auto* o : std::initializer_list<zvp::DisplayObject*>{log_.get(), prompt_.get(), input_.get(), logBg_.get(),
                                                              promptBg_.get(), inputBg_.get()})
        o->visible = false;
    watchFocus(false);
    const bool hadFocus = _open && tnScene::stage().focus() == input_.get();
    _open = false;
    focused_ = false;
    if (hadFocus) {
        tnScene::stage().setFocus(nullptr);
        if (zvp::IRuntime* rt = tnScene::runtime()) rt->stopTextInput();
    }
}

void zvLog::KeyListener(zvp::KeyEvent& e) {
    const int code = e.keyCode;
    if (_open && code == 13) {
        const std::string t = input_->text;
        if (runInput(t)) {
            input_->text.clear();
            caret_ = 0;
        }
    } else if (_open && code == 38 && !history().empty()) {
        input_->text = historyUp();
        caret_ = input_->text.size();
    } else if (_open && code == 40 && !history().empty()) {
        input_->text = historyDown();
        caret_ = input_->text.size();
    } else if (_open && (code == 33 || code == 34)) {
        scrollTo(scrollV_ + (code == 33 ? -1 : 1));
    } else if (code == 192 || code == 223) {
        if (_open) Close();
        else Open();
    }
    if (focused_) e.stopImmediatePropagation();
}

void zvLog::MouseWheelListener(int delta) {
    if (_open) scrollTo(scrollV_ - delta);
}

size_t zvLog::panelLineCount() const { return state().lines.size() - firstLine_; }

int32_t zvLog::visibleLines() const {
    if (_lineHeight <= 0) return 1;
    return std::max<int32_t>(1, static_cast<int32_t>(log_->height / static_cast<float>(_lineHeight)));
}

int32_t zvLog::maxScrollV() const {
    const auto n = static_cast<int64_t>(panelLineCount());
    return static_cast<int32_t>(std::max<int64_t>(1, n - visibleLines() + 1));
}

void zvLog::scrollTo(int32_t v) {
    scrollV_ = std::clamp(v, 1, maxScrollV());
    showLines();
}

// Only the lines in view become the field's text, so a new line costs the same however many
// lines the run has logged.
void zvLog::showLines() {
    linesStale_ = false;
    const State& s = state();
    const size_t from = firstLine_ + static_cast<size_t>(scrollV_ - 1);
    const size_t to = std::min(s.lines.size(), from + static_cast<size_t>(visibleLines()));
    std::string& text = log_->text;
    text.clear();
    for (size_t i = from; i < to; ++i) {
        // A tab has no glyph: it is shown as blanks, the kept line keeps it.
        for (char c : s.lines[i]) {
            if (c == '\t') text.append("    ");
            else text.push_back(c);
        }
        text.push_back('\n');
    }
}

void zvLog::appendLine() {
    // A closed panel shows nothing: its field takes the lines in view when it is asked for them
    // or opened, so a line costs nothing more however long the view is.
    if (!_open) {
        scrollV_ = maxScrollV();
        linesStale_ = true;
        return;
    }
    scrollTo(maxScrollV());
}

std::string zvLog::cmdConGrow(const zv::Record&) {
    _fullscreen = !_fullscreen;
    Resize();
    return std::string("fullscreen: ") + (_fullscreen ? "true" : "false");
}

std::string zvLog::cmdConAlpha(const zv::Record& args) {
    const zv::Value v = args.get("val");
    const double a = v.isNothing() ? 0.0 : v.toNumber();
    // Alpha lies in (0, 1]: above 1 is 1; 0, below 0 and no number leave it as it is.
    if (a > 0) {
        font_.bgAlpha = std::min(a, 1.0);
        UpdateDisplay();
    }
    return "con_alpha: " + shortest(font_.bgAlpha);
}

std::string zvLog::cmdConHeight(const zv::Record& args) {
    const zv::Value v = args.get("val");
    const int32_t h = v.isNothing() ? 0 : v.toInt();
    // A height below one line would hide the log: it is refused like 0.
    if (h >= 1) {
        _conHeight = h;
        Resize();
    }
    return "con_height: " + std::to_string(_conHeight);
}
