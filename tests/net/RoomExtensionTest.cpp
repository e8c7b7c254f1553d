// The room extension against the server process: relays stamped with their sender, broadcast and
// announce, the host's start, seats and occupants, host election, and what a forger or a user who
// goes away mid-game gets.
#include <gmock/gmock.h>

#include "net/NetFixture.h"

using E = zvp::ServerEvent::Type;
using zvp::ServerObject;
using ::testing::HasSubstr;

namespace {
// The default claims, id 999 and index 4, differ from the stamped values the seat test expects
// (the sender's id, index 0 or 1), so a seat relayed untouched would fail there.
ServerObject seat(const std::string& name, int32_t claimedId = 999, int32_t claimedIndex = 4) {
    ServerObject s("PlayerSlot");
    s.putText("slotStatus", "player")
        .putInt("color", 0x775478)
        .putInt("playerId", claimedId)
        .putInt("slotIndex", claimedIndex)
        .putText("dream", "yacht")
        .putInt("dreamId", 2)
        .putInt("readyStatus", -1)
        .putText("playerName", name);
    return s;
}
}  // namespace

// Puts three logged-in clients into one room, with `a` as host because it created it. The room
// keeps the default six seats, so a fourth user can still join. The pointers refer to Peers owned
// by `peers` and would dangle after another startServer().
class RoomExtensionTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        a = &peer("host");
        b = &peer("guest1");
        c = &peer("guest2");
        host(*a, "Game{{0.1.17}}");
        join(*b, "Game{{0.1.17}}");
        join(*c, "Game{{0.1.17}}");
    }
    Peer* a = nullptr;
    Peer* b = nullptr;
    Peer* c = nullptr;
};

TEST_F(RoomExtensionTest, BroadcastReachesTheOthersAndAnnounceEveryoneStampedWithTheSender) {
    b->client.sendExtensionRequest("broadcast", relay("applyRoll", ServerObject().putInt("rollValue", 7)));
    b->client.sendExtensionRequest("announce", relay("nextTurn"));
    // Both requests come from b, the announce last, so once nextTurn has arrived everywhere the
    // earlier applyRoll must have been handled too. That lets the checks below read the counts at
    // once, including the one that b got no copy of its own broadcast.
    ASSERT_TRUE(until([&] {
        return a->commands("nextTurn").size() == 1 && b->commands("nextTurn").size() == 1 &&
               c->commands("nextTurn").size() == 1;
    }));
    for (Peer* p : {a, c}) {
        ASSERT_EQ(p->commands("applyRoll").size(), 1u);
        // The pointer stays good through these checks because nothing polls in between.
        const zvp::ServerEvent* e = p->commands("applyRoll")[0];
        EXPECT_EQ(e->sender, b->id);
        EXPECT_EQ(*e->params.getInt("rollValue"), 7);
        // The command type is the event's name, not one of its fields.
        EXPECT_FALSE(e->params.has("commandType"));
    }
    EXPECT_TRUE(b->commands("applyRoll").empty());
    EXPECT_EQ(b->commands("nextTurn")[0]->sender, b->id);
    // Reals keep their fractions through the relay.
    b->client.sendExtensionRequest("broadcast", relay("updateActivePlayer", ServerObject()
                                                                            .putFloat("activePassiveIncome", 1250.5)
                                                                            .putFloat("activeTotalExpenses", 3000.0)
                                                                            .putFloat("activeBankruptCount", 0.0)
                                                                            .putFloat("activeDownsizeCount", 2.0)));
    ASSERT_TRUE(until([&] { return !a->commands("updateActivePlayer").empty(); }));
    // 1250.5 is exact in binary, so a value cut to an integer on the way would show as 1250.
    EXPECT_DOUBLE_EQ(*a->commands("updateActivePlayer")[0]->params.getFloat("activePassiveIncome"), 1250.5);
}

TEST_F(RoomExtensionTest, OnlyTheGamesOwnCommandsAreRelayedAndOnlyAsTheirTableSays) {
    // One refused request: what b sends, and the piece of the server's log that names the reason.
    struct Case {
        const char* what;
        const char* request;
        ServerObject params;
        const char* logged;
    };
    // The cases cover the command's name, its fields and their types, the request it travels in,
    // the seat object it carries and the request's own name. The two "against its kind" rows
    // mirror each other: nextTurn may only be announced and applyRoll only broadcast.
    const std::vector<Case> cases = {
        {"a server command", "broadcast", relay("serverStartGame"), "serverStartGame is no game command"},
        {"a made-up command", "broadcast", relay("takeAllTheCash"), "no game command"},
        {"no command type", "broadcast", ServerObject().putInt("rollValue", 3), "without a commandType"},
        {"a field of the wrong type", "broadcast", relay("applyRoll", ServerObject().putText("rollValue", "7")),
         "needs rollValue as int"},
        {"a field too many", "broadcast", relay("applyRoll", ServerObject().putInt("rollValue", 7).putInt("x", 1)),
         "beyond its table"},
        {"an announce broadcast", "broadcast", relay("nextTurn"), "against its kind"},
        {"a broadcast announced", "announce", relay("applyRoll", ServerObject().putInt("rollValue", 7)),
         "against its kind"},
        {"a seat that is no seat", "broadcast", relay("addNewSlotData", ServerObject().putObject("NewPlayerSlot", {})),
         "carries no seat"},
        {"a request that does not exist", "shutdownServer", ServerObject(), "no extension request"},
    };
    // Set-up has already brought extension responses, such as the occupant lists, so the test
    // compares with these counts and not with zero. Only a and c are counted, since a refusal may
    // be answered to its sender b.
    const size_t toA = a->count(E::ExtensionResponse);
    const size_t toC = c->count(E::ExtensionResponse);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        b->client.sendExtensionRequest(k.request, k.params);
        ASSERT_TRUE(until([&] { return server->log().find(k.logged) != std::string::npos; })) << server->log();
    }
    // Gives a wrongly relayed command 150 ms to turn up before the counts are compared.
    settle();
    EXPECT_EQ(a->count(E::ExtensionResponse), toA);
    EXPECT_EQ(c->count(E::ExtensionResponse), toC);
    // Nine refused requests in a row do not cost b its connection.
    EXPECT_TRUE(b->client.connected());
}

TEST_F(RoomExtensionTest, ThePrestartGoesOutButOnlyTheHostIsToldToStart) {
    // A guest cannot start the game, nor send the players.
    b->client.sendExtensionRequest("announce", relay("prestartGame", ServerObject().putInt("userCount", 3)));
    b->client.sendExtensionRequest("announce", relay("startGame", ServerObject()
                                                                      .putObject("playerList", {})
                                                                      .putText("gameSessionID", "forged")));
    // Each of b's two requests is answered with a "log" command to b itself. Waiting for both
    // means the server has dealt with them before the host acts.
    ASSERT_TRUE(until([&] { return b->commands("log").size() == 2; }));
    EXPECT_THAT(*b->commands("log")[0]->params.getText("message"), HasSubstr("not the host"));
    // The host's start before its prestart is refused too.
    a->client.sendExtensionRequest("announce", relay("startGame", ServerObject()
                                                                      .putObject("playerList", {})
                                                                      .putText("gameSessionID", "early")));
    // This refusal is looked for in the server's log. Waiting for it keeps the early startGame
    // from overlapping with the real prestart below.
    ASSERT_TRUE(until([&] { return server->log().find("startGame before prestartGame") != std::string::npos; }));

    a->client.sendExtensionRequest("announce", relay("prestartGame", ServerObject().putInt("userCount", 3)));
    // The three clients are served over separate connections, so each is waited for by its own
    // sign: serverStartGame at the host, prestartGame at the guests.
    ASSERT_TRUE(until([&] {
        return !a->commands("serverStartGame").empty() && !b->commands("prestartGame").empty() &&
               !c->commands("prestartGame").empty();
    }));
    // Leaves time for a second prestartGame or a stray serverStartGame, so that the exact counts
    // below mean something.
    settle();
    // The host is in the list because an announce also returns to its sender. Exactly one
    // prestartGame, from a, shows that b's attempt reached nobody, and no startGame shows that
    // neither the forged nor the early one went out.
    for (Peer* p : {a, b, c}) {
        ASSERT_EQ(p->commands("prestartGame").size(), 1u);
        EXPECT_EQ(p->commands("prestartGame")[0]->sender, a->id);
        EXPECT_TRUE(p->commands("startGame").empty());
    }
    EXPECT_TRUE(b->commands("serverStartGame").empty());
    EXPECT_TRUE(c->commands("serverStartGame").empty());
    // The start is announced once; the host then sends the players.
    a->client.sendExtensionRequest("announce", relay("prestartGame", ServerObject().putInt("userCount", 3)));
    // The player list is keyed by user id written as text, with one nested object for each player.
    ServerObject players;
    players.putObject(std::to_string(a->id), ServerObject().putText("name", "Ann").putFloat("cash", 1640.0));
    a->client.sendExtensionRequest("announce", relay("startGame", ServerObject()
                                                                      .putObject("playerList", players)
                                                                      .putText("gameSessionID", "ID")));
    // startGame was sent after the repeated prestartGame on the same connection, so its arrival
    // means the repeat has been handled. The count of serverStartGame below is therefore final:
    // still one.
    ASSERT_TRUE(until([&] { return c->commands("startGame").size() == 1 && a->commands("startGame").size() == 1; }));
    // Compares the nested objects as a whole, so a lost field or a changed number anywhere in the
    // list fails.
    EXPECT_EQ(*c->commands("startGame")[0]->params.getObject("playerList"), players);
    EXPECT_EQ(a->commands("serverStartGame").size(), 1u);
}

TEST_F(RoomExtensionTest, SeatsAreStampedAndHandedToWhoeverJoins) {
    a->client.sendExtensionRequest("broadcast", relay("addNewSlotData", ServerObject().putObject("NewPlayerSlot", seat("Ann"))));
    b->client.sendExtensionRequest("broadcast", relay("addNewSlotData", ServerObject().putObject("NewPlayerSlot", seat("Bo"))));
    // c is the one to watch: a broadcast skips its sender, so a and b would each see only the
    // other's seat.
    ASSERT_TRUE(until([&] { return c->commands("addNewSlotData").size() == 2; }));
    // Delivered under "PlayerSlot", with the sender's own id and the server's seat index.
    const ServerObject* first = c->commands("addNewSlotData")[0]->params.getObject("PlayerSlot");
    ASSERT_TRUE(first);
    // The class name has to survive the relay along with the fields.
    EXPECT_EQ(first->className(), "PlayerSlot");
    EXPECT_EQ(*first->getInt("playerId"), a->id);
    EXPECT_EQ(*first->getInt("slotIndex"), 0);
    EXPECT_EQ(*first->getText("playerName"), "Ann");
    EXPECT_EQ(*c->commands("addNewSlotData")[1]->params.getObject("PlayerSlot")->getInt("slotIndex"), 1);

    // A new user is announced to the host alone, then gets the seats and one for itself at -1.
    Peer& d = peer("guest3");
    join(d, "Game{{0.1.17}}");
    // Three notices, for guest1, guest2 and now guest3; the host's own entry when it made the room
    // adds none.
    ASSERT_TRUE(until([&] { return a->commands("notifyUserJoining").size() == 3; }));
    EXPECT_EQ(b->commands("notifyUserJoining").size(), 0u);
    // join() returns on the occupant list, and notifyGameJoined must have arrived by then.
    ASSERT_EQ(d.commands("notifyGameJoined").size(), 1u);
    const zvp::ServerArray* seats = d.commands("receiveCurrentGameOccupants")[0]->params.getObjectArray("playerArray");
    ASSERT_TRUE(seats);
    // Ann's seat, Bo's seat and the newcomer's own make three. c is in the room but never sent a
    // seat, so it has no entry. The ASSERT also guards the indexing below.
    ASSERT_EQ(seats->size(), 3u);
    EXPECT_EQ(*(*seats)[0].getInt("slotIndex"), 0);
    EXPECT_EQ(*(*seats)[1].getInt("slotIndex"), 1);
    EXPECT_EQ(*(*seats)[2].getInt("slotIndex"), -1);
    EXPECT_EQ(*(*seats)[2].getInt("playerId"), d.id);
    EXPECT_EQ((*seats)[2].className(), "PlayerSlot");
    // The creator of a room was alone in it: no seats.
    EXPECT_TRUE(a->commands("receiveCurrentGameOccupants")[0]->params.getObjectArray("playerArray")->empty());

    // A seat that is given up before the start is emptied on the others' set-ups.
    b->client.leaveRoom(b->client.lastJoinedRoom()->id);
    // Only c's copy is checked; b, whose seat it was, has left the room.
    ASSERT_TRUE(until([&] { return !c->commands("playerSlotPopulated").empty(); }));
    EXPECT_EQ(*c->commands("playerSlotPopulated")[0]->params.getText("slotStatus"), "empty");
    // Index 1 is the seat that was stamped for Bo, the user who left.
    EXPECT_EQ(*c->commands("playerSlotPopulated")[0]->params.getInt("slotIndex"), 1);
}

TEST_F(RoomExtensionTest, WhenTheHostGoesExactlyOneVolunteerIsChosen) {
    a->client.disconnect();
    // Both remaining users must have been asked before either volunteers.
    ASSERT_TRUE(until([&] { return !b->commands("solicitNewHost").empty() && !c->commands("solicitNewHost").empty(); }));
    b->client.sendExtensionRequest("hostVolunteer", {});
    c->client.sendExtensionRequest("hostVolunteer", {});
    ASSERT_TRUE(until([&] { return !b->commands("notifyHostSelected").empty() && !c->commands("notifyHostSelected").empty(); }));
    // A second selection, made for the slower volunteer, would arrive during this time and break
    // the exact counts below.
    settle();
    ASSERT_EQ(b->commands("notifyHostSelected").size(), 1u);
    ASSERT_EQ(c->commands("notifyHostSelected").size(), 1u);
    // Which volunteer wins depends on whose request reaches the server first, so the test takes
    // the id from the notice and only requires that both clients were told the same one.
    const int32_t chosen = *b->commands("notifyHostSelected")[0]->params.getInt("hostId");
    EXPECT_EQ(*c->commands("notifyHostSelected")[0]->params.getInt("hostId"), chosen);
    EXPECT_TRUE(chosen == b->id || chosen == c->id);
    // The one chosen may start the game; the other may not.
    Peer* boss = chosen == b->id ? b : c;
    // Derived from the chosen id, so the rest of the test holds whichever way the election went.
    Peer* other = chosen == b->id ? c : b;
    // The loser tries first. Had its request been accepted, the single prestartGame it sees below
    // would carry its own id and not that of the new host.
    other->client.sendExtensionRequest("announce", relay("prestartGame", ServerObject().putInt("userCount", 2)));
    boss->client.sendExtensionRequest("announce", relay("prestartGame", ServerObject().putInt("userCount", 2)));
    ASSERT_TRUE(until([&] { return !boss->commands("serverStartGame").empty(); }));
    EXPECT_EQ(other->commands("prestartGame").size(), 1u);
    EXPECT_EQ(other->commands("prestartGame")[0]->sender, boss->id);
}

TEST_F(RoomExtensionTest, AUserKilledMidGameLeavesTheOthers) {
    a->client.sendExtensionRequest("announce", relay("prestartGame", ServerObject().putInt("userCount", 3)));
    // serverStartGame tells that the server counts the game as started, which puts the kill below
    // after the start.
    ASSERT_TRUE(until([&] { return !a->commands("serverStartGame").empty(); }));
    // Drops the connection without a goodbye; c then reports the reason "unknown", where an
    // ordinary disconnect() gives "manual".
    c->client.killConnection();
    // Requires exactly one exit event at each of the two who stay.
    ASSERT_TRUE(until([&] { return a->count(E::UserExitRoom) == 1 && b->count(E::UserExitRoom) == 1; }));
    EXPECT_EQ(a->last(E::UserExitRoom)->user.id, c->id);
    EXPECT_EQ(b->last(E::UserExitRoom)->user.id, c->id);
    ASSERT_TRUE(until([&] { return c->count(E::ConnectionLost) == 1; }));
    EXPECT_EQ(c->last(E::ConnectionLost)->message, "unknown");
    // After the start nobody's seat is re-opened; the game goes on between the two.
    EXPECT_TRUE(a->commands("playerSlotPopulated").empty());
    b->client.sendExtensionRequest("broadcast", relay("applyRoll", ServerObject().putInt("rollValue", 2)));
    // A relay from b that still reaches a shows that the room outlived the loss of c.
    ASSERT_TRUE(until([&] { return !a->commands("applyRoll").empty(); }));
}
