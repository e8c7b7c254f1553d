// The log and chat footer on the game screen, on the manual clock: lines wrapped at 44 characters
// after the version line, 3 shown closed and 14 open, presses on the panel and its button sliding
// it, the chat field only online, the chat sent by typing and Enter; and what the footer does with
// text that another device sent. With an offscreen GL context: screenshots closed and open.
#include "widgets/game/FooterWidget.h"

#include <gmock/gmock.h>

#include "app/Scene.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "platform/display/NativeTextField.h"
#include "platform/Event.h"
#include "platform/KeyCodes.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tnTemplate.h"
#include "app/DataLoader.h"
#include "widgets/game/TableFixture.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/utils/StringUtils.h"

using ::testing::ElementsAre;

/// The public messages the chat sends.
class ChatRecorder : public zvElement {
    ZV_CLASS(ChatRecorder, zvElement)
public:
    // Texts in the order they were sent. Nothing here empties it, so a test that sends several
    // lines clears it between them.
    std::vector<std::string> sent;
    void onSendPublicMessage(const std::string& text) { sent.push_back(text); }
};

ZV_REGISTER(ChatRecorder, "tests.widgets.game", zv::IListener)

void ChatRecorder::bind(zv::Binder<ChatRecorder>& b) { b.ZV_METHOD(ChatRecorder, onSendPublicMessage); }

namespace {
// The line each fresh log begins with. It counts as an ordinary line towards the 3 and 14 line
// limits and drops out like the others.
const std::string kVersion = std::string("Version: ") + ZV_VERSION;
// One step of a 30 Hz clock, about 33.3 ms, so two of them end well inside the 0.5 s opening
// slide.
constexpr double kTick = 1000.0 / 30;
}  // namespace

// Puts the game screen up offline and gives the tests their handles on the footer. Presses go to
// the hit boxes, whose ids are the drawn node's id with an "i" in front, so both the hit area and
// the reaction to it are tested.
class FooterWidgetTest : public TableFixture {
protected:
    void SetUp() override {
        // The flag is static and outlives a test, so it is reset before the game screen is built
        // and again in TearDown. A test that wants the online footer raises it itself.
        GameSession::onlineGameSession = false;
        TableFixture::SetUp();
        chat = zv::create<ChatRecorder>();
    }
    void TearDown() override {
        GameSession::onlineGameSession = false;
        TableFixture::TearDown();
    }
    // Looked up afresh on each call, because changing the screen releases the footer and a kept
    // pointer would dangle. Gives null when there is no footer.
    static FooterWidget* footer() {
        return dynamic_cast<FooterWidget*>(zvFactory::singletonOf(FooterWidget::staticClass()));
    }
    tnSceneNode* node(const std::string& id) const { return footer()->scene->node(id); }
    /// A press at the middle of one of the footer's hit boxes, as a player does.
    void press(const std::string& id) { ASSERT_TRUE(clickOn(node("i" + id))) << id; }
    /// Opens the panel by its button and lets the slide end.
    void openPanel() {
        // The button toggles, so the panel must be closed when this is called. The 600 ms outlast
        // the 0.5 s slide. A failed ASSERT in here leaves only this helper, and the calling test
        // runs on.
        press("chatSend");
        advance(600);
        ASSERT_TRUE(footer()->isOpen());
    }
    // The resting position comes from the layout data itself, so the slide tests check distances
    // from it and keep working when the layout is moved.
    double templateY(const std::string& id) const {
        return tnTemplate::parse(DataLoader::GameScreenTemplate)->number(id, "y");
    }
    zvp::NativeTextField* field() const { return footer()->chatField()->field(); }
    void log(const std::string& text) { zv::shout(ZV_MSG("LogAction"), text); }

    ChatRecorder* chat = nullptr;
};

TEST_F(FooterWidgetTest, ANewGameStartsWithTheVersionLineAndNothingElse) {
    ASSERT_NE(footer(), nullptr) << "the game screen shows the footer";
    EXPECT_THAT(footer()->shownLines(), ElementsAre(kVersion));
    // Puts a second line in the log, so that the checks after the screen change would fail if the
    // old log were carried over.
    log("Ann rolled 4.");
    // Leaving the game screen releases the footer; the next game's log starts afresh.
    flow->screen()->change(GameScreen::staticClass());
    ASSERT_NE(footer(), nullptr);
    EXPECT_THAT(footer()->shownLines(), ElementsAre(kVersion));
    EXPECT_THAT(footer()->playHistory, ElementsAre(kVersion));
}

// Both views are windows on the end of one log. Closed, the fourth line pushes the version line
// out of sight, yet opening the panel brings it back.
TEST_F(FooterWidgetTest, ClosedShowsTheNewestThreeOpenTheNewestFourteen) {
    for (const char* t : {"one", "two", "three"}) log(t);
    EXPECT_THAT(footer()->shownLines(), ElementsAre("one", "two", "three"));
    openPanel();
    EXPECT_THAT(footer()->shownLines(), ElementsAre(kVersion, "one", "two", "three"));
    // Twelve more lines make 16 with the four already there. The open view holds 14, so the
    // version line and "one" go and "two" comes first.
    for (int i = 4; i <= 15; ++i) log("line " + std::to_string(i));
    const std::vector<std::string> shown = footer()->shownLines();
    ASSERT_EQ(shown.size(), 14u);
    EXPECT_EQ(shown.front(), "two") << "the oldest dropped out";
    EXPECT_EQ(shown.back(), "line 15");
    press("gameChatHistory");
    EXPECT_FALSE(footer()->isOpen());
    // No time has passed since the press: the view goes back to three lines when the panel is told
    // to close, not when the slide ends.
    EXPECT_THAT(footer()->shownLines(), ElementsAre("line 13", "line 14", "line 15"));
}

TEST_F(FooterWidgetTest, AHistoryFieldMadeAgainUnderItsNameShowsTheNextLines) {
    // The footer keeps its history field between lines: one released and made again is the one
    // the next line goes to.
    log("one");
    // Frees the node the footer wrote "one" into. A footer holding on to the old pointer would
    // write the next line into a released object.
    footer()->scene->node("historyTextField")->release();
    tnGpuTextNode* again = footer()->scene->createGpuTextNode("historyTextField");
    again->fromTemplate();
    log("two");
    // The new node gets the whole closed view, lines joined by line breaks, and not just the line
    // that was added after it was made.
    EXPECT_EQ(again->text(), kVersion + "\none\ntwo");
    EXPECT_THAT(footer()->shownLines(), ElementsAre(kVersion, "one", "two"));
}

TEST_F(FooterWidgetTest, LinesWrapAt44AndForeignTextLosesItsControlCharacters) {
    openPanel();
    // Each case gives the message to shout, its text and the lines it must add. In the loan
    // example "credit" ends at character 40 and "card" would end at 45, one too many, so the break
    // falls between them. Line breaks and tabs inside a text become blanks, while other controls
    // vanish: of the escape sequence only the printable "[2J" is left. Leading blanks go, a
    // trailing one stays.
    struct Case {
        const char* name;
        const char* message;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"100 letters without blanks", "LogAction", std::string(100, 'a'),
         {std::string(44, 'a'), std::string(44, 'a'), std::string(12, 'a')}},
        {"words break at the blank before the 45th character", "LogAction",
         "Ann paid off the car loan and the credit card debt this month.",
         {"Ann paid off the car loan and the credit", "card debt this month."}},
        {"a chat line with a line break, a tab and an escape sequence", "LogNetworkAction",
         "Bob: hi\nall\tthere\x1b[2J\x07!", {"Bob: hi all there[2J!"}},
        {"another device's line of nothing but controls adds no line", "LogNetworkAction", "\r\n\x01\x02", {}},
        {"a local-only line", "LocalLogAction", "A player left the game.", {"A player left the game."}},
        {"exactly 44 characters stay one line", "LogAction", std::string(44, 'b'), {std::string(44, 'b')}},
        {"45 characters make two", "LogAction", std::string(45, 'c'), {std::string(44, 'c'), "c"}},
        {"a short line loses its leading blanks", "LogAction", "   Cy rolled 7. ", {"Cy rolled 7. "}},
        {"44 with leading blanks", "LogAction", "  " + std::string(42, 'd'), {std::string(42, 'd')}},
        {"a short line of other letters", "LogNetworkAction", "  Дина: привет", {"Дина: привет"}},
        // Every byte that is not plain, at every place within and after an eight-byte word.
        {"a delete within the first word", "LogNetworkAction", "Ann\x7f rolled 4.", {"Ann rolled 4."}},
        {"a control at a word's last byte", "LogNetworkAction", "Ann rol\x1fled 4.", {"Ann rolled 4."}},
        {"a control after the last whole word", "LogNetworkAction", "Ann rolled 4, Bob 5\x01.", {"Ann rolled 4, Bob 5."}},
        {"a blank and a tilde stay", "LogAction", " ~Ann rolled 4~ ", {"~Ann rolled 4~ "}},
        {"a letter beyond ASCII in the second word", "LogNetworkAction", "Ann rolé", {"Ann rolé"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log carries over from case to case, so the expected log is built from the present
        // one plus the new lines, cut from the front as the footer does.
        std::deque<std::string> want = footer()->playHistory;
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        while (want.size() > footer()->textHistoryMaxSize) want.pop_front();  // the log keeps the newest
        zv::shout(zv::Symbol::forMessage(c.message), c.text);
        EXPECT_EQ(footer()->playHistory, want);
        const std::vector<std::string> shown = footer()->shownLines();
        ASSERT_GE(shown.size(), c.lines.size());
        // Compared from the newest line backwards, since older cases' lines stand above. A case
        // that adds no lines passes here trivially and is really tested by the log comparison.
        EXPECT_TRUE(std::equal(c.lines.rbegin(), c.lines.rend(), shown.rbegin())) << "the view shows them";
    }
}

TEST_F(FooterWidgetTest, ALongLineIsCutAt500CharactersAndTheLogStaysBounded) {
    // Ends at exactly 2000 characters, 400 times "abcd ", four times what a line may keep.
    std::string words;
    while (words.size() < 2000) words += "abcd ";
    zv::shout(ZV_MSG("LogNetworkAction"), words);
    openPanel();
    // 100 words of 4 letters fill the 500 characters kept; the blanks at the line ends go.
    std::string shown;
    // Undoes the wrapping by joining the lines with one blank. A line takes eight or nine of these
    // words, so the 100 kept words need at most 13 lines and fit the log of 14 together with the
    // version line; none is lost before the comparison.
    for (const std::string& l : footer()->playHistory)
        if (l != kVersion) shown += (shown.empty() ? "" : " ") + l;
    EXPECT_EQ(StringUtils::trim(shown), StringUtils::trim(words.substr(0, 500)));

    // Each message is over 44 characters and wraps into two lines, so the 14 lines kept are the
    // last seven messages. In the last one "goes on" ends at character 42, which leaves "and on"
    // for the second line.
    for (int i = 0; i < 5000; ++i) log("Line " + std::to_string(i) + " of a very long game that goes on and on");
    EXPECT_EQ(footer()->playHistory.size(), 14u);
    EXPECT_LE(footer()->shortPlayHistory.size(), 3u);
    EXPECT_EQ(footer()->shownLines().back(), "and on") << "the newest line, wrapped";
}

TEST_F(FooterWidgetTest, CleanLineKeepsLettersOfEveryScriptAndCountsCharactersNotBytes) {
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x85b" would be read as one number and not as a byte followed by "b". In the broken UTF-8
    // case the letters beside the stray bytes must survive, so a cut-off sequence may not swallow
    // what follows it.
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"plain", "Ann rolled 5.", "Ann rolled 5."},
        {"Cyrillic kept", "Анна купила ДОМ 3/2", "Анна купила ДОМ 3/2"},
        {"C1 controls and DEL go", "a\xC2\x85" "b\x7F" "c\xC2\x9B" "d", "abcd"},
        {"line and paragraph separators go", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "abc"},
        {"broken UTF-8 goes", "a\xC3" "b\xFF\xE2\x82" "c", "abc"},
        {"an overlong encoding goes", "a\xC0\xAF" "b", "ab"},
        {"600 letters cut to 500", std::string(600, 'x'), std::string(500, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FooterWidget::cleanLine(c.in), c.out);
    }
    // 600 letters of two bytes are 1200 bytes. Cutting by characters leaves 500 letters in 1000
    // bytes; cutting at 500 bytes would leave only 250.
    std::string cyrillic;
    for (int i = 0; i < 600; ++i) cyrillic += "ж";
    const std::string cut = FooterWidget::cleanLine(cyrillic);
    EXPECT_EQ(cut.size(), 1000u) << "500 two-byte letters";
}

TEST_F(FooterWidgetTest, ThePanelSlidesUpBy210AndBackAndAPressMidSlideTurnsIt) {
    // Drawn nodes that must travel together. Their hit box is checked apart, as it does not wait
    // for the slide.
    const char* sliding[] = {"gameChatHistory", "historyTextField", "chatTitleText"};
    press("gameChatHistory");
    EXPECT_TRUE(footer()->isOpen());
    // No time has been advanced yet. The y axis points down, so moving up takes 210 away.
    EXPECT_DOUBLE_EQ(node("igameChatHistory")->y(), templateY("gameChatHistory") - 210) << "the hit box moves at once";
    advance(600);
    for (const char* id : sliding) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(node(id)->y(), templateY(id) - 210, 0.01);
    }
    // The line rests 30 below the title's template position and makes the same 210 trip as the
    // other nodes.
    const double lineClosed = templateY("chatTitleText") + 0.6 * 50;
    EXPECT_NEAR(node("line")->y(), lineClosed - 210, 0.01);

    // Closing, then opening again before the 0.5 s slide ends: it turns where it stands, and the
    // chat field is not placed by the first slide's end.
    press("chatSend");
    advance(300);
    EXPECT_NEAR(node("gameChatHistory")->y(), templateY("gameChatHistory"), 0.01) << "a close takes 0.25 s";
    EXPECT_NEAR(node("line")->y(), lineClosed, 0.01);
    press("chatSend");
    // About 67 ms into the opening slide, so the next press catches the panel on its way up.
    advance(2 * kTick);
    press("chatSend");
    EXPECT_FALSE(footer()->isOpen());
    // Runs past the moment the interrupted opening would have ended, 500 ms after its press, so
    // anything it still had pending would have shown itself by now.
    advance(600);
    EXPECT_NEAR(node("gameChatHistory")->y(), templateY("gameChatHistory"), 0.01);
    EXPECT_DOUBLE_EQ(footer()->chatField()->y(), FooterWidget::kFieldAway);
    EXPECT_FALSE(footer()->chatOffered());
}

TEST_F(FooterWidgetTest, AGameOnThisDeviceHasNoChatFieldAndNoOutline) {
    openPanel();
    EXPECT_FALSE(field()->visible);
    EXPECT_FALSE(node("textOutline")->visible());
    EXPECT_FALSE(footer()->chatOffered());
    EXPECT_THAT(footer()->shownLines(), ElementsAre(kVersion));
}

TEST_F(FooterWidgetTest, OnlineTheChatSendsOnEnterOnlyAndNeverABlankLine) {
    // Raised after the footer was built offline, so the chat must be offered according to the flag
    // as it stands later, not as it was at creation.
    GameSession::onlineGameSession = true;
    openPanel();
    ASSERT_TRUE(footer()->chatOffered());
    EXPECT_TRUE(node("textOutline")->visible());
    // Leaves one and a half times the field's own height plus 10 between its y and the bottom of
    // the 768 high stage.
    EXPECT_DOUBLE_EQ(footer()->chatField()->y(), 768 - 1.5 * footer()->chatField()->height() - 10);
    EXPECT_EQ(footer()->chatField()->text(), Vocab::copy("clickToChat"));

    // A press on the field focuses it, empties the placeholder, and leaves the panel open.
    ASSERT_TRUE(clickOn(footer()->chatField()));
    EXPECT_TRUE(footer()->isOpen());
    EXPECT_EQ(zvp::NativeTextField::focusedField(), field());
    EXPECT_EQ(footer()->chatField()->text(), "");

    // The key is pressed after the text is typed; "left" is what the field must hold afterwards.
    // Enter empties the field even when a blank line is not sent, while the other keys leave the
    // text alone.
    struct Case {
        const char* name;
        std::string typed;
        int key;
        std::vector<std::string> sent;
        std::string left;
    } cases[] = {
        {"Enter sends the line and empties the field", "Good luck all", zvp::key::Enter, {"Good luck all"}, ""},
        {"Enter on an empty field sends nothing", "", zvp::key::Enter, {}, ""},
        {"a blank line is not sent", "   ", zvp::key::Enter, {}, ""},
        {"a key that types nothing does not send", "wait", zvp::key::Left, {}, "wait"},
        {"Escape does not send", "wait", zvp::key::Escape, {}, "wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that expects nothing would still see the line sent by the first
        // one.
        chat->sent.clear();
        retype(footer()->chatField(), c.typed);
        key(c.key);
        EXPECT_EQ(chat->sent, c.sent);
        EXPECT_EQ(footer()->chatField()->text(), c.left);
    }
    EXPECT_THAT(footer()->shownLines(), ElementsAre(kVersion)) << "a sent line reaches the log only from the server";

    // At most 90 characters are typed in.
    retype(footer()->chatField(), std::string(120, 'z'));
    EXPECT_EQ(footer()->chatField()->text(), std::string(90, 'z'));

    // Focusing the field again keeps what is typed; closing empties it and takes it away.
    ASSERT_TRUE(clickOn(footer()->chatField()));
    // Only the first focus may empty the field, to remove the placeholder; doing it on every focus
    // would lose a half-written line.
    EXPECT_EQ(footer()->chatField()->text(), std::string(90, 'z'));
    press("chatSend");
    EXPECT_EQ(footer()->chatField()->text(), "");
    EXPECT_DOUBLE_EQ(footer()->chatField()->y(), FooterWidget::kFieldAway);
    EXPECT_FALSE(node("textOutline")->visible());
    // Focus has to go as well, or the keyboard would stay tied to a field that has been moved off
    // the screen.
    EXPECT_EQ(zvp::NativeTextField::focusedField(), nullptr);
}

// The footer tests' helpers on a touch screen. This SetUp stands in for the base one and makes no
// ChatRecorder, so chat is null in these tests.
class FooterWidgetTouchTest : public FooterWidgetTest {
protected:
    void SetUp() override {
        GameSession::onlineGameSession = false;
        start(false, 1024, 768, true);
    }
};

TEST_F(FooterWidgetTouchTest, ThePrimaryTouchOpensThePanel) {
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(stageRect(node("igameChatHistory"), x, y, w, h));
    tapAt(x + w / 2, y + 20);
    EXPECT_TRUE(footer()->isOpen());
    // This point lies 190 above the top of the closed hit box, measured before the first tap, so
    // only a box that has moved up can take it.
    tapAt(x + w / 2, y + 20 - 210);
    EXPECT_FALSE(footer()->isOpen()) << "the hit box went up with the panel";
}

// The same footer on a 1366 by 768 screen, wider than 4:3. Here too chat stays null.
class FooterWidgetWideTest : public FooterWidgetTest {
protected:
    void SetUp() override {
        GameSession::onlineGameSession = false;
        start(false, 1366, 768);
    }
};

TEST_F(FooterWidgetWideTest, OnAWideScreenTheFooterKeepsToTheRightEdge) {
    const double extra = Scene::SCALED_WIDTH - Scene::SCENE_WIDTH;
    // Makes sure the screen really is wider than the scene. With no extra width the position
    // checks below would hold without the footer having moved at all.
    ASSERT_GT(extra, 300);
    for (const char* id : {"sTransform", "iTransform", "fTransform"}) {
        SCOPED_TRACE(id);
        EXPECT_DOUBLE_EQ(node(id)->x(), extra);
    }
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(stageRect(node("igameChatHistory"), x, y, w, h));
    // The bracket comes to 0, so the edge is expected at 1366, the very right of the screen, give
    // or take one.
    EXPECT_NEAR(x + w, 1366 - (1024 - 664 - 360), 1) << "the panel's right edge stays where it is on a 4:3 screen";
    press("chatSend");
    EXPECT_TRUE(footer()->isOpen()) << "its button takes presses where it is drawn";
}

// ---- screenshots

class FooterShotsTest : public FooterWidgetTest {
protected:
    void SetUp() override {
        GameSession::onlineGameSession = false;
        // The skip leaves SetUp at once and the test body does not run, so it never meets the null
        // chat.
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context";
        chat = zv::create<ChatRecorder>();
    }
};

TEST_F(FooterShotsTest, ClosedAndOpenOverTheGameScreen) {
    party({"player", "bot", "bot", "bot", "bot", "bot"});
    zv::shout(ZV_MSG("SetupBoard"));
    advance(1000);
    // Three of these are longer than 44 characters, the last by a single one, so the pictures show
    // wrapped lines among short ones and ten lines in all.
    const char* lines[] = {"Ann chose to take the dream: a yacht trip round the world.",
                           "Ann rolled 4.",
                           "Ann drew a small deal card.",
                           "Bnn Bot bought 100 shares of OK4U at 5.",
                           "Cnn Bot paid 1,200 for a new big-screen TV and a sound bar to go with it.",
                           "Dnn Bot rolled 6.",
                           "Enn Bot landed on payday and collected 1,420."};
    for (const char* l : lines) log(l);
    // The line break and escape character at the end stand for another device's unclean text and
    // must not show in the pictures.
    zv::shout(ZV_MSG("LogNetworkAction"), std::string("Fnn: good luck everyone\n\x1b"));
    screenshot("footer_closed");
    // Closed, the board shows above the panel; open, the panel's paper covers it there.
    const uint32_t boardAbove = pixel(840, 560);
    openPanel();
    screenshot("footer_open");
    EXPECT_NE(pixel(840, 560), boardAbove);
    press("chatSend");
    // Longer than the 0.25 s a close takes. No screenshot follows here, so the frame is drawn by
    // hand before its pixel is read.
    advance(400);
    drawFrame();
    EXPECT_EQ(pixel(840, 560), boardAbove) << "closed again";
    // The panel is closed at this point, as openPanel needs, and the same footer now opens with
    // its chat field.
    GameSession::onlineGameSession = true;
    openPanel();
    ASSERT_TRUE(clickOn(footer()->chatField()));
    type("See you on the fast track");
    screenshot("footer_open_online");
}
