#pragma once
// Headless stand-in for the online connector: turns what the session shouts for the other devices
// into the commands the game server relays, records them with this device's user id as sender,
// and hands announced ones ("startGame", "nextTurn") back to this device as the server's echo.
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class Player;

struct RelayedCommand {
    int32_t sender = 0;
    std::string command;
    zv::Record params;
};

class TestRelay : public zvElement {
    ZV_CLASS(TestRelay, zvElement)
public:
    int32_t userId = 0;
    std::vector<RelayedCommand> sent;

    void onNotifyRoll(int32_t steps);
    void onNotifyRoll3D(int32_t d1, int32_t d2, int32_t d3);
    void onUpdateActivePlayerStats(double passive, double expenses, double bankrupt, double downsize);
    void onPlayerExitRatRace();
    void onBroadcastGameOver(bool dreamWin);
    void onRequestNextPlayer();
    void onDreamUpdated(Player* p, bool local);
    void onUpdateDreamCount(const std::string& dream, int32_t multiplier, bool local, zv::Value playerId);
    void onMarkInvestmentPurchased(int32_t id);
    void onPartyCreated(zv::List players);

    /// Hands a command to this device's session as the connector would.
    static bool deliver(const RelayedCommand& c);

private:
    void broadcast(const std::string& command, zv::Record params);
    void announce(const std::string& command, zv::Record params);
};
