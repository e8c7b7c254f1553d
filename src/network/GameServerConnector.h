#pragma once
// The one link between the game and the game server. It owns the switch for network play, the
// client and its settings file, the login, the rooms and the room's chat; it relays the game's
// outcomes to the other devices of the room ("broadcast" to the others, "announce" to all, itself
// included) and turns what the server and the other devices send into bus messages. What another
// device sends about a turn goes to the turn engine through `RemoteCommand` with the sender the
// server stamped on it; lobby and party commands go through a fixed table of command, sender
// (the server itself, any user of the room, or the device deciding the turn), field types and bus
// message. Without network play a game on this device still runs through here: the start, the
// hand-over of the turn and the shared cards take their local path at once.
//
// It replaces itself on CleanupGame (released, with a fresh connector and client under the app
// root) and, when the app goes to the background during network play, ends the game and tells the
// user on return.
#include <memory>
#include <string>

#include "network/INetworkConnector.h"
#include "platform/net/ServerClient.h"
#include "zelvane/zvElement.h"

class Player;

class GameServerConnector : public zvElement, public INetworkConnector {
    ZV_CLASS(GameServerConnector, zvElement)
public:
    /// The app went to the background during network play and the user was not told yet; outlives
    /// the instance, so the fresh connector made on CleanupGame sees it.
    static bool deactivated;
    /// The settings file, under the data path.
    static constexpr const char* kConfigFile = "server-config.xml";

    bool networkPlay = false;

    ~GameServerConnector() override { onRelease(); }
    void onCreate();
    void onRelease();
    void Connect() override;
    zvp::ServerClient& client() { return *client_; }
    /// One event of the client, as `poll` hands it over (tests hand some in directly).
    void handleServerEvent(const zvp::ServerEvent& e);
    /// Runs the client's socket work and hands out its events; called on every tick.
    void poll();
    /// The app's deactivate (false) and activate (true) events.
    void onAppActive(bool active);

    // ---- connection, rooms and lobby
    void onConnect() { Connect(); }
    void onDisconnect();
    void onKillConnection();
    void onCleanupGame();
    void onRefreshGameList();
    void onCreateGame(const std::string& name, const std::string& password, int32_t seats);
    void onAttemptJoin(const std::string& roomName, const std::string& password);
    void onExitGameLobby();
    void onSendPublicMessage(const std::string& text);

    // ---- relayed to the other devices
    void onUpdateSlot(int32_t seat, const std::string& status);
    void onUpdatePlayerName(const std::string& name, int32_t seat);
    void onDreamUpdated(Player* player, bool isLocal);
    void onUpdateDreamCount(const std::string& dream, int32_t multiplier, bool isLocal, zv::Value playerId);
    void onPlayerReady(int32_t seat);
    void onLogAction(const std::string& text);
    void onMarkInvestmentPurchased(int32_t id);
    void onNotifyRoll3D(zv::Value dice1, zv::Value dice2, zv::Value dice3);
    void onNotifyRoll(int32_t steps);
    void onPlayerExitRatRace();
    void onAddMyLobbyPlayerData(zv::Value seat);
    void onUpdateActivePlayerStats(double passiveIncome, double totalExpenses, double bankruptCount,
                                   double downsizeCount);
    void onBroadcastGameOver(bool dreamWin);
    void onSpectateCard(const std::string& cardType, zv::Value cardID);
    void onSendQueueCard(const std::string& cardType, zv::Value cardID);
    void onPreStart(int32_t userCount);
    void onPartyCreated(zv::List players);
    void onRequestNextPlayer();

    /// This user's id on the server, or 0 before the login.
    int32_t ownId() const;

    // ---- what server commands do beyond one bus message (called through the command table)
    void commandLog(const zvp::ServerObject& p, int32_t sender);
    void commandStartGame(const zvp::ServerObject& p, int32_t sender);
    void commandFoundUnstartedGames(const zvp::ServerObject& p, int32_t sender);
    void commandSolicitNewHost(const zvp::ServerObject& p, int32_t sender);
    void commandOccupants(const zvp::ServerObject& p, int32_t sender);
    void commandNewSlotData(const zvp::ServerObject& p, int32_t sender);
    void commandHostSelected(const zvp::ServerObject& p, int32_t sender);
    void commandGameJoined(const zvp::ServerObject& p, int32_t sender);
    void commandGameJoinFailed(const zvp::ServerObject& p, int32_t sender);

private:
    void request(const char* mode, const char* type, zvp::ServerObject fields);
    void broadcast(const char* type, zvp::ServerObject fields) { request("broadcast", type, std::move(fields)); }
    void announce(const char* type, zvp::ServerObject fields) { request("announce", type, std::move(fields)); }
    void serverCommand(const std::string& cmd, const zvp::ServerObject& params, int32_t sender);
    static void tick(void* self);

    std::unique_ptr<zvp::ServerClient> client_;
    uint64_t activityListener_ = 0;
    bool ticking_ = false;
};
