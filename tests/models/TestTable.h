#pragma once
// Headless stand-ins for the game table and the off-line connector. They answer the turn engine
// with the same bus messages as the real widgets and connector, on the manual clock.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/display/Stage.h"
#include "zelvane/zvElement.h"

class Player;

/// A stage covered by one full-size screen, as the game's layers cover it, so that clicks and
/// touches anywhere reach the stage's own listeners by bubbling.
std::shared_ptr<zvp::Stage> coveredStage();

/// The game table: board moves, dice from a script (else the seeded generator), card faces.
class TestTable : public zvElement {
    ZV_CLASS(TestTable, zvElement)
public:
    /// Every message the table received, as "Message:args" (ShowCard, LogAction, ...).
    std::vector<std::string> seen;
    std::vector<std::string> logLines;
    std::deque<int32_t> dice;
    /// Kinds of the rat-race spaces; any other position is a "deal" space.
    std::map<uint32_t, std::string> ratRace = {{5, "payday"}, {13, "payday"}, {21, "payday"}};
    std::map<uint32_t, std::string> fastTrack = {{5, "moneyfluxday"}, {21, "moneyfluxday"}, {37, "moneyfluxday"}};
    /// Answers a shown card, as a player pressing its buttons would (nothing by default).
    std::function<void(const std::string& kind, zv::Value target)> onCard;
    /// No tweens: a move is answered at once (benchmarks).
    bool zeroWaits = false;

    void populate(int32_t ratRaceSize = 24, int32_t fastTrackSize = 48);
    std::vector<std::string> cards() const;  // the kinds of the cards shown, in order
    bool saw(const std::string& entry) const;

    void onSetupBoard() { seen.push_back("SetupBoard"); }
    void onMoveActivePlayer(Player* p);
    void arrived(Player* p);
    void onDoBoardAction(Player* p);
    void onShowCard(const std::string& kind, zv::Value player, zv::Value target);
    void onHideCard() { seen.push_back("HideCard"); }
    void onHideSheet() { seen.push_back("HideSheet"); }
    void onRollDie3D(int32_t dice) {
        seen.push_back("RollDie3D:" + std::to_string(dice));
        roll(dice);
    }
    void onMathRollDie(int32_t dice) {
        seen.push_back("MathRollDie:" + std::to_string(dice));
        roll(dice);
    }
    void onNextPlayer() { seen.push_back("NextPlayer"); }
    void onLogAction(const std::string& text) { logLines.push_back(text); }
    void onShowPaydayAmount(int32_t id, double amount);
    void onPlaySound(const std::string& name) { seen.push_back("PlaySound:" + name); }
    void onUpdateStatementSheet(Player*) { seen.push_back("UpdateStatementSheet"); }
    void onRefreshHeader() { seen.push_back("RefreshHeader"); }
    void onPermanentlyBankruptPlayer(Player*) { seen.push_back("PermanentlyBankruptPlayer"); }
    void onMarkInvestmentPurchased(int32_t id) { seen.push_back("MarkInvestmentPurchased:" + std::to_string(id)); }
    void onUpdateDreamCount(const std::string& dream, int32_t m, bool local);
    void onUpdateDreamCard(zv::Value icon, zv::Value title, zv::Value text);
    void onDreamUpdated(Player*, bool local) { seen.push_back(std::string("DreamUpdated:") + (local ? "true" : "false")); }
    void onShowQueueCardMessage() { seen.push_back("ShowQueueCardMessage"); }
    void onUpdateDreamPieceText(int32_t id, int32_t count);
    /// The board puts the piece on fast-track space 42 and logs the escape.
    void onMovePlayerPieceToFastTrack(Player* p);
    void onWinner(const std::string& name) { seen.push_back("Winner:" + name); }
    void onTurnComplete(Player*) { seen.push_back("TurnComplete"); }
    void onAttachPlayer(Player*) { seen.push_back("AttachPlayer"); }
    void onHideQueueTop() { seen.push_back("HideQueueTop"); }
    void onShowQueueTop() { seen.push_back("ShowQueueTop"); }
    void onStartSkipTimer() { seen.push_back("StartSkipTimer"); }
    void onStopSkipTimer() { seen.push_back("StopSkipTimer"); }
    void onHideSkipCard() { seen.push_back("HideSkipCard"); }
    void onDeactivateTimer() { seen.push_back("DeactivateTimer"); }
    void onActivateStatement() { seen.push_back("ActivateStatement"); }
    void onDeactivateStatement() { seen.push_back("DeactivateStatement"); }
    void onFlowAlert(const std::string& what) { seen.push_back("FlowAlert:" + what); }
    /// The usage reports shouted for the report client: the schema and the fields.
    std::vector<std::pair<int32_t, zv::Record>> reports;
    void onReport(int32_t schema, zv::Value fields) { reports.emplace_back(schema, fields.asRecord()); }

private:
    void roll(int32_t count);
};

/// The off-line connector: passes turns at once, queues shared cards for every seat, starts games.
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
    void onBroadcastGameOver(bool dreamWin) { seen.push_back(std::string("BroadcastGameOver:") + (dreamWin ? "dream" : "passive")); }
    void onPlayerExitRatRace() { seen.push_back("PlayerExitRatRace"); }
};

/// The usage reports, recorded instead of queued.
struct ReportRecorder {
    static std::vector<std::string>& lines();
    static void gameStarted(const std::string& name, const std::string& dream) {
        lines().push_back("started:" + name + ":" + dream);
    }
    static void win(const std::string& name, bool dreamWin, double passive, double goal);
    static void lose(const std::string& name) { lines().push_back("lose:" + name); }
};
