/*
 * Tests how a device in an online game treats commands from others and which of its own it relays.
 * Commands enter as RemoteCommand messages with a sender, a name and parameters, and the answer
 * tells whether they were applied. Who may send what depends on whose turn it is, who the host is
 * and whether the game server speaks. Effects are read from the players, the table and a listener,
 * and outgoing commands from a recording relay. The active player, the host id and the online flag
 * are shared state that tests set directly before sending.
 */
#include <gmock/gmock.h>

#include "app/Report.h"
#include "models/Board.h"
#include "models/GameFixture.h"
#include "models/GameSessionOnline.h"
#include "platform/Uuid.h"
#include "models/TestRelay.h"
#include "zelvane/core/zvGlobals.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {
// Writes down the messages that accepted commands lead to, so a test can also show that a refused
// one led to none.
class OnlineWatch : public zvObject {
    ZV_CLASS(OnlineWatch, zvObject)
public:
    std::vector<std::string> seen;
    void onFakeRollDie3D(int32_t a, int32_t b, int32_t c) {
        seen.push_back("FakeRollDie3D:" + std::to_string(a) + std::to_string(b) + std::to_string(c));
    }
    // Only the user id is kept; it shows for which user the host's records are being taken over.
    void onSyncPlayersFromHost(zv::Record, int32_t own) { seen.push_back("SyncPlayersFromHost:" + std::to_string(own)); }
    void onBeginGame(bool online) { seen.push_back(std::string("BeginGame:") + (online ? "true" : "false")); }
    void onDoBoardAction(zv::Value) { seen.push_back("DoBoardAction"); }
};
}  // namespace
ZV_REGISTER(OnlineWatch, "tests.models", zv::IListener)
void OnlineWatch::bind(zv::Binder<OnlineWatch>& b) {
    b.method<&OnlineWatch::onFakeRollDie3D>("onFakeRollDie3D")
        .method<&OnlineWatch::onSyncPlayersFromHost>("onSyncPlayersFromHost")
        .method<&OnlineWatch::onBeginGame>("onBeginGame")
        .method<&OnlineWatch::onDoBoardAction>("onDoBoardAction");
}

// This device is user 100 with the local human; user 101 is the host with a human and a bot.
class OnlineTurnsTest : public GameFixture {
protected:
    // The order matters. The party is built before the game goes online and before the relay
    // exists, so nothing of the seating is relayed, and the table's list is emptied last so that
    // tests see only what they cause.
    void SetUp() override {
        GameFixture::SetUp();
        party({"player", "remote", "bot"});
        player(1)->setRemoteId(101);
        // The bot has no device of its own and carries the host's user id, which makes user 101
        // decide its turns.
        player(2)->setRemoteId(101);
        session()->online()->localUserId = 100;
        session()->online()->hostUserId = 101;
        // This flag belongs to the class and not to one session, so it is set here for each test.
        GameSession::onlineGameSession = true;
        relay = zvApp::create<TestRelay>();
        relay->userId = 100;
        watch = zvApp::create<OnlineWatch>();
        table->zeroWaits = true;
        table->seen.clear();
    }
    bool send(int32_t sender, const std::string& command, zv::Record params = zv::Record()) {
        // The first answer from the bus is the verdict: true when the command was applied, false
        // when it was dropped.
        return zv::shout("RemoteCommand", sender, command, zv::Value(params))[0].toBool();
    }
    // Sets the index directly, without the messages of a real change of turn.
    void makeActive(int32_t i) { session()->activePlayerIndex = i; }
    TestRelay* relay = nullptr;
    OnlineWatch* watch = nullptr;
};

TEST_F(OnlineTurnsTest, TurnMessagesOnlyFromTheDecidingDevice) {
    // One sender tried against one active seat. Seat 0 is the local human, seat 1 the remote one
    // and seat 2 the host's bot.
    struct Case {
        int32_t active;
        int32_t sender;
        bool applied;
    };
    // The remote human's own device, the host for the bot; never this device's own user, another
    // user or the server.
    for (const Case c : {Case{1, 101, true}, Case{1, 100, false}, Case{1, 555, false}, Case{1, -1, false},
                         Case{2, 101, true}, Case{2, 100, false}, Case{0, 100, true}, Case{0, 101, false}}) {
        SCOPED_TRACE(std::to_string(c.active) + " from " + std::to_string(c.sender));
        makeActive(c.active);
        Player* p = player(static_cast<size_t>(c.active));
        // Each case starts on space 0, so three steps end on 3 if applied and on 0 if dropped,
        // whatever the case before did.
        p->setBoardPosition(0);
        logLines.clear();
        EXPECT_EQ(send(c.sender, "applyRoll", zv::Record{{"steps", zv::Value(3)}}), c.applied);
        EXPECT_EQ(p->boardPosition(), c.applied ? 3u : 0u);
        EXPECT_EQ(logged("not the deciding device"), !c.applied);
    }
    makeActive(1);
    // User 101 does decide this turn, so the refusal comes from the name of the command and not
    // from the sender.
    EXPECT_FALSE(send(101, "takeAllTheCash"));
    EXPECT_TRUE(logged("[GameSession] dropped an unknown command takeAllTheCash from 101"));
}

TEST_F(OnlineTurnsTest, ParametersAreCheckedForKeysAndTypes) {
    makeActive(1);
    Player* p = player(1);
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold. If the figure
    // passed through one on its way, it would arrive as 16777216.
    const zv::Record good{{"passiveIncome", zv::Value(20000000)},
                          {"totalExpenses", zv::Value(16777217)},
                          {"bankruptCount", zv::Value(0)},
                          {"downsizeCount", zv::Value(2)}};
    // Each round spoils one key and leaves the other three good: a fraction, a number as text, no
    // value, and a number beyond 32 bits.
    for (const auto& [key, bad] : std::vector<std::pair<std::string, zv::Value>>{
             {"passiveIncome", zv::Value(1.5)},
             {"totalExpenses", zv::Value("1000")},
             {"bankruptCount", zv::Value()},
             {"downsizeCount", zv::Value(1e12)}}) {
        SCOPED_TRACE(key);
        zv::Record r;
        for (const auto& [k, v] : good.entries()) r.set(k, k == key ? bad : v);
        logLines.clear();
        EXPECT_FALSE(send(101, "updateActivePlayer", r));
        EXPECT_TRUE(logged("bad " + key));
        // The income stays 0 even in rounds where it was good and another key was bad, so all keys
        // are checked before the first one is stored.
        EXPECT_EQ(p->passiveIncome(), 0) << "nothing half-applied";
    }
    EXPECT_TRUE(send(101, "updateActivePlayer", good));
    EXPECT_EQ(p->passiveIncome(), 20000000);
    EXPECT_EQ(p->totalExpenses(), 16777217) << "whole units above 2^24 survive";
    EXPECT_EQ(p->downsizeCount(), 2);
    EXPECT_TRUE(table->saw("RefreshHeader"));

    // A die shows at most 6, so this throw is refused; the single entry in the list below proves
    // that it sent nothing on.
    EXPECT_FALSE(send(101, "applyRoll3D", zv::Record{{"die1", zv::Value(7)}}));
    EXPECT_TRUE(send(101, "applyRoll3D", zv::Record{{"die1", zv::Value(4)}, {"die2", zv::Value(2)}}));
    EXPECT_THAT(watch->seen, ElementsAre("FakeRollDie3D:420")) << "a die not sent is 0";
}

TEST_F(OnlineTurnsTest, ABankruptLossArrivesAsMinusTwo) {
    makeActive(1);
    EXPECT_TRUE(send(101, "updateActivePlayer",
                     zv::Record{{"passiveIncome", zv::Value(0)},
                                {"totalExpenses", zv::Value(1880)},
                                {"bankruptCount", zv::Value(-2)},
                                {"downsizeCount", zv::Value(0)}}));
    EXPECT_EQ(player(1)->bankruptCount(), -2);
    // The count alone carries the loss. When -2 arrives, the table is told that the player is out
    // for good.
    EXPECT_TRUE(table->saw("PermanentlyBankruptPlayer"));
}

TEST_F(OnlineTurnsTest, TheHostIsNamedByTheServerOnly) {
    // The host is cleared first, so that the refusal of user 101 is tested while no host is known.
    session()->online()->hostUserId = GameSessionOnline::kNoUser;
    // User 101 tries to make this device the host. If that passed, the device would start deciding
    // the bots' turns.
    EXPECT_FALSE(send(101, "notifyHostSelected", zv::Record{{"hostId", zv::Value(100)}}));
    EXPECT_TRUE(logged("[GameSession] dropped notifyHostSelected from 101 : not the game server"));
    EXPECT_FALSE(GameSession::isGameHost);
    EXPECT_TRUE(send(GameSessionOnline::kServerSender, "notifyHostSelected", zv::Record{{"hostId", zv::Value(101)}}));
    EXPECT_FALSE(GameSession::isGameHost) << "another device was named";
    EXPECT_EQ(session()->online()->hostUserId, 101);
    // A later word from the server replaces the earlier one, and the host flag follows because 100
    // is this device's own user.
    EXPECT_TRUE(send(GameSessionOnline::kServerSender, "notifyHostSelected", zv::Record{{"hostId", zv::Value(100)}}));
    EXPECT_TRUE(GameSession::isGameHost);
    EXPECT_TRUE(GameSession::hasControl());

    zv::shout("CleanupGame");
    EXPECT_FALSE(GameSession::isGameHost) << "an old host does not run the bots of the next game";
    EXPECT_EQ(session()->online()->hostUserId, GameSessionOnline::kNoUser);
}

TEST_F(OnlineTurnsTest, PlayerRecordsOnlyFromTheHostAndOnlyKnownKeys) {
    zv::Record rec = player(1)->blob();
    // Sends a start whose only player is the given record, filed under user 101.
    auto start = [&](int32_t sender, zv::Record r) {
        return send(sender, "startGame", zv::Record{{"players", zv::Value(zv::Record{{"101", zv::Value(r)}})}});
    };
    // Copies entry by entry into a new record for each case, so a bad value does not stay behind
    // in rec and spoil the next case.
    auto copyWith = [&](const char* key, zv::Value v) {
        zv::Record r;
        for (const auto& [k, e] : rec.entries()) r.set(k, e);
        r.set(key, v);
        return r;
    };
    // The record itself is good here; it is refused because user 555 is not the host.
    EXPECT_FALSE(start(555, copyWith("cash", zv::Value(1.0))));
    EXPECT_FALSE(start(101, copyWith("isHost", zv::Value(true))));
    EXPECT_TRUE(logged("player 101 unknown key isHost"));
    // The next three each have a known key with a value of the wrong kind: text for an amount, a
    // number where the list should hold property records, and a number for a name.
    EXPECT_FALSE(start(101, copyWith("cash", zv::Value("lots"))));
    EXPECT_FALSE(start(101, copyWith("realestate", zv::Value(zv::List{zv::Value(1)}))));
    EXPECT_FALSE(start(101, copyWith("name", zv::Value(3))));
    // None of the starts above may have got as far as syncing players or beginning the game.
    EXPECT_THAT(watch->seen, ElementsAre());
    EXPECT_TRUE(start(101, copyWith("cash", zv::Value(1.0))));
    // The records are taken over before the game begins, so the first turn already works with the
    // host's figures.
    EXPECT_THAT(watch->seen, ElementsAre("SyncPlayersFromHost:100", "BeginGame:true"));
}

TEST_F(OnlineTurnsTest, PlayerRecordFiguresOutsideTheRulesAreRefused) {
    const zv::Record rec = player(1)->blob();
    // Makes a good copy and then lays the changes over it, so each case differs from an accepted
    // record only in the keys it names.
    auto with = [&](std::initializer_list<std::pair<const char*, zv::Value>> changes) {
        zv::Record r;
        for (const auto& [k, e] : rec.entries()) r.set(k, e);
        for (const auto& [k, v] : changes) r.set(k, v);
        return r;
    };
    struct Case {
        const char* what;
        zv::Record record;
        const char* log;  // null: accepted
    };
    // The limits depend on each other in places. Position 30 is refused on the 24 spaces of the
    // rat race but fits the 48 of the fast track. The dreams list holds spaces 2, 10 and 18, so
    // index 3 is past its end, and index 1 with dream "2" is a contradiction because index 1 means
    // space 10.
    const Case cases[] = {
        {"a board position far off the board", with({{"boardPosition", zv::Value(1065515645.0)}}),
         "player 101 boardPosition off the board: 1065515645"},
        {"the rat race is shorter than the fast track", with({{"boardPosition", zv::Value(30.0)}}),
         "boardPosition off the board: 30"},
        {"the fast track holds 30", with({{"boardPosition", zv::Value(30.0)}, {"fastTrack", zv::Value(true)}}),
         nullptr},
        {"negative cash", with({{"cash", zv::Value(-520.0)}}), "cash out of range: -520"},
        {"a seventh seat", with({{"id", zv::Value(7.0)}}), "id out of range: 7"},
        {"four dice", with({{"dieCount", zv::Value(4.0)}}), "dieCount out of range: 4"},
        {"a fourth child", with({{"children", zv::Value(4.0)}}), "children out of range: 4"},
        {"a dream price past the limit", with({{"dreamCostMultiplier", zv::Value(10.0)}}),
         "dreamCostMultiplier out of range: 10"},
        {"a payment of half a unit", with({{"salary", zv::Value(3000.5)}}), "salary out of range: 3000.5"},
        {"a debt beyond what the game data may give", with({{"mortgageLiability", zv::Value(2e7)}}),
         "mortgageLiability out of range: 20000000"},
        {"a lost player", with({{"bankruptCount", zv::Value(-2.0)}}), nullptr},
        {"a bankruptcy count no rule gives", with({{"bankruptCount", zv::Value(-3.0)}}), "bankruptCount out of range"},
        {"a dream that is not in the list", with({{"dreamId", zv::Value(3.0)}}), "dreamId out of range: 3"},
        {"a dream index that names another space", with({{"dreamId", zv::Value(1.0)}, {"dream", zv::Value("2")}}),
         "dream 2 is not dream 10"},
        {"a name too long to show", with({{"name", zv::Value(std::string(65, 'x'))}}), "bad value for name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are emptied for each case, because the accepted cases do send messages that
        // would otherwise count against the next refusal.
        watch->seen.clear();
        logLines.clear();
        const bool ok =
            send(101, "startGame", zv::Record{{"players", zv::Value(zv::Record{{"101", zv::Value(c.record)}})}});
        EXPECT_EQ(ok, c.log == nullptr);
        if (c.log) {
            EXPECT_TRUE(logged(c.log));
            EXPECT_THAT(watch->seen, ElementsAre()) << "nothing of a refused start is applied";
        }
    }
    zv::Record seven;
    // The ids run 1 to 6 and then 1 again, each within its range, so the log line below shows that
    // the number of players is what stops this start.
    for (int i = 0; i < 7; ++i) seven.set(std::to_string(200 + i), zv::Value(with({{"id", zv::Value(1.0 + i % 6)}})));
    EXPECT_FALSE(send(101, "startGame", zv::Record{{"players", zv::Value(seven)}}));
    EXPECT_TRUE(logged("players 7"));
    // Two unchanged copies of the same player under different users: both carry id 2, the id of
    // the second seat.
    const zv::Record twice{{"101", zv::Value(with({}))}, {"102", zv::Value(with({}))}};
    EXPECT_FALSE(send(101, "startGame", zv::Record{{"players", zv::Value(twice)}}));
    EXPECT_TRUE(logged("id 2 twice"));
}

TEST_F(OnlineTurnsTest, TheHostsGameIdentifierNamesTheReports) {
    // A copy is sent instead of the player's own record, so the start works on data separate from
    // the player it is applied to.
    zv::Record rec;
    for (const auto& [k, e] : player(1)->blob().entries()) rec.set(k, e);
    const zv::Value players(zv::Record{{"101", zv::Value(rec)}});
    const std::string host = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    EXPECT_TRUE(send(101, "startGame", zv::Record{{"players", players}, {"gameSessionID", zv::Value(host)}}));
    // The host's identifier is taken over as it stands, so reports from all devices of one game
    // carry the same one.
    EXPECT_EQ(Report::gameSessionID, host);
    for (const char* bad : {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "not an identifier", ""}) {
        SCOPED_TRACE(bad);
        // An unusable identifier does not refuse the start. The game begins, and the device
        // reports under a valid identifier of its own, different from the host's. The first entry
        // shows that lower-case digits are not accepted.
        EXPECT_TRUE(send(101, "startGame", zv::Record{{"players", players}, {"gameSessionID", zv::Value(bad)}}));
        EXPECT_TRUE(zvp::isUuid(Report::gameSessionID));
        EXPECT_NE(Report::gameSessionID, host);
        EXPECT_TRUE(logged("names no game"));
    }
}

TEST_F(OnlineTurnsTest, WatchingDeviceTakesTheStepsActuallyMoved) {
    // The host threw 7 three spaces before a payday; this device gets the two legs.
    makeActive(2);
    Player* bot = player(2);
    // From space 2 the first leg of 3 leads to the payday on 5 and the second leg of 4 leads to 9,
    // the same space a throw of 7 would reach.
    bot->setBoardPosition(2);
    EXPECT_TRUE(send(101, "applyRoll", zv::Record{{"steps", zv::Value(3)}}));
    EXPECT_EQ(bot->boardPosition(), 5u);
    // A watching device treats the steps as the whole move. It keeps no rest of its own, as the
    // next leg comes from the host.
    EXPECT_EQ(bot->rollRemaining(), 0);
    EXPECT_THAT(watch->seen, Not(Contains("DoBoardAction"))) << "the host shows the space's card";
    EXPECT_TRUE(send(101, "applyRoll", zv::Record{{"steps", zv::Value(4)}}));
    EXPECT_EQ(bot->boardPosition(), 9u);
    EXPECT_TRUE(relay->sent.empty()) << "a watching device relays nothing of the turn";
}

TEST_F(OnlineTurnsTest, TheDecidingDeviceRelaysItsRolls) {
    makeActive(0);
    player(0)->setBoardPosition(2);
    // The table supplies these faces, so the throw is 3 + 4 = 7 from space 2, where the payday
    // three spaces on splits the move.
    table->dice = {3, 4};
    zv::shout("RollDie3D", 2);
    // This must be a fatal check, since the lines below read the first two entries.
    ASSERT_GE(relay->sent.size(), 2u);
    EXPECT_EQ(relay->sent[0].command, "applyRoll");
    // The leg to the payday is relayed, not the throw of 7: the other devices must stop where this
    // one stops. The remaining 4 stay with the deciding device until it moves on.
    EXPECT_EQ(relay->sent[0].params.get("steps").toInt(), 3);
    EXPECT_EQ(relay->sent[1].command, "applyRoll3D");
    // Two dice are the outer ones.
    EXPECT_EQ(relay->sent[1].params.get("die1").toInt(), 3);
    EXPECT_EQ(relay->sent[1].params.get("die2").toInt(), 0);
    EXPECT_EQ(relay->sent[1].params.get("die3").toInt(), 4);
    EXPECT_EQ(player(0)->rollRemaining(), 4);
    EXPECT_THAT(watch->seen, Contains("DoBoardAction"));

    // Off line nothing is relayed and every landing leads to the space's card.
    relay->sent.clear();
    watch->seen.clear();
    GameSession::onlineGameSession = false;
    // The seat that belongs to another device online is moved by this device once the game is off
    // line.
    makeActive(1);
    zv::shout("RollDie3D", 1);
    EXPECT_TRUE(relay->sent.empty());
    EXPECT_THAT(watch->seen, Contains("DoBoardAction"));
}

TEST_F(OnlineTurnsTest, DreamPricesAreSetToWhatTheDecidingDeviceSent) {
    // Players 1 and 2 share the Yacht; player 0 lands on it on the deciding device.
    Board* board = session()->board();
    // Makes the board take note of each player's dream, which it needs to find the owners when
    // someone lands on it.
    for (size_t i = 0; i < 3; ++i) board->onUpdateBoard(player(i));
    makeActive(0);
    GameSession::onlineGameSession = true;
    zv::shout("IsPlayerDream", zv::Globals::get("dreams")[0]);
    ASSERT_EQ(relay->sent.size(), 2u) << "one raise per raised owner";
    // Player ids count from 1 while seats count from 0, so id 2 is the player in seat 1. The price
    // goes from 1 to 2, and the message carries the new multiplier, not the step.
    EXPECT_EQ(relay->sent[0].params.get("playerId").toInt(), 2);
    EXPECT_EQ(relay->sent[0].params.get("multiplier").toInt(), 2);

    // The same messages on a watching device set each owner's price once, whatever it held.
    player(1)->setDreamCostMultiplier(5);
    // The loop runs over a copy, because a delivery that relayed something would add to
    // relay->sent and invalidate the loop over it.
    for (const RelayedCommand& c : std::vector<RelayedCommand>(relay->sent)) {
        RelayedCommand from = c;
        // Player 0 is still active, so the messages must come from user 100 to count as those of
        // the deciding device.
        from.sender = 100;
        EXPECT_TRUE(TestRelay::deliver(from));
    }
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 2);
    EXPECT_EQ(player(2)->dreamCostMultiplier(), 2);
    EXPECT_TRUE(table->saw("UpdateDreamCount:2:2"));
    EXPECT_EQ(relay->sent.size(), 2u) << "a raise taken from another device is not relayed again";

    logLines.clear();
    // The sender and the owner are right here and only the price is wrong; the lowest multiplier
    // is 1.
    send(100, "dreamCountChange",
         zv::Record{{"dream", zv::Value("2")}, {"playerId", zv::Value(2)}, {"multiplier", zv::Value(0)}});
    EXPECT_TRUE(logged("[Board] dropped a dream price multiplier out of range: 0"));
    // The price of 3 is allowed, but player 2 has chosen space 2 and not space 10, so the raise
    // has no holder to apply to.
    zv::shout("NetworkUpdateDreamCount", "10", 2, 3);
    EXPECT_TRUE(logged("[Board] dropped a dream price for no holder of that dream: 2 10"));
    EXPECT_EQ(player(2)->dreamCostMultiplier(), 2);
}

TEST_F(OnlineTurnsTest, DreamChoicesInvestmentsAndTheWin) {
    makeActive(1);
    // Index 2 is the third entry of the dreams list, which is space 18; the device looks the space
    // up itself from the index.
    EXPECT_TRUE(send(101, "playerDreamUpdate", zv::Record{{"dreamId", zv::Value(2)}}));
    EXPECT_EQ(player(1)->dreamId(), 2);
    EXPECT_EQ(player(1)->dream(), "18");
    EXPECT_TRUE(table->saw("DreamUpdated:false"));
    EXPECT_FALSE(send(101, "playerDreamUpdate", zv::Record{{"dreamId", zv::Value(1.5)}}));
    // Without this the DreamUpdated from the accepted choice would still be in the list and hide
    // whether the next one sent another.
    table->seen.clear();
    // 9 is a whole number and so passes the type check that 1.5 fails, but the list has only three
    // dreams.
    send(101, "playerDreamUpdate", zv::Record{{"dreamId", zv::Value(9)}});
    EXPECT_EQ(player(1)->dreamId(), 2) << "out of the list: dropped by the record";
    EXPECT_FALSE(table->saw("DreamUpdated:false"));

    // Space 1 is the one investment in the fixture's data. Once marked, it can no longer be
    // offered to players on this device.
    EXPECT_TRUE(send(101, "markInvestmentPurchased", zv::Record{{"spaceId", zv::Value(1)}}));
    EXPECT_FALSE(session()->board()->IsInvestmentAvailable(1));

    // The fast-track entry and the win are steps of the end of turn; they run where they exist.
    logLines.clear();
    EXPECT_TRUE(send(101, "endGame", zv::Record{{"dreamWin", zv::Value(true)}}));
    EXPECT_TRUE(player(1)->dreamWin());
    // The win card where the session can win the game; else the missing step is logged.
    EXPECT_TRUE(table->saw("ShowCard:dreamwin") || logged("[GameSession] no step winGame"));
}

TEST_F(OnlineTurnsTest, OwnThrowsAreRelayedOnlyOnline) {
    zv::shout("ShowRemoteRoll", 3, 4, 0);
    ASSERT_EQ(relay->sent.size(), 1u);
    EXPECT_EQ(relay->sent[0].command, "applyRoll3D");
    // The same throw is repeated off line, and the count staying at 1 shows that the flag alone
    // decides about relaying.
    GameSession::onlineGameSession = false;
    zv::shout("ShowRemoteRoll", 3, 4, 0);
    EXPECT_EQ(relay->sent.size(), 1u);
}

TEST_F(OnlineTurnsTest, ADepartedPlayersTurnIsPassedOnByARemainingDevice) {
    makeActive(1);
    // While player 1 is in the game, only user 101 may end this turn. Once the player has left,
    // that device may be gone too, so others still in the game may pass the turn on.
    player(1)->setLeftGame(true);
    player(1)->setBankruptCount(-1);
    EXPECT_FALSE(send(555, "nextTurn")) << "not in the game";
    EXPECT_TRUE(send(100, "nextTurn")) << "the first remaining human's device";
    // The accepted command has moved the turn on, so the departed player is made active again
    // before the host is tried.
    makeActive(1);
    EXPECT_TRUE(send(101, "nextTurn")) << "the host, which runs the bots";
}

TEST_F(OnlineTurnsTest, WithoutANamedHostTheFirstStartNamesIt) {
    // Covers a start that arrives before the server has named a host.
    session()->online()->hostUserId = GameSessionOnline::kNoUser;
    zv::Record rec;
    for (const auto& [k, e] : player(1)->blob().entries()) rec.set(k, e);
    EXPECT_TRUE(send(101, "startGame", zv::Record{{"players", zv::Value(zv::Record{{"101", zv::Value(rec)}})}}));
    EXPECT_EQ(session()->online()->hostUserId, 101);
    // The first start settled who the host is, so the same records from another user are refused.
    EXPECT_FALSE(send(555, "startGame", zv::Record{{"players", zv::Value(zv::Record{{"101", zv::Value(rec)}})}}));
}

TEST_F(OnlineTurnsTest, MalformedCommandsAreDroppedWithoutHarm) {
    const char* commands[] = {"applyRoll", "applyRoll3D", "updateActivePlayer", "removeFromRatRace", "endGame",
                              "nextTurn", "playerDreamUpdate", "dreamCountChange", "markInvestmentPurchased",
                              "startGame", "notifyHostSelected", "", "RollDie"};
    // Values of each kind a message can carry, with the hard cases for whole numbers: one far too
    // large, one that is not a number, and the highest and lowest 32-bit integers.
    const zv::Value values[] = {zv::Value(),         zv::Value(nullptr),       zv::Value(true),
                                zv::Value(-1),       zv::Value(1e300),         zv::Value(std::nan("")),
                                zv::Value("7"),      zv::Value(zv::List()),    zv::Value(zv::Record()),
                                zv::Value(0x7fffffffu), zv::Value(-2147483648.0)};
    // Each record carries the same bad value under all these keys, so whichever of them a command
    // reads, it meets that value.
    const char* keys[] = {"steps", "die1", "passiveIncome", "bankruptCount", "dreamWin", "dreamId", "dream",
                          "playerId", "multiplier", "spaceId", "players", "hostId"};
    makeActive(1);
    for (const char* c : commands) {
        for (const zv::Value& v : values) {
            zv::Record r;
            for (const char* k : keys) r.set(k, v);
            // The host, this device's own user and the server take turns as sender, so that more
            // than the sender check gets exercised: turn commands get past it from the host and
            // the naming of a host from the server.
            for (int32_t sender : {101, 100, GameSessionOnline::kServerSender}) {
                send(sender, c, r);
                zv::shout("RemoteCommand", sender, c, v);  // parameters that are no record at all
            }
        }
    }
    // Some of these commands may be valid and pass the turn on, so no exact state is expected.
    // What must hold is that each player, active or not, is still on the board and has a dream
    // price from 1 to 9.
    for (size_t i = 0; i < factory()->count(); ++i) {
        Player* p = player(i);
        EXPECT_LT(p->boardPosition(), p->fastTrack() ? 48u : 24u);
        EXPECT_GE(p->dreamCostMultiplier(), 1);
        EXPECT_LE(p->dreamCostMultiplier(), 9);
    }
    EXPECT_NE(session()->online()->hostUserId, GameSessionOnline::kServerSender) << "the server is never taken for the host";
}
