// The session: the start of a game, its cleanup, the queries, dreams and investments.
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

// Drives the session by shouting messages on the bus, then reads the answers, the players and what
// the table recorded. It covers the price and choice of dreams, investments that can be taken
// once, queries, and the passage from one game to the next. Many of these messages name no player
// and act on the active one, so makeActive() or the seating decides whose view is tested.
// CleanupGame replaces the session, so a pointer to it has to be fetched again afterwards.
TEST_F(TurnEngineTest, SharedDreamsGetDearer) {
    zv::Record yacht = zv::Globals::get("dreams")[0].asRecord();  // space 2
    player(0)->setDreamId(0);
    player(1)->setDreamId(0);
    player(2)->setDreamId(1);
    makeActive(2);
    // The query is no mere look-up: it also raises the multiplier of every owner other than the
    // lander, up to a limit. It answers 0 when it raised somebody else's, the lander's own
    // multiplier when the dream is his, and -1 when nobody owns it or no other owner can go
    // higher.
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), yacht).at(0).toInt(), 0) << "somebody else's dream";
    EXPECT_EQ(player(0)->dreamCostMultiplier(), 2);
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 2);
    EXPECT_EQ(std::count(table->seen.begin(), table->seen.end(), "UpdateDreamCount:2:2:local"), 2);

    makeActive(0);
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), yacht).at(0).toInt(), 2) << "the lander's own multiplier";
    EXPECT_EQ(player(0)->dreamCostMultiplier(), 2);
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 3);

    player(0)->setDreamCostMultiplier(9);
    player(1)->setDreamCostMultiplier(9);
    makeActive(2);
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), yacht).at(0).toInt(), -1) << "every other owner at the limit";
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 9);
    makeActive(0);
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), zv::Globals::get("dreams")[2]).at(0).toInt(), -1)
        << "nobody's dream";
}

TEST_F(TurnEngineTest, DreamChoiceWrapsAround) {
    Player* p = active();
    p->setDreamId(0);
    // Three dreams form a ring of ids 0 to 2: Prev goes from 0 to 2, Next from 2 back to 0 and
    // then to 1. dream() has to follow the id, "18" for 2 and "10" for 1.
    zv::shout(ZV_MSG("PrevPlayerDream"));
    EXPECT_EQ(p->dreamId(), 2);
    EXPECT_EQ(p->dream(), "18");
    zv::shout(ZV_MSG("NextPlayerDream"));
    EXPECT_EQ(p->dreamId(), 0);
    zv::shout(ZV_MSG("NextPlayerDream"));
    EXPECT_EQ(p->dream(), "10");
    EXPECT_THAT(table->seen, Contains("UpdateDreamCard:Museum"));
    EXPECT_THAT(table->seen, Contains("UpdateDreamCard:Island"));
    EXPECT_THAT(table->seen, Contains("DreamUpdated:true"));
}

TEST_F(TurnEngineTest, InvestmentsAreTakenOncePerGame) {
    const zv::Record carWash = zv::Globals::get("fasttrack")["spaces"][0].asRecord();
    EXPECT_TRUE(zv::shout(ZV_MSG("IsInvestmentAvailable"), carWash).at(0).toBool());
    zv::shout(ZV_MSG("PurchaseInvestment"), carWash);
    EXPECT_TRUE(table->saw("MarkInvestmentPurchased:1"));
    for (size_t i = 0; i < 3; ++i) {
        makeActive(i);
        EXPECT_FALSE(zv::shout(ZV_MSG("IsInvestmentAvailable"), carWash).at(0).toBool());
    }
    // News of a purchase is checked against the board's spaces, so 99 is logged and dropped while
    // 3 is marked.
    zv::shout(ZV_MSG("NetworkInvestmentPurchased"), 99);
    EXPECT_TRUE(logged("[Board] dropped a taken investment for no space: 99"));
    zv::shout(ZV_MSG("NetworkInvestmentPurchased"), 3);
    EXPECT_EQ(session()->board()->purchasedInvestments[3], 1);
    zv::shout(ZV_MSG("PurchaseInvestment"), card({{"id", -4.0}}));
    EXPECT_TRUE(logged("[Board] no investment space -4"));
    table->populate();
    EXPECT_TRUE(zv::shout(ZV_MSG("IsInvestmentAvailable"), carWash).at(0).toBool()) << "a new board, all free";
}

TEST_F(TurnEngineTest, QueriesOfTheTable) {
    EXPECT_EQ(zv::shout(ZV_MSG("GetActivePlayer")).at(0).asObject(), player(0));
    EXPECT_TRUE(zv::shout(ZV_MSG("GetController")).at(0).toBool());
    EXPECT_TRUE(zv::shout(ZV_MSG("GetGameType")).at(0).toBool());
    EXPECT_TRUE(zv::shout(ZV_MSG("IsPlayerLocal")).at(0).toBool());
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerFastTrack")).at(0).toBool());
    // The default without a local human is the same colour, so it takes the party with id 3 below
    // to show that the human's own colour is looked up.
    EXPECT_EQ(zv::shout(ZV_MSG("GetPlayerColor")).at(0).toUInt(), 0x775478u);
    zv::shout(ZV_MSG("LogMultiplayerAction"), " waved");
    EXPECT_EQ(table->logLines.back(), "P1 waved");

    zv::shout(ZV_MSG("CleanupGame"));
    party({"bot", "remote"});
    EXPECT_EQ(zv::shout(ZV_MSG("GetPlayerColor")).at(0).toUInt(), 0x775478u) << "no local human: purple";
    zv::shout(ZV_MSG("CleanupGame"));
    party({"bot", "empty", "remote", "player"});
    EXPECT_EQ(zv::shout(ZV_MSG("GetPlayerColor")).at(0).toUInt(), 0xDB753Cu) << "the colour of id 3, not of seat 4";
}

TEST_F(TurnEngineTest, CleanupGameDropsPendingCallsAndStartsFresh) {
    zv::shout(ZV_MSG("GetCard"), "doodad");
    session()->activePlayerIndex = 2;
    zv::shout(ZV_MSG("ShowPayday"), false);
    GameSession* old = session();
    zv::shout(ZV_MSG("CleanupGame"));
    // The payday's card is due after about a second, so two seconds would bring out any call left
    // over from the old session.
    advance(2000);
    EXPECT_TRUE(table->cards().empty()) << "the pending end of the payday went with the old session";
    ASSERT_NE(session(), nullptr);
    EXPECT_NE(session(), old);
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_TRUE(session()->decks()->doodadDeck.empty());
    EXPECT_NE(session()->board(), nullptr);
    EXPECT_NE(session()->timerInput(), nullptr);
}

TEST_F(TurnEngineTest, TheOfflineConnectorPassesTurnsAndStartsGames) {
    zv::shout(ZV_MSG("RequestNextPlayer"));
    EXPECT_THAT(table->seen, Contains("NextPlayer"));
    zv::shout(ZV_MSG("CleanupGame"));
    GameSession::onlineGameSession = true;
    party({"player", "bot"}, true);
    EXPECT_FALSE(GameSession::onlineGameSession) << "a local game begins off line";
    EXPECT_TRUE(table->saw("SetupBoard"));
}

TEST_F(TurnEngineTest, BeginGameSetsTheBoardAndTheOnlineFlag) {
    // True comes first so that the second round shows the flag being cleared, and so that the roll
    // after the loop is made off line.
    for (bool online : {true, false}) {
        table->seen.clear();
        zv::shout(ZV_MSG("BeginGame"), online);
        EXPECT_EQ(GameSession::onlineGameSession, online);
        EXPECT_EQ(zv::shout(ZV_MSG("GetGameType")).at(0).toBool(), !online);
        EXPECT_TRUE(table->saw("SetupBoard"));
        EXPECT_TRUE(logged("Begin Game - Begin Turn"));
    }
    active()->setBoardPosition(20);
    // The first step from 20 reaches the payday on 21, which stops the piece with 2 of the 3 steps
    // left.
    zv::shout(ZV_MSG("ConsoleRoll"), 3);
    EXPECT_EQ(active()->boardPosition(), 21u);
    EXPECT_EQ(active()->rollRemaining(), 2);
}
