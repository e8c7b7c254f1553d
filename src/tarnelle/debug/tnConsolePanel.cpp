/*
 * Shows the lines of zvLog above an input line and sends typed text back to it. Opening takes the
 * stage focus; KeyListener then passes entered text to zvLog::runInput, and lines added to the log
 * come back through the line watcher to appendLine. Layout and scrolling meet in scrollTo, which
 * limits the position and rebuilds the log field's text from the lines in view. GetInstance must
 * have built the panel before instance() finds it, and the watcher and the commands look it up at
 * call time, so they do nothing once it is gone.
 */
#include "tarnelle/debug/tnConsolePanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "platform/IRuntime.h"
#include "platform/TextLayout.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Fonts.h"
#include "tarnelle/tnScene.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"

namespace {
// The input line starts this far right of the prompt and is narrower by the same amount: on a
// stage 800 wide it gets 785.
constexpr float kPromptWidth = 15;
// Typing these never reaches the input line: the backquote key toggles the panel.
constexpr const char* kRefused = "`~\t";

/// The shortest decimal text that reads back as the same real (0.8, 1, 0.25).
std::string shortest(double v) {
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room. to_chars writes no terminating zero, hence the string built from the end pointer.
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

// Null before the first GetInstance and again after DeleteInstance.
std::shared_ptr<tnConsolePanel>& live() {
    static std::shared_ptr<tnConsolePanel> panel;
    return panel;
}
void lineAdded() {
    if (tnConsolePanel* p = live().get()) p->appendLine();
}
}  // namespace

tnConsolePanel* tnConsolePanel::GetInstance() {
    if (!live()) {
        live() = std::make_shared<tnConsolePanel>();
        zvLog::setLineWatcher(&lineAdded);
    }
    return live().get();
}

tnConsolePanel* tnConsolePanel::instance() { return live().get(); }

void tnConsolePanel::DeleteInstance() {
    if (!live()) return;
    // The watcher goes first and the holder is emptied next, so instance() already answers null
    // while the panel closes and leaves its parent. The local pointer keeps the object alive
    // through both calls.
    zvLog::setLineWatcher(nullptr);
    std::shared_ptr<tnConsolePanel> gone = std::move(live());
    gone->Close();
    gone->removeFromParent();
}

tnConsolePanel::tnConsolePanel() {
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
    // Each background is added before its field so that it lies behind the text.
    addChild(logBg_);
    addChild(log_);
    addChild(promptBg_);
    addChild(prompt_);
    addChild(inputBg_);
    addChild(input_);
    // Lines logged before this point stay out of the panel: with 40 lines in the log, the first
    // one shown will be index 40.
    firstLine_ = zvLog::lineCount();
    zvConsoleFont::registerFont(font_.textFormat.font);
    // This has to precede the measuring below because it gives the log field its font and size.
    // Its Resize still runs with a line height of 0, which visibleLines answers with 1; a later
    // Resize lays out with the real height.
    UpdateDisplay();
    // The height of one line of the log, measured with a sample text.
    log_->text = "test";
    zvp::Font* f = zvp::g2d::Fonts::shared().font(log_->font, false, static_cast<int>(log_->size));
    // Without a usable font the height is estimated from the size: 12 gives 15.
    _lineHeight = f ? zvp::TextLayout::build(*f, log_->text).height() : log_->size * 1.25;
    log_->text.clear();
    Close();
}

// Nothing to undo here: DeleteInstance closes the panel, which stops watching the focus.
tnConsolePanel::~tnConsolePanel() = default;

void tnConsolePanel::UpdateDisplay() {
    for (auto* f : {log_.get(), prompt_.get(), input_.get()}) {
        f->alpha = static_cast<float>(font_.bgAlpha);
        f->font = font_.textFormat.font;
        f->size = font_.textFormat.size;
        f->color = font_.fontColor;
    }
    for (auto* bg : {logBg_.get(), promptBg_.get(), inputBg_.get()}) bg->alpha = static_cast<float>(font_.bgAlpha);
    Resize();
}

// The background is redrawn at the new size, not scaled. Its rectangle starts at its own origin
// because the shape itself has been moved to x, y.
void tnConsolePanel::place(zvp::TextField& f, zvp::Shape& bg, float x, float y, float w, float h) {
    f.x = bg.x = x;
    f.y = bg.y = y;
    f.width = w;
    f.height = h;
    bg.clear();
    bg.beginFill(font_.bgColor, 1);
    bg.drawRect(0, 0, std::max(w, 0.0f), std::max(h, 0.0f));
}

void tnConsolePanel::Resize() {
    const auto W = static_cast<float>(tnScene::stageWidth());
    const auto H = static_cast<float>(tnScene::stageHeight());
    const auto L = static_cast<float>(_lineHeight);
    // The prompt row is one line plus 5, cut to a whole number. With a line height of 15 on an 800
    // by 600 stage it is 20 high; 15 log lines take 225 and the row sits at y = -75. In fullscreen
    // the log takes 580 and the row sits at 280.
    const auto R = std::trunc(L + 5);
    float logH = 0, rowY = 0;
    if (_fullscreen) {
        logH = H - R;
        rowY = H / 2 - R;
    } else {
        // The limit keeps the prompt row on the stage however many lines are asked for.
        logH = std::min(static_cast<float>(_conHeight) * L, H - R);
        rowY = -H / 2 + logH;
    }
    place(*log_, *logBg_, -W / 2, -H / 2, W, logH);
    place(*prompt_, *promptBg_, -W / 2, rowY, kPromptWidth, R);
    place(*input_, *inputBg_, -W / 2 + kPromptWidth, rowY, W - kPromptWidth, R);
    // The field's height decides how many lines fit, so the scroll range is settled after placing.
    // A resize therefore jumps to the newest line.
    scrollTo(maxScrollV());
}

void tnConsolePanel::watchFocus(bool on) {
    zvp::Stage& stage = tnScene::stage();
    // Dropping the old listener first keeps repeated calls of Open at one registration. The
    // handler captures this, so it must be gone before the panel is destroyed.
    if (focusWatch_) stage.removeFocusListener(focusWatch_);
    focusWatch_ = 0;
    if (!on) return;
    focusWatch_ = stage.addFocusListener([this](zvp::TextField* lost, zvp::TextField* gained) {
        if (gained == input_.get()) focused_ = true;
        else if (lost == input_.get()) focused_ = false;
    });
}

void tnConsolePanel::Open() {
    for (auto* o : std::initializer_list<zvp::DisplayObject*>{log_.get(), prompt_.get(), input_.get(), logBg_.get(),
                                                              promptBg_.get(), inputBg_.get()})
        o->visible = true;
    tnScene::stage().setFocus(input_);
    // Set by hand because the focus moved before the listener was attached.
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
    // Ends in showLines, which also brings in the lines that arrived while the panel was closed.
    Resize();
}

void tnConsolePanel::Close() {
    for (auto* o : std::initializer_list<zvp::DisplayObject*>{log_.get(), prompt_.get(), input_.get(), logBg_.get(),
                                                              promptBg_.get(), inputBg_.get()})
        o->visible = false;
    watchFocus(false);
    // Read before _open is cleared. A panel that was not open, as in the constructor, leaves the
    // stage's focus alone, and so does one whose input line has lost it.
    const bool hadFocus = _open && tnScene::stage().focus() == input_.get();
    _open = false;
    focused_ = false;
    if (hadFocus) {
        tnScene::stage().setFocus(nullptr);
        if (zvp::IRuntime* rt = tnScene::runtime()) rt->stopTextInput();
    }
}

void tnConsolePanel::KeyListener(zvp::KeyEvent& e) {
    const int code = e.keyCode;
    if (_open && code == 13) {
        const std::string t = input_->text;
        // Text that runInput does not accept stays in the input line.
        if (zvLog::runInput(t)) {
            input_->text.clear();
            caret_ = 0;
        }
    } else if (_open && code == 38 && !zvLog::history().empty()) {
        // An empty history never gets here, so the typed text is kept.
        input_->text = zvLog::historyUp();
        caret_ = input_->text.size();
    } else if (_open && code == 40 && !zvLog::history().empty()) {
        input_->text = zvLog::historyDown();
        caret_ = input_->text.size();
    } else if (_open && (code == 33 || code == 34)) {
        scrollTo(scrollV_ + (code == 33 ? -1 : 1));
    } else if (code == 192 || code == 223) {
        if (_open) Close();
        else Open();
    }
    // Tested after the toggle: the key that opens the panel is stopped here, while the one that
    // closes it goes on to other listeners.
    if (focused_) e.stopImmediatePropagation();
}

void tnConsolePanel::MouseWheelListener(int delta) {
    if (_open) scrollTo(scrollV_ - delta);
}

// The panel starts at its first line or, once older lines have gone, at the oldest one kept.
size_t tnConsolePanel::firstShownLine() const { return std::max(firstLine_, zvLog::firstKeptLine()); }
// With 100 lines logged, a start at 40 and the oldest kept line at 70, the panel holds 30.
size_t tnConsolePanel::panelLineCount() const { return zvLog::lineCount() - firstShownLine(); }

int32_t tnConsolePanel::visibleLines() const {
    if (_lineHeight <= 0) return 1;
    // A line that fits only partly is not counted: 232 / 15 gives 15.
    return std::max<int32_t>(1, static_cast<int32_t>(log_->height / static_cast<float>(_lineHeight)));
}

int32_t tnConsolePanel::maxScrollV() const {
    const auto n = static_cast<int64_t>(panelLineCount());
    return static_cast<int32_t>(std::max<int64_t>(1, n - visibleLines() + 1));
}

void tnConsolePanel::scrollTo(int32_t v) {
    scrollV_ = std::clamp(v, 1, maxScrollV());
    showLines();
}

// Only the lines in view become the field's text, so a new line costs the same however many
// lines the run has logged.
void tnConsolePanel::showLines() {
    linesStale_ = false;
    // Positions count from 1, indexes from 0. With a start at 40, position 16 and 15 lines in
    // view, indexes 55 to 69 are shown.
    const size_t from = firstShownLine() + static_cast<size_t>(scrollV_ - 1);
    const size_t to = std::min(zvLog::lineCount(), from + static_cast<size_t>(visibleLines()));
    std::string& text = log_->text;
    text.clear();
    for (size_t i = from; i < to; ++i) {
        // A tab has no glyph: it is shown as blanks, the kept line keeps it.
        for (char c : zvLog::line(i)) {
            if (c == '\t') text.append("    ");
            else text.push_back(c);
        }
        text.push_back('\n');
    }
}

void tnConsolePanel::appendLine() {
    // A closed panel shows nothing: its field takes the lines in view when it is asked for them
    // or opened, so a line costs nothing more however long the view is.
    if (!_open) {
        scrollV_ = maxScrollV();
        linesStale_ = true;
        return;
    }
    // A new line brings the view back to the bottom even if the user had scrolled up.
    scrollTo(maxScrollV());
}

std::string tnConsolePanel::cmdConGrow(const zv::Record&) {
    _fullscreen = !_fullscreen;
    Resize();
    return std::string("fullscreen: ") + (_fullscreen ? "true" : "false");
}

std::string tnConsolePanel::cmdConAlpha(const zv::Record& args) {
    const zv::Value v = args.get("val");
    const double a = v.isNothing() ? 0.0 : v.toNumber();
    // Alpha lies in (0, 1]: above 1 is 1; 0, below 0 and no number leave it as it is.
    if (a > 0) {
        font_.bgAlpha = std::min(a, 1.0);
        UpdateDisplay();
    }
    // The reply gives the alpha in force, so calling the command without a value just reports it.
    return "con_alpha: " + shortest(font_.bgAlpha);
}

std::string tnConsolePanel::cmdConHeight(const zv::Record& args) {
    const zv::Value v = args.get("val");
    const int32_t h = v.isNothing() ? 0 : v.toInt();
    // A height below one line would hide the log: it is refused like 0.
    if (h >= 1) {
        // The value is kept as given even when Resize has to show fewer lines, and in fullscreen
        // it takes effect only after leaving that mode.
        _conHeight = h;
        Resize();
    }
    return "con_height: " + std::to_string(_conHeight);
}
