#pragma once
// The headless game table that writes down what the turn engine tells it, for tests to read.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Stage.h"
#include "support/HeadlessTable.h"

class Player;

/// A stage covered by one full-size screen, as the game's layers cover it, so that clicks and
/// touches anywhere reach the stage's own listeners by bubbling.
std::shared_ptr<zvp::Stage> coveredStage();

class TestTable : public HeadlessTable {
    ZV_CLASS(TestTable, HeadlessTable)
public:
    /// Every message the table received, as "Message:args" (ShowCard, MoveActivePlayer, ...).
    std::vector<std::string> seen;
    std::vector<std::string> logLines;

    std::vector<std::string> cards() const;  // the kinds of the cards shown, in order
    bool saw(const std::string& entry) const;

    void onSetupBoard() { seen.push_back("SetupBoard"); }
    void onHideCard() { seen.push_back("HideCard"); }
    void onHideSheet() { seen.push_back("HideSheet"); }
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

protected:
    void noted(std::string_view what, std::string_view detail, const zv::Value& extra) override;
};
