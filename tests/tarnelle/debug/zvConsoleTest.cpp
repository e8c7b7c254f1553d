// The console panel: sink numbering, commands, layout, keys and history, and the debug overlays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/SceneFixture.h"
#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/debug/zvCommandManager.h"
#include "tarnelle/debug/zvConsole.h"
#include "tarnelle/debug/zvFPS.h"
#include "tarnelle/debug/tnConsolePanel.h"
#include "zelvane/debug/zvLog.h"
#include "tarnelle/debug/zvMemory.h"
#include "tarnelle/debug/zvObjectList.h"
#include "tarnelle/externals/stats/zvStats.h"

namespace {

// Performs a command directly and returns its reply, going round the input field and its keys;
// enter() is the way through the panel.
std::string run(const std::string& line) { return zvCommandManager::GetInstance().performCommand(line); }

class ConsoleTest : public SceneFixture {
protected:
    tnConsolePanel& panel() { return *tnConsolePanel::instance(); }
    zvp::Stage& stage() { return tnScene::stage(); }
    void type(const std::string& text) { stage().textInput(text); }
    bool key(int code) { return stage().keyDown(code); }
    // Sets the field's text directly, so the filter for typed characters is not involved, then
    // presses Enter (13). The panel must be open: a closed one ignores the key and the line is
    // never run.
    void enter(const std::string& text) {
        panel().inputField().text = text;
        key(13);
    }
    // Counts line ends, which equals the number of lines here because the log field closes every
    // line, the last included, with a newline.
    static size_t countLines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }
};

TEST(ConsoleSinkTest, NumbersLinesInSevenColumnsAndSkipsEmptyOnes) {
    // This test runs without the fixture, so it resets the framework itself: before, so that
    // numbering starts at 1, and again at the end, so that its line does not shift the numbers of
    // a later test.
    zv::resetForTests();
    zvLog::setTrace(false);
    // Six spaces and one digit make the seven columns.
    EXPECT_EQ(zvLog::formatLineNumber(), "      1");
    // Neither an empty nor a null line uses up a number, so "first" below still gets number 1.
    zvLog::addLine("");
    zvLog::addLine(static_cast<const char*>(nullptr));
    EXPECT_EQ(zvLog::lineNumber(), 1);
    zvLog::addLine("first");
    EXPECT_EQ(zvLog::line(0), "      1 | first");
    EXPECT_EQ(zvLog::formatLineNumber(), "      2");
    zv::resetForTests();
    zvLog::setTrace(true);
}

TEST_F(ConsoleTest, PanelTakesOnlyTheLinesLoggedSinceItExists) {
    tnConsolePanel::DeleteInstance();
    zvLog::addLine("unseen");  // counted, but there is no panel
    tnConsolePanel* p = tnConsolePanel::GetInstance();
    // Read before the line is added: formatLineNumber() gives the number the next line will get,
    // not that of the last one.
    const std::string number = zvLog::formatLineNumber();
    zvLog::addLine("seen");
    EXPECT_THAT(p->logField().text, testing::Not(testing::HasSubstr("unseen")));
    EXPECT_THAT(p->logField().text, testing::EndsWith(number + " | seen\n"));
    // A new panel does not restart the count; the number goes on from the lines logged before it
    // existed.
    EXPECT_GT(std::stoi(number), 1);
    EXPECT_FALSE(p->isOpen());
    EXPECT_FALSE(p->logField().visible);
}

// The cases run in order on one panel, so each starts from what the earlier ones left. Zero,
// negative, missing and non-numeric values leave the setting alone and the reply states the value
// in force; an alpha above 1 is cut to 1, and congrow flips its flag at each call.
TEST_F(ConsoleTest, CommandsReplyAndRefuseBadValues) {
    struct Case {
        const char* line;
        const char* reply;
    } cases[] = {
        {"conheight 0", "con_height: 15"},  {"conheight", "con_height: 15"},  {"conheight abc", "con_height: 15"},
        {"conheight -4", "con_height: 15"}, {"conheight 20", "con_height: 20"}, {"conalpha abc", "con_alpha: 0.8"},
        {"conalpha 0", "con_alpha: 0.8"},   {"conalpha -2", "con_alpha: 0.8"},  {"conalpha", "con_alpha: 0.8"},
        {"conalpha 0.25", "con_alpha: 0.25"}, {"conalpha 7", "con_alpha: 1"}, {"congrow", "fullscreen: true"},
        {"congrow", "fullscreen: false"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.reply) << c.line;
    // The last accepted values stay in force: 20 from "conheight 20", and 1 from "conalpha 7".
    EXPECT_EQ(panel().conHeight(), 20);
    EXPECT_FLOAT_EQ(panel().logField().alpha, 1.0f);
    EXPECT_EQ(panel().settings().bgAlpha, 1.0);
}

TEST_F(ConsoleTest, AlphaAndColoursReachAllThreeFields) {
    run("conalpha 0.5");
    for (zvp::TextField* f : {&panel().logField(), &panel().promptField(), &panel().inputField()}) {
        EXPECT_FLOAT_EQ(f->alpha, 0.5f);
        EXPECT_EQ(f->color, 0xDDDDDDu);
        EXPECT_EQ(f->font, "Courier New");
    }
    EXPECT_EQ(panel().promptField().text, "> ");
}

// The stage is 1024 x 768 with its origin in the centre, so the top left corner is (-512, -384).
// The prompt takes 15 units of the bottom row, which leaves the input field to start at -512 + 15
// = -497 with a width of 1024 - 15 = 1009.
TEST_F(ConsoleTest, LaysOutTopRowsOrFullHeight) {
    const float L = static_cast<float>(panel().lineHeight());
    ASSERT_GT(L, 0);
    // The height of the prompt row: a line plus 5, cut to a whole number. A line of 14.6 would
    // give 19.
    const float R = std::trunc(L + 5);
    tnConsolePanel& p = panel();
    EXPECT_FLOAT_EQ(p.logField().x, -512);
    EXPECT_FLOAT_EQ(p.logField().y, -384);
    EXPECT_FLOAT_EQ(p.logField().width, 1024);
    EXPECT_FLOAT_EQ(p.logField().height, 15 * L);
    EXPECT_FLOAT_EQ(p.promptField().x, -512);
    EXPECT_FLOAT_EQ(p.promptField().y, -384 + 15 * L);
    EXPECT_FLOAT_EQ(p.promptField().width, 15);
    EXPECT_FLOAT_EQ(p.promptField().height, R);
    EXPECT_FLOAT_EQ(p.inputField().x, -497);
    EXPECT_FLOAT_EQ(p.inputField().width, 1009);
    run("congrow");
    // At full height the log gives up just the prompt row, whose top at 384 - R makes it end on
    // the stage's lower edge.
    EXPECT_FLOAT_EQ(p.logField().height, 768 - R);
    EXPECT_FLOAT_EQ(p.promptField().y, 384 - R);
    EXPECT_FLOAT_EQ(p.inputField().y, 384 - R);
}

TEST_F(ConsoleTest, ALowStageGivesTheFullHeightLayout) {
    // Fifteen log rows would fit into 120 units only if a line were at most 8 units high, and the
    // input row needs room as well. The panel therefore takes the full-height layout without
    // congrow having been run.
    reboot(300, 120);
    tnConsolePanel& p = panel();
    const float R = std::trunc(static_cast<float>(p.lineHeight()) + 5);
    EXPECT_FLOAT_EQ(p.logField().height, 120 - R);
    EXPECT_FLOAT_EQ(p.inputField().y, 60 - R);
    EXPECT_FLOAT_EQ(p.inputField().y + p.inputField().height, 60);
}

TEST_F(ConsoleTest, ResizeOfTheStageLaysThePanelOutAgain) {
    // The panel has not been opened here, so the layout must follow the stage even while it is
    // hidden.
    stage().resize(800, 600);
    EXPECT_FLOAT_EQ(panel().logField().x, -400);
    EXPECT_FLOAT_EQ(panel().logField().width, 800);
}

TEST_F(ConsoleTest, KeysDoNothingWhileClosedButTheToggleKeys) {
    const size_t lines = zvLog::lineCount();
    const int32_t scroll = panel().scrollV();
    // Enter, Up, Down, Page Up and Page Down. keyDown() returns whether the key was consumed, so
    // false means it stays available to the rest of the application.
    for (int code : {13, 38, 40, 33, 34}) EXPECT_FALSE(key(code)) << code;
    EXPECT_EQ(zvLog::lineCount(), lines);
    EXPECT_EQ(panel().scrollV(), scroll);
    EXPECT_FALSE(panel().isOpen());
    // Each code opens and closes the panel once, so the second code also starts from a closed
    // panel.
    for (int code : {192, 223}) {
        EXPECT_TRUE(key(code)) << "a key that opens the panel is consumed";
        EXPECT_TRUE(panel().isOpen());
        EXPECT_TRUE(panel().hasFocus());
        EXPECT_EQ(stage().focus(), &panel().inputField());
        EXPECT_FALSE(key(code)) << "a key that closes it is not";
        EXPECT_FALSE(panel().isOpen());
        EXPECT_FALSE(panel().hasFocus());
    }
}

TEST_F(ConsoleTest, WhileFocusedNoLaterKeyHandlerSeesAKey) {
    std::vector<int> seen;
    // Added after the panel already exists, so this listener is reached only by keys the panel has
    // let through.
    stage().addKeyDownListener([&](zvp::KeyEvent& e) { seen.push_back(e.keyCode); });
    key(65);
    key(192);  // opens: consumed
    key(65);
    key(13);
    key(192);  // closes: not consumed
    key(66);
    // The first 65 passes because the panel is closed, the second 65 and the 13 are swallowed
    // while it has the focus, and 66 passes again after closing.
    EXPECT_THAT(seen, testing::ElementsAre(65, 192, 66));
}

TEST_F(ConsoleTest, TypingRefusesBackquoteTildeAndTab) {
    key(192);
    // The three refused characters drop out singly and the rest of the text is kept, so seven
    // characters become "abcd".
    type("a`b~c\td");
    EXPECT_EQ(panel().inputField().text, "abcd");
    // Backspace (8) removes the character before the caret.
    key(8);
    EXPECT_EQ(panel().inputField().text, "abc");
    key(192);
    type("x");
    EXPECT_EQ(panel().inputField().text, "abc") << "closed: nothing has the focus";
}

TEST_F(ConsoleTest, EnterRunsTheLineAndLogsItsReply) {
    key(192);
    const size_t lines = zvLog::lineCount();
    // Enter on an empty field must leave no trace, neither in the log nor in the history.
    enter("");
    EXPECT_EQ(zvLog::lineCount(), lines);
    EXPECT_TRUE(zvLog::history().empty());
    enter("conheight 12");
    EXPECT_EQ(panel().inputField().text, "");
    // One command makes two lines, in this order: the line as entered, behind the prompt sign,
    // then its reply.
    ASSERT_EQ(zvLog::lineCount(), lines + 2);
    EXPECT_THAT(std::string(zvLog::line(lines)), testing::EndsWith(" | > conheight 12"));
    EXPECT_THAT(std::string(zvLog::line(lines + 1)), testing::EndsWith(" | con_height: 12"));
    EXPECT_THAT(panel().logField().text, testing::HasSubstr("con_height: 12\n"));
}

TEST_F(ConsoleTest, HistoryWalksBothWaysAndWraps) {
    key(192);
    enter("a");
    enter("b");
    // An empty entry stands ahead of the first command, so the walk has a blank line to pass
    // through.
    EXPECT_THAT(zvLog::history(), testing::ElementsAre("", "a", "b"));
    std::vector<std::string> up;
    // Up starts at the newest entry and goes 2, 1, 0; the fourth press wraps from 0 to 2 and shows
    // "b" again.
    for (int i = 0; i < 4; ++i) {
        key(38);
        up.push_back(panel().inputField().text);
        // The caret has to land behind the last character, so that typing continues the recalled
        // line.
        EXPECT_EQ(panel().caret(), up.back().size());
    }
    EXPECT_THAT(up, testing::ElementsAre("b", "a", "", "b"));
    panel().inputField().text = "b";
    // Entering a line puts the walk back at the end of the list. Down therefore wraps first to the
    // empty entry 0 and then reaches "a"; without that reset it would have gone from the old "b"
    // to the new one.
    key(13);
    EXPECT_THAT(zvLog::history(), testing::ElementsAre("", "a", "b", "b")) << "repeats are kept";
    std::vector<std::string> down;
    for (int i = 0; i < 2; ++i) {
        key(40);
        down.push_back(panel().inputField().text);
    }
    EXPECT_THAT(down, testing::ElementsAre("", "a"));
}

TEST_F(ConsoleTest, PageKeysAndWheelScrollTheLogWhileOpen) {
    // Forty lines are more than the 15 rows in view, so there is something to scroll.
    for (int i = 0; i < 40; ++i) zvLog::addLine("line " + std::to_string(i));
    tnConsolePanel& p = panel();
    const int32_t bottom = p.maxScrollV();
    EXPECT_EQ(p.scrollV(), bottom);
    stage().mouseWheel(10, 10, 3);
    EXPECT_EQ(p.scrollV(), bottom) << "closed";
    key(192);
    // A page key moves the view by one line, whereas the wheel moves it by its delta: from the
    // bottom, 1 up, then 3 more up makes 4, then 1 down makes 3.
    key(33);
    EXPECT_EQ(p.scrollV(), bottom - 1);
    stage().mouseWheel(10, 10, 3);
    EXPECT_EQ(p.scrollV(), bottom - 4) << "a positive delta goes towards older lines";
    key(34);
    EXPECT_EQ(p.scrollV(), bottom - 3);
    // A delta far beyond the end stops at the last position.
    stage().mouseWheel(10, 10, -100);
    EXPECT_EQ(p.scrollV(), bottom);
    // With the view at the bottom, a new line is followed at once.
    zvLog::addLine("newest");
    EXPECT_THAT(p.logField().text, testing::EndsWith("| newest\n"));
}

TEST_F(ConsoleTest, ALongLogLaysOutOnlyTheLinesInView) {
    for (int i = 0; i < 100000; ++i) zvLog::addLine("line");
    tnConsolePanel& p = panel();
    EXPECT_GE(p.panelLineCount(), 100000u);
    // The field holds only the 15 rows in view, although the panel counts every line. Laying out
    // the whole log would make each added line cost more as the log grows.
    EXPECT_EQ(countLines(p.logField().text), static_cast<size_t>(p.visibleLines()));
    EXPECT_EQ(p.visibleLines(), 15);
    EXPECT_THAT(p.logField().text, testing::EndsWith(zvLog::formatLineNumber().substr(0, 0) + " | line\n"));
}

TEST_F(ConsoleTest, OnceOldLinesGoThePanelScrollsBackToTheOldestKept) {
    tnConsolePanel& p = panel();
    key(192);
    // Twice the kept number makes sure that the oldest lines have been dropped, which the next
    // assertion confirms.
    for (size_t i = 0; i < 2 * zvLog::kKeptLines; ++i) zvLog::addLine("line");
    ASSERT_GT(zvLog::firstKeptLine(), 0u);
    EXPECT_EQ(p.panelLineCount(), zvLog::lineCount() - zvLog::firstKeptLine());
    // Each turn overshoots the top by far, and scrollV() must stop at 1, the first position.
    for (int i = 0; i < 3; ++i) stage().mouseWheel(10, 10, 1 << 20);
    EXPECT_EQ(p.scrollV(), 1);
    EXPECT_EQ(p.logField().text.substr(0, p.logField().text.find('\n')), zvLog::line(zvLog::firstKeptLine()));
    // The delta is huge but still fits a 32-bit int.
    stage().mouseWheel(10, 10, -(1 << 30));
    EXPECT_THAT(p.logField().text, testing::EndsWith(std::string(zvLog::line(zvLog::lineCount() - 1)) + "\n"));
}

TEST_F(ConsoleTest, BusMessagesOpenCloseAndToggle) {
    zv::shout("OpenConsole");
    EXPECT_TRUE(panel().isOpen());
    zv::shout("CloseConsole");
    EXPECT_FALSE(panel().isOpen());
    zv::shout("ToggleConsole");
    EXPECT_TRUE(panel().isOpen());
    zv::shout("ToggleConsole");
    EXPECT_FALSE(panel().isOpen());
    EXPECT_TRUE(zvFactory::singletonOf(zvConsole::staticClass()));
}

TEST_F(ConsoleTest, DebugTogglesEachOverlay) {
    struct Case {
        const char* opt;
        const char* cls;
        // A function, not a stored pointer, because the instance has to be looked up afresh after
        // each toggle.
        std::function<bool()> live;
        const char* layer;
    } cases[] = {
        {"fps", "zvFPS", [] { return zvFPS::instance() != nullptr; }, "FPS"},
        {"memory", "zvMemory", [] { return zvMemory::instance() != nullptr; }, "MEM"},
        {"objects", "zvObjectList", [] { return zvObjectList::instance() != nullptr; }, "OBJS"},
        {"stats", "zvStats", [] { return zvStats::instance() != nullptr; }, "STATS"},
    };
    // Each overlay is created, destroyed and created again, which shows that the layer outlives
    // its overlay and gets no double.
    for (const Case& c : cases) {
        const std::string cls = std::string("\t[class ") + c.cls + "] ";
        EXPECT_EQ(run(std::string("debug ") + c.opt), cls + "created");
        EXPECT_TRUE(c.live());
        tnLayerNode* layer = tnScene::getLayer(c.layer);
        ASSERT_NE(layer, nullptr) << c.layer;
        auto* content = dynamic_cast<zvp::Container*>(layer->content().get());
        EXPECT_EQ(content->numChildren(), 1u);
        EXPECT_EQ(run(std::string("debug ") + c.opt), cls + "destroyed");
        EXPECT_FALSE(c.live());
        // Collecting here shows that the layer itself is not cleared away along with the destroyed
        // overlay.
        zvFactory::collectGarbage();
        EXPECT_EQ(tnScene::getLayer(c.layer), layer) << "the layer stays, empty";
        EXPECT_EQ(content->numChildren(), 0u);
        EXPECT_EQ(run(std::string("debug ") + c.opt), cls + "created");
        EXPECT_EQ(tnScene::getLayer(c.layer), layer) << "and is used again";
    }
    const std::string invalid = "\tINVALID PARAMETER: options are: 'objects', 'fps', 'memory', and 'stats'";
    EXPECT_EQ(run("debug"), invalid);
    EXPECT_EQ(run("debug cats"), invalid);
    EXPECT_GT(tnScene::getLayer("DEBUG")->weight, tnScene::getLayer("OBJS")->weight);
}

TEST_F(ConsoleTest, OverlayTextsAndPlaces) {
    run("debug objects");
    EXPECT_TRUE(logged("test"));
    run("debug fps");
    run("debug memory");
    // Gives the overlays time on the main loop to fill in their texts before these are read.
    zv::MainLoop::advance(clock, 100);
    zvObjectList* objs = zvObjectList::instance();
    EXPECT_EQ(objs->field()->text, zvFactory::reportString());
    EXPECT_FLOAT_EQ(objs->field()->x, -512);
    EXPECT_FLOAT_EQ(objs->field()->y, -384);
    EXPECT_TRUE(objs->field()->background);
    zvFPS* fps = zvFPS::instance();
    EXPECT_EQ(fps->field()->text, "0") << "no display frame yet";
    // The frame rate sits in the lower right corner, 40 units in and 20 up, which makes (472,
    // 364).
    EXPECT_FLOAT_EQ(fps->field()->x, 512 - 40);
    EXPECT_FLOAT_EQ(fps->field()->y, 384 - 20);
    // Display frames 25 ms apart: 40 per second.
    stage().enterFrame();
    // A rate needs two display frames to measure between: 1000 / 25 = 40. The main loop then has
    // to advance before the text is read.
    clock.advance(25);
    stage().enterFrame();
    zv::MainLoop::advance(clock, 40);
    EXPECT_EQ(fps->field()->text, "40");
    zvMemory* mem = zvMemory::instance();
    EXPECT_THAT(mem->field()->text, testing::EndsWith("MB"));
    EXPECT_FLOAT_EQ(mem->field()->y, 384 - 20);
    // Half its width to the left of the origin centres the text, whatever its length.
    EXPECT_FLOAT_EQ(mem->field()->x, -mem->field()->width / 2);
    zvStats* stats = zvStats::instance();
    EXPECT_EQ(stats, nullptr);
    run("debug stats");
    stage().enterFrame();
    EXPECT_THAT(zvStats::instance()->panel()->text(), testing::HasSubstr("MEM: "));
}

TEST(OverlayTextTest, FramesPerSecondAndMegabytes) {
    EXPECT_EQ(zvFPS::fpsText(0), "0");
    // The rate is floored: 1000 / 33.4 is 29.94 and gives 29, and 1000 / 16.6667 is just under 60
    // and gives 59. A time of 0 gives "0" instead of a division by zero.
    EXPECT_EQ(zvFPS::fpsText(33.4), "29");
    EXPECT_EQ(zvFPS::fpsText(16.6667), "59");
    EXPECT_EQ(zvFPS::fpsText(1000), "1");
    constexpr uint64_t MiB = 1024 * 1024;
    EXPECT_EQ(zvMemory::memoryText(12 * MiB), "12MB");
    // Integer division makes MiB * 3 / 10 a little less than 0.3 MiB, which floored to two places
    // would read 12.29. The extra 1000 bytes lift it over the edge, and 12.30 then loses its
    // trailing zero.
    EXPECT_EQ(zvMemory::memoryText(12 * MiB + MiB * 3 / 10 + 1000), "12.3MB");
    EXPECT_EQ(zvMemory::memoryText(12 * MiB + MiB * 3456 / 10000), "12.34MB");
    EXPECT_EQ(zvMemory::memoryText(MiB - 1), "0.99MB") << "floored, not rounded";
    EXPECT_EQ(zvMemory::memoryText(0), "0MB");
}

}  // namespace
