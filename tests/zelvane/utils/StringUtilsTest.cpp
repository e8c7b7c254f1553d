/*
 * Checks the text helpers in three ways: tables of fixed answers, seeded random texts compared
 * with slow but simple models, and properties such as no character being lost. Texts are UTF-8,
 * while widths and lengths count UTF-16 units, so a Cyrillic letter is one and an emoji two. Null
 * is a valid text for most helpers and is tried beside the empty one, since some of them tell the
 * two apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "zelvane/utils/StringUtils.h"

using Lines = StringUtils::Lines;

namespace {

// Characters as the text system counts them: UTF-16 code units.
size_t units(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        // Continuation bytes (10xxxxxx) are skipped, so each character counts once by its lead
        // byte; a four-byte lead counts again below, being a pair in UTF-16. "é" gives 1, an emoji
        // 2.
        if ((c & 0xC0) != 0x80) ++n;
        if ((c & 0xF8) == 0xF0) ++n;
    }
    return n;
}

// split() drops blanks around its breaks, so texts can be compared only without them. Just three
// kinds are removed, which covers the texts passed in here.
std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\t') out += c;
    return out;
}

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
// 51 blanks exceed the width of 44 used with it, so one whole window is blank and gives an empty
// line.
const std::string kNameThenBlanks = "Bob:" + std::string(51, ' ') + "x";
const std::string kAnn = "Ann bought 100 shares of stock at a great price today and then she went home early";

}  // namespace

// A line ends at the last fitting break in its window, or is cut hard at the width if there is
// none: the alphabet at 10 gives 10, 10 and 6 letters. Blanks at a break go, yet a text that fits
// keeps its trailing ones. Null and empty give no line, while blanks alone give an empty one.
TEST(StringUtilsSplit, WrapsAsTheGameLogDoes) {
    const struct {
        StringUtils::Text text;
        int32_t width;
        Lines lines;
    } cases[] = {
        {"Hello world this is a test", 11, {"Hello world", "this is a", "test"}},
        {kAlphabet, 10, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
        {"   leading blanks here and there", 10, {"leading", "blanks", "here and", "there"}},
        {kAnn,
         20,
         {"Ann bought 100", "shares of stock at", "a great price today", "and then she went", "home early"}},
        {kNameThenBlanks, 44, {"Bob:", "", "x"}},
        {"  short  ", 44, {"short  "}},
        {"   ", 44, {""}},
        {"abc   ", 4, {"abc", ""}},
        {"", 44, {}},
        {std::nullopt, 44, {}},
        // Existing line breaks are white space like any other.
        {"abcdefghij\nklm", 10, {"abcdefghij", "klm"}},
        {"Paid 100\nGot 50", 44, {"Paid 100\nGot 50"}},
        {"first line\nsecond line here", 20, {"first line\nsecond", "line here"}},
        // Punctuation at the end of a window stays on the line.
        {"a,b,c,d,e,f", 4, {"a,b,", "c,d,", "e,f"}},
        // Cyrillic letters count one each and are no word characters, so a word is cut hard.
        {"Иван купил акции", 10, {"Иван купил", "акции"}},
        {"Иван получил зарплату", 10, {"Иван получ", "ил зарплат", "у"}},
        // Unicode separators are white space.
        {"a\u00A0b", 2, {"a", "b"}},
        {"one\u3000two\u2028three", 4, {"one", "two", "thr", "ee"}},
        // A pair of 16-bit halves is never cut in two, even where a width of 1 cannot hold it.
        {"ab\U0001F600cd", 3, {"ab", "\U0001F600", "cd"}},
        {"\U0001F600", 1, {"\U0001F600"}},
        // A width below 1 wraps as 1 instead of looping for ever.
        {"ab", 0, {"a", "b"}},
        {"a b", -3, {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(StringUtils::split(c.text, c.width), c.lines);
    }
}

TEST(StringUtilsSplit, TrickyTextsWrapAndReadAsTheyDidThroughSixteenBits) {
    // Lines and hasText work on the UTF-8 bytes; these answers are the ones the round trip through
    // 16-bit units gave: separators of every kind alone and in runs, Cyrillic and accented letters,
    // pairs at the window's edge, and broken bytes (each one U+FFFD, one unit, no word character).
    const struct {
        // A hex escape swallows all hex digits after it, so the row with \x80 before "cd" needs
        // two literals.
        std::string text;
        int32_t width;
        bool hasText;
        Lines lines;
    } cases[] = {
        {"", 44, false, {}},
        {" ", 44, false, {""}},
        {"\t\n\r\v\f", 3, false, {"", ""}},
        {"\u00A0", 1, false, {""}},
        {"\u2028", 44, false, {""}},
        {"\u2029\u2029", 1, false, {"", ""}},
        {"\u3000", 2, false, {""}},
        {"a\u2028", 1, true, {"a", ""}},
        {"\u2028a", 1, true, {"", "a"}},
        {"x\u00A0\u00A0y", 2, true, {"x", "", "y"}},
        {"\u1680\u2000\u200A\u202F\u205F", 2, false, {"", "", ""}},
        {"Иван", 2, true, {"Ив", "ан"}},
        {"Иван Петров купил акции на бирже", 12, true, {"Иван Петров", "купил акции", "на бирже"}},
        {"Ёлка ёж", 4, true, {"Ёлка", "ёж"}},
        {"ab cd\u00A0ef", 5, true, {"ab cd", "ef"}},
        {"café au lait", 4, true, {"café", "au", "lai", "t"}},
        {"\U0001F600\U0001F600\U0001F600", 3, true, {"\U0001F600", "\U0001F600", "\U0001F600"}},
        {"a\U0001F600", 2, true, {"a", "\U0001F600"}},
        {"\U0001F600 \U0001F600", 2, true, {"\U0001F600", "", "\U0001F600"}},
        {"word\U0001F600word", 5, true, {"word", "\U0001F600", "word"}},
        {"\xFF", 44, true, {"\uFFFD"}},
        {"\xFF\xFE", 1, true, {"\uFFFD", "\uFFFD"}},
        {"ab\x80" "cd", 3, true, {"ab\uFFFD", "cd"}},
        {"\xC3", 44, true, {"\uFFFD"}},
        {"\xC3(", 1, true, {"\uFFFD", "("}},
        {"\xE2\x82", 44, true, {"\uFFFD\uFFFD"}},
        {"\xE2\x82 x", 2, true, {"\uFFFD\uFFFD", "x"}},
        {"\xF0\x9F\x98", 2, true, {"\uFFFD\uFFFD", "\uFFFD"}},
        {"\xC0\xAF", 44, true, {"\uFFFD\uFFFD"}},
        {"\xED\xA0\x80", 44, true, {"\uFFFD\uFFFD\uFFFD"}},
        {"\xF4\x90\x80\x80", 2, true, {"\uFFFD\uFFFD", "\uFFFD\uFFFD"}},
        {"abc\xFF def", 4, true, {"abc\uFFFD", "def"}},
        {"   \xFF   ", 2, true, {"", "\uFFFD", "", ""}},
        {"\xFF\xFF\xFF\xFF\xFF", 2, true, {"\uFFFD\uFFFD", "\uFFFD\uFFFD", "\uFFFD"}},
        {"hello\u00A0world", 5, true, {"hello", "worl", "d"}},
        {"a b", 1, true, {"a", "", "b"}},
        {"ab  ", 2, true, {"ab", ""}},
        {"  ab", 2, true, {"", "ab"}},
        {"a_b_c_d e", 4, true, {"a_b_", "c_d", "e"}},
        {"Ann:\u00A0\u00A0\u00A0\u00A0\u00A0\u00A0x", 4, true, {"Ann:", "", "x"}},
        {"один два три четыре", 7, true, {"один дв", "а три ч", "етыре"}},
        {"123 4567 89", 4, true, {"123", "456", "7 89"}},
        {"x\ty\tz", 2, true, {"x", "y", "z"}},
        {"end.\n", 4, true, {"end.", ""}},
        {"\n\n\nab", 2, true, {"", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.width));
        EXPECT_EQ(StringUtils::split(c.text, c.width), c.lines);
        // Broken bytes count as text because U+FFFD is no white space. Having lines does not mean
        // having text: a lone blank gives one empty line and false.
        EXPECT_EQ(StringUtils::hasText(c.text), c.hasText);
    }
}

TEST(StringUtilsSplit, LinesFitAndNoCharacterIsLostOrRepeated) {
    const std::string texts[] = {
        kAnn,
        "Mary sold 1,000 shares of OK4U at $25 each and made a profit of $12,000. Well done!",
        "Мария получила 1,000 долларов за акции и купила квартирный дом в городе",
        "x " + kAlphabet + kAlphabet + " y  z,,,,,,,,,,,,,,,,,,,,, end",
    };
    for (const auto& text : texts) {
        // Width 1 works as a strict limit here because none of these texts holds a symbol pair.
        for (int32_t width : {1, 2, 5, 7, 11, 20, 44}) {
            SCOPED_TRACE(text + " @" + std::to_string(width));
            std::string joined;
            for (const auto& line : StringUtils::split(text, width)) {
                EXPECT_LE(units(line), static_cast<size_t>(width)) << line;
                joined += line;
            }
            EXPECT_EQ(withoutBlanks(joined), withoutBlanks(text));
        }
    }
}

TEST(StringUtilsSplit, SeededMixedTextsKeepTheSameProperties) {
    // Chat lines come from other players: any mix of scripts, blanks and symbol pairs.
    const char* pieces[] = {"a", "Z", "_", "7", ",", ".", " ", " ", "  ", "\n", "д", "Ё", "\U0001F600"};
    // A fixed seed repeats the same texts on each run with the same standard library, so a failing
    // round can be run again.
    std::mt19937 rng(4242);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, 80)(rng);
        // The upper bound 12 is the last index of the 13 pieces; change both together.
        for (int i = 0; i < count; ++i) text += pieces[std::uniform_int_distribution<size_t>(0, 12)(rng)];
        // Starts at 2, since a symbol pair is never cut and would overrun a width of 1.
        const int32_t width = std::uniform_int_distribution<int32_t>(2, 50)(rng);
        SCOPED_TRACE(text + " @" + std::to_string(width));
        std::string joined;
        for (const auto& line : StringUtils::split(text, width)) {
            EXPECT_LE(units(line), static_cast<size_t>(width)) << line;
            joined += line;
        }
        EXPECT_EQ(withoutBlanks(joined), withoutBlanks(text));
    }
}

// A missing delimiter gives an empty text, not the whole one, for all four cutting helpers.
TEST(StringUtils, PartsOfAText) {
    EXPECT_EQ(StringUtils::afterFirst("a.b.c", "."), "b.c");
    EXPECT_EQ(StringUtils::afterLast("a.b.c", "."), "c");
    EXPECT_EQ(StringUtils::beforeFirst("a.b.c", "."), "a");
    EXPECT_EQ(StringUtils::beforeLast("a.b.c", "."), "a.b");
    EXPECT_EQ(StringUtils::afterFirst("Цена: 100", ": "), "100");
    EXPECT_EQ(StringUtils::beforeLast("Цена: 100", "1"), "Цена: ");
    for (auto f : {StringUtils::afterFirst, StringUtils::afterLast, StringUtils::beforeFirst,
                   StringUtils::beforeLast}) {
        EXPECT_EQ(f("abc", "x"), "");
        EXPECT_EQ(f(std::nullopt, "a"), "");
    }
    EXPECT_EQ(StringUtils::between("<a>x</a>", "<a>", "</a>"), "x");
    EXPECT_EQ(StringUtils::between("a[b]c[d]", "[", "]"), "b");
    // A closer standing before the opener does not count.
    EXPECT_EQ(StringUtils::between("]a[b", "[", "]"), "");
    EXPECT_EQ(StringUtils::between("a[b", "(", "]"), "");
    EXPECT_EQ(StringUtils::between(std::nullopt, "[", "]"), "");

    EXPECT_FALSE(StringUtils::endsWith("ab", "abc"));
    EXPECT_TRUE(StringUtils::endsWith("abc", "bc"));
    // Null fails even for an empty part, although a real text begins with one.
    EXPECT_FALSE(StringUtils::endsWith(std::nullopt, ""));
    EXPECT_TRUE(StringUtils::beginsWith("abc", "ab"));
    EXPECT_TRUE(StringUtils::beginsWith("abc", ""));
    EXPECT_FALSE(StringUtils::beginsWith("abc", "bc"));
    EXPECT_FALSE(StringUtils::beginsWith(std::nullopt, ""));
    EXPECT_TRUE(StringUtils::contains("квартирный дом", "дом"));
    EXPECT_FALSE(StringUtils::contains("abc", "abcd"));
    EXPECT_FALSE(StringUtils::contains(std::nullopt, ""));
}

// The part is a small pattern: | separates alternatives, ^ and $ hold at the ends of the text, and
// the other signs tried here stand for themselves. Matches do not overlap, so "aaaa" holds "aa"
// twice. An empty part matches at each of the positions 0 to 3 of "abc", which makes 4.
TEST(StringUtils, CountOfAndRemoveTakeSomePatternCharactersLiterally) {
    const struct {
        StringUtils::Text text;
        const char* part;
        bool caseSensitive;
        int32_t count;
        const char* removed;
    } cases[] = {
        {"banana", "an", true, 2, "ba"},
        {"aaaa", "aa", true, 2, ""},
        {"x.y.z", ".", true, 2, "xyz"},
        {"a+b=c", "+", true, 1, "ab=c"},
        {"(1) [2] {3}", "(1)", true, 1, " [2] {3}"},
        {"f(x)*?", "*?", true, 1, "f(x)"},
        {"C:\\dir\\file", "\\", true, 2, "C:dirfile"},
        // ^ $ and | keep their pattern meaning.
        {"cat dog cat", "cat|dog", true, 3, "  "},
        {"ab", "x|b", true, 1, "a"},
        {"abcabc", "^abc", true, 1, "abc"},
        {"abcabc", "abc$", true, 1, "abc"},
        {"a^b", "a^b", true, 0, "a^b"},
        {"abc", "^", true, 1, "abc"},
        // An empty match counts at every position and removes nothing.
        {"abc", "", true, 4, "abc"},
        {"a|b", "|", true, 4, "a|b"},
        {"Cash CASH cash", "cash", true, 1, "Cash CASH "},
        {"Cash CASH cash", "cash", false, 3, "  "},
        {"Деньги ДЕНЬГИ", "деньги", false, 2, " "},
        {std::nullopt, "a", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.value_or("<null>")) + " / " + c.part);
        EXPECT_EQ(StringUtils::countOf(c.text, c.part, c.caseSensitive), c.count);
        EXPECT_EQ(StringUtils::remove(c.text, c.part, c.caseSensitive), c.removed);
    }
}

namespace {
// The plain reading of a pattern, tried position by position: what the fast matcher must equal.
std::vector<std::pair<size_t, size_t>> referenceMatches(const std::string& s, const std::string& part, bool cs) {
    // Begins with one empty alternative, so an empty part still matches everywhere, and "a|"
    // yields "a" and an empty one.
    std::vector<std::string> alts(1);
    for (char c : part) {
        if (c == '|') alts.emplace_back();
        else alts.back() += c;
    }
    // Folds case byte by byte, so this model is for ASCII texts.
    auto same = [&](char a, char b) { return a == b || (!cs && std::toupper(a) == std::toupper(b)); };
    std::vector<std::pair<size_t, size_t>> out;
    // Runs up to and including the end of the text, where $ and empty alternatives can still
    // match.
    for (size_t p = 0; p <= s.size();) {
        size_t len = std::string::npos;
        // The first alternative that fits wins, not the longest: "a|ab" takes only the "a" of
        // "ab".
        for (const std::string& alt : alts) {
            size_t q = p;
            bool ok = true;
            for (char c : alt) {
                // Anchors test the place and consume nothing; once ok is false it stays false for
                // this alternative.
                if (c == '^') ok = ok && q == 0;
                else if (c == '$') ok = ok && q == s.size();
                else if (ok && q < s.size() && same(s[q], c)) ++q;
                else ok = false;
            }
            if (ok) {
                len = q - p;
                break;
            }
        }
        // No match is npos rather than 0, because 0 is the length of a valid empty match.
        if (len == std::string::npos) {
            ++p;
            continue;
        }
        out.emplace_back(p, p + len);
        // An empty match must still move on by one or the loop would never end. "ab" with "a|"
        // gives (0,1), then empty matches at 1 and 2: three in all.
        p += len == 0 ? 1 : len;
    }
    return out;
}
}  // namespace

TEST(StringUtils, CountOfAndRemoveMatchThePlainReadingOnSeededPatterns) {
    std::mt19937 rng(20);
    // So few letters make matches, and clashes between alternatives, frequent.
    const std::string textChars = "abAB", partChars = "abAB|^$";
    for (int round = 0; round < 3000; ++round) {
        std::string text, part;
        for (size_t i = rng() % 14; i > 0; --i) text += textChars[rng() % textChars.size()];
        for (size_t i = rng() % 7; i > 0; --i) part += partChars[rng() % partChars.size()];
        const bool cs = rng() % 2 == 0;
        SCOPED_TRACE(text + " / " + part + (cs ? "" : " (any case)"));
        const auto matches = referenceMatches(text, part, cs);
        std::string removed;
        size_t kept = 0;
        // Copies the gaps between matches, with kept at the end of the last one: "aba" without "a"
        // has matches (0,1) and (2,3), leaving "b".
        for (const auto& [b, e] : matches) {
            removed += text.substr(kept, b - kept);
            kept = e;
        }
        removed += text.substr(kept);
        ASSERT_EQ(StringUtils::countOf(text, part, cs), static_cast<int32_t>(matches.size()));
        ASSERT_EQ(StringUtils::remove(text, part, cs), removed);
    }
}

TEST(StringUtils, WorkAndSizeStayBoundedOnHugeInput) {
    // A position-by-position matcher takes text x pattern steps here (4e10); the automaton, one pass.
    const std::string hay(2'000'000, 'a');
    const std::string needle = std::string(20'000, 'a') + "b";
    // The needle's last letter never occurs, so each start looks promising for 20,000 steps before
    // it fails.
    EXPECT_EQ(StringUtils::countOf(hay, needle), 0);
    // Only the second alternative can match, and ignoring case it does so 2,000,000 / 20,000 = 100
    // times.
    EXPECT_EQ(StringUtils::countOf(hay, needle + "|" + std::string(20'000, 'A'), false), 100);
    EXPECT_EQ(StringUtils::remove(hay, "|" + needle), hay) << "an empty first alternative removes nothing";
    // Padding stops at its cap instead of asking for gigabytes.
    EXPECT_EQ(StringUtils::padLeft("x", "0", INT32_MAX).size(), static_cast<size_t>(StringUtils::kMaxPaddedLength));
    // One unit plus pads of two gives odd lengths only, so the text steps from one below the cap
    // to one above it.
    EXPECT_EQ(StringUtils::padRight("x", "ab", INT32_MAX).size(), static_cast<size_t>(StringUtils::kMaxPaddedLength) + 1)
        << "overshooting by part of a pad, as ever";
    // Long texts a few edits apart are measured exactly; unrelated ones get an upper bound.
    std::string a(40'000, 'a'), b = a;
    // Five replacements plus two inserted letters make the 7 expected below; the insertion shifts
    // the later part, so comparing place by place would not do.
    for (size_t i : {10u, 9000u, 20000u, 30001u, 39990u}) b[i] = 'b';
    b.insert(15000, "cc");
    EXPECT_EQ(StringUtils::editDistance(a, b), 7);
    std::mt19937 rng(7);
    std::string x(100'000, ' '), y(90'000, ' ');
    for (char& c : x) c = static_cast<char>('a' + rng() % 26);
    for (char& c : y) c = static_cast<char>('a' + rng() % 26);
    const int32_t d = StringUtils::editDistance(x, y);
    // The exact distance is not known here. The difference in length, 100,000 - 90,000, is the
    // least it can be, and the longer length the most.
    EXPECT_GE(d, 10'000);
    EXPECT_LE(d, 100'000);
}

TEST(StringUtils, EditDistanceMatchesTheFullTableOnSeededTexts) {
    std::mt19937 rng(3);
    for (int round = 0; round < 500; ++round) {
        std::string a, b;
        for (size_t i = rng() % 12; i > 0; --i) a += static_cast<char>('a' + rng() % 3);
        for (size_t i = rng() % 12; i > 0; --i) b += static_cast<char>('a' + rng() % 3);
        // t[i][j] is the distance between the first i letters of a and the first j of b. The edges
        // are plain lengths, as one side is empty there.
        std::vector<std::vector<int32_t>> t(a.size() + 1, std::vector<int32_t>(b.size() + 1));
        for (size_t i = 0; i <= a.size(); ++i) t[i][0] = static_cast<int32_t>(i);
        for (size_t j = 0; j <= b.size(); ++j) t[0][j] = static_cast<int32_t>(j);
        // Each cell takes the cheapest of dropping a letter, adding one, or replacing one, which
        // is free when both are equal. It needs the cells above and to the left, hence the order.
        for (size_t i = 1; i <= a.size(); ++i)
            for (size_t j = 1; j <= b.size(); ++j)
                t[i][j] = std::min({t[i - 1][j] + 1, t[i][j - 1] + 1, t[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        ASSERT_EQ(StringUtils::editDistance(a, b), t[a.size()][b.size()]) << a << " / " << b;
    }
}

TEST(StringUtils, EmptinessAndNumbers) {
    EXPECT_TRUE(StringUtils::isEmpty(std::nullopt));
    EXPECT_TRUE(StringUtils::isEmpty(""));
    EXPECT_FALSE(StringUtils::isEmpty(" "));
    EXPECT_FALSE(StringUtils::hasText(" \t\n\u00A0\u2003\u3000"));
    EXPECT_FALSE(StringUtils::hasText(std::nullopt));
    EXPECT_TRUE(StringUtils::hasText("  x "));

    // Digits before the point may be missing, but those after a point or an exponent mark may not:
    // ".5" passes, "5." and "1e" fail. Leading zeros are fine.
    for (const char* yes : {"0", "-5", "+5", "3.14", ".5", "-.5", "1e10", "1E+10", "-2.5e-3", "007"})
        EXPECT_TRUE(StringUtils::isNumeric(yes)) << yes;
    // Blanks around the number, grouping commas, hex and digits outside ASCII are all refused.
    for (const char* no : {"", "5.", "1.2.3", "e5", "1e", "1e+", "1e1.5", " 1", "1 ", "abc", "+", "-.",
                           "1,000", "\u0661", "0x10"})
        EXPECT_FALSE(StringUtils::isNumeric(no)) << no;
    EXPECT_FALSE(StringUtils::isNumeric(std::nullopt));
}

TEST(StringUtils, WhiteSpace) {
    EXPECT_EQ(StringUtils::trim("  a b  "), "a b");
    EXPECT_EQ(StringUtils::trimLeft("  a b  "), "a b  ");
    EXPECT_EQ(StringUtils::trimRight("  a b  "), "  a b");
    EXPECT_EQ(StringUtils::trim("\u2028\v\fx\u3000\u00A0"), "x");
    EXPECT_EQ(StringUtils::trim(" \t "), "");
    EXPECT_EQ(StringUtils::trim(std::nullopt), "");
    EXPECT_EQ(StringUtils::trimRight(std::nullopt), "");
    // Each inner run of white space, of whatever kind, becomes one plain blank, and those at the
    // ends go.
    EXPECT_EQ(StringUtils::removeExtraWhitespace(" a  \t b\n\nc "), "a b c");
    EXPECT_EQ(StringUtils::removeExtraWhitespace("\u00A0Да\u2003 нет"), "Да нет");
    EXPECT_EQ(StringUtils::removeExtraWhitespace(std::nullopt), "");
    // Malformed bytes survive as replacement characters instead of breaking the text.
    EXPECT_EQ(StringUtils::trim("\xFF a "), "\uFFFD a");
}

TEST(StringUtils, Padding) {
    EXPECT_EQ(StringUtils::padLeft("5", "0", 3), "005");
    // Whole pads are added until the length is reached, never part of one: 2, 4, then 6 units for
    // a wanted 5.
    EXPECT_EQ(StringUtils::padLeft("ab", "xy", 5), "xyxyab");
    EXPECT_EQ(StringUtils::padRight("ab", "-", 4), "ab--");
    EXPECT_EQ(StringUtils::padRight("ab", "xy", 3), "abxy");
    EXPECT_EQ(StringUtils::padLeft("abc", "0", 2), "abc");
    // Counted in characters, not bytes: both signs here take two bytes in UTF-8.
    EXPECT_EQ(StringUtils::padLeft("я", "·", 3), "··я");
    // An empty pad would never lengthen the text.
    EXPECT_EQ(StringUtils::padLeft("ab", "", 5), "ab");
    EXPECT_EQ(StringUtils::padRight("ab", "", 5), "ab");
}

TEST(StringUtils, CaseAndOrder) {
    // With true, capitalize() raises the first letter and those where ASCII word characters and
    // others meet: "д" after "c" is raised, while "м" after a blank is not, neither being a word
    // character. properCase() lowers everything, raises the first word character and then just one
    // more lone "i". swapCase() turns only the first word character, so the 9 in "  9abc" leaves
    // the letters alone.
    const struct {
        std::string got, want;
    } cases[] = {
        {StringUtils::capitalize("  hello world"), "Hello world"},
        {StringUtils::capitalize("  hello world", true), "Hello World"},
        {StringUtils::capitalize("it's a dog-eat-dog", true), "It'S A Dog-Eat-Dog"},
        {StringUtils::capitalize("123abc"), "123abc"},
        {StringUtils::capitalize("привет мир"), "привет мир"},
        {StringUtils::capitalize("привет мир", true), "Привет мир"},
        {StringUtils::capitalize("abcд", true), "AbcД"},
        {StringUtils::capitalize(std::nullopt), ""},
        {StringUtils::properCase("HELLO, I AM HERE AND I KNOW"), "Hello, I am here and i know"},
        {StringUtils::properCase("i think i can"), "I think I can"},
        {StringUtils::properCase("ПРИВЕТ МИР Ёж"), "привет мир ёж"},
        {StringUtils::properCase("123 ABC"), "123 abc"},
        // Word characters are ASCII, so the first one here is the "c".
        {StringUtils::properCase("ÉCOLE ΑΒΓ"), "éCole αβγ"},
        {StringUtils::properCase(std::nullopt), ""},
        {StringUtils::swapCase("hello World"), "Hello World"},
        {StringUtils::swapCase("Hello"), "hello"},
        {StringUtils::swapCase("  9abc"), "  9abc"},
        {StringUtils::swapCase("мир b"), "мир B"},
        {StringUtils::swapCase(std::nullopt), ""},
        {StringUtils::reverse("abc"), "cba"},
        {StringUtils::reverse("Мир"), "риМ"},
        {StringUtils::reverse("a\U0001F600b"), "b\U0001F600a"},
        {StringUtils::reverse(std::nullopt), ""},
        {StringUtils::reverseWords("one two  three"), "threetwoone"},
        {StringUtils::reverseWords(" a\u00A0b "), "ba"},
        {StringUtils::reverseWords(std::nullopt), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

    // Apostrophes and hyphens split words: it, s, a, dog, eat, dog.
    EXPECT_EQ(StringUtils::wordCount("it's a dog-eat-dog"), 6);
    EXPECT_EQ(StringUtils::wordCount("a_b c1"), 2);
    EXPECT_EQ(StringUtils::wordCount("привет мир"), 0);
    EXPECT_EQ(StringUtils::wordCount(std::nullopt), 0);
}

TEST(StringUtils, QuoteAndTags) {
    EXPECT_EQ(StringUtils::quote("say \"hi\"\\\r\n"), R"("say \"hi\"\\\r\n")");
    // Quotes, backslashes, carriage returns and line feeds are escaped, but a tab passes through
    // as it is.
    EXPECT_EQ(StringUtils::quote("\tмир"), "\"\tмир\"");
    EXPECT_EQ(StringUtils::stripTags("<b>bold</b> and <i>x</i>"), "bold and x");
    EXPECT_EQ(StringUtils::stripTags("a <> b"), "a <> b");
    EXPECT_EQ(StringUtils::stripTags("</>x"), "x");
    // A tag is whatever stands between < and the next >, markup or not, so the comparison loses
    // its middle and keeps the blanks on both sides. Only "<>" with nothing inside stays.
    EXPECT_EQ(StringUtils::stripTags("1 < 2 and 3 > 2"), "1  2");
    EXPECT_EQ(StringUtils::stripTags("<a<b>c"), "c");
    EXPECT_EQ(StringUtils::stripTags("<unclosed"), "<unclosed");
    EXPECT_EQ(StringUtils::stripTags(std::nullopt), "");
}

TEST(StringUtils, DistanceAndSimilarity) {
    EXPECT_EQ(StringUtils::editDistance("kitten", "sitting"), 3);
    EXPECT_EQ(StringUtils::editDistance("", "abc"), 3);
    EXPECT_EQ(StringUtils::editDistance(std::nullopt, "ab"), 2);
    EXPECT_EQ(StringUtils::editDistance("мир", "мар"), 1);
    EXPECT_EQ(StringUtils::editDistance(std::nullopt, std::nullopt), 0);
    // Similarity is 100 times one minus distance over the longer length, so "ab" and "abcd" give 1
    // - 2/4, or 50. Two empty texts have no length to divide by and count as equal.
    EXPECT_DOUBLE_EQ(StringUtils::similarity("", ""), 100.0);
    EXPECT_DOUBLE_EQ(StringUtils::similarity(std::nullopt, ""), 100.0);
    EXPECT_DOUBLE_EQ(StringUtils::similarity("abc", "abd"), (1.0 - 1.0 / 3.0) * 100.0);
    EXPECT_DOUBLE_EQ(StringUtils::similarity("abc", "xyz"), 0.0);
    EXPECT_DOUBLE_EQ(StringUtils::similarity("ab", "abcd"), 50.0);
}

// The suffix is paid for out of the length: 15 leaves 12 units, "hello wonder", and the partial
// word and blank go. A text is left whole only if it fits that smaller room, so "ab,,cd" is cut at
// 6 although it has 6 units. Cyrillic letters are no word characters, so "Приветствую" keeps its
// five letters.
TEST(StringUtils, TruncateDropsThePartialWord) {
    const struct {
        StringUtils::Text text;
        int32_t length;
        const char* suffix;
        const char* want;
    } cases[] = {
        {"hello wonderful world", 15, "...", "hello..."},
        {"hello", 15, "...", "hello"},
        {"abcdefghijkl", 15, "...", "abcdefghijkl"},
        {"hello world foo", 14, "...", "hello world..."},
        {"a,b,c,d", 6, "...", "a,..."},
        {"ab,,cd", 6, "...", "ab,..."},
        {"abcdefghij", 8, "...", "..."},
        {"hello wonderful world", 10, "…", "hello…"},
        {"Привет всем друзьям", 10, "...", "Привет..."},
        {"Приветствую", 8, "...", "Приве..."},
        {"ab \U0001F600cd", 7, "...", "ab..."},
        // A length below the suffix length cuts the text to nothing.
        {"hello", 2, "...", "..."},
        {std::nullopt, 10, "...", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(StringUtils::truncate(c.text, c.length, c.suffix), c.want);
    }
    EXPECT_EQ(StringUtils::truncate("hello wonderful world", 15), "hello...");
}

// A block runs to the last delimiter within the next length units: "One. Two. Three." at 10 sees
// "One. Two. " and ends after "Two.". The blank stays and opens the next block, as nothing is
// trimmed. A text without the delimiter gives no blocks at all.
TEST(StringUtils, BlockEndsAtTheDelimiter) {
    const struct {
        StringUtils::Text text;
        int32_t length;
        const char* delimiter;
        Lines blocks;
    } cases[] = {
        {"One. Two. Three.", 10, ".", {"One. Two.", " Three."}},
        {"One. Two. Three.", 100, ".", {"One. Two. Three."}},
        // A window without the delimiter gives its truncated form and an empty text.
        {"Hello. abcdefghijklmnop", 8, ".", {"Hello.", "...", "", "...", "", "...", ""}},
        {"Да. Нет. Может быть.", 8, ".", {"Да. Нет.", " Може...", "", "ыть."}},
        {"a;b;c", 3, ";", {"a;", "b;", "...", ""}},
        {"abc", 10, ".", {}},
        {std::nullopt, 10, ".", {}},
        // These would never move on.
        {"a.b", 0, ".", {}},
        {"a.b", 10, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>"));
        EXPECT_EQ(StringUtils::block(c.text, c.length, c.delimiter), c.blocks);
    }
    EXPECT_EQ(StringUtils::block("x. y.", 3), (Lines{"x.", " y."}));
}
