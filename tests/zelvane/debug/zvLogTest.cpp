#include <gmock/gmock.h>

#include "support/FrameworkTest.h"
#include "zelvane/debug/zvLog.h"

using ::testing::ElementsAre;

class LogTest : public FrameworkTest {};

TEST_F(LogTest, LinesAreNumberedAndKept) {
    std::vector<std::string> panel;
    zvLog::addLine("before the panel");
    zvLog::setPanel([&](const std::string& l) { panel.push_back(l); });
    zvLog::addLine("one");
    zvLog::addLine("");
    zvLog::addLine(static_cast<const char*>(nullptr));
    zvLog::addLine("two");
    EXPECT_THAT(panel, ElementsAre("      2 | one\n", "      3 | two\n"));
    ASSERT_EQ(zvLog::lineCount(), 3u);
    EXPECT_EQ(zvLog::line(0), "      1 | before the panel");
    EXPECT_EQ(zvLog::line(2), "      3 | two");
    EXPECT_EQ(zvLog::line(3), "");
    EXPECT_EQ(zvLog::lineNumber(), 4);
    EXPECT_THAT(logLines, ElementsAre("before the panel", "one", "two"));
}

TEST_F(LogTest, ControlCharactersAreEscapedOnTheirWayOut) {
    // A launch parameter such as a game handle can carry terminal controls; tabs (the console's
    // own indent) and letters of any script pass as they are.
    std::vector<std::string> panel;
    zvLog::setPanel([&](const std::string& l) { panel.push_back(l); });
    using namespace std::string_literals;
    zvLog::addLine("Game Handle: \x1b]0;owned\x07\x1b[2J\r\nfake line\x7f\xc2\x9b\x00!"s);
    zvLog::addLine("\tПривет \\x41");
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_EQ(panel[0], "      1 | Game Handle: \\x1B]0;owned\\x07\\x1B[2J\\r\\nfake line\\x7F\\u009B\\x00!\n");
    EXPECT_EQ(panel[1], "      2 | \tПривет \\x41\n");
    EXPECT_EQ(logLines.at(0).find('\x1b'), std::string::npos) << "the debug output gets the escaped line too";
}

TEST_F(LogTest, ASingleControlIsFoundWhereverItStands) {
    // Lines are scanned eight bytes at a time: a control in any place of a word, across two words
    // or in the short tail is escaped, and bytes that only look like a start pass.
    using namespace std::string_literals;
    struct Case {
        std::string line, kept;
    } cases[] = {
        {"\x1b"s + "bcdefghijklmnop", "\\x1Bbcdefghijklmnop"},
        {"abcdefg\x1b" "ijklmnop", "abcdefg\\x1Bijklmnop"},
        {"abcdefghijklmno\x07", "abcdefghijklmno\\x07"},
        {"abcdefghijklmnopq\x7f", "abcdefghijklmnopq\\x7F"},
        {"abcdefg\xc2\x85ijklmno", "abcdefg\\u0085ijklmno"},
        {"abcdefg\xc2\xa9ijklmno \x7e\x20!", "abcdefg\xc2\xa9ijklmno \x7e\x20!"},
        {"\t\t\t\t\t\t\t\tПривет", "\t\t\t\t\t\t\t\tПривет"},
        {"ab\x1b", "ab\\x1B"},                    // shorter than a word
        {"abcdefg\x1b", "abcdefg\\x1B"},              // one whole word
        {"abcdefgh\x1b", "abcdefgh\\x1B"},            // the last word overlaps the first
        {"abcdefgh\xc2", "abcdefgh\xc2"},              // a lone lead byte at the end passes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        zvLog::reset();
        zvLog::addLine(c.line);
        EXPECT_EQ(zvLog::line(0), "      1 | " + c.kept);
    }
}

TEST_F(LogTest, NumberColumnIsSevenWide) {
    EXPECT_EQ(zvLog::formatLineNumber(), "      1");
    zvLog::setObserver(nullptr);
    for (int i = 1; i < 999999; ++i) zvLog::addLine("x");
    EXPECT_EQ(zvLog::formatLineNumber(), " 999999");
    zvLog::addLine("x");
    EXPECT_EQ(zvLog::formatLineNumber(), "1000000");
    EXPECT_EQ(zvLog::line(zvLog::lineCount() - 1), " 999999 | x");
    zvLog::addLine(std::string(3u << 20, 'y'));  // longer than a block of kept lines
    EXPECT_EQ(zvLog::line(zvLog::lineCount() - 1).size(), 10u + (3u << 20));
    EXPECT_EQ(zvLog::line(zvLog::lineCount() - 2), " 999999 | x") << "earlier lines stay where they are";
}

TEST_F(LogTest, OnlyTheNewestLinesAreKept) {
    // A long session logs without end; memory keeps the newest lines, in whole blocks.
    zvLog::setObserver(nullptr);
    struct Case {
        const char* name;
        size_t lines;
        size_t length;
    };
    const Case cases[] = {
        {"many short lines", 3 * zvLog::kKeptLines, 20},
        {"fewer long lines", 4 * zvLog::kKeptBlocks, 600u << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvLog::reset();
        const std::string text(c.length, 'x');
        for (size_t i = 0; i < c.lines; ++i) zvLog::addLine(text);
        const size_t first = zvLog::firstKeptLine();
        EXPECT_EQ(zvLog::lineCount(), c.lines) << "the numbering goes on";
        EXPECT_GT(first, 0u);
        EXPECT_LE(c.lines - first, zvLog::kKeptLines);
        EXPECT_LE((c.lines - first) * (c.length + 10), zvLog::kKeptBlocks << 20);
        EXPECT_GE(c.lines - first, std::min(zvLog::kKeptLines / 2, (zvLog::kKeptBlocks - 1) * ((1u << 20) / (c.length + 10))));
        EXPECT_EQ(zvLog::line(first - 1), "") << "a line gone reads empty";
        const std::string number = std::to_string(first + 1);
        EXPECT_EQ(zvLog::line(first).substr(0, 11), std::string(7 - std::min<size_t>(7, number.size()), ' ') + number + " | x");
        EXPECT_EQ(zvLog::line(c.lines - 1).size(), c.length + 10);
    }
}
