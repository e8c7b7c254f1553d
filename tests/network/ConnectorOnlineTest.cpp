// The connector online, against the server started as its own process, with clients of the
// library as the other devices of the room.
#include <gmock/gmock.h>

#include "app/Report.h"
#include "models/AIPlayer.h"
#include "models/GameSession.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "models/LocalHumanPlayer.h"
#include "network/ConnectorFixture.h"
#include "network/ServerValues.h"
#include "platform/Uuid.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/zvApp.h"

using E = zvp::ServerEvent::Type;
using zvp::ServerObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
// Builds the text the recorder is expected to print for a room record. The capacity field repeats
// maxUsers because the message carries that number under both names. A changed field name or order
// in the connector's room record has to be changed here too.
std::string roomText(const zvp::ServerRoom& r) {
    return "{name: " + r.name + ", id: " + std::to_string(r.id) + ", userCount: " + std::to_string(r.userCount) +
           ", maxUsers: " + std::to_string(r.maxUsers) + ", capacity: " + std::to_string(r.maxUsers) +
           ", isPasswordProtected: " + (r.isPasswordProtected ? "true" : "false") + "}";
}

// Builds the parameters of a "broadcast" request the way another device sends them. The fields are
// taken by value, so the caller's object stays as it was, and commandType is added after them.
zvp::ServerObject relay(const std::string& type, zvp::ServerObject fields = {}) {
    fields.putText("commandType", type);
    return fields;
}
}  // namespace

// Gives each test a server process of its own, and helpers that put the connector's user or
// another client in a room. An ASSERT inside a helper ends that helper and not the test that
// called it.
class ConnectorOnlineTest : public ConnectorTest {
protected:
    void SetUp() override {
        ConnectorTest::SetUp();
        startServer();
    }
    /// The connector's user creates a room for `seats` and is in it.
    void hostRoom(const std::string& name, int32_t seats = 3) {
        // Cleared first, so that the wait below cannot be met by the SetupPlayerSlots of an
        // earlier room.
        bus->clear();
        zv::shout("CreateGame", name, "", seats);
        ASSERT_TRUE(until([&] { return !bus->of("SetupPlayerSlots").empty(); }));
    }
    // The wait ends once this client has been told who is in the room, so steps after it can count
    // on the guest being there. Commands pile up in the peer, so a second join by the same peer
    // would not really wait.
    void joinRoom(Peer& p, const std::string& room) {
        p.client.joinRoom(room, "");
        ASSERT_TRUE(until([&] { return !p.commands("receiveCurrentGameOccupants").empty(); }));
    }
    // Read from the live connector on each call. The server gives the id at login, so it has a
    // meaning only after connect().
    int32_t me() const { return live()->ownId(); }
};

TEST_F(ConnectorOnlineTest, ConnectLogsInAndListsTheGamesNotYetStarted) {
    Peer& a = peer("a");
    Peer& b = peer("b");
    zvp::RoomSettings open, locked;
    open.name = "Open{{0.1.17}}";
    locked.name = "Locked{{0.1.17}}";
    locked.password = "pw";
    a.client.createRoom(open);
    b.client.createRoom(locked);
    // Both rooms must exist before the connector logs in, as the first list it shouts is expected
    // to hold them both.
    ASSERT_TRUE(until([&] { return a.client.lastJoinedRoom() && b.client.lastJoinedRoom(); }));
    connect();
    EXPECT_TRUE(logged("Config load success!"));
    EXPECT_TRUE(logged("Server settings: 127.0.0.1:" + std::to_string(server->port())));
    EXPECT_TRUE(logged("Connection Success!"));
    EXPECT_GT(me(), 0);
    EXPECT_THAT(bus->texts({"SetLocalUser"}), ElementsAre("SetLocalUser(" + std::to_string(me()) + ")"));
    const zvp::ServerRoom ra = *a.client.lastJoinedRoom();
    const zvp::ServerRoom rb = *b.client.lastJoinedRoom();
    EXPECT_THAT(bus->texts({"RoomListUpdate"}), ElementsAre("RoomListUpdate([" + roomText(ra) + ", " + roomText(rb) + "])"));

    // In the client's order, once per occurrence in each list; ids of no known room are skipped.
    bus->clear();
    // The first list names rb, an unknown 999 and ra; the second names ra again. The result is ra,
    // ra, rb: ra twice because both lists hold it, and rb last although it was named first.
    live()->handleServerEvent(command("foundUnstartedGames",
                                      ServerObject().putIntArray("gameIds", {rb.id, 999, ra.id}).putIntArray("passwordGameIds", {ra.id}),
                                      zvp::ServerEvent::kServerSender));
    // With no known id in either list an update is still shouted, with an empty list, so that a
    // listener can clear what it showed before.
    live()->handleServerEvent(command("foundUnstartedGames",
                                      ServerObject().putIntArray("gameIds", {}).putIntArray("passwordGameIds", {999}),
                                      zvp::ServerEvent::kServerSender));
    // No filter is given to texts(), so this also proves that the two commands caused no other
    // message on the bus.
    EXPECT_THAT(bus->texts(), ElementsAre("RoomListUpdate([" + roomText(ra) + ", " + roomText(ra) + ", " + roomText(rb) + "])",
                                          "RoomListUpdate([])"));
}

// Checks the connector's outgoing side: each message shouted on the local bus must reach the guest
// as one command with exactly the given fields. The guest has to be in the room before the rows
// run, since it is the one that reads them.
TEST_F(ConnectorOnlineTest, HostingARoomAndEveryRelayRow) {
    connect();
    hostRoom("Mine");
    const zvp::ServerRoom room = *live()->client().lastJoinedRoom();
    // The user typed "Mine"; the room on the server carries a version suffix. Other clients must
    // join by the full name, as the guest does below.
    EXPECT_EQ(room.name, "Mine{{0.1.17}}");
    EXPECT_EQ(room.maxUsers, 3);
    const std::string id = std::to_string(me());
    // The room shows before its seats are set up, and this device was alone in it.
    EXPECT_THAT(bus->texts({"LogAction", "FlowAlert", "SetupPlayerSlots", "ReceivedRoomPlayerSlotData"}),
                ElementsAre("LogAction(Joined Mine{{0.1.17}})", "FlowAlert(joinOnlineGame)",
                            "SetupPlayerSlots(" + roomText(room) + ", " + id + ")",
                            "ReceivedRoomPlayerSlotData([], " + id + ")"));
    Peer& p = peer("guest");
    bus->clear();
    joinRoom(p, "Mine{{0.1.17}}");
    ASSERT_TRUE(until([&] { return !bus->of("UserJoiningSetNotReady").empty(); }));
    // The log line of the join went to the room before the guest was in it.
    settle();

    auto* human = zvApp::create<LocalHumanPlayer>();
    human->setRemoteId(me());
    // The address of this variable goes in as the owner of the global. Static storage keeps that
    // address valid after the test body has returned.
    static const int owner = 0;
    zv::Globals::set("dreams", zv::Value(zv::List{zv::Value(zv::Record{{"id", "yacht"}}), zv::Value(zv::Record{{"id", "island"}})}),
                     &owner);
    // The index into the list above, so 1 is "island". The same number is expected later as
    // newDream, and the seat's dream and dreamId agree with it.
    human->setDreamId(1);
    zvp::ServerObject seat("PlayerSlot");
    // The values come back in the addNewSlotData row in the order they are put here. The color is
    // printed in decimal there: 0x775478 is 119 * 65536 + 84 * 256 + 120 = 7820408.
    seat.putText("slotStatus", "player")
        .putInt("color", 0x775478)
        .putInt("playerId", me())
        .putInt("slotIndex", 0)
        .putText("dream", "island")
        .putInt("dreamId", 1)
        .putInt("readyStatus", 1)
        .putText("playerName", "Ann");
    // The shout is held back in a function so that the loop can count the guest's commands before
    // it is made.
    struct Row {
        std::function<void()> send;
        const char* command;
        std::string fields;  // as the other device reads them
    };
    // The expected text fixes order and number type as well as value: a double prints as 3000.0,
    // an int as 3. Arguments may change places, as in UpdateDreamCount, where 3 is the multiplier
    // and 2 the player. What a shout leaves out gets a default: NotifyRoll3D with 4 sends 0 for
    // the other two dice, and SpectateCard without a card sends -1.
    const std::vector<Row> rows = {
        {[] { zv::shout("UpdateSlot", 2, "closed"); }, "lobbySlotUpdate", "{slotStatus: \"closed\", slotIndex: 2}"},
        {[] { zv::shout("UpdatePlayerName", "Ann", 0); }, "playerNameUpdate", "{newName: \"Ann\", slotIndex: 0}"},
        {[&] { zv::shout("DreamUpdated", human, true); }, "playerDreamUpdate", "{newDream: 1}"},
        {[] { zv::shout("UpdateDreamCount", "yacht", 3, true, 2); }, "dreamCountChange",
         "{dream: \"yacht\", playerId: 2, multiplier: 3}"},
        {[] { zv::shout("PlayerReady", 1); }, "playerReady", "{readyIndex: 1}"},
        {[] { zv::shout("LogAction", "Ann rolled 5"); }, "logGameEvent", "{eventText: \"Ann rolled 5\"}"},
        {[] { zv::shout("MarkInvestmentPurchased", 14); }, "markInvestmentPurchased", "{id: 14}"},
        {[] { zv::shout("NotifyRoll3D", 4); }, "applyRoll3D", "{dice1: 4, dice2: 0, dice3: 0}"},
        {[] { zv::shout("NotifyRoll", 3); }, "applyRoll", "{rollValue: 3}"},
        {[] { zv::shout("PlayerExitRatRace"); }, "removeFromRatRace", "{}"},
        {[&] { zv::shout("AddMyLobbyPlayerData", ServerValues::toValue(seat)); }, "addNewSlotData",
         "{PlayerSlot: PlayerSlot{slotStatus: \"player\", color: 7820408, playerId: " + id +
             ", slotIndex: 0, dream: \"island\", dreamId: 1, readyStatus: 1, playerName: \"Ann\"}}"},
        {[] { zv::shout("UpdateActivePlayerStats", 1250.5, 3000.0, -2.0, 1.0); }, "updateActivePlayer",
         "{activePassiveIncome: 1250.5, activeTotalExpenses: 3000.0, activeBankruptCount: -2.0, "
         "activeDownsizeCount: 1.0}"},
        {[] { zv::shout("BroadcastGameOver", true); }, "endGame", "{dreamWin: true}"},
        {[] { zv::shout("SpectateCard", "market"); }, "spectateCard", "{cardType: \"market\", cardID: -1}"},
        {[] { zv::shout("SendQueueCard", "smalldeal", 4); }, "queueCard", "{cardType: \"smalldeal\", cardID: 4}"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        // Waiting for more than the earlier count, and then reading the last entry, keeps an older
        // command of the same name from passing for this row's.
        const size_t before = p.commands(r.command).size();
        r.send();
        ASSERT_TRUE(until([&] { return p.commands(r.command).size() > before; }));
        const zvp::ServerEvent* got = p.commands(r.command).back();
        EXPECT_EQ(got->sender, me());
        EXPECT_EQ(got->params.describe(), r.fields);
    }
    // Changes that came from another device are not sent again.
    zv::shout("DreamUpdated", human, false);
    // The third argument tells whether the change was made here. The counts of 1 below are the
    // sends from the table, so one more would mean that the change was echoed back to the room.
    zv::shout("UpdateDreamCount", "yacht", 3, false, 2);
    // A message that must not come cannot be waited for, so the test gives it time to arrive
    // before counting.
    settle();
    EXPECT_EQ(p.commands("playerDreamUpdate").size(), 1u);
    EXPECT_EQ(p.commands("dreamCountChange").size(), 1u);
}

TEST_F(ConnectorOnlineTest, WhatTheOthersSendArrivesWithTheirSender) {
    connect();
    hostRoom("Mine");
    Peer& p = peer("guest");
    joinRoom(p, "Mine{{0.1.17}}");
    bus->clear();
    zvp::ServerObject seat("PlayerSlot");
    // The seat claims player 555 and index 5. What the connector hands on has the guest's real id
    // and index 0, so neither claim survives the trip.
    seat.putText("slotStatus", "player").putInt("playerId", 555).putInt("slotIndex", 5).putText("playerName", "Bo");
    p.client.sendExtensionRequest("broadcast", relay("addNewSlotData", ServerObject().putObject("NewPlayerSlot", seat)));
    // The wire name rollValue becomes steps in the RemoteCommand, with the value 6 unchanged.
    p.client.sendExtensionRequest("broadcast", relay("applyRoll", ServerObject().putInt("rollValue", 6)));
    p.client.sendExtensionRequest("broadcast", relay("playerReady", ServerObject().putInt("readyIndex", 1)));
    // Sent last on purpose: its LogNetworkAction is the sign that the three commands before it
    // have been handled too.
    p.client.sendPublicMessage("hi");
    ASSERT_TRUE(until([&] { return !bus->of("LogNetworkAction").empty(); }));
    const std::string peerId = std::to_string(p.id);
    // The seat carries the id the server stamped on it, not the one the sender claimed.
    EXPECT_THAT(bus->texts({"ReceivedPlayerSlotData", "RemoteCommand", "RegisterPlayerReady", "LogNetworkAction"}),
                ElementsAre("ReceivedPlayerSlotData({slotStatus: player, playerId: " + peerId +
                                ", slotIndex: 0, playerName: Bo})",
                            "RemoteCommand(" + peerId + ", applyRoll, {steps: 6})", "RegisterPlayerReady(1)",
                            "LogNetworkAction(Player: hi)"));
    // Its own chat line comes back through the room, like everyone's.
    zv::shout("SendPublicMessage", "hello");
    // The bus was not cleared, so the guest's "hi" is the first entry and the connector's own line
    // the second.
    ASSERT_TRUE(until([&] { return bus->of("LogNetworkAction").size() == 2; }));
    EXPECT_EQ(bus->of("LogNetworkAction")[1]->text(), "LogNetworkAction(Player: hello)");
    ASSERT_TRUE(until([&] { return p.count(E::PublicMessage) == 2; }));
}

TEST_F(ConnectorOnlineTest, TheHostStartsTheGameAndEveryDeviceActsOnTheEcho) {
    connect();
    hostRoom("Start", 2);
    Peer& p = peer("guest");
    joinRoom(p, "Start{{0.1.17}}");
    bus->clear();
    zv::shout("PreStart", 2);
    ASSERT_TRUE(until([&] { return !bus->of("ServerGameStart").empty() && !p.commands("prestartGame").empty(); }));
    // Leaves time for a second start or a stray command, so that the next two checks mean
    // something: the host is told once, and the guest does not get serverStartGame.
    settle();
    EXPECT_EQ(bus->of("ServerGameStart").size(), 1u);
    EXPECT_TRUE(p.commands("serverStartGame").empty());

    auto* human = zvApp::create<LocalHumanPlayer>();
    human->setRemoteId(me());
    human->setPlayerName("Ann");
    auto* bot = zvApp::create<AIPlayer>();
    // The bot runs on the host's device and so has the host's remote id. That is why its key in
    // playerList needs the name as well: the human is under the id alone, the bot under "id:Green
    // Bot".
    bot->setRemoteId(me());
    bot->setPlayerName("Green Bot");
    bus->clear();
    zv::shout("PartyCreated", zv::List{zv::Value(human), zv::Value(bot)});
    ASSERT_TRUE(until([&] { return !bus->of("RemoteCommand").empty() && !p.commands("startGame").empty(); }));
    const zvp::ServerEvent* start = p.commands("startGame")[0];
    const std::string id = std::to_string(me());
    EXPECT_EQ(start->params.getObject("playerList")->keys(), (std::vector<std::string>{id, id + ":Green Bot"}));
    EXPECT_EQ(*start->params.getObject("playerList")->getObject(id)->getText("name"), "Ann");
    const std::string gameId = *start->params.getText("gameSessionID");
    EXPECT_TRUE(zvp::isUuid(gameId));
    // The host acts on its own echo: the game id first, then the screen, then the players.
    EXPECT_EQ(Report::gameSessionID, gameId);
    const auto texts = bus->texts({"FlowAlert", "RemoteCommand"});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "FlowAlert(beginOnlineGame)");
    // Only the beginning is compared, because the rest of the record holds the players' full
    // state.
    EXPECT_THAT(texts[1], HasSubstr("RemoteCommand(" + id + ", startGame, {players: {" + id + ": {"));

    // The turn passes on the announcement's echo.
    bus->clear();
    // NextPlayer is in the filter to show that it is absent: online, the request does not pass the
    // turn locally but goes out and comes back as nextTurn.
    zv::shout("RequestNextPlayer");
    ASSERT_TRUE(until([&] { return !bus->of("RemoteCommand").empty() && !p.commands("nextTurn").empty(); }));
    EXPECT_THAT(bus->texts({"RemoteCommand", "NextPlayer"}), ElementsAre("RemoteCommand(" + id + ", nextTurn, {})"));
}

TEST_F(ConnectorOnlineTest, TheHostsPlayersCrossTheWireAndTheTurnEngineTakesThem) {
    // The real turn engine and party answer here, not the recorder.
    bus->remoteReply = zv::Value();
    static const int owner = 0;
    zv::Globals::set("dreams", zv::Value(zv::List{zv::Value(zv::Record{{"id", "yacht"}, {"type", "dream"}})}), &owner);
    // Both must exist before PartySet is shouted, since they are what turns the seats into players
    // and takes the startGame echo.
    zvApp::create<GameSession>();
    zvApp::create<PlayerFactory>();
    connect();
    hostRoom("Real", 2);
    zv::shout("PreStart", 1);
    ASSERT_TRUE(until([&] { return !bus->of("ServerGameStart").empty(); }));
    bus->clear();
    // Every seat carries this device's id, the bot's and the empty ones included, so the bot
    // counts as played from here.
    auto seat = [&](const char* status, int32_t index, const char* name) {
        PlayerSlot s;
        s.slotStatus = status;
        s.slotIndex = index;
        s.playerId = me();
        s.dream = "yacht";
        s.dreamId = 0;
        s.playerName = name;
        return zv::Value(s.toRecord());
    };
    zv::List seats{seat("player", 0, "Ann"), seat("bot", 1, "")};
    // Fills seats 2 to 5, which makes a list of six with two of them taken. The rebuilt party must
    // hold those two alone.
    for (int32_t i = 2; i < 6; ++i) seats.push(seat("empty", i, ""));
    zv::shout("PartySet", seats);
    ASSERT_TRUE(until([&] { return !bus->of("SyncPlayersFromSelf").empty(); })) << ::testing::PrintToString(logLines);
    EXPECT_FALSE(logged("[GameSession] dropped"));
    // The records that came back are the ones that went: the rebuilt list has both players.
    const zv::List players = bus->of("SyncPlayersFromSelf")[0]->args[0].asList();
    ASSERT_EQ(players.size(), 2u);
    auto* human = players[0].as<Player>();
    auto* bot = players[1].as<Player>();
    // The casts give null for an object of another type, so this has to stand before the first use
    // of either pointer.
    ASSERT_TRUE(human && bot);
    EXPECT_EQ(human->playerName(), "Ann");
    EXPECT_EQ(human->remoteId(), me());
    EXPECT_TRUE(human->isLocalPlayer());
    EXPECT_TRUE(bot->isAIPlayer());
    EXPECT_EQ(bus->texts({"FlowAlert", "BeginGame"}), (std::vector<std::string>{"FlowAlert(beginOnlineGame)", "BeginGame(true)"}));
}

TEST_F(ConnectorOnlineTest, AHostWhoLeavesIsReplacedByExactlyOneVolunteer) {
    // The other client makes the room, so the connector joins as a guest and can see its host
    // leave.
    Peer& a = peer("host");
    zvp::RoomSettings s;
    s.name = "Vote{{0.1.17}}";
    a.client.createRoom(s);
    ASSERT_TRUE(until([&] { return a.client.lastJoinedRoom().has_value(); }));
    connect();
    zv::shout("AttemptJoin", "Vote{{0.1.17}}", "");
    ASSERT_TRUE(until([&] { return !bus->of("SetupPlayerSlots").empty(); }));
    Peer& b = peer("other");
    joinRoom(b, "Vote{{0.1.17}}");
    bus->clear();
    a.client.disconnect();
    ASSERT_TRUE(until([&] { return !b.commands("solicitNewHost").empty(); }));
    // Now two devices offer themselves, this one and the connector, and either may reach the
    // server first. The test therefore reads the chosen id from the message and accepts both.
    b.client.sendExtensionRequest("hostVolunteer", {});
    // The connector volunteers by itself.
    ASSERT_TRUE(until([&] { return !bus->of("RemoteCommand").empty() && !b.commands("notifyHostSelected").empty(); }));
    // Gives a second selection time to show up before the exact match below rules it out.
    settle();
    const int32_t chosen = *b.commands("notifyHostSelected")[0]->params.getInt("hostId");
    ASSERT_TRUE(chosen == me() || chosen == b.id);
    EXPECT_THAT(bus->texts({"RemoteCommand"}),
                ElementsAre("RemoteCommand(-1, notifyHostSelected, {hostId: " + std::to_string(chosen) + "})"));
    // The connector logs a line when it has become the host itself, and none when the other device
    // was chosen.
    EXPECT_EQ(bus->of("LogAction").size(), chosen == me() ? 1u : 0u);
    EXPECT_EQ(bus->of("PlayerLeave").size(), 1u);
}

TEST_F(ConnectorOnlineTest, LostConnectionsEndTheGameAndOnlySomeAreShown) {
    connect();
    bus->clear();
    // This loss has the reason "unknown": the game ends with LostConnection, but no notification
    // is shown.
    zv::shout("KillConnection");
    ASSERT_TRUE(until([&] { return !bus->of("FlowAlert").empty(); }));
    EXPECT_TRUE(logged("Connection was lost. Reason: unknown"));
    EXPECT_THAT(bus->texts({"FlowAlert", "ShowNotification"}), ElementsAre("FlowAlert(LostConnection)"));

    // Connecting again works; a server that goes away says so, and the user is told after the game ended.
    bus->clear();
    connect();
    // Drops what the new login shouted, so that the messages compared below come from the server's
    // end alone.
    bus->clear();
    ASSERT_EQ(server->stop(), 0);
    ASSERT_TRUE(until([&] { return !bus->of("ShowNotification").empty(); }));
    EXPECT_THAT(bus->texts({"FlowAlert", "ShowNotification"}),
                ElementsAre("FlowAlert(LostConnection)", "ShowNotification(connectionLost)"));
}

TEST_F(ConnectorOnlineTest, DisconnectTurnsNetworkPlayOffWithoutANotice) {
    connect();
    bus->clear();
    zv::shout("Disconnect");
    // Checked without a wait: network play is off as soon as the shout returns, while the loss of
    // the connection is reported later.
    EXPECT_FALSE(live()->networkPlay);
    ASSERT_TRUE(until([&] { return !bus->of("FlowAlert").empty(); }));
    EXPECT_TRUE(logged("Connection was lost. Reason: manual"));
    EXPECT_THAT(bus->texts({"FlowAlert", "ShowNotification"}), ElementsAre("FlowAlert(LostConnection)"));
    // Off line again: the local paths.
    bus->clear();
    // The same request that went to the room in an online game now gives NextPlayer at once, with
    // no wait and nothing else on the bus.
    zv::shout("RequestNextPlayer");
    EXPECT_THAT(bus->texts(), ElementsAre("NextPlayer()"));
}
