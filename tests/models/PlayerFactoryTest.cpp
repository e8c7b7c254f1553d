/*
 * Drives the live player factory by shouted messages and checks which players it ends up holding.
 * A test seats a party with party(), sends a message such as "SyncPlayersFromHost" or "QueueCard",
 * and reads the outcome through player(i), what the connector and table saw, and the log. Player
 * indices follow factory order, not seat order, so they shift when seats are skipped, records are
 * sorted in or the list is trimmed.
 */
#include <gmock/gmock.h>

#include "models/AIPlayer.h"
#include "models/GameFixture.h"
#include "models/HumanPlayer.h"
#include "models/LocalHumanPlayer.h"
#include "models/PlayerSlot.h"
#include "models/Stocks.h"
#include "zelvane/core/zvGlobals.h"

using ::testing::ElementsAre;

class PartyTest : public GameFixture {
protected:
    // A record made here carries a cash key even when no amount is given, so matching it sets cash
    // to 0. A case that needs the key absent has to build its own zv::Record.
    static zv::Record record(int32_t remoteId, const std::string& name, double id, double cash = 0) {
        return zv::Record{{"remoteID", remoteId}, {"name", name}, {"id", id}, {"cash", cash}};
    }
    // One letter per player in factory order. The bot question comes first, so a bot reads "B"
    // whatever isLocalPlayer() answers.
    std::string kinds() const {
        std::string s;
        for (size_t i = 0; i < factory()->count(); ++i) {
            Player* p = player(i);
            s += p->isAIPlayer() ? "B" : p->isLocalPlayer() ? "L" : "R";
        }
        return s;
    }
};

TEST_F(PartyTest, SeatsBecomePlayersInSeatOrder) {
    // "empty" and "closed" make no player, so six seats give four: player, bot, remote, player,
    // which reads "LBRL".
    party({"player", "empty", "bot", "remote", "closed", "player"}, true);
    ASSERT_EQ(factory()->count(), 4u);
    EXPECT_EQ(kinds(), "LBRL");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(player(i)->id(), static_cast<int32_t>(i + 1));
    EXPECT_TRUE(player(0)->isFirstPlayer() && player(0)->isTakingTurn());
    EXPECT_FALSE(player(3)->isFirstPlayer() || player(3)->isTakingTurn());
    EXPECT_EQ(player(1)->playerName(), "Orange Bot") << "named after the seat position, whatever its colour";
    EXPECT_EQ(player(0)->playerName(), "P1");
    // This player has index 2 but sat in seat index 3; the remote id goes with the seat.
    EXPECT_EQ(player(2)->remoteId(), 103);
    EXPECT_EQ(player(1)->color(), 0xDB753Cu);
    // dream() is a text key and dreamId() a position: position 0 stands for "2" here.
    EXPECT_EQ(player(0)->dream(), "2");
    EXPECT_EQ(player(0)->dreamId(), 0);
    // The off-line connector starts the game at once.
    EXPECT_THAT(connector->seen, ElementsAre("PartyCreated:4"));
    EXPECT_TRUE(table->saw("SetupBoard"));
    EXPECT_FALSE(GameSession::onlineGameSession);
}

TEST_F(PartyTest, SeatsAreReadFromObjectsToo) {
    zv::List seats;
    auto* s = zvApp::create<PlayerSlot>();
    s->slotStatus = "bot";
    seats.push(zv::Value(s));
    // A number cannot be read as a seat. It is logged with its list index, 1, and makes no player,
    // while the seat before it still counts.
    seats.push(zv::Value(42));
    zv::shout(ZV_MSG("PartySet"), seats);
    EXPECT_EQ(kinds(), "B");
    EXPECT_EQ(player(0)->playerName(), "Purple Bot");
    EXPECT_TRUE(logged("[PlayerFactory] seat 1 is not a seat"));
    PlayerSlot fresh;
    EXPECT_EQ(fresh.slotStatus, "empty");
    EXPECT_EQ(fresh.color, 0x775478);
    // 0 is a real dream position, so the unset value has to lie outside the range.
    EXPECT_EQ(fresh.playerId, -1);
    EXPECT_EQ(fresh.dreamId, -1);
}

TEST_F(PartyTest, HostRecordsMatchOrAddPlayers) {
    party({"player", "remote"});
    player(0)->setRemoteId(7);
    player(0)->setPlayerName("Ann");
    player(1)->setRemoteId(8);
    player(1)->setPlayerName("Bob");
    zv::Record records;
    // Put in before Ann's record on purpose: cash must follow the match, not the order of the
    // records.
    records.set("8", zv::Value(record(8, "Bob", 2, 900)));
    records.set("7", zv::Value(record(7, "Ann", 1, 800)));
    // "1" occurs inside "21", and the empty name below occurs in any key, so a plain substring
    // check would take both humans for bots.
    records.set("21", zv::Value(record(21, "1", 5)));     // a human whose name is part of the key
    records.set("9", zv::Value(record(9, "", 6)));        // a human without a name
    records.set("7:Red Bot", zv::Value(record(7, "Red Bot", 3)));
    records.set("7:Grey Bot", zv::Value(zv::Record{{"remoteID", 7}, {"name", "Grey Bot"}, {"id", 4.0}}));
    records.set("30", zv::Value(record(30, "Me", 7)));
    records.set("bad", zv::Value(5));
    // The last argument is this device's own remote id: it makes the new player with remoteID 30 a
    // local one. Eight entries go in and "bad" is dropped, which leaves seven players.
    zv::shout(ZV_MSG("SyncPlayersFromHost"), records, 30);
    ASSERT_EQ(factory()->count(), 7u);
    EXPECT_EQ(kinds(), "LRBBRRL") << "sorted by id; only key = id:name makes a bot";
    EXPECT_DOUBLE_EQ(player(0)->cash(), 800);
    EXPECT_DOUBLE_EQ(player(1)->cash(), 900);
    EXPECT_EQ(player(4)->playerName(), "1");
    EXPECT_EQ(player(5)->playerName(), "");
    EXPECT_EQ(player(6)->playerName(), "Me");
    EXPECT_DOUBLE_EQ(player(3)->cash(), 1640) << "a key the record lacks keeps the set-up value";
    EXPECT_TRUE(logged("[PlayerFactory] player record bad is not a record"));

    // The host's own records all match: nothing is added and the order stays.
    zv::shout(ZV_MSG("SyncPlayersFromHost"), records, 30);
    EXPECT_EQ(factory()->count(), 7u);
}

TEST_F(PartyTest, SharedCardsFromAnotherDevice) {
    party({"player", "bot", "remote", "player", "player", "player"});
    Player* holder = player(0);
    auto* s = holder->create<Stocks>();
    s->init(card({{"type", "stock"}, {"key", "ON2U"}, {"cost", 1.0}}), 10);
    holder->AddFinancialAsset(s);
    player(3)->setFastTrack(true);
    // Passive income not below expenses: nothing to gain from a shared card.
    player(4)->clearDebts();
    // Guards the set-up: with no passive income, player 4 is left out only while the expenses are
    // not above 0.
    ASSERT_LE(player(4)->totalExpenses(), 0);
    struct Case {
        const char* kind;
        zv::Value index;
        // Player indices in rising order, the order in which the loop below collects them. Player
        // 5 is the plain local player who may trade without holding shares.
        std::vector<size_t> queued;
    };
    const Case cases[] = {
        {"smalldeal", zv::Value(0), {0}},           // shares of a held company
        {"smalldeal", zv::Value(1), {0, 5}},        // anyone may trade "anystock"
        {"market", zv::Value(0), {}},               // nobody holds the property
        {"smalldeal", zv::Value(9), {}},            // no such card
        {"bigdeal", zv::Value(0), {}},              // no shared big deals
        {"smalldeal", zv::Value("1"), {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.index.toString());
        // The players live through all the cases, so a card left from an earlier row would be
        // counted again.
        for (size_t i = 0; i < factory()->count(); ++i) player(i)->cardQueue().clear();
        table->seen.clear();
        zv::shout(ZV_MSG("QueueCard"), c.kind, c.index);
        std::vector<size_t> got;
        for (size_t i = 0; i < factory()->count(); ++i)
            if (!player(i)->cardQueue().empty()) got.push_back(i);
        EXPECT_EQ(got, c.queued);
        EXPECT_EQ(table->saw("ShowQueueCardMessage"), !c.queued.empty());
    }
    EXPECT_EQ(player(0)->cardQueue()[0].toString(), "smalldeal_1");
    EXPECT_TRUE(logged("[GameSession] card index out of range: smalldeal 9"));
    EXPECT_TRUE(logged("got a queue card that we should not have bigdeal 0"));
}

TEST_F(PartyTest, SharedCardsOnThisDeviceGoToEveryWaitingSeat) {
    party({"player", "bot", "player"});
    player(1)->setFastTrack(true);
    // Here the player whose turn it is gets nothing, and neither being a bot nor being on the fast
    // track bars player 1. The "QueueCard" cases above treat both differently.
    connector->shareCard("market", 1);
    EXPECT_TRUE(player(0)->cardQueue().empty()) << "the player taking the turn is left out";
    EXPECT_EQ(player(1)->cardQueue()[0].toString(), "market_1");
    EXPECT_EQ(player(2)->cardQueue()[0].toString(), "market_1");
    connector->shareCard("market", 2);
    connector->shareCard("doodad", 0);
    EXPECT_EQ(player(2)->cardQueue().size(), 1u) << "an unknown card or deck is dropped";
}

TEST_F(PartyTest, QueriesAndDeveloperCommands) {
    party({"player", "bot", "remote"});
    player(2)->setRemoteId(100);
    EXPECT_EQ(zv::shout(ZV_MSG("GetNameById"), 100)[0].toString(), "P1") << "the first of two with that id";
    EXPECT_EQ(zv::shout(ZV_MSG("GetNameById"), 5)[0].toString(), "Player");
    EXPECT_EQ(zv::shout(ZV_MSG("RequestUnsetPlayerCareer"))[0].toString(), "Teacher");

    zv::shout(ZV_MSG("UpdateDreamCount"), "2", 4, true);
    EXPECT_TRUE(table->saw("UpdateDreamPieceText:1:4"));
    EXPECT_TRUE(table->saw("UpdateDreamPieceText:3:4"));

    zv::shout(ZV_MSG("SetCash"), 100000.0);
    zv::shout(ZV_MSG("ClearExpenses"));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(player(i)->cash(), 100000);
        // computedTotalExpenses() is asked because totalExpenses() of a remote human returns the
        // figure it was sent.
        EXPECT_EQ(player(i)->computedTotalExpenses(), 0);
    }

    Player* keep = player(2);
    // The list names the players to keep. The pointer is taken beforehand because the index of
    // this player moves from 2 to 0.
    zv::shout(ZV_MSG("TrimPlayerList"), zv::List{zv::Value(keep)});
    ASSERT_EQ(factory()->count(), 1u);
    EXPECT_EQ(player(0), keep);
}

TEST_F(PartyTest, CleanupGameLeavesAFreshEmptyFactory) {
    party({"player", "bot"});
    PlayerFactory* old = factory();
    // A zv::Value handle reads null once its object is gone, which a raw pointer could not show.
    zv::Value first(player(0));
    zv::shout(ZV_MSG("CleanupGame"));
    ASSERT_NE(factory(), nullptr);
    EXPECT_NE(factory(), old);
    EXPECT_EQ(factory()->count(), 0u);
    EXPECT_EQ(first.asObject(), nullptr) << "players go with their factory";
    EXPECT_NE(session(), nullptr);
    factory()->release();
    EXPECT_EQ(factory(), nullptr) << "a released factory is no longer the live one";
    // Creating a factory is enough to make it the live one; nothing has to be registered by hand.
    zvApp::create<PlayerFactory>();
    EXPECT_NE(factory(), nullptr);
}
