/*
 * Builds text layouts from real fonts and checks the numbers they report, without any GL context.
 * The font supplies metrics, glyphs and kerning; the layout turns UTF-8 text into lines and glyph
 * quads, whose page and uv point into the font's atlas pages. Expected values are mostly worked
 * out from the font's own metrics or from a second layout, so few of them depend on exact glyph
 * sizes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/Utf8.h"

using namespace zvp;

namespace {

// Both fonts must be installed at these paths: a test that cannot load its font fails and is not
// skipped.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

class TextLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        font = Font::load(kSans, 20, &error);
        ASSERT_TRUE(font) << error;
    }
    // begin and end count code points in the decoded text, with end exclusive, so the piece is cut
    // there and only then turned back into UTF-8.
    std::string lineText(const TextLayout& l, size_t i) {
        const TextLine& line = l.lines()[i];
        return encodeUtf8(l.text().substr(line.begin, line.end - line.begin));
    }
    std::unique_ptr<Font> font;
};

}  // namespace

TEST(Font, LoadFailuresSayWhy) {
    std::string error;
    EXPECT_FALSE(Font::load("/no/such/font.ttf", 20, &error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);

    const std::string junk = ::testing::TempDir() + "not_a_font.ttf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // font loader opens it.
    std::ofstream(junk) << "this is no font";
    error.clear();
    EXPECT_FALSE(Font::load(junk, 20, &error));
    EXPECT_FALSE(error.empty());
    std::remove(junk.c_str());

    // A size of zero or below is refused even though the font file itself is good.
    EXPECT_FALSE(Font::load(kSans, 0, &error));
    EXPECT_FALSE(Font::load(kSans, -5, &error));
}

TEST(Font, MetricsAndNames) {
    auto font = Font::load(kLiberation, 32);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), "Liberation Sans");
    EXPECT_GT(font->ascender(), 0);
    EXPECT_LT(font->descender(), 0);
    // The descender is negative, so subtracting it adds the depth below the baseline.
    EXPECT_GE(font->lineHeight(), font->ascender() - font->descender());
}

TEST_F(TextLayoutTest, ExplicitLineBreaksInEveryForm) {
    TextStyle style;
    style.lineSpacing = 3;
    // The pair \r\n counts as one break. Read as two, it would add an empty line and give six.
    const TextLayout l = TextLayout::build(*font, "ab\ncd\r\nef\rgh\n", style);
    ASSERT_EQ(l.lines().size(), 5u);  // the final break opens an empty line
    EXPECT_EQ(lineText(l, 0), "ab");
    EXPECT_EQ(lineText(l, 2), "ef");
    EXPECT_EQ(lineText(l, 3), "gh");
    EXPECT_EQ(lineText(l, 4), "");
    const float step = font->lineHeight() + 3;
    for (size_t i = 0; i < l.lines().size(); ++i) EXPECT_FLOAT_EQ(l.lines()[i].top, i * step);
    // Spacing goes between lines only: five lines have four gaps of 3.
    EXPECT_FLOAT_EQ(l.height(), 5 * font->lineHeight() + 4 * 3);
    EXPECT_EQ(l.quads().size(), 8u);
    EXPECT_EQ(l.quads().back().line, 3);
}

TEST_F(TextLayoutTest, WrapsAtBlanksAndInsideOverlongWords) {
    const float two = TextLayout::build(*font, "word word").width();
    TextStyle style;
    // Room for two words and one spare unit, too little for another blank and word, so five words
    // fall into 2 + 2 + 1.
    style.wrapWidth = two + 1;
    TextLayout l = TextLayout::build(*font, "word word word word word", style);
    ASSERT_EQ(l.lines().size(), 3u);
    EXPECT_EQ(lineText(l, 0), "word word");
    EXPECT_EQ(lineText(l, 1), "word word");
    EXPECT_EQ(lineText(l, 2), "word");
    for (const TextLine& line : l.lines()) EXPECT_LE(line.width, style.wrapWidth);

    // A word longer than the width is cut between letters; nothing is lost.
    style.wrapWidth = 50;
    l = TextLayout::build(*font, "Supercalifragilistic", style);
    ASSERT_GT(l.lines().size(), 2u);
    std::string joined;
    for (size_t i = 0; i < l.lines().size(); ++i) {
        EXPECT_LE(l.lines()[i].width, 50.0f);
        // Each line must take at least one letter, or the cutting would make no progress.
        EXPECT_GT(l.lines()[i].end, l.lines()[i].begin);
        joined += lineText(l, i);
    }
    EXPECT_EQ(joined, "Supercalifragilistic");

    // Blanks at the break vanish; explicit breaks still count inside wrapped text.
    style.wrapWidth = two + 1;
    // Five blanks make the first two words wider than the limit, so the break falls among them and
    // neither line keeps any.
    l = TextLayout::build(*font, "word     word word\nword", style);
    ASSERT_EQ(l.lines().size(), 3u);
    EXPECT_EQ(lineText(l, 0), "word");
    EXPECT_EQ(lineText(l, 1), "word word");
    EXPECT_EQ(lineText(l, 2), "word");
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineInTheBox) {
    const struct {
        HAlign align;
        float weight;  // a line of width w in a box of 300 starts at (300 - w) * weight
    } cases[] = {{HAlign::Left, 0}, {HAlign::Center, 0.5f}, {HAlign::Right, 1}};
    for (const auto& c : cases) {
        TextStyle style;
        style.wrapWidth = 300;
        style.align = c.align;
        const TextLayout l = TextLayout::build(*font, "short\na longer line here", style);
        ASSERT_EQ(l.lines().size(), 2u);
        for (const TextLine& line : l.lines()) {
            // The margin of 0.51 leaves room for a line start rounded to a whole pixel.
            EXPECT_NEAR(line.x, (300 - line.width) * c.weight, 0.51f) << static_cast<int>(c.align);
        }
        // The first glyph of the line starts at the line's x (plus its own bearing).
        const Glyph& s = font->glyph(U's');
        EXPECT_FLOAT_EQ(l.quads()[0].rect.x, l.lines()[0].x + s.bearingX);
    }
    // Without wrapping, lines align in the widest line (or the given box).
    TextStyle style;
    style.align = HAlign::Right;
    // No wrap width is set, so the box is as wide as "wide line", and the "a" must end at its
    // right edge.
    const TextLayout l = TextLayout::build(*font, "a\nwide line", style);
    EXPECT_NEAR(l.lines()[0].x + l.lines()[0].width, l.width(), 0.51f);
}

TEST_F(TextLayoutTest, VerticalAlignmentInABox) {
    TextStyle style;
    style.boxHeight = 100;
    style.vAlign = VAlign::Middle;
    const TextLayout mid = TextLayout::build(*font, "x", style);
    // The free height, 100 minus one line, is split evenly above and below; with Bottom it all
    // goes above.
    EXPECT_NEAR(mid.lines()[0].top, (100 - font->lineHeight()) / 2, 0.51f);
    style.vAlign = VAlign::Bottom;
    const TextLayout bottom = TextLayout::build(*font, "x", style);
    EXPECT_NEAR(bottom.lines()[0].top + font->lineHeight(), 100, 0.51f);
}

TEST_F(TextLayoutTest, MeasuredBoundsOfInkAndLineBoxes) {
    const TextLayout x = TextLayout::build(*font, "x");
    const TextLayout g = TextLayout::build(*font, "g");
    const TextLayout xg = TextLayout::build(*font, "xg");
    // Ink sits inside the line box; "x" has no descender, "g" goes below the baseline.
    const float baseline = x.lines()[0].baseline;
    EXPECT_GT(x.inkBounds().height, 0);
    EXPECT_LT(x.inkBounds().height, font->lineHeight());
    EXPECT_NEAR(x.inkBounds().y + x.inkBounds().height, baseline, 1.0f);
    EXPECT_GT(g.inkBounds().y + g.inkBounds().height, baseline + 2);
    EXPECT_GE(x.inkBounds().y, 0);
    // The ink of both letters together starts where the x starts, so the g must not reach higher.
    EXPECT_FLOAT_EQ(xg.inkBounds().y, x.inkBounds().y);
    EXPECT_GT(xg.width(), x.width());
    EXPECT_FLOAT_EQ(xg.height(), font->lineHeight());

    // Trailing blanks add no width; blank text has a line box but no ink.
    EXPECT_FLOAT_EQ(TextLayout::build(*font, "x   ").width(), x.width());
    const TextLayout blank = TextLayout::build(*font, "   ");
    EXPECT_EQ(blank.quads().size(), 0u);
    EXPECT_FLOAT_EQ(blank.inkBounds().width, 0);
    EXPECT_FLOAT_EQ(blank.width(), 0);
    const TextLayout empty = TextLayout::build(*font, "");
    // An empty string has no line at all, unlike blank text, which keeps one line box.
    EXPECT_TRUE(empty.lines().empty());
    EXPECT_FLOAT_EQ(empty.height(), 0);
}

TEST(TextKerning, KerningNarrowsPairsThatHaveIt) {
    auto font = Font::load(kLiberation, 40);
    ASSERT_TRUE(font);
    // The sums below prove something only if the font has kerning and the pair A V really is
    // narrowed, hence the assertions.
    ASSERT_TRUE(font->hasKerning());
    const float av = font->kerning(U'A', U'V');
    const float va = font->kerning(U'V', U'A');
    ASSERT_LT(av, 0);
    TextStyle off;
    off.kerning = false;
    const float kerned = TextLayout::build(*font, "AVAV").width();
    const float plain = TextLayout::build(*font, "AVAV", off).width();
    // "AVAV" holds the pairs AV, VA and AV, so kerning changes the width by 2 * av + va. With av =
    // va = -3 the plain text would be 9 wider.
    EXPECT_FLOAT_EQ(plain - kerned, -(2 * av + va));
    EXPECT_FLOAT_EQ(font->kerning(U'x', U'x'), 0);  // no pair: no change
    EXPECT_FLOAT_EQ(TextLayout::build(*font, "xx").width(), TextLayout::build(*font, "xx", off).width());
}

TEST(TextKerning, PairsAskedAgainKeepTheirOwnKerningInEitherOrder) {
    // One font answers every pair twice (the second time from what it kept); a fresh font of the
    // same face answers each only once, in the other order first.
    auto used = Font::load(kLiberation, 40), fresh = Font::load(kLiberation, 40);
    ASSERT_TRUE(used && fresh);
    const std::pair<char32_t, char32_t> pairs[] = {{U'A', U'V'}, {U'V', U'A'}, {U'T', U'o'}, {U'o', U'T'},
                                                   {U'L', U'T'}, {U'x', U'x'}, {U'Д', U'е'}, {U'A', U'\U0001F600'}};
    // Asks for each pair once, so the loop below gets the answers the font has kept.
    for (const auto& [l, r] : pairs) (void)used->kerning(l, r);
    for (const auto& [l, r] : pairs) {
        SCOPED_TRACE(encodeUtf8(std::u32string{l, r}));
        const float again = used->kerning(l, r);
        EXPECT_FLOAT_EQ(again, used->kerning(l, r));
        // The fresh font is asked for the reversed pair before the straight one, so an answer kept
        // without regard to order would show up here or in the next check.
        EXPECT_FLOAT_EQ(fresh->kerning(r, l), used->kerning(r, l));
        EXPECT_FLOAT_EQ(again, fresh->kerning(l, r));
    }
    EXPECT_NE(used->kerning(U'T', U'o'), used->kerning(U'o', U'T')) << "the order counts";
    // A layout built again lays the glyphs out where it did the first time.
    const char* text = "AVATAR LT Toyota ДЕНЬГИ «Ё»";
    const TextLayout first = TextLayout::build(*used, text), second = TextLayout::build(*used, text);
    ASSERT_EQ(first.quads().size(), second.quads().size());
    for (size_t i = 0; i < first.quads().size(); ++i) EXPECT_FLOAT_EQ(first.quads()[i].rect.x, second.quads()[i].rect.x);
    // A font that has not been asked for these pairs in a layout before must arrive at the same
    // width.
    EXPECT_FLOAT_EQ(first.width(), TextLayout::build(*fresh, text).width());
}

TEST(TextGlyphs, CyrillicIsPresentAndMissingGlyphsAreCounted) {
    for (const char* path : {kSans, kLiberation}) {
        auto font = Font::load(path, 24);
        ASSERT_TRUE(font) << path;
        const TextLayout l = TextLayout::build(*font, "Денежный поток: ЁЖЩЮЯ ёжщюя");
        EXPECT_EQ(l.missingGlyphs(), 0) << path;
        // 8 + 5 letters, the colon and 5 + 5 letters make 24.
        EXPECT_EQ(l.quads().size(), 24u) << path;  // every letter and the colon inked, blanks not
        EXPECT_TRUE(font->glyph(U'Ж').present);
        EXPECT_GT(font->glyph(U'Ж').width, 0);
    }
    auto font = Font::load(kLiberation, 24);
    // \U takes exactly eight hex digits, so the b after them is a letter of its own.
    const TextLayout l = TextLayout::build(*font, "a\U0001F600b");  // Liberation has no emoji
    EXPECT_EQ(l.missingGlyphs(), 1);
    EXPECT_FALSE(font->hasGlyph(U'\U0001F600'));
}

TEST(TextAtlas, FullPagesOpenNewOnesAndGlyphsAreCached) {
    // Small pages force the atlas to grow: 26 Latin and 33 Cyrillic letters at size 24 do not fit
    // on one.
    auto font = Font::load(kSans, 24, nullptr, 64);
    ASSERT_TRUE(font);
    // Taken from the font, so the pixel arithmetic below follows the page size really in use.
    const int size = font->pageSize();
    std::string all;
    for (char c = 'A'; c <= 'Z'; ++c) all += c;
    all += "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    const TextLayout l = TextLayout::build(*font, all);
    EXPECT_GT(font->pageCount(), 1);
    for (const GlyphQuad& q : l.quads()) {
        ASSERT_GE(q.page, 0);
        ASSERT_LT(q.page, font->pageCount());
        EXPECT_GE(q.uv.x, 0);
        EXPECT_LE(q.uv.x + q.uv.width, 1.0f);
        EXPECT_LE(q.uv.y + q.uv.height, 1.0f);
        // The page holds the glyph's coverage where its uv says.
        const auto& px = font->pagePixels(q.page);
        int inked = 0;
        // uv is a fraction of the page: 0.25 on a page of 64 is pixel 16. Pages hold four bytes
        // per pixel with coverage in the last, hence * 4 + 3.
        const int x0 = static_cast<int>(q.uv.x * size), y0 = static_cast<int>(q.uv.y * size);
        for (int y = 0; y < q.rect.height; ++y) {
            for (int x = 0; x < q.rect.width; ++x) inked += px[((y0 + y) * size + x0 + x) * 4 + 3] > 0;
        }
        EXPECT_GT(inked, 0) << static_cast<uint32_t>(q.codepoint);
    }
    const int pages = font->pageCount();
    // The same letters again must be found in the existing pages; rasterising them anew would need
    // more room and raise the count.
    TextLayout::build(*font, all);
    EXPECT_EQ(font->pageCount(), pages);
}
