#include "widgets/game/FooterWidget.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "platform/gpu2d/Display.h"
#include "platform/display/NativeTextField.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/utils/StringUtils.h"

ZV_REGISTER(FooterWidget, "widgets.game", zv::IGUIWidget | zv::IListener)

void FooterWidget::bind(zv::Binder<FooterWidget>& b) {
    b.ZV_METHOD(FooterWidget, onCreate)
        .ZV_METHOD(FooterWidget, onEnable)
        .ZV_METHOD(FooterWidget, onDisable)
        .ZV_METHOD(FooterWidget, onLogAction)
        .ZV_METHOD(FooterWidget, onLocalLogAction)
        .ZV_METHOD(FooterWidget, onLogNetworkAction)
        .ZV_METHOD(FooterWidget, onClick)
        .ZV_METHOD(FooterWidget, onTouchBegin)
        .ZV_METHOD(FooterWidget, onOpenEnd)
        .method<&FooterWidget::isOpen>("isOpen");
}

namespace {
// The nodes that slide with the panel from their template places, and their tween handles.
struct Sliding {
    const char* id;
    const char* handle;
};
constexpr Sliding kSliding[] = {{"gameChatHistory", "chat"}, {"historyTextField", "historyTextField"}, {"chatTitleText", "chatTitleText"}};
constexpr double kDesignHeight = 768;

void join(const std::deque<std::string>& lines, std::string& out) {
    out.clear();
    for (const std::string& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
}

void keepNewest(std::deque<std::string>& lines, size_t most) {
    while (lines.size() > most) lines.pop_front();
}

/// Adds a line; a full log gives its oldest line's buffer to the new one instead of a new buffer.
void append(std::deque<std::string>& lines, std::string_view line, size_t most) {
    if (most == 0 || lines.size() < most) {
        lines.emplace_back(line);
        return;
    }
    std::string reused = std::move(lines.front());
    lines.pop_front();
    reused.assign(line);
    lines.push_back(std::move(reused));
}

/// Whether cleanLine would give the text back as it is: printable ASCII only, and short enough.
bool keptWhole(const std::string& text) {
    if (text.size() > FooterWidget::kMaxLineChars) return false;
    // Eight bytes at a time. Of bytes below 0x80, one below 0x20 keeps its top bit clear when 0x60
    // is added and 0x7F sets it when 1 is; no sum carries into the next byte. A byte of 0x80 or
    // more is told by its own top bit, before the sums are trusted.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    const char* p = text.data();
    size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if ((w & kTops) || ((w + 0x60 * kOnes) & kTops) != kTops || ((w + kOnes) & kTops)) return false;
    }
    bool plain = true;
    for (; n; ++p, --n) {
        const auto b = static_cast<unsigned char>(*p);
        plain &= b >= 0x20 && b < 0x7F;
    }
    return plain;
}

/// The code point at `i` and its length in bytes; length 0 for a broken or overlong sequence.
uint32_t decodeAt(const std::string& s, size_t i, size_t& len) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    len = 0;
    if (c < 0x80) {
        len = 1;
        return c;
    }
    size_t n = 0;
    uint32_t cp = 0, least = 0;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07, least = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    len = n;
    return cp;
}
}  // namespace

std::string FooterWidget::cleanLine(const std::string& text) {
    // Runs of characters that stay as they are are copied whole: most lines are all such.
    std::string out;
    size_t kept = 0, run = 0, i = 0;
    const auto flush = [&](size_t to) { out.append(text, run, to - run); };
    while (i < text.size() && kept < kMaxLineChars) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i, ++kept;
            continue;
        }
        size_t len = 0;
        const uint32_t c = decodeAt(text, i, len);
        if (len == 0) {
            flush(i);
            run = ++i;  // a broken byte is dropped
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t') {
            flush(i);
            out += ' ';
            run = i += len;
            ++kept;
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) {
            flush(i);
            run = i += len;
        } else {
            i += len;  // a well-formed sequence reads back as the same bytes
            ++kept;
        }
    }
    if (run == 0 && i == text.size()) return text;
    flush(i);
    return out;
}

tnSceneNode* FooterWidget::node(const std::string& id) const { return scene->node(id); }

double FooterWidget::templateY(const std::string& id) const {
    const tnTemplate* t = scene->defaultTemplate.get();
    return t && t->has(id) ? t->number(id, "y") : 0;
}

tnNativeTextNode* FooterWidget::chatField() const { return scene->get<tnNativeTextNode>("chatInput"); }

bool FooterWidget::chatOffered() const {
    const tnNativeTextNode* f = chatField();
    return _chatOpen && f && f->field() && f->field()->visible && f->y() < kDesignHeight;
}

void FooterWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::GameScreenTemplate, "GameScreenTemplate");
    tnSceneNode* gpu = scene->createGpuTransformNode("sTransform")->attach("gpuUI");
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    tnSceneNode* overlay = scene->createTransformNode("fTransform")->attach("OverlayUI");
    // The footer keeps its place against the right edge of a wide screen.
    const double shift = Scene::SCALED_WIDTH - Scene::SCENE_WIDTH;
    for (tnSceneNode* n : {gpu, input, overlay}) n->setX(shift);
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);

    auto picture = [this](const char* id, const char* atlas, const char* name) {
        tnGpuSpriteNode* s = scene->createGpuSpriteNode(id)->usingTextureFromLibraryAtlas(atlas, name);
        s->smooth();
        s->fromTemplate();
        return s;
    };
    picture("logo", "ui", "logo");
    tnGpuSpriteNode* panel = picture("gameChatHistory", "chat", "msg_bk");
    panel->setAlpha(0.95);
    panel->autoInput();
    tween()->add(panel, "chat");

    auto* history = scene->createGpuTextNode("historyTextField");
    history->fromTemplate();
    history->setText("");
    tween()->add(history, "historyTextField");

    auto* title = scene->createGpuTextNode("chatTitleText");
    title->fromTemplate();
    title->setText(Vocab::copy("chatTitle"));
    tween()->add(title, "chatTitleText");

    // The native field is placed under the classic transform: the GPU one cannot hold it.
    tnNativeTextNode* field = scene->createNativeTextNode("chatInput");
    scene->defaultTransform = zvSceneT::Parent::of(overlay);
    field->fromTemplate();
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    field->maxChars(kMaxChatChars)->enableInput();
    field->setText("");
    field->setY(kFieldAway);
    if (zvp::NativeTextField* nf = field->field()) {
        nf->addListener(zvp::NativeTextEventType::KeyDown, [this](const zvp::NativeTextEvent& e) { chatKeyDown(e.charCode); });
        nf->addListener(zvp::NativeTextEventType::FocusIn, [this](const zvp::NativeTextEvent&) { chatFocusIn(); });
    }

    picture("chatSend", "ui", "popbtn_smgld_nrm")->autoInput();
    tnGpuSpriteNode* arrow = scene->createGpuSpriteNode("chatUpArrow")->usingTextureFromLibraryAtlas("ui", "play_whiteUP");
    arrow->setAlpha(0.8);
    arrow->setScale(0.8);
    arrow->smooth();
    arrow->fromTemplate();
    if (arrow->image()) arrow->image()->color = 0x000000;

    auto* rule = scene->createGpuQuadNode("line");
    rule->setColor(0x000000);
    rule->setX(title->x())->setY(title->y() + 0.6 * title->height());
    rule->setWidth(title->width());
    rule->setHeight(1);
    rule->attach();
    tween()->add(rule, "line");
    _line_open = rule->y();

    tnGpuSpriteNode* outline = scene->createGpuSpriteNode("textOutline")->usingTextureFromLibraryAtlas("ui", "txtbox_xs");
    outline->smooth();
    // The frame lies round the chat field where the opening slide puts it, inside the panel.
    outline->setX(680)->setY(723);
    outline->setWidth(336);
    outline->setHeight(30);
    outline->attach();
    outline->setVisible(false);

    // The logo is drawn last, with the button's pictures from the same atlas: one draw call less.
    if (tnSceneNode* logo = node("logo")) logo->attach();

    addLog(std::string("Version: ") + ZV_VERSION);
}

// ---- the log

void FooterWidget::addLog(const zv::Value& text) {
    if (text.isText()) addLog(text.text());
    else addLog(zv::ValueCast<std::string>::from(text));
}

void FooterWidget::addLog(const std::string& text) {
    std::string cleaned;
    const bool whole = keptWhole(text);
    if (!whole) cleaned = cleanLine(text);
    const std::string& clean = whole ? text : cleaned;
    if (!StringUtils::hasText(clean)) return;  // nothing to show
    if (whole && clean.size() <= static_cast<size_t>(kLineWidth)) {
        // Plain ASCII that fits is one line, as the wrap gives it: without its leading blanks.
        const std::string_view line = std::string_view(clean).substr(clean.find_first_not_of(' '));
        append(playHistory, line, textHistoryMaxSize);
        append(shortPlayHistory, line, kClosedLines);
    } else {
        for (const std::string& line : StringUtils::split(clean, kLineWidth)) {
            append(playHistory, line, textHistoryMaxSize);
            append(shortPlayHistory, line, kClosedLines);
        }
    }
    // Only what either view can show is kept, so a long game does not grow the log.
    keepNewest(playHistory, textHistoryMaxSize);
    keepNewest(shortPlayHistory, kClosedLines);
    updateLog();
    // The line as the object log writes a single text: the text and one blank.
    logLine_.assign(clean);
    logLine_ += ' ';
    zvLog::addLine(logLine_);
}

void FooterWidget::updateLog() {
    std::deque<std::string>& lines = _chatOpen ? playHistory : shortPlayHistory;
    keepNewest(lines, _chatOpen ? textHistoryMaxSize : kClosedLines);
    auto* history = historyNode_.as<tnGpuTextNode>();
    if (!history) {
        history = scene->get<tnGpuTextNode>("historyTextField");
        historyNode_ = zv::Value(static_cast<const zvObject*>(history));
    }
    if (!history) return;
    join(lines, shown_);
    history->setText(shown_);
}

std::vector<std::string> FooterWidget::shownLines() const {
    const auto* history = scene->get<tnGpuTextNode>("historyTextField");
    std::vector<std::string> out;
    if (!history || history->text().empty()) return out;
    const std::string text = history->text();
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
}

// ---- opening and closing

void FooterWidget::onClick(zvObject* target, const zv::Value&) {
    if (!target) return;
    // A press on the chat field reaches the panel under it too: it is for the field.
    const tnNativeTextNode* f = chatField();
    if (target->name == "gameChatHistory" && chatOffered() && f->field() == zvp::NativeTextField::focusedField()) return;
    if (target->name == "gameChatHistory" || target->name == "chatSend") toggle();
}

void FooterWidget::onTouchBegin(zvObject* target, const zv::Value& event) {
    if (event["isPrimaryTouchPoint"].toBool()) onClick(target, event);
}

void FooterWidget::slide(const char* handle, double y, double seconds, bool notifyEnd) {
    zvTweenable* t = tween()->get(handle);
    if (!t) return;
    zvp::TweenVars vars;
    vars.props = {{"y", y}};
    if (notifyEnd) {
        const zv::Value self(static_cast<zvObject*>(this));
        vars.onComplete = [self] {
            if (auto* w = self.as<FooterWidget>()) w->onOpenEnd();
        };
    }
    t->to(seconds, std::move(vars));
}

void FooterWidget::toggle() {
    for (const char* handle : {"chat", "historyTextField", "chatTitleText", "line"})
        if (zvTweenable* t = tween()->get(handle)) t->clear();
    tnNativeTextNode* field = chatField();
    if (field) field->setText("");
    auto* arrow = scene->get<tnGpuSpriteNode>("chatUpArrow");
    tnSceneNode* hit = node("igameChatHistory");
    if (!_chatOpen) {
        for (const Sliding& s : kSliding) slide(s.handle, templateY(s.id) - kSlide, kOpenSeconds, s.id == kSliding[0].id);
        slide("line", _line_open - kSlide, kOpenSeconds, false);
        if (arrow) arrow->flipVertical(true);
        _chatOpen = true;
        updateLog();
        if (hit) hit->setY(templateY("gameChatHistory") - kSlide);
        return;
    }
    _chatOpen = false;
    updateLog();
    if (tnSceneNode* outline = node("textOutline")) outline->setVisible(false);
    for (const Sliding& s : kSliding) slide(s.handle, templateY(s.id), kCloseSeconds, false);
    slide("line", _line_open, kCloseSeconds, false);
    if (field) {
        if (field->field() && field->field() == zvp::NativeTextField::focusedField()) field->field()->blur();
        field->setY(kFieldAway);
    }
    if (arrow) arrow->flipVertical(false);
    if (hit) hit->setY(templateY("gameChatHistory"));
}

void FooterWidget::onOpenEnd() {
    if (!_chatOpen) return;
    tnNativeTextNode* field = chatField();
    if (!field) return;
    field->setY(kDesignHeight - 1.5 * field->height() - 10);
    if (GameSession::onlineGameSession)
        if (tnSceneNode* outline = node("textOutline")) outline->setVisible(true);
    field->setText(Vocab::copy("clickToChat"));
    const zv::Values local = shout(ZV_MSG("GetGameType"));
    if (zvp::NativeTextField* nf = field->field()) nf->visible = !(!local.empty() && local[0].toBool());
}

// ---- the chat field

void FooterWidget::chatFocusIn() {
    tnNativeTextNode* field = chatField();
    if (field && field->text() == Vocab::copy("clickToChat")) field->setText("");
}

void FooterWidget::chatKeyDown(uint32_t charCode) {
    // Enter sends; keys that type nothing (arrows, Shift) do not, and a blank line is not sent.
    if (charCode != 13) return;
    tnNativeTextNode* field = chatField();
    if (!field) return;
    const std::string text = field->text();
    field->setText("");
    if (StringUtils::trim(text).empty()) return;
    shout(ZV_MSG("SendPublicMessage"), text);
}
