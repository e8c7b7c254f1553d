/*
 * Drives the game header on a clock that the tests move themselves, and checks what its badges,
 * sliding tab and buttons show and send out. A test seats a party through headerWith, changes
 * players or shouts messages such as RefreshHeader and ShowSkipCard, steps time with advance, then
 * reads scene nodes, tabState and the journal of sounds, log lines and alerts. The exit question
 * and the turn timer use the same title and buttons on one tab, so much of the code pins down
 * which of them may show and when. headerWith has to run first, because the other helpers read the
 * header it creates.
 */
#include "widgets/game/HeaderWidget.h"

#include <gmock/gmock.h>

#include "BoardFixture.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/Property.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"
#include "views/HeaderElement.h"
#include "widgets/game/BoardWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvSoundT.h"

using ::testing::ElementsAre;

class HeaderWidgetTest : public BoardFixture {
protected:
    // Seats the party, creates the header and has it build its badges from the SetupHeader
    // message. The online flag is set before either exists, and each call sets it anew, so a value
    // left by an earlier test does not carry over.
    HeaderWidget* headerWith(const std::vector<std::string>& seats, bool online = false) {
        GameSession::onlineGameSession = online;
        people = party(seats);
        header = zv::create<HeaderWidget>();
        zv::shout(ZV_MSG("SetupHeader"), players());
        return header;
    }
    // Looks in the header's own scene. Nodes of a badge are reached through that badge's scene
    // instead.
    tnSceneNode* node(const std::string& id) const { return header->scene->node(id); }
    std::string text(const std::string& id) const {
        auto* t = header->scene->get<tnGpuTextNode>(id);
        return t ? t->text() : "<none>";
    }
    // Height of the sliding tab: 0 when it is up and out of sight, 102 when it stands on the
    // screen.
    double tabY() const { return node("exitTransform")->y(); }
    // True when the node hangs under a GPU parent and so can be drawn. The cast gives null for a
    // null or non-GPU node, so those read as not attached too.
    static bool attached(tnSceneNode* n) {
        auto* g = dynamic_cast<tnGpuSceneNode*>(n);
        return g && g->gpuParent();
    }
    /// The badge of the i-th player (from 0).
    HeaderElement* badge(size_t i) const {
        const std::vector<HeaderElement*> all = header->badges();
        return i < all.size() ? all[i] : nullptr;
    }
    /// Clicks a hit box of the header as a player would.
    void press(const std::string& id) { ASSERT_TRUE(clickInput(header, id)) << id; }

    // In seat order, so people[i] belongs to badge(i).
    std::vector<Player*> people;
    HeaderWidget* header = nullptr;
};

TEST_F(HeaderWidgetTest, BadgesSitAtTheirPointsWithNameColourAndPiece) {
    headerWith({"player", "bot", "remote"});
    for (size_t i = 0; i < people.size(); ++i) {
        SCOPED_TRACE(i);
        HeaderElement* b = badge(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->player(), people[i]);
        // Badges stand 152 apart from a left edge of 4: x is 4, 156 and 308 for the three seats.
        EXPECT_DOUBLE_EQ(b->scene->node("sTransform")->x(), 4 + 152.0 * static_cast<double>(i));
        auto* name = b->scene->get<tnGpuTextNode>("playerNameText");
        EXPECT_EQ(name->text(), people[i]->playerName());
        EXPECT_EQ(name->field()->color, people[i]->color());
        EXPECT_EQ(b->scene->get<tnGpuAnimatedSpriteNode>("icon")->currentAnimation(),
                  people[i]->isTakingTurn() ? "active" : "icon");
    }
    EXPECT_TRUE(people[0]->isTakingTurn()) << "the party starts with the first human";
    EXPECT_DOUBLE_EQ(HeaderElement::fullWidth, 108.75);
}

TEST_F(HeaderWidgetTest, TheBarFillsTowardsLeavingTheRatRaceAndTowardsTheGoal) {
    headerWith({"remote"});
    Player* p = people[0];
    HeaderElement* b = badge(0);
    // In the rat race the bar is passive income over expenses, held between 0 and 1: 1,500 / 3,000
    // fills half, 4,000 / 3,000 stops at 1 and -200 at 0. With no expenses to divide by, any
    // income above 0 fills it and none leaves it empty. The fast track is not the plain ratio:
    // 80,000 towards 100,000 gives 0.6, which fits a bar that starts 50,000 below the goal,
    // (80,000 - 50,000) / 50,000; 40,000 lies under that start.
    struct Case {
        bool fastTrack;
        double passive, expenses, goal, filled;
    } cases[] = {
        {false, 1500, 3000, 0, 0.5},   {false, 4000, 3000, 0, 1},       {false, -200, 3000, 0, 0},
        {false, 0, 0, 0, 0},           {false, 300, 0, 0, 1},            {false, 0, 3000, 0, 0},
        {true, 80000, 0, 100000, 0.6}, {true, 120000, 0, 100000, 1},     {true, 40000, 0, 100000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fastTrack ? "fast track " : "rat race ") << c.passive << " / "
                                        << c.expenses << " goal " << c.goal);
        p->setFastTrack(c.fastTrack);
        p->setPassiveIncome(c.passive);
        p->setTotalExpenses(c.expenses);
        p->setWinPassiveIncome(c.goal);
        zv::shout(ZV_MSG("RefreshHeader"));
        EXPECT_NEAR(HeaderElement::progress(*p), c.filled, 1e-9);
        tnSceneNode* bar = b->scene->node("progressBar");
        // A filled share is checked as a width, for example 108.75 * 0.5 = 54.375. An empty bar
        // has to be hidden, and its width is then left unchecked.
        if (c.filled > 0) {
            EXPECT_TRUE(bar->visible());
            EXPECT_NEAR(bar->width(), 108.75 * c.filled, 0.01);
        } else {
            EXPECT_FALSE(bar->visible()) << "an empty bar";
        }
    }
}

TEST_F(HeaderWidgetTest, TheStatusTagNamesTheFirstStateThatHolds) {
    headerWith({"remote"});
    Player* p = people[0];
    HeaderElement* b = badge(0);
    // Rows pair states to fix which one wins. Taking a turn beats a bankruptcy count of 2, though
    // the icon then stays "icon" instead of "active". A dream win beats both "Left the game" and
    // "Fast Track". A positive bankruptcy count is printed, while -1 and -2 have wordings of their
    // own.
    struct Case {
        bool turn;
        int32_t bankrupt, downsize;
        bool fastTrack, dreamWin;
        const char* status;
        const char* icon;
    } cases[] = {
        {true, 0, 0, false, false, "Taking turn", "active"},
        {true, 2, 0, false, false, "Taking turn", "icon"},
        {false, 2, 0, false, false, "Bankrupt: 2", "icon"},
        {false, -1, 0, true, true, "Winner!", "icon"},
        {false, -1, 0, false, false, "Left the game", "icon"},
        {false, -2, 0, false, false, "Out", "icon"},
        {false, 0, 1, false, false, "Downsized: 1", "icon"},
        {false, 0, 0, true, false, "Fast Track", "icon"},
        {false, 0, 0, true, true, "Winner!", "icon"},
        {false, 0, 0, false, false, "", "icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The same player serves every row, so each state is written each time; one left over from
        // the row before could win over the state being tested.
        p->setIsTakingTurn(c.turn);
        p->setBankruptCount(c.bankrupt);
        p->setDownsizeCount(c.downsize);
        p->setFastTrack(c.fastTrack);
        p->setDreamWin(c.dreamWin);
        p->setPassiveIncome(0);
        // Income 0 against a goal of 60,000 keeps the income goal unmet on the fast track, so
        // "Winner!" in these rows comes from the dream win alone.
        p->setWinPassiveIncome(c.fastTrack ? 60000 : 0);
        zv::shout(ZV_MSG("RefreshHeader"));
        auto* status = b->scene->get<tnGpuTextNode>("playerStatusTagText");
        EXPECT_EQ(status->text(), c.status);
        // The first character is 0 only for the empty status. That row expects the text taken out
        // of the drawing tree and the tag at alpha 0, not just a blank string.
        EXPECT_EQ(attached(status), *c.status != 0);
        EXPECT_DOUBLE_EQ(b->scene->node("playerStatusTag")->alpha(), *c.status ? 1 : 0);
        EXPECT_EQ(b->scene->get<tnGpuAnimatedSpriteNode>("icon")->currentAnimation(), c.icon);
    }
}

// A refresh that finds nothing changed leaves the badge alone; everything the badge shows must
// still reach it: the assets behind the bar, whose turn it is, and a vocabulary loaded again.
TEST_F(HeaderWidgetTest, ABadgeFollowsTheAssetsTheTurnAndTheVocabulary) {
    headerWith({"bot", "remote"});
    Player* bot = people[0];
    HeaderElement* b = badge(0);
    // A hidden bar counts as width 0, whatever width its node still holds.
    const auto barWidth = [&] {
        tnSceneNode* bar = b->scene->node("progressBar");
        return bar->visible() ? bar->width() : 0.0;
    };
    const auto status = [&] { return b->scene->get<tnGpuTextNode>("playerStatusTagText")->text(); };
    // Clears the turn first, so that the status starts out empty and the later "Taking turn" is a
    // real change.
    bot->setIsTakingTurn(false);
    zv::shout(ZV_MSG("RefreshHeader"));
    // The asset below earns half of the expenses. Were they 0, it would earn nothing and the bar
    // could not show the purchase.
    ASSERT_GT(bot->totalExpenses(), 0);
    EXPECT_DOUBLE_EQ(barWidth(), 0) << "no assets yet";

    auto* house = bot->create<Property>();
    // Income of half the expenses should fill half the bar, 54.375 of 108.75. The tolerance of 0.5
    // leaves room for rounding in that half.
    house->init(zv::Record{{"type", "property"}, {"key", "PLEX"}, {"moneyflux", zv::Value(bot->totalExpenses() / 2)}}, 1);
    bot->AddFinancialAsset(house);
    zv::shout(ZV_MSG("RefreshHeader"));
    EXPECT_NEAR(barWidth(), HeaderElement::fullWidth / 2, 0.5) << "an asset bought";
    // Only the quantity of an asset already held changes, with no call on the bot itself. A
    // refresh that looked just for added assets would keep the bar half full.
    house->setQuantity(0);
    zv::shout(ZV_MSG("RefreshHeader"));
    EXPECT_DOUBLE_EQ(barWidth(), 0) << "the asset sold off";

    EXPECT_EQ(status(), "");
    bot->setIsTakingTurn(true);
    zv::shout(ZV_MSG("RefreshHeader"));
    EXPECT_EQ(status(), "Taking turn");

    zv::Record vocab = zv::Globals::get("vocab").asRecord();
    ASSERT_TRUE(vocab);
    // From here to the end of the test this name hides the fixture's header widget; status() still
    // works because it reads through the badge.
    zv::Record header = vocab.get("header").asRecord();
    zv::Record again;
    // Builds a new vocabulary from the old entries. The old "header" section is copied along and
    // then replaced by the set below, so "takingturn" is the one entry whose words differ.
    for (const auto& [k, v] : vocab.entries()) again.set(k, v);
    zv::Record headerAgain;
    for (const auto& [k, v] : header.entries()) headerAgain.set(k, v);
    headerAgain.set("takingturn", zv::Value("Your move"));
    again.set("header", zv::Value(headerAgain));
    // The owner is passed on unchanged. Nothing about the bot changes at this point, so the
    // refresh has to notice the new vocabulary by itself.
    zv::Globals::set("vocab", zv::Value(again), zv::Globals::ownerOf("vocab"));
    zv::shout(ZV_MSG("RefreshHeader"));
    EXPECT_EQ(status(), "Your move") << "a vocabulary loaded again";
}

TEST_F(HeaderWidgetTest, TheExitTabComesDownOnTheMenuAndGoesUpOnNo) {
    headerWith({"player", "bot"});
    EXPECT_EQ(header->tabState(), "offscreen");
    EXPECT_FALSE(attached(node("exitCard")));
    press("menu");
    EXPECT_EQ(journal->count("PlaySound click"), 1u);
    // The state changes at the press, before any time passes; the 600 ms step then outlasts the
    // slide, which ends in "onscreen".
    EXPECT_EQ(header->tabState(), "showExitTab");
    EXPECT_EQ(text("exitTitle"), "Quit the game?");
    EXPECT_TRUE(attached(node("exitButton2")));
    EXPECT_FALSE(node("imenu")->visible()) << "the buttons under the tab take no taps";
    advance(600);
    EXPECT_EQ(header->tabState(), "onscreen");
    EXPECT_DOUBLE_EQ(tabY(), 102);
    // The buttons' hit boxes lie over the buttons as they now show.
    for (const char* id : {"exitButton1", "exitButton2"}) {
        tnSceneNode* b = node(id);
        // Compares the middle of the hit box with the middle of the drawn button. The button's y
        // is relative to the tab, so tabY() is added; hit boxes that stayed behind during the
        // slide would be 102 off.
        const auto [x, y] = centreOfInput(header, id);
        EXPECT_NEAR(x, b->x() + b->width() / 2, 0.5) << id;
        EXPECT_NEAR(y, tabY() + b->y() + b->height() / 2, 0.5) << id;
        EXPECT_GT(y, 0) << "on the screen";
    }
    press("exitButton2");
    EXPECT_EQ(header->tabState(), "hideExitTab");
    advance(600);
    EXPECT_EQ(header->tabState(), "offscreen");
    EXPECT_DOUBLE_EQ(tabY(), 0);
    EXPECT_FALSE(attached(node("exitCard")));
    EXPECT_TRUE(node("imenu")->visible());
    // And through to the end: yes leaves the game.
    press("menu");
    advance(600);
    // The alert is expected at the press itself, without waiting for the tab to slide away.
    press("exitButton1");
    EXPECT_THAT(journal->lines("FlowAlert"), ElementsAre("FlowAlert exitGame"));
}

TEST_F(HeaderWidgetTest, QuickPressesNeitherCountDuringASlideNorPushTheTabOffItsSpots) {
    headerWith({"player", "bot"});
    // Taken while the tab is still up, so the spot where this button comes to stand is 102 further
    // down.
    const auto yes = centreOfInput(header, "exitButton1");
    press("menu");
    advance(100);
    // The buttons' hit boxes are still above the top edge while the tab comes down; taps at the
    // places where the buttons come to stand, and on the menu button again, change nothing.
    for (int i = 0; i < 3; ++i) {
        click(yes.first, yes.second + 102);
        press("menu");
        advance(60);
    }
    advance(500);
    EXPECT_EQ(header->tabState(), "onscreen");
    EXPECT_DOUBLE_EQ(tabY(), 102);
    EXPECT_TRUE(journal->lines("FlowAlert").empty());
    // No, then at once no and yes again while it goes up: only the first counts.
    press("exitButton2");
    advance(100);
    press("exitButton2");
    // On a standing tab this press leaves the game, so the empty FlowAlert list shows that it was
    // ignored during the slide.
    press("exitButton1");
    advance(600);
    EXPECT_EQ(header->tabState(), "offscreen");
    EXPECT_DOUBLE_EQ(tabY(), 0);
    EXPECT_TRUE(journal->lines("FlowAlert").empty());
    // Many rounds later it still comes down to the same spot.
    for (int i = 0; i < 5; ++i) {
        press("menu");
        advance(600);
        press("exitButton2");
        advance(600);
    }
    press("menu");
    advance(600);
    EXPECT_DOUBLE_EQ(tabY(), 102);
    EXPECT_NEAR(centreOfInput(header, "exitButton1").second, yes.second + 102, 0.01);
}

// Times from the message: the tab stands by 500 ms showing 15, shows 14 a second later and 0 after
// 15 seconds. Zero still leaves one second, so the skip starts 16 seconds after arrival, and log
// line and EndTurn are there once the tab has gone up.
TEST_F(HeaderWidgetTest, TheTimerTabCountsFromFifteenAndSkipsTheTurnOneSecondAfterZero) {
    headerWith({"player", "remote"}, true);
    zv::shout(ZV_MSG("ShowSkipCard"));
    EXPECT_EQ(header->tabState(), "showTimerTab");
    EXPECT_EQ(journal->count("PlaySound bad"), 1u);
    EXPECT_EQ(text("exitTitle"), "Time is running out!");
    EXPECT_FALSE(attached(node("exitButton2"))) << "one button only";
    advance(500);
    EXPECT_EQ(header->tabState(), "timerOnscreen");
    EXPECT_EQ(text("timerCounter"), "15");
    const double arrived = now();
    advance(1000);
    EXPECT_EQ(text("timerCounter"), "14");
    advance(14000);
    EXPECT_EQ(text("timerCounter"), "0");
    EXPECT_TRUE(journal->lines("EndTurn").empty());
    advance(1000);
    EXPECT_EQ(header->tabState(), "hideTimerSkip");
    advance(500);
    EXPECT_THAT(journal->lines("LogAction"), ElementsAre("LogAction P1 ran out of time and lost the turn."));
    EXPECT_THAT(journal->lines("EndTurn"), ElementsAre("EndTurn"));
    // The clock is read up to one step after the tab really arrived, so this lower bound can only
    // be stricter than the true wait.
    EXPECT_GE(journal->timeOf("EndTurn") - arrived, 16000);
    EXPECT_EQ(header->tabState(), "offscreen");
    EXPECT_EQ(people[0]->timerSkipCount(), 1u);
}

TEST_F(HeaderWidgetTest, TheThirdTimedOutTurnInARowLeavesTheGame) {
    headerWith({"player", "remote"}, true);
    // Two skips already counted make this one the third. The 18,000 ms cover the slide down, 16
    // seconds of counting and the slide up, about 17,000 in all. The game is then left instead of
    // the turn being ended.
    people[0]->setTimerSkipCount(2);
    zv::shout(ZV_MSG("ShowSkipCard"));
    advance(18000);
    EXPECT_THAT(journal->lines("LogAction"), ElementsAre("LogAction P1 ran out of time too often and left the game."));
    EXPECT_THAT(journal->lines("FlowAlert"), ElementsAre("FlowAlert exitGame"));
    EXPECT_TRUE(journal->lines("EndTurn").empty());
}

TEST_F(HeaderWidgetTest, ThePlayerAsksForTimeOnTheTimerTab) {
    headerWith({"player", "remote"}, true);
    zv::shout(ZV_MSG("ShowSkipCard"));
    advance(600);
    // The same button says yes to leaving on the exit tab; on the timer tab it asks for time. The
    // later 20,000 ms run well past the 16 seconds of a full count, so a count still running would
    // have ended the turn.
    press("exitButton1");
    EXPECT_THAT(journal->lines("LogAction"), ElementsAre("LogAction P1 asked for more time."));
    EXPECT_EQ(header->tabState(), "hideTimerTab");
    advance(600);
    EXPECT_EQ(header->tabState(), "offscreen");
    advance(20000);
    EXPECT_TRUE(journal->lines("EndTurn").empty());
}

TEST_F(HeaderWidgetTest, TheTimerTabWaitsForTheExitTabAndIsNotLostWhileItSlides) {
    headerWith({"player", "remote"}, true);
    // Asked for while the exit tab is open: the exit tab goes up, the timer tab comes.
    press("menu");
    advance(600);
    zv::shout(ZV_MSG("ShowSkipCard"));
    EXPECT_EQ(header->tabState(), "hideExitTab");
    advance(600);
    EXPECT_EQ(header->tabState(), "showTimerTab");
    advance(600);
    EXPECT_EQ(header->tabState(), "timerOnscreen");
    press("exitButton1");
    advance(600);
    EXPECT_EQ(header->tabState(), "offscreen");
    // Asked for while the exit tab still comes down: kept, and shown once that slide ends.
    press("menu");
    advance(200);
    zv::shout(ZV_MSG("ShowSkipCard"));
    EXPECT_EQ(header->tabState(), "showExitTab");
    advance(400);
    EXPECT_EQ(header->tabState(), "hideExitTab");
    advance(1200);
    EXPECT_EQ(header->tabState(), "timerOnscreen");
    EXPECT_EQ(text("timerCounter"), "15");
}

TEST_F(HeaderWidgetTest, AWithdrawnTimerTabArrivesAndGoesStraightBackWithoutSkipping) {
    headerWith({"player", "remote"}, true);
    zv::shout(ZV_MSG("ShowSkipCard"));
    advance(200);
    // Withdrawing does not stop the slide under way: the tab reaches its place first and then goes
    // back by hideTimerTab, not by hideTimerSkip, which would cost the turn.
    zv::shout(ZV_MSG("HideSkipCard"));
    EXPECT_EQ(header->tabState(), "showTimerTab");
    advance(400);
    EXPECT_EQ(header->tabState(), "hideTimerTab");
    advance(600);
    EXPECT_EQ(header->tabState(), "offscreen");
    // Withdrawn while it waited behind the exit tab: it does not come at all.
    press("menu");
    advance(200);
    zv::shout(ZV_MSG("ShowSkipCard"));
    zv::shout(ZV_MSG("HideSkipCard"));
    advance(2000);
    EXPECT_EQ(header->tabState(), "onscreen");
    advance(20000);
    EXPECT_TRUE(journal->lines("EndTurn").empty());
}

TEST_F(HeaderWidgetTest, NoTimerTabWhenThePlayerTakingTheTurnIsNotOnThisDevice) {
    // The remote player sits first and has the turn, so the message must do nothing here: no tab,
    // no sound and no hidden count that ends the turn later.
    headerWith({"remote", "player"}, true);
    zv::shout(ZV_MSG("ShowSkipCard"));
    EXPECT_EQ(header->tabState(), "offscreen");
    advance(20000);
    EXPECT_TRUE(journal->lines("EndTurn").empty());
    EXPECT_EQ(journal->count("PlaySound bad"), 0u);
}

TEST_F(HeaderWidgetTest, TheSoundButtonMutesTheEffects) {
    auto* sounds = zv::create<SoundLibrary>();
    headerWith({"player"});
    auto* mute = header->scene->get<tnGpuAnimatedSpriteNode>("mute");
    EXPECT_EQ(mute->currentAnimation(), "on");
    // One press has to reach the library's flag, the "fx" sound layer and the picture on the
    // button.
    press("mute");
    EXPECT_TRUE(sounds->mute());
    EXPECT_TRUE(zvSoundT::layer("fx").muted());
    EXPECT_EQ(mute->currentAnimation(), "off");
    press("mute");
    EXPECT_FALSE(sounds->mute());
    EXPECT_EQ(mute->currentAnimation(), "on");
}

TEST_F(HeaderWidgetTest, OnAWideScreenTheBoardIsCentredTheButtonsKeepRightAndTheBadgesStay) {
    runtime->setStageSize(1366, 768);
    // The new size has to be taken in before the widgets are created; the assertion below stops
    // the test if it was not.
    host->pumpEvents();
    ASSERT_DOUBLE_EQ(Scene::SCALED_WIDTH, 1366);
    auto* board = zv::create<BoardWidget>();
    headerWith({"player", "bot"});
    // The numbers fit a base width of 1,024: 1,366 leaves 342 spare. The board moves by half of
    // it, 171, the buttons by all of it, and the badges not at all.
    EXPECT_DOUBLE_EQ(board->scene->node("transform")->x(), 171);
    EXPECT_DOUBLE_EQ(board->scene->node("itransform")->x(), 171);
    // The tab, the drawn buttons and their hit boxes have to move by the same amount, or a tap on
    // a visible button would miss its box.
    for (const char* id : {"transform", "exitTransform", "itransform"}) EXPECT_DOUBLE_EQ(node(id)->x(), 342) << id;
    EXPECT_DOUBLE_EQ(badge(0)->scene->node("sTransform")->x(), 4);
    // The menu button still takes its tap where it shows.
    press("menu");
    EXPECT_EQ(header->tabState(), "showExitTab");
}

TEST_F(HeaderWidgetTest, OnATouchDeviceThePrimaryTouchPressesTheButtonsAndASecondFingerDoesNot) {
    // The input kind is switched before the header is created, and the taps go straight to the
    // stage so that each can say whether it is the primary touch.
    zv::Globals::set("MOUSE_INPUT", false, nullptr);
    zv::Globals::set("TOUCH_INPUT", true, nullptr);
    headerWith({"player", "bot"});
    const auto [x, y] = centreOfInput(header, "menu");
    auto touch = [](int id, float tx, float ty, bool primary) {
        tnScene::stage().touchBegin(id, tx, ty, primary);
        tnScene::stage().touchEnd(id, tx, ty);
    };
    touch(2, x, y, false);
    EXPECT_EQ(header->tabState(), "offscreen");
    touch(1, x, y, true);
    EXPECT_EQ(header->tabState(), "showExitTab");
    advance(600);
    // Read after the slide, because the hit box travels with the tab.
    const auto no = centreOfInput(header, "exitButton2");
    touch(3, no.first, no.second, false);
    EXPECT_EQ(header->tabState(), "onscreen");
    touch(1, no.first, no.second, true);
    EXPECT_EQ(header->tabState(), "hideExitTab");
}
