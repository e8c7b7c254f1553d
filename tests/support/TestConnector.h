#pragma once
// The off-line connector: passes turns at once and starts games on this device, and writes down
// what the turn engine hands it for the other devices.
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class TestConnector : public zvElement {
    ZV_CLASS(TestConnector, zvElement)
public:
    std::vector<std::string> seen;
    void onRequestNextPlayer();
    void onPartyCreated(zv::List players);
    /// A shared opportunity was drawn: every waiting seat gets it.
    void shareCard(const std::string& kind, int32_t index);
    void onNotifyRoll(int32_t steps) { seen.push_back("NotifyRoll:" + std::to_string(steps)); }
    void onUpdateActivePlayerStats(int32_t passive, int32_t expenses, int32_t bankrupt, int32_t downsize);
    void onBroadcastGameOver(bool dreamWin) {
        seen.push_back(std::string("BroadcastGameOver:") + (dreamWin ? "dream" : "passive"));
    }
    void onPlayerExitRatRace() { seen.push_back("PlayerExitRatRace"); }
};
