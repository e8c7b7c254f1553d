// Throws, moves round the tracks with their payday stops, and paydays.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <set>

#include "models/Board.h"
#include "models/Decks.h"
#include "models/Investment.h"
#include "models/TurnEngineFixture.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRandom.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Follows a roll from the throw to the space it ends on: the table supplies the dice, RollDie
// moves the piece, the arrival comes later on the manual clock, and the session then opens the
// space. A payday on the way stops the piece, and the rest of the roll waits in rollRemaining()
// until the payday is over. As these stages are timed, the tests advance the clock to just before
// and just after them. Online, one device alone acts on the space.
TEST_F(TurnEngineTest, MovesStopOnPaydaysOfTheirTrack) {
    struct Case {
        bool fastTrack;
        uint32_t from;
        int32_t steps;
        uint32_t to;
        int32_t remaining;
    };
    // The rat race has 24 spaces and the fast track 48, and a move wraps past the last. From 22, 8
    // steps reach the payday on 5 after 7, leaving 1; from 46 on the fast track the count is the
    // same. Starting on a payday does not stop the piece again (5 + 2 is 7), and 13 stops nobody
    // on the fast track.
    const Case cases[] = {
        {false, 3, 6, 5, 4},  {false, 5, 2, 7, 0},   {false, 10, 3, 13, 0}, {false, 22, 8, 5, 1},
        {false, 20, 0, 20, 0}, {false, 16, 12, 21, 7}, {true, 35, 4, 37, 2},  {true, 10, 4, 14, 0},
        {true, 46, 8, 5, 1},  {true, 37, 1, 38, 0},  {true, 20, 1, 21, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fastTrack ? "fast track " : "rat race ") + std::to_string(c.from) + " + " +
                     std::to_string(c.steps));
        active()->setFastTrack(c.fastTrack);
        active()->setBoardPosition(c.from);
        table->seen.clear();
        zv::shout(ZV_MSG("RollDie"), c.steps);
        EXPECT_EQ(active()->boardPosition(), c.to);
        EXPECT_EQ(active()->rollRemaining(), c.remaining);
        EXPECT_THAT(table->seen, ElementsAre("HideSheet", "HideCard", "MoveActivePlayer:" + std::to_string(c.to)));
    }
    EXPECT_TRUE(connector->seen.empty()) << "no roll goes to other devices off line";
}

TEST_F(TurnEngineTest, BadRollsAndMissingBoardsAreLogged) {
    active()->setBoardPosition(3);
    zv::shout(ZV_MSG("RollDie"), -7);
    EXPECT_TRUE(logged("[GameSession] bad roll: -7"));
    EXPECT_EQ(active()->boardPosition(), 3u);
    EXPECT_EQ(active()->rollRemaining(), 0);
    zv::shout(ZV_MSG("BoardsPopulated"), 0, 0);
    zv::shout(ZV_MSG("RollDie"), 3);
    EXPECT_TRUE(logged("[GameSession] no board to move on"));
    EXPECT_EQ(active()->boardPosition(), 3u);
}

TEST_F(TurnEngineTest, EngineThrowsFairDiceWhenNoValueComes) {
    std::vector<int32_t> counts(19, 0);
    for (int i = 0; i < 600; ++i) {
        active()->setBoardPosition(6);  // seven spaces to the next stop: one die never reaches it
        active()->setDieCount(1);
        zv::shout(ZV_MSG("RollDie"));
        // The throw is worked out from the distance moved plus what is left over: ending on 10
        // with 0 left means a 4.
        const int32_t steps = static_cast<int32_t>(active()->boardPosition()) - 6 + active()->rollRemaining();
        ASSERT_GE(steps, 1);
        ASSERT_LE(steps, 6);
        ++counts[static_cast<size_t>(steps)];
    }
    // Each face is expected about 100 times with a standard deviation of about 9, so a fair die
    // will hardly ever fall to 60.
    for (int f = 1; f <= 6; ++f) EXPECT_GT(counts[static_cast<size_t>(f)], 60) << f;
}

TEST_F(TurnEngineTest, AWholeRollThroughTheTableStopsForPaydayAndMovesTheRest) {
    table->dice = {6};
    active()->setBoardPosition(3);
    zv::shout(ZV_MSG("RequestRollDice"));
    EXPECT_THAT(table->seen, Contains("RollDie3D:1"));
    EXPECT_EQ(active()->boardPosition(), 5u);
    // Two steps led from 3 to 5, so 4 of the 6 remain, while the log names the whole throw.
    EXPECT_EQ(active()->rollRemaining(), 4);
    EXPECT_THAT(table->logLines, ElementsAre("P1 rolled 6."));
    advance(1700);
    EXPECT_FALSE(table->saw("DoBoardAction")) << "the piece is still on its way";
    advance(100);
    EXPECT_TRUE(table->saw("ShowPayday:payday"));
    EXPECT_DOUBLE_EQ(active()->cash(), 1640 + 1120);
    EXPECT_TRUE(table->saw("ShowPaydayAmount:1:1120"));
    EXPECT_TRUE(table->saw("PlaySound:payday_land"));
    EXPECT_EQ(table->logLines.back(), "P1 got paid");
    // The rest of the roll waits about a second after the payday: no move after 900 ms, and 5 + 4
    // = 9 after 200 more.
    advance(900);
    EXPECT_EQ(active()->boardPosition(), 5u);
    advance(200);
    EXPECT_EQ(active()->boardPosition(), 9u) << "the rest of the roll is moved after the payday";
    EXPECT_EQ(active()->rollRemaining(), 0);
    advance(1800);
    EXPECT_EQ(lastCard(), "doodad") << "the card of the space the game's board has there";

    // A bot's dice are drawn at once.
    makeActive(1);
    table->seen.clear();
    zv::shout(ZV_MSG("RequestRollDice"));
    EXPECT_THAT(table->seen, Contains("MathRollDie:1"));
}

TEST_F(TurnEngineTest, PaydaysAndBankruptcy) {
    struct Case {
        const char* what;
        size_t who;
        double salary, cash;
        double cashAfter;
        int32_t bankrupt;
        const char* card;
        const char* amount;
    };
    // Expenses come to 1880, so a salary of 1879 gives a flow of -1. What decides is cash plus
    // flow: 0 - 1 is below 0 and bankrupts, 100 - 100 is 0 and does not. A bankrupt's cash is held
    // at 0, yet the amount shown is still the flow.
    const Case cases[] = {
        {"flow -1 bankrupts a human", 0, 1879, 0, 0, 3, "bankrupt", "-1"},
        {"flow -1 takes a bot out", 1, 1879, 0, 0, 3, "bankruptLoseCard", "-1"},
        {"flow 0 is no bankruptcy", 0, 1880, 0, 0, 0, "endcard", "0"},
        {"cash left at 0 is no bankruptcy", 0, 1780, 100, 0, 0, "endcard", "-100"},
        {"an ordinary payday", 2, 3000, 10, 1130, 0, "endcard", "1120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeActive(c.who);
        Player* p = active();
        p->setSalary(c.salary);
        p->setCash(c.cash);
        // Player 0 serves several rows, so the 3 from its bankruptcy must not carry over.
        p->setBankruptCount(0);
        table->seen.clear();
        zv::shout(ZV_MSG("ShowPayday"), false);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(p->bankruptCount(), c.bankrupt);
        EXPECT_TRUE(table->saw("ShowPaydayAmount:" + std::to_string(p->id()) + ":" + c.amount));
        advance(900);
        EXPECT_TRUE(table->cards().empty()) << "the card waits a second";
        advance(200);
        EXPECT_THAT(table->cards(), ElementsAre(c.card));
    }
    EXPECT_THAT(table->logLines, Contains("P1 went bankrupt"));
}

TEST_F(TurnEngineTest, MoneyfluxDayPaysThePassiveIncome) {
    Player* p = active();
    p->setFastTrack(true);
    auto* inv = p->create<Investment>();
    inv->init(zv::Globals::get("fasttrack")["spaces"][0].asRecord(), 1);
    p->AddFinancialAsset(inv);
    p->setCash(50);
    zv::shout(ZV_MSG("ShowPayday"), true);
    EXPECT_DOUBLE_EQ(p->cash(), 8050);
    EXPECT_TRUE(table->saw("ShowPaydayAmount:1:8000"));
    EXPECT_EQ(table->logLines.back(), "P1 had a MONEYFLUX day");
    advance(1100);
    EXPECT_THAT(table->cards(), ElementsAre("endcard"));
}

TEST_F(TurnEngineTest, OnlineTheDecidingDeviceTellsTheOthers) {
    GameSession::onlineGameSession = true;
    struct Case {
        size_t who;
        bool host;
        bool notifies;
    };
    zv::shout(ZV_MSG("CleanupGame"));
    table->populate();
    party({"player", "bot", "remote"});
    // A human is decided on his own device and a bot on the host's; a remote player is left to
    // another device even when this one is the host.
    for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.who);
        GameSession::isGameHost = c.host;
        makeActive(c.who);
        active()->setBoardPosition(3);
        connector->seen.clear();
        table->seen.clear();
        zv::shout(ZV_MSG("RollDie"), 7);
        // The others are told the steps moved, not the throw: a 7 from 3 stops on the payday at 5,
        // so they get 2.
        if (c.notifies) EXPECT_THAT(connector->seen, ElementsAre("NotifyRoll:2"));
        else EXPECT_TRUE(connector->seen.empty());
        advance(1800);
        EXPECT_EQ(table->saw("DoBoardAction"), c.notifies) << "only the deciding device shows the space";
        EXPECT_EQ(table->saw("UpdateStatementSheet"), c.who == 0);
    }
}

// Another device's piece still on its way when the turn passes on (its player left mid-move, say):
// its arrival does not land the player now taking the turn anywhere; nor does a second arrival.
TEST_F(TurnEngineTest, OnlineAnArrivalAfterTheTurnPassedOnIsOfNoTurn) {
    GameSession::onlineGameSession = true;
    zv::shout(ZV_MSG("CleanupGame"));
    table->populate();
    party({"player", "remote"});
    makeActive(1);
    active()->setBoardPosition(3);
    zv::shout(ZV_MSG("RollDie"), 4);
    // Half a second leaves the piece midway. The turn then passes on, and the 1800 ms below let
    // the arrival fall into player 0's turn.
    advance(500);
    makeActive(0);
    table->seen.clear();
    advance(1800);
    EXPECT_FALSE(table->saw("DoBoardAction")) << "the local player has not moved";
    EXPECT_TRUE(logged("arrived in the turn of player"));

    // Its own move lands it as ever, once.
    zv::shout(ZV_MSG("RollDie"), 1);
    advance(1800);
    EXPECT_TRUE(table->saw("DoBoardAction"));
    table->seen.clear();
    // The first arrival used up the move under way, so this repeat finds none and is only logged.
    zv::shout(ZV_MSG("ActivePlayerMoved"));
    EXPECT_FALSE(table->saw("DoBoardAction")) << "a second arrival of the same move";
    EXPECT_TRUE(logged("a piece arrived with no move under way"));
}
