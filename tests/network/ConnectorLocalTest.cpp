// The connector without a server: the local paths of a game on this device, its replacement on
// CleanupGame, background and return, and what it makes of the client's events and of server
// commands handed to it.
#include <gmock/gmock.h>

#include "app/Report.h"
#include "network/ConnectorFixture.h"
#include "platform/display/Stage.h"
#include "platform/Uuid.h"
#include "tarnelle/tnScene.h"
#include "zelvane/zvApp.h"

using E = zvp::ServerEvent::Type;
using zvp::ServerObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Off line the connector answers inside the shout itself. No clock tick lies between the shouts
// and the first checks, so an answer put off to a later frame would fail here.
TEST_F(ConnectorTest, AGameOnThisDeviceStartsAndPassesTheTurnAtOnce) {
    zv::shout("PreStart", 3);
    EXPECT_THAT(bus->texts(), ElementsAre("ServerGameStart()"));
    bus->clear();
    zv::shout("PartyCreated", zv::List());
    EXPECT_THAT(bus->texts(), ElementsAre("FlowAlert(beginLocalGame)", "BeginGame(false)"));
    EXPECT_TRUE(zvp::isUuid(Report::gameSessionID)) << Report::gameSessionID;
    // Kept to show that a second party gets a session id of its own and doesn't go on under the
    // first one.
    const std::string first = Report::gameSessionID;
    zv::shout("PartyCreated", zv::List());
    EXPECT_NE(Report::gameSessionID, first);
    bus->clear();
    zv::shout("RequestNextPlayer");
    zv::shout("SendQueueCard", "market", 2);
    zv::shout("SendQueueCard", "smalldeal");
    // A card sent without a number arrives with -1 in its place, as smalldeal does here.
    EXPECT_THAT(bus->texts(), ElementsAre("NextPlayer()", "QueueCardHotSeat(market, 2)", "QueueCardHotSeat(smalldeal, -1)"));
    // Rows that go out even off line reach a client that is not connected, and nothing else.
    bus->clear();
    zv::shout("NotifyRoll3D", 3, 4);
    zv::shout("NotifyRoll", 5);
    zv::shout("UpdateSlot", 1, "empty");
    // 100 ms covers about three frames of 33.3 ms, so a message put off to a later tick would show
    // up in the log too.
    advance(100);
    EXPECT_TRUE(bus->heard.empty());
    EXPECT_FALSE(live()->client().connected());
}

TEST_F(ConnectorTest, CleanupGameLeavesAFreshConnectorOffLine) {
    GameServerConnector* old = live();
    // Set on the old connector so that the false found on the fresh one proves the state was not
    // carried over.
    old->networkPlay = true;
    zv::shout("CleanupGame");
    GameServerConnector* fresh = live();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->networkPlay);
    // Only the fresh one answers from now on.
    bus->clear();
    zv::shout("PreStart", 2);
    // The match is exact: if the old connector still listened, a second ServerGameStart would
    // break it.
    EXPECT_THAT(bus->texts(), ElementsAre("ServerGameStart()"));
}

namespace {
/// The screen flow's answer to a lost connection on the game screen: the game ends.
class GameScreenFlow : public zvObject {
    ZV_CLASS(GameScreenFlow, zvObject)
public:
    // Shouts CleanupGame from within the alert, so the connector is replaced while its own
    // handleServerEvent is still running. That is the situation the next test needs.
    void onFlowAlert(const std::string& word) {
        if (word == "LostConnection") shout(ZV_MSG("CleanupGame"));
    }
};
}  // namespace
ZV_REGISTER(GameScreenFlow, "tests.network", zv::IListener)
void GameScreenFlow::bind(zv::Binder<GameScreenFlow>& b) { b.ZV_METHOD(GameScreenFlow, onFlowAlert); }

TEST_F(ConnectorTest, AConnectorReleasedByOneEventTakesNoFurtherOnes) {
    zvApp::create<GameScreenFlow>();
    GameServerConnector* old = live();
    zvp::ServerEvent lost;
    lost.type = zvp::ServerEvent::Type::ConnectionLost;
    // The reason matters: "kick" brings a notice to the user, while "manual" and "unknown" don't,
    // as the event table further down shows. With either of those there would be nothing to order
    // after CleanupGame.
    lost.message = "kick";
    old->handleServerEvent(lost);
    ASSERT_NE(live(), old);
    // The notice comes after the game ended; the old connector's later news goes nowhere.
    EXPECT_THAT(bus->texts({"FlowAlert", "CleanupGame", "ShowNotification"}),
                ElementsAre("FlowAlert(LostConnection)", "CleanupGame()", "ShowNotification(connectionLost)"));
    bus->clear();
    // The same command goes first to the released connector and then to the live one. The second
    // half shows that the command itself is good, so the silence before it comes from the release.
    old->handleServerEvent(command("serverStartGame", ServerObject(), zvp::ServerEvent::kServerSender));
    EXPECT_TRUE(bus->heard.empty());
    live()->handleServerEvent(command("serverStartGame", ServerObject(), zvp::ServerEvent::kServerSender));
    EXPECT_THAT(bus->texts(), ElementsAre("ServerGameStart()"));
}

TEST_F(ConnectorTest, GoingToTheBackgroundEndsOnlyANetworkGameAndTheUserIsToldOnReturn) {
    zvp::Stage& stage = tnScene::stage();
    // A round trip to the background without network play comes first, as the control: no message
    // and no alert may come of it.
    stage.setActive(false);
    stage.setActive(true);
    EXPECT_TRUE(bus->heard.empty());
    EXPECT_TRUE(alerts.empty());

    // Network play on (the settings file is missing here, so nothing connects).
    zv::shout("Connect");
    // 40 ms is a little more than one frame at 30 per second, enough for the connector to try its
    // settings file and log the failure. Network play stays on in spite of that failure, and this
    // is what the rest of the test builds on.
    advance(40);
    EXPECT_TRUE(logged("Config load failure!!!"));
    GameServerConnector* before = live();
    ASSERT_TRUE(before->networkPlay);
    stage.setActive(false);
    EXPECT_THAT(bus->texts({"CleanupGame", "ConnectionLostBackground"}),
                ElementsAre("CleanupGame()", "ConnectionLostBackground()"));
    // The connector that noticed the background is gone by now. The note that the user must be
    // told is the static deactivated flag, which outlives the replacement; kept in the object, it
    // would be lost with it.
    EXPECT_NE(live(), before);
    EXPECT_TRUE(GameServerConnector::deactivated);
    // The alert waits for the return, when the user is there to see it.
    EXPECT_TRUE(alerts.empty());
    stage.setActive(true);
    ASSERT_EQ(alerts.size(), 1u);
    // The words come from the vocab that the fixture sets up: the title is copy2 of
    // lobbyconnectionlost, the message is its copy1, and the button is the copy of ok.
    EXPECT_EQ(alerts[0].title, "Connection lost");
    EXPECT_EQ(alerts[0].message, "The connection to the game was lost.");
    EXPECT_EQ(alerts[0].button, "OK");
    EXPECT_TRUE(logged("tell the user what happened here"));
    // Told once.
    stage.setActive(false);
    // The fresh connector has network play off, so this second round trip ends no game and the
    // count stays at 1.
    stage.setActive(true);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(ConnectorTest, TheClientsEventsBecomeTheLobbysMessages) {
    struct Case {
        const char* what;
        zvp::ServerEvent event;
        std::vector<std::string> heard;
        const char* logged = nullptr;
    };
    // The same room and user go into each event whatever its type. The expected texts thus show
    // which parts the connector picks out: the whole room for RoomAdded, its name alone for
    // RoomRemoved, the user for UserExitRoom.
    auto event = [](E type, const char* message = "", int32_t code = 0) {
        zvp::ServerEvent e;
        e.type = type;
        e.message = message;
        e.code = code;
        e.room = zvp::ServerRoom{7, "Den{{0.1.17}}", 2, 4, true, true};
        e.user = zvp::ServerUser{12, "Obs12"};
        return e;
    };
    // The room's limit of 4 appears twice, as maxUsers and as capacity, and the name keeps its
    // {{0.1.17}} ending on the way to the lobby.
    const std::string room = "{name: Den{{0.1.17}}, id: 7, userCount: 2, maxUsers: 4, capacity: 4, isPasswordProtected: true}";
    // Join errors 20, 21 and 22 have an answer each, and 23 stands for a code without one, which
    // must pass in silence. In the chat row the recorder gives no reply to GetNameById, so the
    // line falls back to the name Player. The lost connections all raise the same FlowAlert, and
    // the reason decides whether a notice follows.
    const std::vector<Case> cases = {
        {"full", event(E::RoomJoinError, "room full", 20), {"ShowNotification(gameFull)"}},
        {"wrong password", event(E::RoomJoinError, "wrong password", 21), {"PasswordIncorrect()"}},
        {"missing", event(E::RoomJoinError, "room missing", 22), {"ShowNotification(gameMissing)"}},
        {"another code", event(E::RoomJoinError, "?", 23), {}},
        {"room added", event(E::RoomAdded), {"NetworkRoomAdded(" + room + ")"}},
        {"room removed", event(E::RoomRemoved), {"RemoveGameFromLobby(Den{{0.1.17}})"}},
        {"user count", event(E::UserCountChange), {"RoomCapacityUpdate(" + room + ")"}},
        {"name in use", event(E::RoomCreationError, "name in use"),
         {"ShowNotification(gameNameInUse)", "GameNameInUse()"}, "Room creation error"},
        {"a user left", event(E::UserExitRoom),
         {"LocalLogAction(A player left the game.)", "PlayerLeave({id: 12, name: Obs12})"}},
        {"chat of someone unknown", event(E::PublicMessage, "hello"), {"GetNameById(12)", "LogNetworkAction(Player: hello)"}},
        {"lost, asked for", event(E::ConnectionLost, "manual"), {"FlowAlert(LostConnection)"},
         "Connection was lost. Reason: manual"},
        {"lost, for no known reason", event(E::ConnectionLost, "unknown"), {"FlowAlert(LostConnection)"}},
        {"lost, thrown out", event(E::ConnectionLost, "kick"),
         {"FlowAlert(LostConnection)", "ShowNotification(connectionLost)"}},
        {"login refused", event(E::LoginError, "no such zone"), {}, "login failure"},
        {"no connection", event(E::Connection, "connect: Connection refused"), {},
         "Connection Failure: connect: Connection refused"},
        {"joined", event(E::RoomJoin), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus->clear();
        // Cleared for each row, so that a line logged by an earlier event can't satisfy this one.
        logLines.clear();
        live()->handleServerEvent(c.event);
        // Called without a filter, so a message the row doesn't list fails it, provided its name
        // is in the recorder's table. An empty list therefore means that none of those names was
        // heard.
        EXPECT_EQ(bus->texts(), c.heard);
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged)) << ::testing::PrintToString(logLines);
        }
    }
}

TEST_F(ConnectorTest, ServerCommandsBecomeBusMessagesOnlyFromTheirSenders) {
    // The game server's own sender number, -1 in the expected texts. User 7 stands for another
    // player's device, and the rows below switch between the two to show who may send what.
    const int32_t server = zvp::ServerEvent::kServerSender;
    const int32_t peer = 7;
    struct Case {
        const char* cmd;
        ServerObject params;
        int32_t sender;
        std::vector<std::string> heard;
    };
    ServerObject seat("PlayerSlot");
    seat.putText("slotStatus", "player").putInt("slotIndex", 2).putInt("playerId", peer);
    // A copy with two fields overwritten. Overwriting keeps a field's place, so slotStatus,
    // slotIndex and playerId come out in the same order for both seats.
    ServerObject seatB = seat;
    seatB.putInt("slotIndex", -1).putInt("playerId", 3);
    // The expected texts record the renaming between the wire and the turn engine: rollValue
    // becomes steps, dice1 becomes die1, newDream becomes dreamId, id becomes spaceId, and the
    // active prefix is dropped. The two occupants go in as slot 2, slot -1 and must come out as
    // slot -1, slot 2. In the refused rows the sender or a type is what differs: rollValue 3 from
    // user 7 is taken, while 3 from the server or 3.5 from user 7 is dropped.
    const std::vector<Case> cases = {
        {"logGameEvent", ServerObject().putText("eventText", "Bo rolled 4"), peer, {"LogNetworkAction(Bo rolled 4)"}},
        {"playerNameUpdate", ServerObject().putText("newName", "Bo").putInt("slotIndex", 1), peer,
         {"NetworkNameUpdate(Bo, 1)"}},
        {"lobbySlotUpdate", ServerObject().putText("slotStatus", "bot").putInt("slotIndex", 3), peer,
         {"NetworkSlotUpdate(bot, 3)"}},
        {"playerSlotPopulated", ServerObject().putText("slotStatus", "empty").putInt("slotIndex", 3), server,
         {"NetworkSlotUpdate(empty, 3)"}},
        {"playerReady", ServerObject().putInt("readyIndex", 2), peer, {"RegisterPlayerReady(2)"}},
        {"removeGame", ServerObject().putText("gameName", "Den{{0.1.17}}"), server, {"RemoveGameFromLobby(Den{{0.1.17}})"}},
        {"notifyUserJoining", ServerObject(), server, {"UserJoiningSetNotReady()"}},
        {"serverStartGame", ServerObject(), server, {"ServerGameStart()"}},
        {"addNewSlotData", ServerObject().putObject("PlayerSlot", seat), peer,
         {"ReceivedPlayerSlotData({slotStatus: player, slotIndex: 2, playerId: 7})"}},
        {"receiveCurrentGameOccupants", ServerObject().putObjectArray("playerArray", {seat, seatB}), server,
         {"ReceivedRoomPlayerSlotData([{slotStatus: player, slotIndex: -1, playerId: 3}, {slotStatus: player, "
          "slotIndex: 2, playerId: 7}], 0)"}},
        {"notifyGameJoinFailed", ServerObject(), server, {"ShowNotification(gameMissing)"}},
        // The turn's commands go to the turn engine with the sender and the engine's own names.
        {"applyRoll", ServerObject().putInt("rollValue", 3), peer, {"RemoteCommand(7, applyRoll, {steps: 3})"}},
        {"applyRoll3D", ServerObject().putInt("dice1", 2).putInt("dice2", 5).putInt("dice3", 0), peer,
         {"RemoteCommand(7, applyRoll3D, {die1: 2, die2: 5, die3: 0})"}},
        {"updateActivePlayer",
         ServerObject()
             .putFloat("activePassiveIncome", 1250.5)
             .putFloat("activeTotalExpenses", 3000)
             .putFloat("activeBankruptCount", -2)
             .putFloat("activeDownsizeCount", 1),
         peer,
         {"RemoteCommand(7, updateActivePlayer, {passiveIncome: 1250.5, totalExpenses: 3000, bankruptCount: -2, "
          "downsizeCount: 1})"}},
        {"removeFromRatRace", ServerObject(), peer, {"RemoteCommand(7, removeFromRatRace, {})"}},
        {"endGame", ServerObject().putBool("dreamWin", true), peer, {"RemoteCommand(7, endGame, {dreamWin: true})"}},
        {"nextTurn", ServerObject(), peer, {"RemoteCommand(7, nextTurn, {})"}},
        {"playerDreamUpdate", ServerObject().putInt("newDream", 2), peer,
         {"RemoteCommand(7, playerDreamUpdate, {dreamId: 2})"}},
        {"markInvestmentPurchased", ServerObject().putInt("id", 14), peer,
         {"RemoteCommand(7, markInvestmentPurchased, {spaceId: 14})"}},
        {"dreamCountChange", ServerObject().putText("dream", "yacht").putInt("playerId", 2).putInt("multiplier", 3), peer,
         {"RemoteCommand(7, dreamCountChange, {dream: yacht, playerId: 2, multiplier: 3})"}},
        {"notifyHostSelected", ServerObject().putInt("hostId", 5), server,
         {"RemoteCommand(-1, notifyHostSelected, {hostId: 5})"}},
        // Refused: the server's commands from a user, a user's from the server, wrong types, the
        // start's echo and names of no command.
        {"serverStartGame", ServerObject(), peer, {}},
        {"notifyGameJoined", ServerObject(), peer, {}},
        {"logGameEvent", ServerObject().putText("eventText", "x"), server, {}},
        {"applyRoll", ServerObject().putInt("rollValue", 3), server, {}},
        {"applyRoll", ServerObject().putFloat("rollValue", 3.5), peer, {}},
        {"playerReady", ServerObject().putText("readyIndex", "2"), peer, {}},
        {"addNewSlotData", ServerObject().putObject("PlayerSlot", ServerObject()), peer, {}},
        {"prestartGame", ServerObject().putInt("userCount", 2), peer, {}},
        {"takeAllTheCash", ServerObject(), peer, {}},
        // Cards only from the device that decides the turn: with no game, nobody does.
        {"spectateCard", ServerObject().putText("cardType", "market").putInt("cardID", 1), peer, {}},
        {"queueCard", ServerObject().putText("cardType", "market").putInt("cardID", 1), peer, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " from " + std::to_string(c.sender));
        bus->clear();
        // live() is asked again for each row, so a row whose command replaced the connector
        // wouldn't leave the next one talking to the old one.
        live()->handleServerEvent(command(c.cmd, c.params, c.sender));
        EXPECT_EQ(bus->texts(), c.heard);
    }
    // The loop clears the bus but not the log, so the lines from all rows are still here to be
    // searched. They tell the causes of silence apart: wrong sender, wrong type, unknown command
    // and not the deciding device.
    EXPECT_TRUE(logged("[GameServerConnector] dropped serverStartGame from 7 : not the game server"));
    EXPECT_TRUE(logged("[GameServerConnector] dropped applyRoll from 7 : needs rollValue as int"));
    EXPECT_TRUE(logged("[GameServerConnector] ignored the server command takeAllTheCash"));
    EXPECT_TRUE(logged("[GameServerConnector] dropped spectateCard from 7 : not the deciding device"));
    bus->clear();
    // The server's log command ends in the log, so it is looked for there and not on the bus.
    live()->handleServerEvent(command("log", ServerObject().putText("message", "refused: not the host"), server));
    EXPECT_TRUE(logged("refused: not the host"));
}

TEST_F(ConnectorTest, TheStartOfAnOnlineGameSetsTheGameIdFirstAndRefusesABadOne) {
    ServerObject players;
    // The players are keyed by their id written as text. Both that key and the record under it
    // reach the turn engine unchanged, where the list is called players instead of playerList.
    players.putObject("7", ServerObject().putText("name", "Bo").putFloat("cash", 1640));
    const std::string id = zvp::newUuid();
    live()->handleServerEvent(command(
        "startGame", ServerObject().putObject("playerList", players).putText("gameSessionID", id), 7));
    EXPECT_EQ(Report::gameSessionID, id);
    // The screen alert goes out before the turn engine is asked. That order is why a refusal by
    // the engine, tried at the end of this test, needs a second alert to leave the screen again.
    EXPECT_THAT(bus->texts(), ElementsAre("FlowAlert(beginOnlineGame)",
                                          "RemoteCommand(7, startGame, {players: {7: {name: Bo, cash: 1640}}})"));
    struct Case {
        const char* what;
        std::string id;
    };
    // Each id comes close in its own way. The first has the right length and dashes but small
    // letters. Both the run of A and the path are exactly 36 characters long, so a check of length
    // alone would let them in.
    for (const Case& c : {Case{"lower case", "0b7e3f2a-1c2d-4e5f-8a9b-0c1d2e3f4a5b"}, Case{"short", "ABC"},
                          Case{"no dashes", std::string(36, 'A')}, Case{"a path", "../../../etc/passwd-0000-0000-000000"}}) {
        SCOPED_TRACE(c.what);
        bus->clear();
        live()->handleServerEvent(command(
            "startGame", ServerObject().putObject("playerList", players).putText("gameSessionID", c.id), 7));
        EXPECT_TRUE(bus->heard.empty());
        // The id of the running game must survive the attempt: a refused start changes nothing and
        // puts nothing on the bus.
        EXPECT_EQ(Report::gameSessionID, id);
    }
    EXPECT_TRUE(logged("refused startGame from 7 : the game id is not of the form 8-4-4-4-12"));
    // Players the turn engine refuses: the game that was shown is left again.
    bus->remoteReply = zv::Value(false);
    bus->clear();
    // A new, well-formed id gets this start past the id check, so the refusal can only come from
    // the recorder's false reply to RemoteCommand. The first alert has gone out by then, and
    // LostConnection follows to undo it.
    live()->handleServerEvent(command(
        "startGame", ServerObject().putObject("playerList", players).putText("gameSessionID", zvp::newUuid()), 7));
    EXPECT_THAT(bus->texts({"FlowAlert"}), ElementsAre("FlowAlert(beginOnlineGame)", "FlowAlert(LostConnection)"));
}
