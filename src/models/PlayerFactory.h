#pragma once
// The players of the game in turn order, built from the party's seats; also queues shared cards
// for players who wait for their turn.
#include "zelvane/zvElement.h"

class Player;

class PlayerFactory : public zvElement {
    ZV_CLASS(PlayerFactory, zvElement)
public:
    void onCreate();
    /// The live factory is gone once its release starts.
    void onPreRelease();
    zv::List players;
    int32_t unsetHumanPlayerCount = 0;

    /// The live factory (also in globals "playerFactory"), or null; kept at hand, as every rule
    /// step asks for it.
    static PlayerFactory* current();
    Player* playerAt(size_t i) const;
    size_t count() const { return players.size(); }
    static int32_t sortPlayerVector(Player* a, Player* b);

    void onPartySet(zv::List seats);
    void onSyncPlayersFromHost(zv::Record records, int32_t ownUserId);
    void onQueueCard(const std::string& kind, zv::Value index);
    void onQueueCardHotSeat(const std::string& kind, zv::Value index);
    std::string onGetNameById(int32_t userId);
    void onUpdateDreamCount(const std::string& dream, int32_t multiplier, bool local);
    void onRepositionDreams();
    void onReattachPlayers();
    void onSetCash(double amount);
    void onClearExpenses();
    std::string onRequestUnsetPlayerCareer();
    void onTrimPlayerList(zv::List keep);
    void onCleanupGame();
    zv::List getPlayers() const { return players; }

private:
    template <class T>
    T* addPlayer();
    int32_t existingPlayerRemoteID(int32_t userId) const;
};
