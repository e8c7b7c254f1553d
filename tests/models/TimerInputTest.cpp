/*
 * Checks on the manual clock when the session's turn timer asks for the skip tab and when it takes
 * it back. TimerTab answers the timer's messages and writes what happened into seen, and the tests
 * compare that list after moving the clock. The countdown needs ActivateTimer first and then
 * StartSkipTimer; it lasts 45 seconds, and the tab that follows lasts 15. Waits stop just short of
 * or just past these limits to pin them down.
 */
#include <gmock/gmock.h>

#include "models/GameFixture.h"
#include "zelvane/core/zvRuntime.h"
#include "models/TimerInput.h"
#include "platform/display/Stage.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvActionT.h"

using ::testing::ElementsAre;

namespace {
/// The header's turn-timer tab as the game table runs it: shown only for a human on this device,
/// 15 seconds, then AddTimerSkip decides between a lost turn and leaving the game.
class TimerTab : public zvElement {
    ZV_CLASS(TimerTab, zvElement)
public:
    std::vector<std::string> seen;
    // Keeps a hide message that finds no open tab from being recorded as "closed".
    bool shown = false;
    void onShowSkipCard() {
        const zv::Values local = shout(ZV_MSG("IsPlayerLocal"));
        // No answer at all is treated like a player who is not local.
        if (local.empty() || !local[0].toBool()) {
            seen.push_back("ignored");
            return;
        }
        seen.push_back("tab");
        shown = true;
        // Queued by name so that onHideSkipCard can cancel it with the same string.
        action()->delayMS(15000, "tabRanOut");
    }
    void onHideSkipCard() {
        if (shown) seen.push_back("closed");
        shown = false;
        // Without this the 15 seconds would run on after the tab was closed and still cost the
        // player a turn.
        action()->cancel("tabRanOut");
    }
    void tabRanOut() {
        // Reset before the messages below, so that a hide sent while the turn ends adds no
        // "closed" after "lost turn".
        shown = false;
        const zv::Values r = shout(ZV_MSG("AddTimerSkip"));
        // Recorded apart, since r[0] needs at least one answer.
        if (r.empty()) {
            seen.push_back("no AddTimerSkip");
            return;
        }
        // True means the player has used up the ignored turns and leaves; false costs just this
        // turn.
        if (r[0].toBool()) {
            seen.push_back("leave");
            shout(ZV_MSG("FlowAlert"), "exitGame");
        } else {
            seen.push_back("lost turn");
            shout(ZV_MSG("EndTurn"));
        }
    }
};
}  // namespace
ZV_REGISTER(TimerTab, "tests.models", zv::IListener)
void TimerTab::bind(zv::Binder<TimerTab>& b) {
    b.method<&TimerTab::onShowSkipCard>("onShowSkipCard").method<&TimerTab::onHideSkipCard>("onHideSkipCard").method<&TimerTab::tabRanOut>("tabRanOut");
}

class TurnTimerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        useInput("MOUSE_INPUT");
    }
    /// A fresh session whose timer listens to the stage with that kind of input.
    void useInput(const char* flag) {
        // Both flags are cleared first so that just the requested kind of input is on when a test
        // switches from mouse to touch.
        setData("MOUSE_INPUT", zv::Value());
        setData("TOUCH_INPUT", zv::Value());
        setData(flag, zv::Value(true));
        zv::runtime().stage = stage;
        // The new session sets up its timer input here, so the flags and the stage must be in
        // place before this message.
        zv::shout("CleanupGame");
        table->populate();
        party({"player", "remote"});
        session()->activePlayerIndex = 0;
        GameSession::onlineGameSession = true;
        // The tab outlives a second useInput call and is only reset, because another one listening
        // beside it would record everything twice.
        if (!tab) tab = zvApp::create<TimerTab>();
        tab->action()->clear();
        tab->shown = false;
        tab->seen.clear();
    }
    TimerInput* timer() const { return session()->timerInput(); }
    void click() {
        stage->mouseDown(500, 300);
        stage->mouseUp(500, 300);
    }
    /// The start of a local human's online turn, as the start-of-turn director sends it.
    void beginLocalTurn() {
        // Stopping first drops what is left of the previous turn's countdown.
        zv::shout("StopSkipTimer");
        zv::shout("StartSkipTimer");
    }
    std::shared_ptr<zvp::Stage> stage = coveredStage();
    TimerTab* tab = nullptr;
};

TEST_F(TurnTimerTest, WithoutAStageTheTimerOnlyCountsTime) {
    // A null stage is handed to the runtime by the next useInput, and the timer must report it for
    // either kind of input.
    stage.reset();
    useInput("MOUSE_INPUT");
    EXPECT_TRUE(logged("[ZV] no stage to listen to with the mouse: stage"));
    useInput("TOUCH_INPUT");
    EXPECT_TRUE(logged("[ZV] no stage to listen to for touch: stage"));
    zv::shout("ActivateTimer");
    beginLocalTurn();
    advance(45100);
    EXPECT_THAT(tab->seen, ElementsAre("tab")) << "the countdown runs without input";
}

TEST_F(TurnTimerTest, OffUntilActivated) {
    ASSERT_NE(timer(), nullptr);
    EXPECT_FALSE(timer()->timerActive);
    beginLocalTurn();
    click();
    // Enough for the full countdown and the tab's 15 seconds together.
    advance(60000);
    EXPECT_THAT(tab->seen, ElementsAre());
}

TEST_F(TurnTimerTest, FortyFiveSecondsThenTheTab) {
    zv::shout("ActivateTimer");
    // A count above 0 would show the tab at once instead of after the wait.
    player(0)->setTimerSkipCount(0);
    beginLocalTurn();
    // 44.99 s and then 40 ms put the clock on either side of 45 s.
    advance(44990);
    EXPECT_THAT(tab->seen, ElementsAre());
    advance(40);
    EXPECT_THAT(tab->seen, ElementsAre("tab"));
}

TEST_F(TurnTimerTest, ClicksAndPrimaryTouchesRestartTheCountdown) {
    zv::shout("ActivateTimer");
    beginLocalTurn();
    advance(30000);
    player(0)->setTimerSkipCount(1);
    click();
    EXPECT_EQ(player(0)->timerSkipCount(), 0u) << "activity clears the count";
    // This is 74.99 s after the start of the turn, so a countdown the click had not restarted
    // would have shown the tab long ago.
    advance(44990);
    EXPECT_THAT(tab->seen, ElementsAre()) << "45 s from the click, not from the start";
    advance(40);
    EXPECT_THAT(tab->seen, ElementsAre("tab"));
    click();
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed")) << "a click closes a shown tab and waits again";
    advance(45100);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed", "tab"));

    // useInput also empties seen, so the expectations below start from nothing.
    useInput("TOUCH_INPUT");
    zv::shout("ActivateTimer");
    beginLocalTurn();
    advance(30000);
    stage->touchBegin(2, 10, 10, false);
    stage->touchEnd(2, 10, 10);
    // 30 s and 15.1 s make 45.1 s from the start of the turn, which shows the tab only if the
    // second finger did not restart the wait.
    advance(15100);
    EXPECT_THAT(tab->seen, ElementsAre("tab")) << "a second finger is not activity";
    stage->touchBegin(1, 10, 10, true);
    stage->touchEnd(1, 10, 10);
    // The primary touch closes the tab and starts a new wait: nothing at 44 s, the tab again at
    // 45.1 s.
    advance(44000);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed"));
    advance(1100);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed", "tab"));
}

TEST_F(TurnTimerTest, ARollStopsNewCountdownsUntilTheNextTurn) {
    zv::shout("ActivateTimer");
    beginLocalTurn();
    advance(10000);
    zv::shout("FirstTurnCardClicked");
    // The clock is now at 50 s, so the tab opened 5 s ago and is still waiting when the click
    // comes.
    advance(40000);
    EXPECT_THAT(tab->seen, ElementsAre("tab")) << "the pending countdown still runs out";
    click();
    advance(60000);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed")) << "the click closes it and starts nothing";
    beginLocalTurn();
    advance(45100);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed", "tab"));
}

TEST_F(TurnTimerTest, StopDeactivateAndCleanupEndTheCountdown) {
    zv::shout("ActivateTimer");
    beginLocalTurn();
    zv::shout("StopSkipTimer");
    advance(60000);
    EXPECT_THAT(tab->seen, ElementsAre());

    beginLocalTurn();
    zv::shout("DeactivateTimer");
    EXPECT_FALSE(timer()->timerActive);
    // While the timer is off, neither a new turn nor a click may start a countdown.
    beginLocalTurn();
    click();
    advance(60000);
    EXPECT_THAT(tab->seen, ElementsAre());

    zv::shout("ActivateTimer");
    beginLocalTurn();
    zv::shout("CleanupGame");
    advance(60000);
    EXPECT_THAT(tab->seen, ElementsAre()) << "the countdown dies with the session";
}

TEST_F(TurnTimerTest, ALostTurnShowsTheTabAtOnceNextTime) {
    zv::shout("ActivateTimer");
    // Stands for a turn lost before, so the tab comes without any move of the clock.
    player(0)->setTimerSkipCount(1);
    beginLocalTurn();
    EXPECT_THAT(tab->seen, ElementsAre("tab"));
    click();
    EXPECT_EQ(player(0)->timerSkipCount(), 0u);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed"));
    advance(45100);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "closed", "tab")) << "the full 45 s again after a click";
}

TEST_F(TurnTimerTest, AWatchingDeviceIgnoresItsOwnCountdown) {
    zv::shout("ActivateTimer");
    session()->activePlayerIndex = 1;  // the human on the other device has the turn
    // The click does start a countdown on this device, but when it ends IsPlayerLocal is false for
    // the remote player and the tab stays shut.
    click();
    advance(45100);
    EXPECT_THAT(tab->seen, ElementsAre("ignored"));
}

TEST_F(TurnTimerTest, ThreeIgnoredTurnsTakeThePlayerOut) {
    connector->stopListening();  // the lost turns stay with this player; the next turn is begun here
    zv::shout("ActivateTimer");
    player(0)->setTimerSkipCount(0);
    beginLocalTurn();
    // The 45 s wait and the 15 s of the tab, with 100 ms to spare.
    advance(45000 + 15100);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "lost turn"));
    beginLocalTurn();
    EXPECT_THAT(tab->seen, ElementsAre("tab", "lost turn", "tab")) << "no grace after a lost turn";
    // The later turns need just the tab's 15 s, because the wait is skipped once a turn was lost.
    // The third one raises the count to 3 and AddTimerSkip answers with true.
    advance(15100);
    beginLocalTurn();
    advance(15100);
    EXPECT_THAT(tab->seen, ElementsAre("tab", "lost turn", "tab", "lost turn", "tab", "leave"));
    EXPECT_EQ(player(0)->timerSkipCount(), 3u);
}
