// How a turn ends and what ends a game: the end-of-turn check, the hand-over, wins, bankruptcy,
// leaving and lost turns.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/Decks.h"
#include "models/GameSessionOnline.h"
#include "models/TurnEngineFixture.h"
#include "models/TurnsFixture.h"
#include "platform/Uuid.h"
#include "zelvane/core/zvRuntime.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Seats a human, a bot and a human at indices 0, 1 and 2 (P1 to P3), so a test can tell a bot's
// turn from a human's and can count the humans still in.
class EndOfTurnTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        seatHumanBotHuman();
    }
};

TEST_F(EndOfTurnTest, WinningOnTheFastTrack) {
    struct Case {
        const char* what;
        int32_t passive;
        bool dream;
        bool online;
        const char* card;
    };
    // 59999 against a goal of 60000 still gets the end card and exactly 60000 wins, so the goal is
    // inclusive. The dream case keeps passive income at 100, far below the goal, to show that the
    // dream wins by itself.
    for (const Case& c : {Case{"one short of the goal", 59999, false, false, "endcard"},
                          Case{"the goal exactly", 60000, false, false, "passivewin"},
                          Case{"the dream", 100, true, true, "dreamwin"}}) {
        SCOPED_TRACE(c.what);
        // CleanupGame replaces the session, so each case populates the table and seats its party
        // again, and player(0) is fetched only after that.
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        party({"player", "bot"});
        // Cleared by hand because forget() leaves the reports alone; the count checked below must
        // cover this case only.
        table->reports.clear();
        GameSession::onlineGameSession = c.online;
        Player* p = player(0);
        p->setFastTrack(true);
        p->setWinPassiveIncome(60000);
        hold(p, card({{"type", "investment"}, {"key", "i"}, {"moneyflux", static_cast<double>(c.passive)}}));
        p->setDreamWin(c.dream);
        forget();
        zv::shout(ZV_MSG("OfferEndTurn"));
        EXPECT_THAT(table->cards(), ElementsAre(c.card));
        const bool won = std::string(c.card) != "endcard";
        EXPECT_EQ(session()->gameWin, won);
        EXPECT_EQ(table->saw("Winner:P1"), won);
        EXPECT_EQ(table->saw("DeactivateTimer"), won);
        EXPECT_EQ(table->reports.size(), won ? 1u : 0u);
        if (won) {
            EXPECT_EQ(table->reports[0].first, Report::SCHEMA_WIN);
            EXPECT_EQ(table->reports[0].second.get("dream").toBool(), c.dream);
            // In the dream case this is 100 while the goal is still reported as 60000; in the
            // other winning case both are 60000.
            EXPECT_EQ(table->reports[0].second.get("qz").toNumber(), p->passiveIncome());
            EXPECT_EQ(table->reports[0].second.get("goal").toNumber(), 60000);
            EXPECT_THAT(table->logLines, Contains("P1 won the game!"));
        }
        // Online, the winner's final figures go out before the win itself.
        EXPECT_EQ(connector->seen.size(), c.online ? 2u : 0u);
        if (c.online) {
            EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:100:1880:0:0", "BroadcastGameOver:dream"));
        }
    }
}

// The bot meets a win condition and gets the same card as a human; what stays away is the report
// and the log line.
TEST_F(EndOfTurnTest, ABotsWinIsNotReported) {
    makeActive(1);
    Player* bot = player(1);
    bot->setFastTrack(true);
    bot->setDreamWin(true);
    zv::shout(ZV_MSG("OfferEndTurn"));
    EXPECT_THAT(table->cards(), ElementsAre("dreamwin"));
    EXPECT_TRUE(table->reports.empty());
    EXPECT_TRUE(table->logLines.empty());
}

TEST_F(EndOfTurnTest, EndTurnHandsOverAndNextPlayerWraps) {
    makeActive(2);
    // A leftover in the incoming player's last-card queue, so that finding it empty afterwards
    // proves the hand-over clears it.
    player(0)->lastCardQueue().push(zv::Value("market_0"));
    player(2)->setIsTakingTurn(true);
    zv::shout(ZV_MSG("EndTurn"));
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_FALSE(player(2)->isTakingTurn());
    EXPECT_TRUE(player(0)->isTakingTurn());
    EXPECT_TRUE(player(0)->lastCardQueue().empty());
    EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:0:1880:0:0", "RequestNextPlayer"));
    EXPECT_THAT(table->seen, Contains("TurnComplete"));
    EXPECT_THAT(table->seen, Contains("ActivateStatement"));
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_TRUE(logged("Next Player - Begin Turn"));

    forget();
    zv::shout(ZV_MSG("NextPlayer"));
    EXPECT_EQ(session()->activePlayerIndex, 1);
    EXPECT_THAT(table->seen, Contains("DeactivateStatement")) << "a bot's turn closes the statement";
}

TEST_F(EndOfTurnTest, BankruptcySurvivedLastChanceAndLoss) {
    Player* p = player(0);
    p->setCarLoanLiability(7);
    p->setCreditCardLiability(4);
    p->setRetailDebtLiability(1000);
    // Read before the message, since the last chance halves the card debt from 4 to 2 but has to
    // leave its payment as it was.
    const int32_t cardPayment = p->creditCardPayment();
    zv::shout(ZV_MSG("PlayerLastChance"));
    // Halving rounds down: 7 becomes 3.
    EXPECT_EQ(p->carLoanLiability(), 3);
    EXPECT_EQ(p->creditCardLiability(), 2);
    EXPECT_EQ(p->retailDebtLiability(), 500);
    // 25 is a twentieth of the halved 500; the old debt of 1000 would give 50 at that rate.
    EXPECT_EQ(p->retailPayment(), 25) << "the retail payment follows its debt";
    EXPECT_EQ(p->creditCardPayment(), cardPayment);

    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool());
    hold(p, deckCard("smalldeal", 0), 10);
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool()) << "shares do not count";
    hold(p, deckCard("smalldeal", 2));
    EXPECT_TRUE(zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool());

    p->setBankruptCount(3);
    p->setRollRemaining(4);
    zv::shout(ZV_MSG("ExitBankrupt"));
    EXPECT_EQ(p->rollRemaining(), 0);
    EXPECT_EQ(p->bankruptCount(), 3) << "the survivor sits out three turns";
    // Nothing has been forgotten since the seating, so this exact list also shows that the last
    // chance and the asset queries put up no card.
    EXPECT_THAT(table->cards(), ElementsAre("endcard"));
    EXPECT_THAT(table->logLines, ElementsAre("P1 came through bankruptcy."));

    // The loss with another human still in: the turn passes on.
    forget();
    zv::shout(ZV_MSG("GameOver"));
    // -2 marks a player who lost, while one who leaves gets -1. Neither is a number of turns to
    // sit out, as the 3 above was.
    EXPECT_EQ(p->bankruptCount(), -2);
    EXPECT_THAT(table->seen, Contains("PermanentlyBankruptPlayer"));
    EXPECT_EQ(session()->activePlayerIndex, 1);
    EXPECT_THAT(table->logLines, Contains("P1 is out of the game."));
    // The last human's loss ends the game, though a bot plays on.
    makeActive(2);
    forget();
    zv::shout(ZV_MSG("GameOver"));
    EXPECT_THAT(table->cards(), ElementsAre("gameover"));
    EXPECT_EQ(session()->activePlayerIndex, 2);
    // forget() keeps the reports, so P1's loss is still at index 0 and P3's comes second.
    ASSERT_EQ(table->reports.size(), 2u);
    EXPECT_EQ(table->reports[1].first, Report::SCHEMA_LOSE);
    EXPECT_EQ(table->reports[1].second.get("name").text(), "P3");
}

TEST_F(EndOfTurnTest, TimerSkipsCountSatOutTurns) {
    Player* p = player(0);
    // Two downsized turns and one bankrupt turn make three to sit out, and three skips bring both
    // counts to 0. Which is used up first is not settled here.
    p->setDownsizeCount(2);
    p->setBankruptCount(1);
    std::vector<bool> replies;
    for (int i = 0; i < 3; ++i) replies.push_back(zv::shout(ZV_MSG("AddTimerSkip")).at(0).toBool());
    EXPECT_THAT(replies, ElementsAre(false, false, true));
    EXPECT_EQ(p->timerSkipCount(), 3u);
    EXPECT_EQ(p->downsizeCount(), 0);
    EXPECT_EQ(p->bankruptCount(), 0);
}

// Turns the online flag on but leaves the seating to each test, which has to call seats() before
// it touches a player.
class LeavingTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        GameSession::onlineGameSession = true;
    }
    /// A party of one device's view: seats given, user ids 100, 101, ...
    void seats(const std::vector<std::string>& s) {
        party(s);
        for (size_t i = 0; i < s.size(); ++i) player(i)->setIsFirstTurn(false);
        forget();
    }
};

TEST_F(LeavingTest, ALeaverIsSkippedByTheFirstRemainingPlayersDevice) {
    seats({"player", "remote", "remote"});
    makeActive(0);
    player(0)->setIsTakingTurn(true);
    // The id travels inside a record here and as a bare number further down; both forms are
    // accepted. Ids start at 100, so 101 is seat 1.
    zv::shout(ZV_MSG("PlayerLeave"), zv::Value(zv::Record{{"id", 101}}));
    EXPECT_EQ(player(1)->bankruptCount(), -1);
    EXPECT_TRUE(player(1)->leftGame());
    EXPECT_THAT(table->seen, Contains("PermanentlyBankruptPlayer"));
    EXPECT_THAT(table->seen, Not(Contains("DeactivateTimer"))) << "two humans remain";
    EXPECT_EQ(session()->activePlayerIndex, 0) << "not his turn: nothing passes yet";

    // His turn comes: this device holds the first remaining player, so it passes it on.
    forget();
    // The index goes from 0 to 1, meets the leaver there and moves on to 2, all within this one
    // message.
    zv::shout(ZV_MSG("NextPlayer"));
    EXPECT_EQ(session()->activePlayerIndex, 2);
    EXPECT_THAT(connector->seen, Contains("RequestNextPlayer"));

    // The other remote leaves during his own turn: passed at once; the timer goes off.
    forget();
    player(2)->setIsTakingTurn(true);
    zv::shout(ZV_MSG("PlayerLeave"), 102);
    EXPECT_THAT(table->seen, Contains("HideSkipCard"));
    EXPECT_THAT(table->seen, Contains("DeactivateTimer"));
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
}

TEST_F(LeavingTest, TheDeviceOfTheFirstRemainingPlayerAloneHandsOn) {
    struct Case {
        const char* what;
        std::vector<std::string> seats;
        bool host;
        bool passes;
    };
    // Seat 0 leaves each time, which makes seat 1 the first remaining player. This device stays
    // silent for a remote human; for a bot it hands on only if isGameHost is set.
    for (const Case& c : {Case{"first remaining is a remote human", {"remote", "remote", "player"}, false, false},
                          Case{"first remaining is a bot, this device has control", {"remote", "bot", "player"}, true, true},
                          Case{"first remaining is a bot, another device has control", {"remote", "bot", "player"}, false, false}}) {
        SCOPED_TRACE(c.what);
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        GameSession::onlineGameSession = true;
        // Set after CleanupGame, which resets it to false.
        GameSession::isGameHost = c.host;
        seats(c.seats);
        makeActive(0);
        player(0)->setIsTakingTurn(true);
        zv::shout(ZV_MSG("PlayerLeave"), 100);
        EXPECT_EQ(connector->seen.size() == 2, c.passes);
        // The -1 matches the bankrupt count a leaver gets, so he is marked as gone before his
        // stats are sent.
        if (c.passes) EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:0:0:-1:0", "RequestNextPlayer"));
        else EXPECT_THAT(connector->seen, IsEmpty());
    }
}

TEST_F(LeavingTest, NothingPassesOnceTheGameIsWonOrWhenEveryHumanIsOut) {
    seats({"player", "remote"});
    makeActive(1);
    player(1)->setIsTakingTurn(true);
    // Seat 1 leaves during his own turn and the first remaining player is on this device, so the
    // turn would pass if the game were not won.
    session()->gameWin = true;
    zv::shout(ZV_MSG("PlayerLeave"), 101);
    EXPECT_THAT(connector->seen, IsEmpty());
    session()->gameWin = false;

    zv::shout(ZV_MSG("PlayerLeave"), 999);
    zv::shout(ZV_MSG("PlayerLeave"), "nobody");
    EXPECT_TRUE(logged("[GameSession] a departed user without an id"));

    // With P1 at -2 and P2 at -1 the walk round the table has nobody to stop at and must end in
    // the game-over card.
    player(0)->setBankruptCount(-2);
    forget();
    zv::shout(ZV_MSG("NextPlayer"));  // to P1, who lost, and so on to P2, who left
    EXPECT_THAT(table->cards(), ElementsAre("gameover"));
}

TEST_F(LeavingTest, CleanupLeavesNothingOfTheOldGame) {
    seats({"player", "bot"});
    GameSession::isGameHost = true;
    GameSession* old = session();
    // Two different ids show which one crosses over: 7 is carried into the new session and 9 is
    // dropped.
    old->online()->localUserId = 7;
    old->online()->hostUserId = 9;
    old->decks()->doodadDeck.push(zv::Value(1));
    player(0)->cardQueue().push(zv::Value("market_0"));
    zv::shout(ZV_MSG("ShowPayday"), false);  // a pending end of the payday
    zv::shout(ZV_MSG("CleanupGame"));
    EXPECT_FALSE(GameSession::isGameHost);
    ASSERT_NE(session(), old);
    EXPECT_EQ(session()->online()->localUserId, 7) << "this device stays itself";
    EXPECT_EQ(session()->online()->hostUserId, GameSessionOnline::kNoUser) << "the host is elected per game";
    EXPECT_TRUE(session()->decks()->doodadDeck.empty());
    EXPECT_EQ(factory()->count(), 0u) << "the queued cards went with the players";
    forget();
    // Runs the clock on so that an end of payday still pending would fire now; after the fresh
    // forget(), a card it put up would show.
    advance(3000);
    EXPECT_TRUE(table->cards().empty());
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_FALSE(session()->gameWin);
}
TEST_F(TurnEngineTest, TheEndOfTurnCheckFinishesQueuesAndRollsFirst) {
    struct Case {
        const char* what;
        bool inQueue;
        int32_t rollRemaining;
        std::vector<std::string> cards;
        uint32_t position;
    };
    // The first case also has 3 left on its roll yet stays on 16, so the queue takes precedence.
    // Without a queued card the 3 are walked, 16 to 19, and no card is expected.
    const Case cases[] = {
        {"a queued card starts the turn again", true, 3, {"startgame"}, 16},
        {"the rest of a stopped roll is moved", false, 3, {}, 19},
        {"else the end card", false, 0, {"endcard"}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player* p = active();
        // The same player serves all the cases, so position, queue flag and roll are set anew; the
        // second case leaves him on 19.
        p->setBoardPosition(16);
        p->setInQueue(c.inQueue);
        p->setRollRemaining(c.rollRemaining);
        table->seen.clear();
        logLines.clear();
        session()->call(ZV_SYM("endTurn"));
        EXPECT_EQ(table->cards(), c.cards);
        EXPECT_EQ(p->boardPosition(), c.position);
        EXPECT_EQ(logged("In Queue end turn - Begin Turn"), c.inQueue);
        // The card is hidden when the turn goes on by either route, but not when the end card
        // comes.
        EXPECT_EQ(table->saw("HideCard"), c.inQueue || c.rollRemaining > 0);
    }
}

