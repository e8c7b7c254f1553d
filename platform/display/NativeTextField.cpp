#include "platform/display/NativeTextField.h"

#include <algorithm>

namespace zvp {

namespace {
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= s.size()) {
            ++i;  // a broken sequence is dropped, never read past the end
            continue;
        }
        char32_t cp = n == 0 ? c : c & (0x3F >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += ok ? n + 1 : 1;
        if (ok) out.push_back(cp);
    }
    return out;
}

void encode(std::string& out, char32_t c) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

/// Whether the pattern lets c in: the last matching part decides, "^" flips what follows.
bool matches(const std::u32string& pat, char32_t c) {
    bool any = false, result = false;
    bool include = true;
    for (size_t i = 0; i < pat.size(); ++i) {
        char32_t a = pat[i];
        if (a == U'^') {
            include = !include;
            if (!any && !include) result = true;  // a leading "^": everything but what follows
            any = true;
            continue;
        }
        if (a == U'\\' && i + 1 < pat.size()) a = pat[++i];
        char32_t b = a;
        if (i + 2 < pat.size() && pat[i + 1] == U'-') {
            b = pat[i + 2];
            if (b == U'\\' && i + 3 < pat.size()) b = pat[++i + 2];
            i += 2;
        }
        any = true;
        if (c >= std::min(a, b) && c <= std::max(a, b)) result = include;
    }
    return !any || result;
}
}  // namespace

bool NativeTextField::accepts(uint32_t c, uint32_t* asTyped) const {
    if (asTyped) *asTyped = c;
    if (restrict.empty()) return true;
    const std::u32string pat = decode(restrict);
    if (matches(pat, c)) return true;
    // A letter of the other case goes in as the case the pattern allows.
    uint32_t other = c;
    if (c >= 'a' && c <= 'z') other = c - 32;
    else if (c >= 'A' && c <= 'Z') other = c + 32;
    if (other != c && matches(pat, other)) {
        if (asTyped) *asTyped = other;
        return true;
    }
    return false;
}

namespace {
std::vector<NativeTextField*>& liveFields() {
    static std::vector<NativeTextField*> f;
    return f;
}
NativeTextField*& focusedOne() {
    static NativeTextField* f = nullptr;
    return f;
}
}  // namespace

NativeTextField::NativeTextField(bool multiline) : multiline_(multiline) { liveFields().push_back(this); }

NativeTextField::~NativeTextField() {
    std::erase(liveFields(), this);
    if (focusedOne() == this) focusedOne() = nullptr;
}

NativeTextField* NativeTextField::focusedField() { return focusedOne(); }

bool NativeTextField::pointerDown(const Stage* stage, float x, float y) {
    // The newest field lies on top.
    for (auto it = liveFields().rbegin(); it != liveFields().rend(); ++it) {
        NativeTextField* f = *it;
        const Rect& v = f->viewPort;
        if (f->stage_ == stage && f->visible && f->editable && x >= v.x && y >= v.y && x < v.x + v.width &&
            y < v.y + v.height) {
            f->focus();
            return true;
        }
    }
    if (NativeTextField* f = focusedOne()) f->blur();
    return false;
}

void NativeTextField::focus() {
    if (focused_) return;
    if (NativeTextField* other = focusedOne(); other && other != this) other->blur();
    focused_ = true;
    focusedOne() = this;
    send(NativeTextEventType::FocusIn);
}

void NativeTextField::blur() {
    if (!focused_) return;
    focused_ = false;
    if (focusedOne() == this) focusedOne() = nullptr;
    send(NativeTextEventType::FocusOut);
    send(NativeTextEventType::KeyboardDeactivate);
}

void NativeTextField::typeText(const std::string& utf8) {
    if (!editable) return;
    size_t length = decode(text).size();
    bool changed = false;
    for (char32_t c : decode(utf8)) {
        if (maxChars > 0 && length >= static_cast<size_t>(maxChars)) break;
        if ((c == U'\n' || c == U'\r') && !multiline_) continue;
        uint32_t typed = c;
        if (!accepts(c, &typed)) continue;
        encode(text, typed);
        ++length;
        changed = true;
    }
    if (changed) send(NativeTextEventType::Change);
}

void NativeTextField::keyDown(uint32_t code) {
    send(NativeTextEventType::KeyDown, code);
    if (code == 8 && editable && !text.empty()) {
        std::u32string t = decode(text);
        t.pop_back();
        text.clear();
        for (char32_t c : t) encode(text, c);
        send(NativeTextEventType::Change);
    }
}

ListenerId NativeTextField::addListener(NativeTextEventType type, std::function<void(const NativeTextEvent&)> fn) {
    listeners_.push_back(Listener{next_, type, std::move(fn)});
    return next_++;
}

void NativeTextField::removeListener(ListenerId id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                     listeners_.end());
}

void NativeTextField::send(NativeTextEventType type, uint32_t code) {
    const NativeTextEvent e{type, code};
    // A listener may add or remove listeners: run over a copy.
    const auto snapshot = listeners_;
    for (const Listener& l : snapshot)
        if (l.type == type) l.fn(e);
}

}  // namespace zvp
