#pragma once
// The session's side of online play: which device decides a turn, the checked entry for what
// other devices send, and the handlers that mirror another device's turn.
#include <cstdint>
#include <string>

#include "models/SessionPart.h"

class GameSessionOnline : public SessionPart {
    ZV_CLASS(GameSessionOnline, SessionPart)
public:
    /// The user id the game server gives itself as sender.
    static constexpr int32_t kServerSender = -1;
    static constexpr int32_t kNoUser = 0;

    /// This device's user id and the host's, as the game server told them (kNoUser until then).
    /// This device's id is handed on to the session of the next game.
    int32_t localUserId = kNoUser;
    int32_t hostUserId = kNoUser;

    /// Whether a message from that user may steer the active player's turn.
    bool isDecidingDevice(int32_t sender) const;
    /// Everything another device (or the game server) sends comes in here with its sender: checked
    /// against the fixed command table and then shouted as the matching bus message. False (and a
    /// log line) when dropped.
    bool onRemoteCommand(int32_t sender, const std::string& command, zv::Value params);
    void onSetLocalUser(int32_t userId) { localUserId = userId; }
    void onSetHost();
    void onShowRemoteRoll(int32_t die1, int32_t die2, int32_t die3);
    void onRemoteRoll3D(int32_t die1, int32_t die2, int32_t die3);
    void onUpdatePlayerExpenses(double passiveIncome, double totalExpenses, double bankruptCount,
                                double downsizeCount);
    void onRemoveActivePlayerFromRatRace();
    void onNetworkPlayerWin(bool dreamWin);
    void onNetworkDreamUpdate(int32_t index);
    /// Sends the winner's final totals ahead of the win, so the others show the same figures.
    void onBroadcastGameOver(bool dreamWin);
};
