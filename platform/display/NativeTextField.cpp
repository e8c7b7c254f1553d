/*
 * Edits text in fields on a stage: it keeps the text, a caret and an anchor, takes pointer, key
 * and typed input, and reports to listeners. Text is stored as UTF-8 but indices count code
 * points, so an edit decodes it, changes it and writes it back through store. The text member can
 * be assigned directly, so editing steps call sync first to notice that. Layout in lines also
 * scrolls to the caret, and indexAt uses the same layout to turn a point into an index. Focus,
 * drag and clipboard are shared by the whole process.
 */
#include "platform/display/NativeTextField.h"

#include <algorithm>
#include <cmath>

#include "platform/Event.h"
#include "platform/KeyCodes.h"

namespace zvp {

namespace {
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes that the lead byte announces; -1 marks a byte that
        // cannot start a character.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= s.size()) {
            ++i;  // a broken sequence is dropped, never read past the end
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n = 1, 2 or 3.
        // The bytes E2 80 A2 give 2, then 0x80, then 0x2022.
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
        // After a bad continuation byte only the lead byte is skipped, so a valid character that
        // starts right behind it is still read.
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

std::string encodeAll(std::u32string_view t) {
    std::string out;
    for (char32_t c : t) encode(out, c);
    return out;
}

/// Whether the pattern lets c in: the last matching part decides, "^" flips what follows.
bool matches(const std::u32string& pat, char32_t c) {
    // Later parts override earlier ones. With "A-Z^Q", Q first matches the range and sets result
    // to true, then matches after the "^" and sets it to false; B keeps its true.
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
        // A backslash makes the next character literal, so "^" and "\" can themselves be listed. A
        // backslash at the very end stands for itself.
        if (a == U'\\' && i + 1 < pat.size()) a = pat[++i];
        char32_t b = a;
        // A range needs a character on both sides of the "-"; a "-" at the start or end of the
        // pattern is an ordinary character. The far end may be escaped too, which takes one more
        // step of i.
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

bool isWordChar(char32_t c) {
    if (c >= 0x80) return c != 0xA0 && c != 0x3000;  // letters of other scripts, not their blanks
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Fields in order of construction. They are plain pointers, so the destructor must take each field
// out, and out of the focus and drag slots below.
std::vector<NativeTextField*>& liveFields() {
    static std::vector<NativeTextField*> f;
    return f;
}
NativeTextField*& focusedOne() {
    static NativeTextField* f = nullptr;
    return f;
}
NativeTextField*& draggedOne() {
    static NativeTextField* f = nullptr;
    return f;
}
std::string& localClipboard() {
    static std::string c;
    return c;
}
NativeTextField::Clipboard& clipboard() {
    static NativeTextField::Clipboard c;
    return c;
}
const TextMetrics*& installedMetrics() {
    static const TextMetrics* m = nullptr;
    return m;
}
constexpr char32_t kBullet = 0x2022;
}  // namespace

float TextMetrics::width(const std::string&, float pixelSize, std::u32string_view run) const {
    // A rough estimate that ignores the font and the letters: three code points at 10 pixels are
    // 18 wide.
    return pixelSize * 0.6f * static_cast<float>(run.size());
}

float TextMetrics::lineHeight(const std::string&, float pixelSize) const { return pixelSize * 1.2f; }

bool NativeTextField::accepts(uint32_t c, uint32_t* asTyped) const {
    // Filled in before any test, so asTyped holds the original character when no case change is
    // needed or the character is refused.
    if (asTyped) *asTyped = c;
    if (restrict.empty()) return true;
    const std::u32string pat = decode(restrict);
    if (matches(pat, c)) return true;
    // A letter of the other case goes in as the case the pattern allows.
    uint32_t other = c;
    // The two cases of a basic Latin letter lie 32 apart. With the pattern "A-Z" a typed b (98)
    // fails, 66 passes, and B is what goes in.
    if (c >= 'a' && c <= 'z') other = c - 32;
    else if (c >= 'A' && c <= 'Z') other = c + 32;
    if (other != c && matches(pat, other)) {
        if (asTyped) *asTyped = other;
        return true;
    }
    return false;
}

NativeTextField::NativeTextField(bool multiline)
    : multiline_(multiline), view_(std::make_shared<NativeTextView>()), alive_(std::make_shared<bool>(true)) {
    // The view points back at its field without owning it; the destructor clears this pointer,
    // since others may still hold the view.
    view_->field_ = this;
    liveFields().push_back(this);
}

NativeTextField::~NativeTextField() {
    *alive_ = false;
    view_->field_ = nullptr;
    view_->removeFromParent();
    std::erase(liveFields(), this);
    if (focusedOne() == this) focusedOne() = nullptr;
    if (draggedOne() == this) draggedOne() = nullptr;
}

// ---- text, caret and selection

void NativeTextField::sync() {
    // A difference from known_ means that text was assigned from outside. The old caret and anchor
    // say nothing about the new text, so both go to its end.
    if (text == known_) return;
    known_ = text;
    caret_ = anchor_ = length();
}

std::u32string NativeTextField::codepoints() const { return decode(text); }

void NativeTextField::store(const std::u32string& t) {
    text = encodeAll(t);
    // Recording the text as known keeps sync from taking the field's own edit for an outside one
    // and throwing the caret to the end.
    known_ = text;
}

void NativeTextField::setText(const std::string& t) {
    text = t;
    // Marked as known at once, with caret, selection and scroll reset here. The restrict pattern
    // and maxChars are not applied, and no Change event is sent.
    known_ = t;
    caret_ = anchor_ = length();
    scrollX_ = scrollY_ = 0;
}

size_t NativeTextField::length() const { return decode(text).size(); }

size_t NativeTextField::caret() const {
    // A const reader cannot sync, so it reports where sync would put the caret: at the end of the
    // newly assigned text.
    if (text != known_) return length();
    return std::min(caret_, length());
}

size_t NativeTextField::anchor() const {
    if (text != known_) return length();
    return std::min(anchor_, length());
}

size_t NativeTextField::selectionBegin() const { return std::min(caret(), anchor()); }
size_t NativeTextField::selectionEnd() const { return std::max(caret(), anchor()); }

std::string NativeTextField::selectedText() const {
    const std::u32string t = codepoints();
    return encodeAll(std::u32string_view(t).substr(selectionBegin(), selectionEnd() - selectionBegin()));
}

void NativeTextField::setSelection(size_t a, size_t c) {
    sync();
    const size_t n = length();
    anchor_ = std::min(a, n);
    caret_ = std::min(c, n);
}

void NativeTextField::selectAll() { setSelection(0, length()); }

bool NativeTextField::eraseSelection(std::u32string& t) {
    // The selection runs between caret and anchor, whichever comes first. Only t and the two
    // positions change; the caller must store t.
    const size_t b = std::min(caret_, anchor_), e = std::max(caret_, anchor_);
    if (b == e) return false;
    t.erase(b, e - b);
    caret_ = anchor_ = b;
    return true;
}

bool NativeTextField::insert(std::u32string_view typed) {
    sync();
    std::u32string t = codepoints();
    caret_ = std::min(caret_, t.size());
    anchor_ = std::min(anchor_, t.size());
    bool changed = false;
    std::u32string in;
    for (char32_t c : typed) {
        // Filtering comes before the selection is touched. A single-line field drops line breaks,
        // a carriage return becomes a newline, and control characters below 0x20 other than
        // newline and tab are skipped.
        if ((c == U'\n' || c == U'\r') && !multiline_) continue;
        if (c == U'\r') c = U'\n';
        if (c < 0x20 && c != U'\n' && c != U'\t') continue;
        uint32_t as = c;
        if (!accepts(c, &as)) continue;
        in.push_back(as);
    }
    if (in.empty()) return false;
    // The selection is removed from a copy, so an insertion that turns out to be impossible leaves
    // text and selection as they were.
    std::u32string rest = t;
    const size_t b = std::min(caret_, anchor_), e = std::max(caret_, anchor_);
    rest.erase(b, e - b);
    if (maxChars > 0) {
        // Room is counted after the selection is gone. With maxChars 5, text "abcd" and "bc"
        // selected, two characters remain and three fit, so typing "wxyz" gives "awxyd" with the
        // caret at 4.
        const size_t room = rest.size() >= static_cast<size_t>(maxChars) ? 0 : maxChars - rest.size();
        if (in.size() > room) in.resize(room);
        if (in.empty()) return false;  // full: the selection stays
    }
    changed = true;
    rest.insert(b, in);
    caret_ = anchor_ = b + in.size();
    store(rest);
    return changed;
}

void NativeTextField::moveTo(size_t index, bool extend) {
    caret_ = index;
    if (!extend) anchor_ = index;
}

// Skips blanks and punctuation to the left, then the word before them: in "one two  " index 9
// leads to 4. The result never exceeds i, which the erasing in keyDown relies on.
size_t NativeTextField::wordStart(const std::u32string& t, size_t i) const {
    while (i > 0 && !isWordChar(t[i - 1])) --i;
    while (i > 0 && isWordChar(t[i - 1])) --i;
    return i;
}

// The mirror of wordStart: in "one two" index 3 passes the blank and the word and gives 7.
size_t NativeTextField::wordEnd(const std::u32string& t, size_t i) const {
    while (i < t.size() && !isWordChar(t[i])) ++i;
    while (i < t.size() && isWordChar(t[i])) ++i;
    return i;
}

size_t NativeTextField::lineStart(const std::u32string& t, size_t i) const {
    while (i > 0 && t[i - 1] != U'\n') --i;
    return i;
}

// Gives the index of the newline itself, or the text size on the last line, so the caret can stand
// before the break.
size_t NativeTextField::lineEnd(const std::u32string& t, size_t i) const {
    while (i < t.size() && t[i] != U'\n') ++i;
    return i;
}

size_t NativeTextField::verticalMove(const std::u32string& t, int step) const {
    const size_t start = lineStart(t, caret_);
    // Measured on the shown text, so bullets count with their own width. It has as many code
    // points as t and keeps the newlines, so indices fit both.
    const std::u32string shown = shownText();
    const float x = metrics().width(fontFamily, static_cast<float>(fontSize),
                                    std::u32string_view(shown).substr(start, caret_ - start));
    size_t target;
    // Up from the first line goes to the start of the text, down from the last line to its end.
    // Otherwise target is the start of the neighbouring line.
    if (step < 0) {
        if (start == 0) return 0;
        target = lineStart(t, start - 1);
    } else {
        const size_t end = lineEnd(t, caret_);
        if (end >= t.size()) return t.size();
        target = end + 1;
    }
    // The position on that line nearest the same x.
    const size_t end = lineEnd(t, target);
    // With equal letter widths, moving down from index 4 in "abcd\nxy" picks 7, the end of the
    // shorter line. On a tie the earlier position wins.
    size_t best = target;
    float bestD = 1e30f;
    for (size_t i = target; i <= end; ++i) {
        const float d = std::fabs(metrics().width(fontFamily, static_cast<float>(fontSize),
                                                  std::u32string_view(shown).substr(target, i - target)) - x);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// ---- the user's side

NativeTextField* NativeTextField::focusedField() { return focusedOne(); }

bool NativeTextField::pointerDown(const Stage* stage, float x, float y, bool shift, int clicks) {
    // The newest field lies on top.
    for (auto it = liveFields().rbegin(); it != liveFields().rend(); ++it) {
        NativeTextField* f = *it;
        const Rect& v = f->viewPort;
        // The right and bottom edges are outside, so two fields that touch do not both claim a
        // point on the shared edge.
        if (f->stage_ == stage && f->visible && f->editable && x >= v.x && y >= v.y && x < v.x + v.width &&
            y < v.y + v.height) {
            // Focusing runs listeners, which may destroy the field. The shared flag outlives it
            // and must be checked before f is used again; the press still counts as taken.
            const std::shared_ptr<bool> alive = f->alive_;
            f->focus();
            if (!*alive) return true;
            f->sync();
            const size_t at = f->indexAt(x, y);
            const std::u32string t = f->codepoints();
            if (clicks >= 3) {
                f->anchor_ = 0;
                f->caret_ = t.size();
            } else if (clicks == 2) {
                // A double click selects the word around the point, growing both ways from it. On
                // blanks or punctuation with no word beside it the selection is empty.
                size_t b = at, e = at;
                while (b > 0 && isWordChar(t[b - 1])) --b;
                while (e < t.size() && isWordChar(t[e])) ++e;
                f->anchor_ = b;
                f->caret_ = e;
            } else {
                f->moveTo(at, shift);
                // Only a single click starts a drag, so later moves do not disturb a selected word
                // or the whole text.
                draggedOne() = f;
            }
            return true;
        }
    }
    // A press that no field takes ends the drag and removes the focus; false tells the caller so.
    draggedOne() = nullptr;
    if (NativeTextField* f = focusedOne()) f->blur();
    return false;
}

void NativeTextField::pointerMove(float x, float y) {
    if (NativeTextField* f = draggedOne()) {
        f->sync();
        // Only the caret follows the pointer. The anchor stays where the press put it, and the
        // selection spans the two.
        f->caret_ = f->indexAt(x, y);
    }
}

void NativeTextField::pointerUp() { draggedOne() = nullptr; }

size_t NativeTextField::indexAt(float x, float y) const {
    // Layout syncs the text and adjusts the scroll, so it is not const. The lines it returns have
    // the scroll already taken off and compare directly with the pointer position.
    auto self = const_cast<NativeTextField*>(this);
    const std::vector<Line> ls = self->lines();
    if (ls.empty()) return 0;
    const float lx = x - viewPort.x, ly = y - viewPort.y;
    size_t li = 0;
    // The last line that starts at or above the point wins. A point above the text falls to the
    // first line, one below it to the last.
    for (size_t i = 0; i < ls.size(); ++i)
        if (ly >= ls[i].y) li = i;
    const Line& l = ls[li];
    size_t best = l.begin;
    float bestD = 1e30f;
    for (size_t i = l.begin; i <= l.end; ++i) {
        // Nearest caret position rather than the letter under the point: a click on the right half
        // of a letter lands behind it.
        const float d = std::fabs(l.x + offsetIn(l, i) - lx);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void NativeTextField::focus() {
    if (focused_) return;
    if (NativeTextField* other = focusedOne(); other && other != this) {
        // The other field loses its focus first, so its FocusOut precedes this FocusIn. Its
        // listeners may destroy this field, hence the check before any member is written.
        const std::shared_ptr<bool> alive = alive_;
        other->blur();
        if (!*alive) return;
    }
    focused_ = true;
    focusedOne() = this;
    send(NativeTextEventType::FocusIn);
}

void NativeTextField::blur() {
    if (!focused_) return;
    focused_ = false;
    if (focusedOne() == this) focusedOne() = nullptr;
    if (draggedOne() == this) draggedOne() = nullptr;
    // Leaving the field drops the selection but keeps the caret.
    anchor_ = caret_;
    // The second event goes out only if the field survived the listeners of the first.
    if (send(NativeTextEventType::FocusOut)) send(NativeTextEventType::KeyboardDeactivate);
}

void NativeTextField::typeText(const std::string& utf8) {
    if (!editable) return;
    // Change is sent only when something went in, not when filters or a full field refused all of
    // it.
    if (insert(decode(utf8))) send(NativeTextEventType::Change);
}

uint32_t NativeTextField::charCodeOf(uint32_t keyCode, uint16_t mods) {
    const bool shift = (mods & ModShift) != 0;
    switch (keyCode) {
        case key::Backspace: return 8;
        case key::Tab: return 9;
        case key::Enter: return 13;
        case key::Escape: return 27;
        case key::Space: return 32;
        case key::Delete: return 127;
        default: break;
    }
    // Letter key codes are the capitals. Shift and caps lock cancel each other: key 65 gives 97
    // alone, 65 with either one, and 97 with both.
    if (keyCode >= 65 && keyCode <= 90) return shift != ((mods & ModCaps) != 0) ? keyCode : keyCode + 32;
    if (keyCode >= 48 && keyCode <= 57) return shift ? static_cast<uint32_t>(")!@#$%^&*("[keyCode - 48]) : keyCode;
    if (keyCode >= 96 && keyCode <= 105) return keyCode - 48;  // keypad digits
    static const struct {
        uint32_t key;
        char plain, shifted;
    } punct[] = {{186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'}, {189, '-', '_'}, {190, '.', '>'}, {191, '/', '?'},
                 {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'}, {222, '\'', '"'},
                 {106, '*', '*'}, {107, '+', '+'}, {109, '-', '-'}, {110, '.', '.'}, {111, '/', '/'}};
    for (const auto& p : punct)
        if (p.key == keyCode) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
    return 0;
}

void NativeTextField::keyDown(uint32_t keyCode, uint16_t mods) {
    // Listeners see the key before it acts. They may change the text, which is why sync and
    // decoding come afterwards, or destroy the field, which ends the call here.
    if (!send(NativeTextEventType::KeyDown, charCodeOf(keyCode, mods), keyCode)) return;
    sync();
    const bool shift = (mods & ModShift) != 0;
    const bool command = (mods & (ModCtrl | ModGui)) != 0;
    std::u32string t = codepoints();
    caret_ = std::min(caret_, t.size());
    anchor_ = std::min(anchor_, t.size());
    const bool selection = caret_ != anchor_;
    bool changed = false;
    switch (keyCode) {
        case key::Backspace:
            if (!editable) break;
            if (!eraseSelection(t) && caret_ > 0) {
                // Reached only without a selection, since eraseSelection has then removed nothing.
                // Ctrl or the GUI key widens the step to the start of the word.
                const size_t from = command ? wordStart(t, caret_) : caret_ - 1;
                t.erase(from, caret_ - from);
                caret_ = anchor_ = from;
            }
            // length() still reads the stored text, so a different size means that t lost
            // something. At the start of the text nothing is stored and no Change is sent.
            changed = t.size() != length();
            break;
        case key::Delete:
            if (shift && !command) {
                cut();
                return;
            }
            if (!editable) break;
            if (!eraseSelection(t) && caret_ < t.size()) {
                const size_t to = command ? wordEnd(t, caret_) : caret_ + 1;
                t.erase(caret_, to - caret_);
                anchor_ = caret_;
            }
            changed = t.size() != length();
            break;
        case key::Left:
            // Without shift an arrow first collapses the selection to its edge on that side and
            // moves no further.
            if (selection && !shift) moveTo(std::min(caret_, anchor_), false);
            else moveTo(command ? wordStart(t, caret_) : caret_ > 0 ? caret_ - 1 : 0, shift);
            break;
        case key::Right:
            if (selection && !shift) moveTo(std::max(caret_, anchor_), false);
            else moveTo(command ? wordEnd(t, caret_) : std::min(caret_ + 1, t.size()), shift);
            break;
        case key::Home: moveTo(command ? 0 : lineStart(t, caret_), shift); break;
        case key::End: moveTo(command ? t.size() : lineEnd(t, caret_), shift); break;
        case key::Up: moveTo(multiline_ ? verticalMove(t, -1) : 0, shift); break;
        case key::Down: moveTo(multiline_ ? verticalMove(t, 1) : t.size(), shift); break;
        case key::Insert:
            if (shift) paste();
            else if (command) copy();
            return;
        case key::Enter:
            // The newline goes through insert, so it replaces the selection and obeys the restrict
            // pattern and maxChars.
            if (multiline_ && editable && insert(U"\n")) send(NativeTextEventType::Change);
            return;
        default:
            // Plain character keys change nothing here; their text arrives through typeText.
            // Treating them in both places would insert them twice.
            if (!command) return;
            if (keyCode == 'A') selectAll();
            else if (keyCode == 'C') copy();
            else if (keyCode == 'X') cut();
            else if (keyCode == 'V') paste();
            return;
    }
    if (changed) {
        store(t);
        send(NativeTextEventType::Change);
    }
}

void NativeTextField::copy() const {
    // A password never leaves its field.
    if (displayAsPassword || !hasSelection()) return;
    setClipboardText(selectedText());
}

void NativeTextField::cut() {
    if (displayAsPassword || !hasSelection()) return;
    copy();
    // A read-only field still copies the selection to the clipboard but keeps its text.
    if (!editable) return;
    sync();
    std::u32string t = codepoints();
    if (eraseSelection(t)) {
        store(t);
        send(NativeTextEventType::Change);
    }
}

// Pasted text takes the same way as typing, so it meets the same filters, length limit and Change
// event.
void NativeTextField::paste() { typeText(clipboardText()); }

void NativeTextField::setClipboard(Clipboard c) { clipboard() = std::move(c); }

std::string NativeTextField::clipboardText() {
    // Reading and writing fall back separately: without a getter or setter of its own, that
    // direction uses a string kept inside the process.
    const Clipboard& c = clipboard();
    return c.get ? c.get() : localClipboard();
}

void NativeTextField::setClipboardText(const std::string& t) {
    const Clipboard& c = clipboard();
    if (c.set) c.set(t);
    else localClipboard() = t;
}

void NativeTextField::setMetrics(const TextMetrics* m) { installedMetrics() = m; }

const TextMetrics& NativeTextField::metrics() {
    // Only a pointer to the installed metrics is kept, so the object must live as long as it is
    // installed. Passing null to setMetrics brings the estimates back.
    static const TextMetrics fallback;
    return installedMetrics() ? *installedMetrics() : fallback;
}

// ---- what the view draws

std::u32string NativeTextField::shownText() const {
    std::u32string t = codepoints();
    // One bullet replaces one code point, so caret and selection indices hold for the shown text
    // as well. Newlines stay because the line split looks for them.
    if (displayAsPassword)
        for (char32_t& c : t)
            if (c != U'\n') c = kBullet;
    return t;
}

float NativeTextField::padding() const { return std::max(2.0f, static_cast<float>(fontSize) * 0.2f); }

float NativeTextField::lineHeight() const {
    return metrics().lineHeight(fontFamily, static_cast<float>(fontSize));
}

float NativeTextField::offsetIn(const Line& line, size_t index) const {
    const std::u32string t = shownText();
    // Both ends are clamped to the text, and an index before the line counts as its start, giving
    // an offset of 0.
    const size_t b = std::min(line.begin, t.size());
    const size_t e = std::min(std::max(index, b), t.size());
    return metrics().width(fontFamily, static_cast<float>(fontSize), std::u32string_view(t).substr(b, e - b));
}

std::vector<NativeTextField::Line> NativeTextField::lines() {
    sync();
    const std::u32string t = shownText();
    std::vector<Line> out;
    size_t b = 0;
    // The extra round at i == t.size() closes the last line, so even empty text yields one line
    // and text ending in a newline yields an empty last one. A line's end excludes its newline:
    // "ab\ncd" gives 0 to 2 and 3 to 5.
    for (size_t i = 0; i <= t.size(); ++i)
        if (i == t.size() || (multiline_ && t[i] == U'\n')) {
            out.push_back(Line{b, i, 0, 0});
            b = i + 1;
        }
    const float pad = padding(), lh = lineHeight();
    const float inner = std::max(0.0f, viewPort.width - 2 * pad);
    float widest = 0;
    for (Line& l : out) {
        const float w = metrics().width(fontFamily, static_cast<float>(fontSize),
                                        std::u32string_view(t).substr(l.begin, l.end - l.begin));
        widest = std::max(widest, w);
        // Short lines keep to the alignment; long ones scroll from the left.
        float x = pad;
        if (w < inner) {
            if (textAlign == "center") x = pad + (inner - w) / 2;
            else if (textAlign == "right" || textAlign == "end") x = pad + inner - w;
        }
        l.x = x;
    }
    const float textHeight = lh * static_cast<float>(out.size());
    const float top = multiline_ ? pad : std::max(0.0f, (viewPort.height - textHeight) / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i].y = top + lh * static_cast<float>(i);
    // Must run on the unscrolled positions, since it sets the scroll that the loop below takes
    // off.
    keepCaretVisible(out, widest);
    for (Line& l : out) {
        l.x -= scrollX_;
        l.y -= scrollY_;
    }
    return out;
}

void NativeTextField::keepCaretVisible(const std::vector<Line>& ls, float widest) {
    const float pad = padding(), lh = lineHeight();
    const float inner = std::max(0.0f, viewPort.width - 2 * pad);
    const size_t c = caret();
    size_t li = 0;
    // A caret just before a newline stays on the line that the newline ends, as the next line
    // begins one index later.
    for (size_t i = 0; i < ls.size(); ++i)
        if (c >= ls[i].begin) li = i;
    const float cx = ls[li].x + offsetIn(ls[li], c);
    // The caret stays inside the box; the text never scrolls further than its end needs.
    if (cx - scrollX_ > pad + inner) scrollX_ = cx - pad - inner;
    // Tested after the right edge, so in a box too narrow for both the caret is kept at the left
    // edge. With padding 4, inner width 92 and the caret at 130, the scroll becomes 34.
    if (cx - scrollX_ < pad) scrollX_ = cx - pad;
    // Clamped last, so when text is deleted the view moves back instead of leaving empty space at
    // the end.
    scrollX_ = std::clamp(scrollX_, 0.0f, std::max(0.0f, widest - inner));
    if (!multiline_) {
        scrollY_ = 0;
        return;
    }
    const float innerH = std::max(0.0f, viewPort.height - 2 * pad);
    const float cy = ls[li].y;
    // The same scheme for the whole height of the caret's line. If the box is lower than one line,
    // the second test wins and shows the line's top.
    if (cy + lh - scrollY_ > pad + innerH) scrollY_ = cy + lh - pad - innerH;
    if (cy - scrollY_ < pad) scrollY_ = cy - pad;
    const float textHeight = lh * static_cast<float>(ls.size());
    scrollY_ = std::clamp(scrollY_, 0.0f, std::max(0.0f, textHeight - innerH));
}

ListenerId NativeTextField::addListener(NativeTextEventType type, std::function<void(const NativeTextEvent&)> fn) {
    listeners_.push_back(Listener{next_, type, std::move(fn)});
    // Numbers only count up, so the id of a removed listener is not given to a later one.
    return next_++;
}

void NativeTextField::removeListener(ListenerId id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                     listeners_.end());
}

bool NativeTextField::send(NativeTextEventType type, uint32_t charCode, uint32_t keyCode) {
    const NativeTextEvent e{type, charCode, keyCode};
    // The field's own flag pointer dies with it, so a local copy is needed to read the flag after
    // a callback. Once it is false, members must not be touched, and callers stop as well. A
    // listener removed during the round still runs this time, as the copied list holds it.
    const std::shared_ptr<bool> alive = alive_;
    // A listener may add or remove listeners, or drop the field: run over a copy.
    const auto snapshot = listeners_;
    for (const Listener& l : snapshot) {
        if (l.type == type) l.fn(e);
        if (!*alive) return false;
    }
    return true;
}

}  // namespace zvp
