/*
 * Joins the game's message bus to the multiplayer server. Outgoing, bus handlers pack their
 * arguments into a ServerObject and send it under a command name; incoming, tick polls the client,
 * handleServerEvent sorts its events, and serverCommand checks relayed commands against a table
 * before they reach the bus. networkPlay tells online from hot-seat play, where several handlers
 * answer on the local bus instead, so the rest of the game uses the same messages in both. After a
 * game the connector is released and a new one created, and ticking_ keeps the old one from acting
 * on late events.
 */
#include "network/GameServerConnector.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/DataLoader.h"
#include "app/Report.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/GameSessionOnline.h"
#include "models/Player.h"
#include "network/ServerValues.h"
#include "platform/NativeAlert.h"
#include "platform/display/Stage.h"
#include "platform/Uuid.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"

ZV_REGISTER(GameServerConnector, "network", zv::ISingleton)
void GameServerConnector::bind(zv::Binder<GameServerConnector>& b) {
    b.ZV_METHOD(GameServerConnector, onCreate)
        .ZV_METHOD(GameServerConnector, onRelease)
        .method<&GameServerConnector::onConnect>("Connect")
        .ZV_METHOD(GameServerConnector, onConnect)
        .ZV_METHOD(GameServerConnector, onDisconnect)
        .ZV_METHOD(GameServerConnector, onKillConnection)
        .ZV_METHOD(GameServerConnector, onCleanupGame)
        .ZV_METHOD(GameServerConnector, onRefreshGameList)
        .ZV_METHOD(GameServerConnector, onCreateGame)
        .ZV_METHOD(GameServerConnector, onAttemptJoin)
        .ZV_METHOD(GameServerConnector, onExitGameLobby)
        .ZV_METHOD(GameServerConnector, onSendPublicMessage)
        .ZV_METHOD(GameServerConnector, onUpdateSlot)
        .ZV_METHOD(GameServerConnector, onUpdatePlayerName)
        .ZV_METHOD(GameServerConnector, onDreamUpdated)
        .ZV_METHOD(GameServerConnector, onUpdateDreamCount)
        .ZV_METHOD(GameServerConnector, onPlayerReady)
        .ZV_METHOD(GameServerConnector, onLogAction)
        .ZV_METHOD(GameServerConnector, onMarkInvestmentPurchased)
        .ZV_METHOD(GameServerConnector, onNotifyRoll3D)
        .ZV_METHOD(GameServerConnector, onNotifyRoll)
        .ZV_METHOD(GameServerConnector, onPlayerExitRatRace)
        .ZV_METHOD(GameServerConnector, onAddMyLobbyPlayerData)
        .ZV_METHOD(GameServerConnector, onUpdateActivePlayerStats)
        .ZV_METHOD(GameServerConnector, onBroadcastGameOver)
        .ZV_METHOD(GameServerConnector, onSpectateCard)
        .ZV_METHOD(GameServerConnector, onSendQueueCard)
        .ZV_METHOD(GameServerConnector, onPreStart)
        .ZV_METHOD(GameServerConnector, onPartyCreated)
        .ZV_METHOD(GameServerConnector, onRequestNextPlayer);
}

// Static because it must outlive the instance: the connector that sets it on going to the
// background has just been replaced, and its successor reads it on return.
bool GameServerConnector::deactivated = false;

namespace {
// A static keeps its value across a framework reset, so the hook clears it; otherwise an old loss
// could be announced in a fresh run.
[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook([] { GameServerConnector::deactivated = false; });

using T = zvp::ServerType;
using Connector = GameServerConnector;
constexpr int32_t kServerSender = zvp::ServerEvent::kServerSender;
constexpr const char* kTag = "[GameServerConnector]";

/// Who may send a server command.
enum class From {
    Server,   // the server itself
    Member,   // any other user of the room (the server relays only room members)
    Decider,  // the device that decides the active player's turn
    Turn,     // checked by the turn engine, which gets the command through RemoteCommand
};

// In a plain row the order of the fields is the order of the bus arguments, so moving one changes
// what the listeners receive. Turn rows go by name and do not depend on it.
struct Field {
    const char* key;
    zvp::ServerType type;
    /// The turn engine's name for it (Turn rows); the bus argument's position otherwise.
    const char* as = nullptr;
    bool optional = false;
};

// A row ends in one of three ways, tried in this order: its handler, the turn engine for Turn
// rows, or its bus message. A row with none of them is checked and then does nothing.
struct Command {
    const char* name;
    From from;
    /// The bus message of a plain row; none for rows with a handler or turn rows.
    const char* message;
    std::vector<Field> fields;
    void (Connector::*handler)(const zvp::ServerObject&, int32_t) = nullptr;
};

// Who may send is part of a row's meaning: playerSlotPopulated and lobbySlotUpdate both end in
// NetworkSlotUpdate, but the first is taken only from the server and the second only from a user.
// A command not listed here is ignored, so a new one needs a row.
const std::vector<Command>& commands() {
    static const std::vector<Command> kCommands = {
        {"log", From::Server, nullptr, {{"message", T::Text}}, &Connector::commandLog},
        {"spectateCard", From::Decider, "ShowSpectateCard", {{"cardType", T::Text}, {"cardID", T::Int}}},
        {"queueCard", From::Decider, "QueueCard", {{"cardType", T::Text}, {"cardID", T::Int}}},
        {"logGameEvent", From::Member, "LogNetworkAction", {{"eventText", T::Text}}},
        {"playerNameUpdate", From::Member, "NetworkNameUpdate", {{"newName", T::Text}, {"slotIndex", T::Int}}},
        {"playerDreamUpdate", From::Turn, nullptr, {{"newDream", T::Int, "dreamId"}}},
        {"applyRoll3D",
         From::Turn,
         nullptr,
         {{"dice1", T::Int, "die1"}, {"dice2", T::Int, "die2"}, {"dice3", T::Int, "die3"}}},
        {"applyRoll", From::Turn, nullptr, {{"rollValue", T::Int, "steps"}}},
        {"updateActivePlayer",
         From::Turn,
         nullptr,
         {{"activePassiveIncome", T::Float, "passiveIncome"},
          {"activeTotalExpenses", T::Float, "totalExpenses"},
          {"activeBankruptCount", T::Float, "bankruptCount"},
          {"activeDownsizeCount", T::Float, "downsizeCount"}}},
        {"playerSlotPopulated", From::Server, "NetworkSlotUpdate", {{"slotStatus", T::Text}, {"slotIndex", T::Int}}},
        {"lobbySlotUpdate", From::Member, "NetworkSlotUpdate", {{"slotStatus", T::Text}, {"slotIndex", T::Int}}},
        {"removeFromRatRace", From::Turn, nullptr, {}},
        {"markInvestmentPurchased", From::Turn, nullptr, {{"id", T::Int, "spaceId"}}},
        {"dreamCountChange",
         From::Turn,
         nullptr,
         {{"dream", T::Text, "dream"}, {"playerId", T::Int, "playerId"}, {"multiplier", T::Int, "multiplier"}}},
        {"removeGame", From::Server, "RemoveGameFromLobby", {{"gameName", T::Text}}},
        {"playerReady", From::Member, "RegisterPlayerReady", {{"readyIndex", T::Int}}},
        {"endGame", From::Turn, nullptr, {{"dreamWin", T::Bool, "dreamWin"}}},
        {"nextTurn", From::Turn, nullptr, {}},
        {"startGame",
         From::Member,
         nullptr,
         {{"playerList", T::Object}, {"gameSessionID", T::Text}},
         &Connector::commandStartGame},
        {"foundUnstartedGames",
         From::Server,
         nullptr,
         {{"gameIds", T::IntArray}, {"passwordGameIds", T::IntArray}},
         &Connector::commandFoundUnstartedGames},
        {"solicitNewHost", From::Server, nullptr, {}, &Connector::commandSolicitNewHost},
        {"receiveCurrentGameOccupants",
         From::Server,
         nullptr,
         {{"playerArray", T::ObjectArray}},
         &Connector::commandOccupants},
        {"addNewSlotData", From::Member, nullptr, {{"PlayerSlot", T::Object}}, &Connector::commandNewSlotData},
        {"notifyHostSelected",
         From::Server,
         nullptr,
         {{"hostId", T::Int, "hostId", true}},
         &Connector::commandHostSelected},
        {"notifyGameJoined", From::Server, nullptr, {}, &Connector::commandGameJoined},
        {"notifyGameJoinFailed", From::Server, nullptr, {}, &Connector::commandGameJoinFailed},
        {"notifyUserJoining", From::Server, "UserJoiningSetNotReady", {}},
        {"serverStartGame", From::Server, "ServerGameStart", {}},
        // The echo of the host's own start: the start itself comes as serverStartGame.
        {"prestartGame", From::Member, nullptr, {{"userCount", T::Int}}, nullptr},
    };
    return kCommands;
}

// Arrays are tested through their getters, where null means unfit; the other types must match
// exactly, so an Int does not pass for a Float. argument() and the command handlers rely on this
// check.
bool fits(const zvp::ServerObject& p, const Field& f) {
    switch (f.type) {
        case T::IntArray: return p.getIntArray(f.key) != nullptr;
        case T::ObjectArray: return p.getObjectArray(f.key) != nullptr;
        default: return p.typeOf(f.key) == f.type;
    }
}

/// A field as a bus argument.
zv::Value argument(const zvp::ServerObject& p, const Field& f) {
    // The getters are dereferenced unchecked, so a field must have passed fits() first.
    switch (f.type) {
        case T::Text: return zv::Value(*p.getText(f.key));
        case T::Int: return zv::Value(*p.getInt(f.key));
        case T::Float: return zv::Value(*p.getFloat(f.key));
        case T::Bool: return zv::Value(*p.getBool(f.key));
        case T::Object: return ServerValues::toValue(*p.getObject(f.key));
        case T::IntArray: {
            zv::List l;
            for (int32_t i : *p.getIntArray(f.key)) l.push(zv::Value(i));
            return zv::Value(l);
        }
        case T::ObjectArray: {
            zv::List l;
            for (const auto& o : *p.getObjectArray(f.key)) l.push(ServerValues::toValue(o));
            return zv::Value(l);
        }
    }
    return {};
}

std::string epochMs() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return std::to_string(ms.count());
}

// Gives a missing or non-numeric argument a fixed value, so the field still travels as the Int
// that the receiver's row demands. Callers use -1 for ids and 0 for dice.
int32_t orDefault(const zv::Value& v, int32_t d) { return v.isNumber() ? v.toInt() : d; }
}  // namespace

// ---- life

void GameServerConnector::onCreate() {
    // A new connector starts in local play; only Connect() switches it to online play.
    networkPlay = false;
    // Seats travel as objects of their class.
    zvp::ServerObject::registerClass("PlayerSlot");
    client_ = std::make_unique<zvp::ServerClient>(false);
    // The listener holds a bare this, which is why handleServerEvent checks ticking_ before it
    // does anything.
    client_->setListener([this](const zvp::ServerEvent& e) { handleServerEvent(e); });
    client_->setLogger([](const std::string& line) { zv::log(line); });
    // onRelease must pass the same pair of function and pointer to take this entry out again.
    zvTime::addUpdate({&GameServerConnector::tick, this});
    ticking_ = true;
    activityListener_ = tnScene::stage().addActivityListener([this](bool active) { onAppActive(active); });
}

// Each registration is undone only if its mark is set, so a second call does nothing. client_ is
// left in place, because the release may come from a listener running inside client_->poll(),
// which still has to return.
void GameServerConnector::onRelease() {
    if (ticking_) zvTime::removeUpdate({&GameServerConnector::tick, this});
    ticking_ = false;
    if (activityListener_) tnScene::stage().removeActivityListener(activityListener_);
    activityListener_ = 0;
}

void GameServerConnector::tick(void* self) {
    // A tick already under way may still reach a connector released during it: that one is done.
    auto* c = static_cast<GameServerConnector*>(self);
    if (c->ticking_) c->poll();
}

void GameServerConnector::poll() {
    if (client_) client_->poll();
}

// Gives 0 before login. That is never taken for a room user, as serverCommand accepts only ids
// above 0 from users.
int32_t GameServerConnector::ownId() const {
    const auto me = client_ ? client_->mySelf() : std::nullopt;
    return me ? me->id : 0;
}

// ---- connection, rooms and lobby

void GameServerConnector::Connect() {
    // Set before anything has connected, so the handlers already behave as online while the
    // connection is being made. The rest follows by events: Connection logs in, and Login asks for
    // the list of games.
    networkPlay = true;
    client_->loadConfig(DataLoader::path + kConfigFile);
}

void GameServerConnector::onDisconnect() {
    // Cleared first, so that whatever the disconnect sets off already finds local play and the
    // guarded handlers send nothing.
    networkPlay = false;
    client_->disconnect();
}

void GameServerConnector::onKillConnection() { client_->killConnection(); }

// The order matters: the connection is closed while this instance still owns it, and the old
// singleton is released before its successor is created. The new connector starts with networkPlay
// false and a new client, so nothing of the ended game carries over.
void GameServerConnector::onCleanupGame() {
    onDisconnect();
    release();
    zvApp::create<GameServerConnector>();
}

void GameServerConnector::onRefreshGameList() { client_->sendExtensionRequest("findUnstartedGames", {}); }

void GameServerConnector::onCreateGame(const std::string& name, const std::string& password, int32_t seats) {
    zvp::RoomSettings s;
    // The version becomes part of the room's name: a game called Friday is created as
    // Friday{{version}}. The same title under two versions therefore gives two different room
    // names.
    s.name = name + "{{" + ZV_VERSION + "}}";
    s.password = password;
    s.maxUsers = seats;
    s.isGame = true;
    s.maxVariables = 6;
    s.joinAtOnce = true;
    client_->createRoom(s);
}

void GameServerConnector::onAttemptJoin(const std::string& roomName, const std::string& password) {
    client_->joinRoom(roomName, password);
}

void GameServerConnector::onExitGameLobby() {
    if (const auto room = client_->lastJoinedRoom()) client_->leaveRoom(room->id);
}

void GameServerConnector::onSendPublicMessage(const std::string& text) { client_->sendPublicMessage(text); }

// ---- relayed to the other devices

void GameServerConnector::request(const char* mode, const char* type, zvp::ServerObject fields) {
    fields.putText("commandType", type);
    client_->sendExtensionRequest(mode, fields);
}

void GameServerConnector::onUpdateSlot(int32_t seat, const std::string& status) {
    broadcast("lobbySlotUpdate", zvp::ServerObject().putText("slotStatus", status).putInt("slotIndex", seat));
}

void GameServerConnector::onUpdatePlayerName(const std::string& name, int32_t seat) {
    if (!networkPlay) return;
    broadcast("playerNameUpdate", zvp::ServerObject().putText("newName", name).putInt("slotIndex", seat));
}

void GameServerConnector::onDreamUpdated(Player* player, bool isLocal) {
    // Only a local choice is sent on. Sending one that came from another device would make the
    // devices answer each other.
    if (!networkPlay || !isLocal || !player) return;
    broadcast("playerDreamUpdate", zvp::ServerObject().putInt("newDream", player->dreamId()));
}

void GameServerConnector::onUpdateDreamCount(const std::string& dream, int32_t multiplier, bool isLocal,
                                             zv::Value playerId) {
    if (!networkPlay || !isLocal) return;
    // The raised player and the new multiplier go along, so each device raises that player alone.
    broadcast("dreamCountChange", zvp::ServerObject()
                                      .putText("dream", dream)
                                      .putInt("playerId", orDefault(playerId, -1))
                                      .putInt("multiplier", multiplier));
}

void GameServerConnector::onPlayerReady(int32_t seat) {
    broadcast("playerReady", zvp::ServerObject().putInt("readyIndex", seat));
}

void GameServerConnector::onLogAction(const std::string& text) {
    if (!networkPlay) return;
    broadcast("logGameEvent", zvp::ServerObject().putText("eventText", text));
}

void GameServerConnector::onMarkInvestmentPurchased(int32_t id) {
    if (!networkPlay) return;
    broadcast("markInvestmentPurchased", zvp::ServerObject().putInt("id", id));
}

// The applyRoll3D row demands three Ints, so a die that was not thrown travels as 0: a roll of 4
// and 2 is sent as 4, 2, 0.
void GameServerConnector::onNotifyRoll3D(zv::Value dice1, zv::Value dice2, zv::Value dice3) {
    broadcast("applyRoll3D", zvp::ServerObject()
                                 .putInt("dice1", orDefault(dice1, 0))
                                 .putInt("dice2", orDefault(dice2, 0))
                                 .putInt("dice3", orDefault(dice3, 0)));
}

void GameServerConnector::onNotifyRoll(int32_t steps) {
    broadcast("applyRoll", zvp::ServerObject().putInt("rollValue", steps));
}

void GameServerConnector::onPlayerExitRatRace() { broadcast("removeFromRatRace", {}); }

void GameServerConnector::onAddMyLobbyPlayerData(zv::Value seat) {
    broadcast("addNewSlotData", zvp::ServerObject().putObject("NewPlayerSlot", ServerValues::seat(seat)));
}

void GameServerConnector::onUpdateActivePlayerStats(double passiveIncome, double totalExpenses, double bankruptCount,
                                                    double downsizeCount) {
    if (!networkPlay) return;
    // The two counts are sent as floats as well, because the updateActivePlayer row demands Float
    // for all four fields and would drop an Int.
    broadcast("updateActivePlayer", zvp::ServerObject()
                                        .putFloat("activePassiveIncome", passiveIncome)
                                        .putFloat("activeTotalExpenses", totalExpenses)
                                        .putFloat("activeBankruptCount", bankruptCount)
                                        .putFloat("activeDownsizeCount", downsizeCount));
}

void GameServerConnector::onBroadcastGameOver(bool dreamWin) {
    broadcast("endGame", zvp::ServerObject().putBool("dreamWin", dreamWin));
}

void GameServerConnector::onSpectateCard(const std::string& cardType, zv::Value cardID) {
    if (!networkPlay) return;
    broadcast("spectateCard", zvp::ServerObject().putText("cardType", cardType).putInt("cardID", orDefault(cardID, -1)));
}

void GameServerConnector::onSendQueueCard(const std::string& cardType, zv::Value cardID) {
    // In hot-seat play there is no other device, so the card goes straight back to the local bus
    // under a message of its own.
    if (!networkPlay) {
        shout(ZV_MSG("QueueCardHotSeat"), cardType, orDefault(cardID, -1));
        return;
    }
    broadcast("queueCard", zvp::ServerObject().putText("cardType", cardType).putInt("cardID", orDefault(cardID, -1)));
}

void GameServerConnector::onPreStart(int32_t userCount) {
    // Local play starts at once. Online the same ServerGameStart message is shouted only when the
    // server sends serverStartGame, so both kinds of game go on from the same point.
    if (!networkPlay) {
        shout(ZV_MSG("ServerGameStart"));
        return;
    }
    announce("prestartGame", zvp::ServerObject().putInt("userCount", userCount));
}

void GameServerConnector::onPartyCreated(zv::List players) {
    // A local game needs no exchange of players: the session is reported and play begins. Online,
    // the players are packed and sent as startGame, which commandStartGame takes up on the
    // receiving side.
    if (!networkPlay) {
        Report::newGameSession();
        shout(ZV_MSG("FlowAlert"), "beginLocalGame");
        shout(ZV_MSG("BeginGame"), false);
        return;
    }
    zvp::ServerObject list;
    for (const zv::Value& v : players.items()) {
        auto* p = v.as<Player>();
        if (!p) continue;
        const std::string id = zv::numberToString(p->remoteId());
        // The list holds one record per key, so a bot adds its name to the remote id: a human with
        // id 7 gets the key 7, a bot with the same id gets 7:Name. Without the name they would
        // overwrite each other.
        const std::string key = p->isAIPlayer() ? id + ":" + p->playerName() : id;
        zvp::ServerObject record;
        std::string error;
        // One player who cannot be packed stops the whole start, since the devices would otherwise
        // begin with different sets of players.
        if (!ServerValues::toObject(p->blob(), record, error)) {
            log(kTag, "player", key, "cannot travel:", error);
            return;
        }
        list.putObject(key, std::move(record));
    }
    // Each start gets a new id, which the receivers hand to Report::joinGameSession; they refuse
    // the start if it does not have the expected form.
    announce("startGame", zvp::ServerObject().putObject("playerList", std::move(list)).putText("gameSessionID", zvp::newUuid()));
}

// The middle of the hand-over begun in TurnOrder::passTurn. Locally NextPlayer follows at once;
// online nextTurn goes out, and on the receiving side the turn engine gets it as a RemoteCommand.
void GameServerConnector::onRequestNextPlayer() {
    if (!networkPlay) {
        shout(ZV_MSG("NextPlayer"));
        return;
    }
    announce("nextTurn", {});
}

// ---- the client's events

void GameServerConnector::handleServerEvent(const zvp::ServerEvent& e) {
    using E = zvp::ServerEvent::Type;
    // Released on CleanupGame (perhaps by the event before this one): its client's news is old.
    if (!ticking_) return;
    switch (e.type) {
        case E::ConfigLoaded:
            log("Config load success!");
            log("Server settings: " + client_->config().ip + ":" + std::to_string(client_->config().port));
            break;
        case E::ConfigLoadFailure:
            log("Config load failure!!!");
            log(kTag, e.message);
            break;
        case E::Connection:
            if (!e.success) {
                log("Connection Failure: " + e.message);
                break;
            }
            log("Connection Success!");
            // Every login is its own user on the server, whatever its name.
            client_->login("Obs" + epochMs(), "", client_->config().zone);
            break;
        case E::Login:
            // The local user's id is made known before the game list is requested, so it is in
            // place when rooms and seats arrive.
            shout(ZV_MSG("SetLocalUser"), e.user.id);
            onRefreshGameList();
            break;
        case E::LoginError: log("login failure"); break;
        case E::RoomJoin: break;
        case E::RoomJoinError:
            // Only these three codes lead to a message; another code leaves the lobby as it is.
            if (e.code == 20) shout(ZV_MSG("ShowNotification"), "gameFull");
            else if (e.code == 21) shout(ZV_MSG("PasswordIncorrect"));
            else if (e.code == 22) shout(ZV_MSG("ShowNotification"), "gameMissing");
            break;
        case E::RoomAdded: shout(ZV_MSG("NetworkRoomAdded"), ServerValues::room(e.room)); break;
        case E::RoomRemoved: shout(ZV_MSG("RemoveGameFromLobby"), e.room.name); break;
        case E::UserCountChange: shout(ZV_MSG("RoomCapacityUpdate"), ServerValues::room(e.room)); break;
        case E::RoomCreationError:
            log("Room creation error");
            shout(ZV_MSG("ShowNotification"), "gameNameInUse");
            shout(ZV_MSG("GameNameInUse"));
            break;
        case E::UserEnterRoom: break;
        case E::UserExitRoom:
            // Shouted as LocalLogAction, not LogAction, which this class would send on to the
            // others. Every device still in the room gets its own exit event, so a relayed line
            // would appear more than once.
            shout(ZV_MSG("LocalLogAction"), Vocab::copy("playerleft", "copy"));
            shout(ZV_MSG("PlayerLeave"), ServerValues::user(e.user));
            break;
        case E::PublicMessage: {
            // The shout returns its listeners' answers, and the first one is used if it is text.
            // With no listener, or an answer of another kind, the chat line begins with Player.
            const zv::Values names = shout(ZV_MSG("GetNameById"), e.user.id);
            const std::string name = !names.empty() && names[0].isText() ? names[0].text() : "Player";
            shout(ZV_MSG("LogNetworkAction"), name + ": " + e.message);
            break;
        }
        case E::ExtensionResponse: serverCommand(e.command, e.params, e.sender); break;
        case E::ConnectionLost:
            log("Connection was lost. Reason: " + e.message);
            // The game ends and the party set-up shows before the notice reaches its banner.
            shout(ZV_MSG("FlowAlert"), "LostConnection");
            // The flow is told of each loss, but these two reasons show no notice.
            if (e.message != "unknown" && e.message != "manual") shout(ZV_MSG("ShowNotification"), "connectionLost");
            break;
    }
}

// Works in fixed steps: find the row, check the sender, check the fields, then dispatch. Nothing
// reaches a handler or the bus before all checks have passed, so the code behind them can read its
// fields directly. A command that fails is logged and dropped whole.
void GameServerConnector::serverCommand(const std::string& cmd, const zvp::ServerObject& params, int32_t sender) {
    const auto& table = commands();
    const auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return cmd == c.name; });
    if (it == table.end()) {
        // The name comes from the network, so only its first 40 characters go into the log.
        log(kTag, "ignored the server command", cmd.substr(0, 40));
        return;
    }
    bool allowed = false;
    const char* who = "";
    switch (it->from) {
        case From::Server:
            allowed = sender == kServerSender;
            who = "not the game server";
            break;
        case From::Member:
        case From::Turn:
            // For both kinds the sender must be a user with an id above 0. That is the whole test
            // for a Member row; for a Turn row the turn engine still judges whether this user may
            // do it now.
            allowed = sender != kServerSender && sender > 0;
            who = "not a user of the room";
            break;
        case From::Decider: {
            // Who decides the turn is known only to a running online session. Without one the
            // command is dropped.
            auto* session = static_cast<GameSession*>(zvFactory::singletonOf(GameSession::staticClass()));
            allowed = session && session->online() && session->online()->isDecidingDevice(sender);
            who = "not the deciding device";
            break;
        }
    }
    if (!allowed) {
        log(kTag, "dropped", cmd, "from", sender, ":", who);
        return;
    }
    for (const Field& f : it->fields) {
        // Optional means the field may be absent, not that it may have another type:
        // notifyHostSelected passes without hostId, but is dropped when hostId comes as text.
        if (!fits(params, f) && !(f.optional && !params.has(f.key))) {
            log(kTag, "dropped", cmd, "from", sender, ": needs", f.key, "as", zvp::serverTypeName(f.type));
            return;
        }
    }
    if (it->handler) return (this->*(it->handler))(params, sender);
    if (it->from == From::Turn) {
        // Fields are renamed to the turn engine's terms, and absent optional ones are left out.
        // applyRoll with rollValue 5 from user 7 becomes RemoteCommand(7, "applyRoll", {steps:
        // 5}).
        zv::Record p;
        for (const Field& f : it->fields)
            if (params.has(f.key)) p.set(f.as, argument(params, f));
        shout(ZV_MSG("RemoteCommand"), sender, cmd, zv::Value(p));
        return;
    }
    // Reached by prestartGame, which is known and checked but needs no action.
    if (!it->message) return;
    zv::Values args;
    // Arguments follow the row's order, not the order in which they were sent: lobbySlotUpdate
    // gives NetworkSlotUpdate(slotStatus, slotIndex).
    for (const Field& f : it->fields) args.push_back(argument(params, f));
    shoutArgs(zv::Symbol::forMessage(it->message), zv::Args(args.data(), args.size()));
}

void GameServerConnector::commandLog(const zvp::ServerObject& p, int32_t) { log(*p.getText("message")); }

// The session id is checked first, so a bad one changes nothing on screen. The flow then enters
// the online game before the turn engine receives the players; if it refuses them, the flow is
// sent back out as for a lost connection.
void GameServerConnector::commandStartGame(const zvp::ServerObject& p, int32_t sender) {
    if (!Report::joinGameSession(*p.getText("gameSessionID"))) {
        log(kTag, "refused startGame from", sender, ": the game id is not of the form 8-4-4-4-12");
        return;
    }
    shout(ZV_MSG("FlowAlert"), "beginOnlineGame");
    const zv::Values r = shout(ZV_MSG("RemoteCommand"), sender, "startGame",
                               zv::Value(zv::Record{{"players", ServerValues::toValue(*p.getObject("playerList"))}}));
    // No answer at all counts as a refusal, the same as an answer of false.
    if (r.empty() || !r[0].toBool()) {
        // The turn engine refused the host's players: the game shown cannot be played.
        log(kTag, "refused startGame from", sender, ": the players were refused");
        shout(ZV_MSG("FlowAlert"), "LostConnection");
    }
}

void GameServerConnector::commandFoundUnstartedGames(const zvp::ServerObject& p, int32_t) {
    const std::vector<int32_t>& open = *p.getIntArray("gameIds");
    const std::vector<int32_t>& locked = *p.getIntArray("passwordGameIds");
    zv::List rooms;
    // In the order of the client's room list; once per occurrence in each list.
    for (const zvp::ServerRoom& r : client_->roomList()) {
        // Each list is searched separately, so a room whose id stands in both gameIds and
        // passwordGameIds is pushed twice, one entry after the other.
        for (const auto* ids : {&open, &locked})
            for (int32_t id : *ids)
                if (id == r.id) rooms.push(zv::Value(ServerValues::room(r)));
    }
    shout(ZV_MSG("RoomListUpdate"), rooms);
}

void GameServerConnector::commandSolicitNewHost(const zvp::ServerObject&, int32_t) {
    client_->sendExtensionRequest("hostVolunteer", {});
}

void GameServerConnector::commandOccupants(const zvp::ServerObject& p, int32_t) {
    zv::List seats;
    const zvp::ServerArray& arr = *p.getObjectArray("playerArray");
    // The array is passed on in reverse: a, b, c from the server becomes c, b, a for the
    // listeners.
    for (auto it = arr.rbegin(); it != arr.rend(); ++it) seats.push(ServerValues::toValue(*it));
    shout(ZV_MSG("ReceivedRoomPlayerSlotData"), seats, ownId());
}

void GameServerConnector::commandNewSlotData(const zvp::ServerObject& p, int32_t sender) {
    const zvp::ServerObject& seat = *p.getObject("PlayerSlot");
    // The field check only proves that an object came. Its class name must also be the one
    // registered in onCreate, or it is not taken as a seat.
    if (seat.className() != "PlayerSlot") {
        log(kTag, "dropped addNewSlotData from", sender, ": no seat");
        return;
    }
    shout(ZV_MSG("ReceivedPlayerSlotData"), ServerValues::toValue(seat));
}

void GameServerConnector::commandHostSelected(const zvp::ServerObject& p, int32_t sender) {
    // Without a hostId the message itself is the choice, so the device that receives it takes
    // itself as host.
    const int32_t host = p.getInt("hostId").value_or(ownId());
    const zv::Values r =
        shout(ZV_MSG("RemoteCommand"), sender, "notifyHostSelected", zv::Value(zv::Record{{"hostId", zv::Value(host)}}));
    // Every user of the room learns who the host is; only the one chosen takes it up.
    if (host != ownId()) return;
    // An empty result means nobody listened to RemoteCommand, so the host role is given directly.
    // When there was an answer, the turn engine has dealt with the choice already.
    if (r.empty()) shout(ZV_MSG("SetHost"));
    shout(ZV_MSG("LogAction"), Vocab::copy("host", "copy"));
}

void GameServerConnector::commandGameJoined(const zvp::ServerObject&, int32_t) {
    const auto& joined = client_->joinedRooms();
    // front() below needs at least one room, so a join notice without a room ends here.
    if (joined.empty()) {
        log(kTag, "told of a join into no room");
        return;
    }
    shout(ZV_MSG("LogAction"), Vocab::copy("joined", "copy") + joined.front().name);
    shout(ZV_MSG("FlowAlert"), "joinOnlineGame");
    shout(ZV_MSG("SetupPlayerSlots"), ServerValues::room(joined.front()), ownId());
}

void GameServerConnector::commandGameJoinFailed(const zvp::ServerObject&, int32_t) {
    // The same notice as for a missing room; that the game had already started is only logged.
    shout(ZV_MSG("ShowNotification"), "gameMissing");
    log("game already started");
}

// ---- background and return

void GameServerConnector::onAppActive(bool active) {
    if (!active) {
        if (!networkPlay) return;
        // This connector is released by the first shout; its remaining steps still run.
        shout(ZV_MSG("CleanupGame"));
        shout(ZV_MSG("ConnectionLostBackground"));
        // Set after CleanupGame has put a new connector in place; being static, it is seen by that
        // one.
        deactivated = true;
        return;
    }
    if (!deactivated) return;
    log("tell the user what happened here");
    zvp::NativeAlert::show({Vocab::copy("lobbyconnectionlost", "copy2"), Vocab::copy("lobbyconnectionlost", "copy1"),
                            Vocab::copy("ok", "copy")});
    // Cleared so that one loss is announced once, not on each later return to the app.
    deactivated = false;
}
