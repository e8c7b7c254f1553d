#include "zelvane/utils/StringUtils.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace {

using u16 = std::u16string;
constexpr size_t npos = u16::npos;

// --- UTF-8 <-> UTF-16 ---------------------------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One character of a UTF-8 text as the 16-bit view counts it.
struct Char8 {
    char32_t cp;     // U+FFFD for a byte that starts no valid sequence
    uint8_t bytes;   // how far it reaches in the text (1 for a bad byte)
    uint8_t units;   // 16-bit units: 2 past U+FFFF
    bool bad;
};

Char8 decodeAt(std::string_view in, size_t i) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) return {b0, 1, 1, false};
    constexpr Char8 kBad{kReplacement, 1, 1, true};
    size_t extra = 0;
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return kBad;
    }
    if (i + extra >= in.size()) return kBad;
    for (size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(in[i + k]);
        if ((b & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
    return {cp, static_cast<uint8_t>(extra + 1), static_cast<uint8_t>(cp >= 0x10000 ? 2 : 1), false};
}

// Malformed bytes become U+FFFD, one per byte that starts no valid sequence.
u16 toU16(std::string_view in) {
    u16 out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const Char8 c = decodeAt(in, i);
        if (c.units == 2) {
            const char32_t v = c.cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(c.cp);
        }
        i += c.bytes;
    }
    return out;
}

using zvp::appendUtf8;

// A surrogate without its partner becomes U+FFFD.
std::string toU8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (isHigh(c) && i + 1 < in.size() && isLow(in[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(in[i + 1]) - 0xDC00));
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

u16 toU16(const StringUtils::Text& text) {
    return text ? toU16(*text) : u16();
}

// --- character classes ---------------------------------------------------------------------------

bool isSpace(char16_t c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    switch (c) {
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool isWord(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The same classes for a character of a UTF-8 text: one past U+FFFF is a pair, neither of them.
bool isSpace8(const Char8& c) {
    return c.cp <= 0xFFFF && isSpace(static_cast<char16_t>(c.cp));
}
bool isWord8(const Char8& c) {
    return c.cp < 0x80 && isWord(static_cast<char16_t>(c.cp));
}

// Bytes [from, to) of a UTF-8 text as the round trip through 16 bits gives them: the same bytes,
// each bad byte as U+FFFD.
std::string cleanRange(std::string_view s, size_t from, size_t to, bool anyBad) {
    if (!anyBad) return std::string(s.substr(from, to - from));
    std::string out;
    out.reserve(to - from);
    for (size_t i = from; i < to;) {
        const Char8 c = decodeAt(s, i);
        if (c.bad) out += "\xEF\xBF\xBD";
        else out.append(s, i, c.bytes);
        i += c.bytes;
    }
    return out;
}

// One-to-one mappings only; nothing outside ASCII maps into ASCII, so word characters stay put.
char16_t toUpper(char16_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? char16_t(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return char16_t(c & ~1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c : char16_t(c - 1);
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return char16_t(c - 0x20);
    switch (c) {
        case 0x3C2:
            return 0x3A3;
        case 0x3AC:
            return 0x386;
        case 0x3AD:
        case 0x3AE:
        case 0x3AF:
            return char16_t(c - 0x25);
        case 0x3CC:
            return 0x38C;
        case 0x3CD:
        case 0x3CE:
            return char16_t(c - 0x3F);
        case 0x4CF:
            return 0x4C0;
        default:
            break;
    }
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return char16_t(c & ~1u);
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1u) ? c : char16_t(c - 1);
    return c;
}

char16_t toLower(char16_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? char16_t(c + 0x20) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 0x20);
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return char16_t(c | 1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? char16_t(c + 1) : c;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return char16_t(c + 0x20);
    switch (c) {
        case 0x386:
            return 0x3AC;
        case 0x388:
        case 0x389:
        case 0x38A:
            return char16_t(c + 0x25);
        case 0x38C:
            return 0x3CC;
        case 0x38E:
        case 0x38F:
            return char16_t(c + 0x3F);
        case 0x4C0:
            return 0x4CF;
        default:
            break;
    }
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return char16_t(c | 1u);
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1u) ? char16_t(c + 1) : c;
    return c;
}

// --- small pieces ----------------------------------------------------------------------------------

size_t firstNonSpace(const u16& s) {
    size_t a = 0;
    while (a < s.size() && isSpace(s[a])) ++a;
    return a;
}

size_t endNonSpace(const u16& s, size_t end) {
    while (end > 0 && isSpace(s[end - 1])) --end;
    return end;
}

// Window of up to `want` characters from pos that does not end between the halves of a pair; a
// single pair that does not fit is taken whole rather than broken.
size_t windowAt(const u16& s, size_t pos, size_t want) {
    size_t w = std::min(want, s.size() - pos);
    if (w > 0 && pos + w < s.size() && isHigh(s[pos + w - 1]) && isLow(s[pos + w])) w = (w == 1) ? 2 : w - 1;
    return w;
}

// Drops the partial word at the end of a piece cut from a text that goes on with a non-blank:
// its trailing word characters, or failing that its trailing white space, then trailing white space.
void dropPartialWord(u16& piece) {
    size_t k = piece.size();
    if (k > 0 && isWord(piece[k - 1])) {
        while (k > 0 && isWord(piece[k - 1])) --k;
    } else {
        while (k > 0 && isSpace(piece[k - 1])) --k;
    }
    piece.resize(endNonSpace(piece, k));
}

u16 truncate16(const u16& s, int64_t length, const u16& suffix) {
    const int64_t n = std::max<int64_t>(0, length - static_cast<int64_t>(suffix.size()));
    if (static_cast<int64_t>(s.size()) <= n) return s;
    size_t cut = static_cast<size_t>(n);
    if (cut > 0 && isHigh(s[cut - 1]) && isLow(s[cut])) --cut;
    u16 piece = s.substr(0, cut);
    if (!isSpace(s[cut])) dropPartialWord(piece);
    return piece + suffix;
}

// Patterns of countOf/remove: alternatives separated by "|", each a sequence of literal characters
// and the anchors "^" (start of text) and "$" (end of text). At each position the first
// alternative (in pattern order) that matches there wins. Matching takes time linear in the text
// and the pattern together, whatever they hold: the unanchored alternatives run as one automaton
// (Aho-Corasick, over both reversed, so that each position learns the first alternative that
// starts there), and an anchored alternative can only match at one position.
class Pattern {
  public:
    Pattern(const u16& source, bool caseSensitive) : caseSensitive_(caseSensitive) {
        nodes_.emplace_back();
        std::vector<Alt> alts(1);
        for (char16_t c : source) {
            if (c == u'|') {
                alts.emplace_back();
            } else if (c == u'^') {
                alts.back().begin = true;
                alts.back().beginAtStart = alts.back().beginAtStart && alts.back().lit.empty();
            } else if (c == u'$') {
                alts.back().end = true;
                alts.back().endOffset = std::min(alts.back().endOffset, alts.back().lit.size());
            } else {
                alts.back().lit += fold(c);
            }
        }
        for (size_t i = 0; i < alts.size(); ++i) {
            Alt& a = alts[i];
            a.index = static_cast<int32_t>(i);
            // An anchor inside the literals can never hold (a "^" after a character, a "$" before one).
            if ((a.begin && !a.beginAtStart) || (a.end && a.endOffset != a.lit.size())) continue;
            if (a.begin || a.end) anchored_.push_back(a);
            else insert(a);
        }
        lengths_.resize(alts.size());
        for (size_t i = 0; i < alts.size(); ++i) lengths_[i] = alts[i].lit.size();
        link();
    }

    // Calls found(begin, end) for every match, left to right, never overlapping. An empty match
    // moves the search on by one character.
    template <typename F>
    void forEachMatch(const u16& s, F found) const {
        const std::vector<int32_t> first = firstAlternatives(s);
        size_t p = 0;
        while (p <= s.size()) {
            const int32_t a = first[p];
            if (a == kNone) {
                ++p;
                continue;
            }
            const size_t len = lengths_[static_cast<size_t>(a)];
            found(p, p + len);
            p += len == 0 ? 1 : len;
        }
    }

  private:
    static constexpr int32_t kNone = INT32_MAX;
    struct Alt {
        u16 lit;
        int32_t index = 0;
        bool begin = false, beginAtStart = true;
        bool end = false;
        size_t endOffset = npos;
    };
    struct Node {
        std::vector<int32_t> kids;
        int32_t fail = 0;
        int32_t first = kNone;  // the first alternative that ends here, by itself or a suffix
    };

    char16_t fold(char16_t c) const { return caseSensitive_ ? c : toUpper(c); }
    static uint64_t edgeKey(int32_t node, char16_t c) { return (static_cast<uint64_t>(node) << 16) | c; }
    int32_t edge(int32_t node, char16_t c) const {
        const auto it = edges_.find(edgeKey(node, c));
        return it == edges_.end() ? -1 : it->second;
    }

    void insert(const Alt& a) {
        int32_t node = 0;
        for (auto it = a.lit.rbegin(); it != a.lit.rend(); ++it) {
            int32_t next = edge(node, *it);
            if (next < 0) {
                next = static_cast<int32_t>(nodes_.size());
                nodes_.emplace_back();
                nodes_[static_cast<size_t>(node)].kids.push_back(next);
                edges_.emplace(edgeKey(node, *it), next);
                chars_.resize(nodes_.size());
                chars_[static_cast<size_t>(next)] = *it;
            }
            node = next;
        }
        int32_t& f = nodes_[static_cast<size_t>(node)].first;
        f = std::min(f, a.index);
    }

    // Failure links in breadth-first order; each node also learns the first alternative among
    // those that end at it or at one of its suffixes.
    void link() {
        chars_.resize(nodes_.size());
        std::vector<int32_t> queue(nodes_[0].kids.begin(), nodes_[0].kids.end());
        for (size_t q = 0; q < queue.size(); ++q) {
            const int32_t v = queue[q];
            Node& n = nodes_[static_cast<size_t>(v)];
            n.first = std::min(n.first, nodes_[static_cast<size_t>(n.fail)].first);
            for (int32_t kid : n.kids) {
                const char16_t c = chars_[static_cast<size_t>(kid)];
                int32_t f = n.fail;
                int32_t target = edge(f, c);
                while (target < 0 && f != 0) {
                    f = nodes_[static_cast<size_t>(f)].fail;
                    target = edge(f, c);
                }
                nodes_[static_cast<size_t>(kid)].fail = target >= 0 && target != kid ? target : 0;
                queue.push_back(kid);
            }
        }
    }

    // For each position 0..n of s, the first alternative that matches there (or kNone).
    std::vector<int32_t> firstAlternatives(const u16& s) const {
        const size_t n = s.size();
        std::vector<int32_t> first(n + 1, kNone);
        int32_t state = 0;
        first[n] = nodes_[0].first;
        for (size_t j = n; j-- > 0;) {
            const char16_t c = fold(s[j]);
            int32_t next = edge(state, c);
            while (next < 0 && state != 0) {
                state = nodes_[static_cast<size_t>(state)].fail;
                next = edge(state, c);
            }
            state = next < 0 ? 0 : next;
            first[j] = nodes_[static_cast<size_t>(state)].first;
        }
        for (const Alt& a : anchored_) {
            if (a.lit.size() > n) continue;
            const size_t p = a.end ? n - a.lit.size() : 0;
            if (a.begin && p != 0) continue;
            bool same = true;
            for (size_t k = 0; same && k < a.lit.size(); ++k) same = fold(s[p + k]) == a.lit[k];
            if (same) first[p] = std::min(first[p], a.index);
        }
        return first;
    }

    bool caseSensitive_;
    std::vector<Node> nodes_;
    std::vector<char16_t> chars_;  // the character on the edge into each node
    std::unordered_map<uint64_t, int32_t> edges_;
    std::vector<Alt> anchored_;
    std::vector<size_t> lengths_;
};

}  // namespace

// --- parts of a text -------------------------------------------------------------------------------

std::string StringUtils::afterFirst(Text text, std::string_view part) {
    if (!text) return "";
    const u16 s = toU16(text), p = toU16(part);
    const size_t i = s.find(p);
    return i == npos ? "" : toU8(std::u16string_view(s).substr(i + p.size()));
}

std::string StringUtils::afterLast(Text text, std::string_view part) {
    if (!text) return "";
    const u16 s = toU16(text), p = toU16(part);
    const size_t i = s.rfind(p);
    return i == npos ? "" : toU8(std::u16string_view(s).substr(i + p.size()));
}

std::string StringUtils::beforeFirst(Text text, std::string_view part) {
    if (!text) return "";
    const u16 s = toU16(text), p = toU16(part);
    const size_t i = s.find(p);
    return i == npos ? "" : toU8(std::u16string_view(s).substr(0, i));
}

std::string StringUtils::beforeLast(Text text, std::string_view part) {
    if (!text) return "";
    const u16 s = toU16(text), p = toU16(part);
    const size_t i = s.rfind(p);
    return i == npos ? "" : toU8(std::u16string_view(s).substr(0, i));
}

std::string StringUtils::between(Text text, std::string_view start, std::string_view end) {
    if (!text) return "";
    const u16 s = toU16(text), a = toU16(start);
    const size_t i = s.find(a);
    if (i == npos) return "";
    const size_t from = i + a.size();
    const size_t j = s.find(toU16(end), from);
    return j == npos ? "" : toU8(std::u16string_view(s).substr(from, j - from));
}

bool StringUtils::beginsWith(Text text, std::string_view prefix) {
    return text && toU16(*text).starts_with(toU16(prefix));
}

bool StringUtils::endsWith(Text text, std::string_view suffix) {
    return text && toU16(*text).ends_with(toU16(suffix));
}

bool StringUtils::contains(Text text, std::string_view part) {
    return text && toU16(*text).find(toU16(part)) != npos;
}

int32_t StringUtils::countOf(Text text, std::string_view part, bool caseSensitive) {
    if (!text) return 0;
    int32_t count = 0;
    Pattern(toU16(part), caseSensitive).forEachMatch(toU16(*text), [&](size_t, size_t) { ++count; });
    return count;
}

std::string StringUtils::remove(Text text, std::string_view part, bool caseSensitive) {
    if (!text) return "";
    const u16 s = toU16(*text);
    u16 out;
    size_t kept = 0;
    Pattern(toU16(part), caseSensitive).forEachMatch(s, [&](size_t begin, size_t end) {
        out.append(s, kept, begin - kept);
        kept = end;
    });
    out.append(s, kept);
    return toU8(out);
}

// --- tests on a text -------------------------------------------------------------------------------

bool StringUtils::isEmpty(Text text) {
    return !text || text->empty();
}

bool StringUtils::hasText(Text text) {
    if (!text) return false;
    const std::string_view s = *text;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b != ' ' && (b < 0x09 || b > 0x0D)) return true;
            ++i;
            continue;
        }
        const Char8 c = decodeAt(s, i);
        if (!isSpace8(c)) return true;
        i += c.bytes;
    }
    return false;
}

bool StringUtils::isNumeric(Text text) {
    if (!text) return false;
    const std::string_view s = *text;
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t whole = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    } else if (whole == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

// --- white space -----------------------------------------------------------------------------------

std::string StringUtils::trim(Text text) {
    const u16 s = toU16(text);
    const size_t a = firstNonSpace(s);
    if (a == s.size()) return "";
    return toU8(std::u16string_view(s).substr(a, endNonSpace(s, s.size()) - a));
}

std::string StringUtils::trimLeft(Text text) {
    const u16 s = toU16(text);
    return toU8(std::u16string_view(s).substr(firstNonSpace(s)));
}

std::string StringUtils::trimRight(Text text) {
    const u16 s = toU16(text);
    return toU8(std::u16string_view(s).substr(0, endNonSpace(s, s.size())));
}

std::string StringUtils::removeExtraWhitespace(Text text) {
    const u16 s = toU16(text);
    u16 out;
    bool pendingBlank = false;
    for (char16_t c : s) {
        if (isSpace(c)) {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += u' ';
        pendingBlank = false;
        out += c;
    }
    return toU8(out);
}

std::string StringUtils::padLeft(Text text, std::string_view pad, int32_t length) {
    const u16 s = toU16(text), p = toU16(pad);
    const int64_t target = std::min<int64_t>(length, kMaxPaddedLength);
    if (p.empty() || static_cast<int64_t>(s.size()) >= target) return toU8(s);
    const size_t times = (static_cast<size_t>(target) - s.size() + p.size() - 1) / p.size();
    u16 out;
    out.reserve(times * p.size() + s.size());
    for (size_t i = 0; i < times; ++i) out += p;
    return toU8(out + s);
}

std::string StringUtils::padRight(Text text, std::string_view pad, int32_t length) {
    const u16 s = toU16(text), p = toU16(pad);
    const int64_t target = std::min<int64_t>(length, kMaxPaddedLength);
    if (p.empty() || static_cast<int64_t>(s.size()) >= target) return toU8(s);
    const size_t times = (static_cast<size_t>(target) - s.size() + p.size() - 1) / p.size();
    u16 out = s;
    out.reserve(s.size() + times * p.size());
    for (size_t i = 0; i < times; ++i) out += p;
    return toU8(out);
}

// --- case and order --------------------------------------------------------------------------------

std::string StringUtils::capitalize(Text text, bool all) {
    const u16 whole = toU16(text);
    u16 s = whole.substr(firstNonSpace(whole));
    if (s.empty()) return "";
    if (!all) {
        if (isWord(s[0])) s[0] = toUpper(s[0]);
        return toU8(s);
    }
    // Word-ness is unchanged by upper-casing, so the boundaries can be read off the edited text.
    s[0] = toUpper(s[0]);
    for (size_t p = 1; p < s.size(); ++p)
        if (isWord(s[p - 1]) != isWord(s[p])) s[p] = toUpper(s[p]);
    return toU8(s);
}

std::string StringUtils::properCase(Text text) {
    u16 s = toU16(text);
    for (char16_t& c : s) c = toLower(c);
    const auto firstWord = std::find_if(s.begin(), s.end(), isWord);
    if (firstWord != s.end()) *firstWord = toUpper(*firstWord);
    for (size_t p = 0; p < s.size(); ++p) {
        if (s[p] == u'i' && (p == 0 || !isWord(s[p - 1])) && (p + 1 == s.size() || !isWord(s[p + 1]))) {
            s[p] = u'I';
            break;
        }
    }
    return toU8(s);
}

std::string StringUtils::swapCase(Text text) {
    u16 s = toU16(text);
    const auto first = std::find_if(s.begin(), s.end(), isWord);
    if (first != s.end()) *first = (*first >= u'A' && *first <= u'Z') ? toLower(*first) : toUpper(*first);
    return toU8(s);
}

std::string StringUtils::reverse(Text text) {
    u16 s = toU16(text);
    std::reverse(s.begin(), s.end());
    // Put the halves of each pair back in their order.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (isLow(s[i]) && isHigh(s[i + 1])) {
            std::swap(s[i], s[i + 1]);
            ++i;
        }
    }
    return toU8(s);
}

std::string StringUtils::reverseWords(Text text) {
    const u16 s = toU16(text);
    std::vector<u16> pieces(1);
    bool inSpace = false;
    for (char16_t c : s) {
        if (isSpace(c)) {
            if (!inSpace) pieces.emplace_back();
            inSpace = true;
        } else {
            pieces.back() += c;
            inSpace = false;
        }
    }
    u16 out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
    return toU8(out);
}

int32_t StringUtils::wordCount(Text text) {
    const u16 s = toU16(text);
    int32_t count = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (isWord(s[i]) && (i == 0 || !isWord(s[i - 1]))) ++count;
    return count;
}

std::string StringUtils::quote(Text text) {
    std::string out = "\"";
    for (char c : toU8(toU16(text))) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string StringUtils::stripTags(Text text) {
    const u16 s = toU16(text);
    u16 out;
    size_t p = 0;
    while (p < s.size()) {
        if (s[p] == u'<') {
            const size_t close = s.find(u'>', p + 1);
            // At least one character between, which may be the "/".
            if (close != npos && close >= p + 2) {
                p = close + 1;
                continue;
            }
        }
        out += s[p++];
    }
    return toU8(out);
}

// --- distance --------------------------------------------------------------------------------------

int32_t StringUtils::editDistance(Text source, Text target) {
    const u16 sa = toU16(source), sb = toU16(target);
    std::u16string_view a(sa), b(sb);
    // What both share at the ends costs nothing, and near-equal long texts become short.
    while (!a.empty() && !b.empty() && a.front() == b.front()) a.remove_prefix(1), b.remove_prefix(1);
    while (!a.empty() && !b.empty() && a.back() == b.back()) a.remove_suffix(1), b.remove_suffix(1);
    if (a.size() > b.size()) std::swap(a, b);
    const size_t n = a.size(), m = b.size();
    if (n == 0) return static_cast<int32_t>(m);
    // Only cells within k of the diagonal: exact whenever the distance is at most k, which holds
    // for every pair the whole table fits the budget for.
    const size_t k = n * (m + 1) <= kMaxDistanceCells ? m : (kMaxDistanceCells / n - 1) / 2;
    if (k < m - n) return static_cast<int32_t>(m);  // too far apart to tell within the budget
    constexpr int32_t kFar = INT32_MAX / 2;
    std::vector<int32_t> prev(m + 1, kFar), cur(m + 1, kFar);
    for (size_t j = 0; j <= std::min(m, k); ++j) prev[j] = static_cast<int32_t>(j);
    for (size_t i = 1; i <= n; ++i) {
        const size_t lo = i > k ? i - k : 1, hi = std::min(m, i + k);
        cur[lo - 1] = lo == 1 && i <= k ? static_cast<int32_t>(i) : kFar;
        for (size_t j = lo; j <= hi; ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        if (hi < m) cur[hi + 1] = kFar;
        std::swap(prev, cur);
    }
    // Beyond k the band only gives an upper bound, and the longer length is one too.
    return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(prev[m]), m));
}

double StringUtils::similarity(Text source, Text target) {
    const size_t longest = std::max(toU16(source).size(), toU16(target).size());
    if (longest == 0) return 100.0;
    return (1.0 - static_cast<double>(editDistance(source, target)) / static_cast<double>(longest)) * 100.0;
}

// --- cutting ---------------------------------------------------------------------------------------

std::string StringUtils::truncate(Text text, int32_t length, std::string_view suffix) {
    if (!text) return "";
    return toU8(truncate16(toU16(*text), length, toU16(suffix)));
}

StringUtils::Lines StringUtils::block(Text text, int32_t length, std::string_view delimiter) {
    Lines out;
    // An empty delimiter or a zero width would never move on.
    if (!text || delimiter.empty() || length < 1) return out;
    const u16 s = toU16(*text), d = toU16(delimiter), dots = u"...";
    if (s.find(d) == npos) return out;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t w = windowAt(s, pos, static_cast<size_t>(length));
        const u16 window = s.substr(pos, w);
        if (window.find(d) == npos) {
            out.push_back(toU8(truncate16(window, static_cast<int64_t>(w), dots)));
            out.emplace_back();
            pos += w;
            continue;
        }
        size_t k = w;
        while (k > 0 && d.find(window[k - 1]) == npos) --k;
        out.push_back(toU8(std::u16string_view(window).substr(0, k)));
        pos += k;
    }
    return out;
}

StringUtils::Lines StringUtils::split(Text text, int32_t width) {
    // Works on the UTF-8 bytes and counts 16-bit units as it goes: a log line is wrapped without
    // converting it there and back. Every cut falls between characters, so a line is the text's
    // own bytes (a bad byte as U+FFFD).
    Lines out;
    if (!text || text->empty()) return out;
    const std::string_view s = *text;
    const size_t want = width < 1 ? 1 : static_cast<size_t>(width);
    size_t total = 0;
    bool anyBad = false;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++total, ++i;
            continue;
        }
        const Char8 c = decodeAt(s, i);
        total += c.units;
        anyBad |= c.bad;
        i += c.bytes;
    }
    const auto skipSpace = [&](size_t i, size_t end) {
        while (i < end) {
            const Char8 c = decodeAt(s, i);
            if (!isSpace8(c)) break;
            i += c.bytes;
        }
        return i;
    };
    size_t pos = 0, posUnits = 0;  // in bytes and in units
    while (pos < s.size()) {
        if (total - posUnits <= want) {
            out.push_back(cleanRange(s, skipSpace(pos, s.size()), s.size(), anyBad));
            break;
        }
        // The window: as many whole characters as fit in `want` units, and at least one.
        size_t wEnd = pos, wUnits = 0;
        size_t lastNonSpaceEnd = pos, firstNonSpace = s.size();
        size_t beforeWordRun = pos;  // lastNonSpaceEnd where the trailing run of word characters began
        bool lastIsWord = false;
        while (wEnd < s.size()) {
            const Char8 c = decodeAt(s, wEnd);
            if (wUnits > 0 && wUnits + c.units > want) break;
            const bool word = isWord8(c);
            if (word && !lastIsWord) beforeWordRun = lastNonSpaceEnd;
            lastIsWord = word;
            wEnd += c.bytes;
            wUnits += c.units;
            if (!isSpace8(c)) {
                if (firstNonSpace == s.size()) firstNonSpace = wEnd - c.bytes;
                lastNonSpaceEnd = wEnd;
            }
        }
        size_t end = lastNonSpaceEnd;
        // A window that ends inside a run of non-blank characters gives back its partial word:
        // its word characters, then the blanks before them (unless that leaves nothing).
        if (wEnd < s.size() && !isSpace8(decodeAt(s, wEnd)) && lastIsWord && beforeWordRun > pos) end = beforeWordRun;
        const size_t begin = std::min(firstNonSpace, end);
        if (begin == end) {
            out.emplace_back();
            pos = wEnd;
            posUnits += wUnits;
        } else {
            out.push_back(cleanRange(s, begin, end, anyBad));
            for (size_t i = pos; i < end;) {
                const Char8 c = decodeAt(s, i);
                posUnits += c.units;
                i += c.bytes;
            }
            pos = end;
        }
    }
    return out;
}
