#include "support/TestTable.h"

#include "models/Player.h"

ZV_REGISTER(TestTable, "tests.support", zv::IListener)
void TestTable::bind(zv::Binder<TestTable>& b) {
    b.method<&TestTable::onSetupBoard>("onSetupBoard")
        .method<&TestTable::onHideCard>("onHideCard")
        .method<&TestTable::onHideSheet>("onHideSheet")
        .method<&TestTable::onLogAction>("onLogAction")
        .method<&TestTable::onShowPaydayAmount>("onShowPaydayAmount")
        .method<&TestTable::onPlaySound>("onPlaySound")
        .method<&TestTable::onUpdateStatementSheet>("onUpdateStatementSheet")
        .method<&TestTable::onRefreshHeader>("onRefreshHeader")
        .method<&TestTable::onPermanentlyBankruptPlayer>("onPermanentlyBankruptPlayer")
        .method<&TestTable::onMarkInvestmentPurchased>("onMarkInvestmentPurchased")
        .method<&TestTable::onUpdateDreamCount>("onUpdateDreamCount")
        .method<&TestTable::onUpdateDreamCard>("onUpdateDreamCard")
        .method<&TestTable::onDreamUpdated>("onDreamUpdated")
        .method<&TestTable::onShowQueueCardMessage>("onShowQueueCardMessage")
        .method<&TestTable::onUpdateDreamPieceText>("onUpdateDreamPieceText")
        .method<&TestTable::onNextPlayer>("onNextPlayer")
        .method<&TestTable::onWinner>("onWinner")
        .method<&TestTable::onTurnComplete>("onTurnComplete")
        .method<&TestTable::onAttachPlayer>("onAttachPlayer")
        .method<&TestTable::onHideQueueTop>("onHideQueueTop")
        .method<&TestTable::onShowQueueTop>("onShowQueueTop")
        .method<&TestTable::onStartSkipTimer>("onStartSkipTimer")
        .method<&TestTable::onStopSkipTimer>("onStopSkipTimer")
        .method<&TestTable::onHideSkipCard>("onHideSkipCard")
        .method<&TestTable::onDeactivateTimer>("onDeactivateTimer")
        .method<&TestTable::onActivateStatement>("onActivateStatement")
        .method<&TestTable::onDeactivateStatement>("onDeactivateStatement")
        .method<&TestTable::onFlowAlert>("onFlowAlert")
        .method<&TestTable::onReport>("onReport");
}

void TestTable::noted(std::string_view what, std::string_view detail, const zv::Value& extra) {
    std::string entry(what);
    if (!detail.empty()) entry.append(":").append(detail);
    if (!extra.isNothing()) entry.append(":").append(extra.toString());
    seen.push_back(std::move(entry));
}

std::vector<std::string> TestTable::cards() const {
    std::vector<std::string> out;
    for (const auto& s : seen)
        if (s.rfind("ShowCard:", 0) == 0) out.push_back(s.substr(9));
    return out;
}

bool TestTable::saw(const std::string& entry) const {
    for (const auto& s : seen)
        if (s == entry) return true;
    return false;
}

void TestTable::onShowPaydayAmount(int32_t id, double amount) {
    seen.push_back("ShowPaydayAmount:" + std::to_string(id) + ":" + zv::numberToString(amount));
}

void TestTable::onUpdateDreamCount(const std::string& dream, int32_t m, bool local) {
    seen.push_back("UpdateDreamCount:" + dream + ":" + std::to_string(m) + (local ? ":local" : ""));
}

void TestTable::onUpdateDreamCard(zv::Value, zv::Value title, zv::Value) {
    seen.push_back("UpdateDreamCard:" + title.toString());
}

void TestTable::onUpdateDreamPieceText(int32_t id, int32_t count) {
    seen.push_back("UpdateDreamPieceText:" + std::to_string(id) + ":" + std::to_string(count));
}

std::shared_ptr<zvp::Stage> coveredStage() {
    auto s = std::make_shared<zvp::Stage>();
    auto screen = std::make_shared<zvp::Shape>();
    screen->beginFill(0, 0);
    screen->drawRect(0, 0, static_cast<float>(s->stageWidth()), static_cast<float>(s->stageHeight()));
    s->addChild(screen);
    return s;
}
