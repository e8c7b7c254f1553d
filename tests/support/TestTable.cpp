#include "support/TestTable.h"

#include "models/Player.h"

ZV_REGISTER(TestTable, "tests.support", zv::IListener)
void TestTable::bind(zv::Binder<TestTable>& b) {
    b.ZV_METHOD(TestTable, onSetupBoard)
        .ZV_METHOD(TestTable, onHideCard)
        .ZV_METHOD(TestTable, onHideSheet)
        .ZV_METHOD(TestTable, onLogAction)
        .ZV_METHOD(TestTable, onShowPaydayAmount)
        .ZV_METHOD(TestTable, onPlaySound)
        .ZV_METHOD(TestTable, onUpdateStatementSheet)
        .ZV_METHOD(TestTable, onRefreshHeader)
        .ZV_METHOD(TestTable, onPermanentlyBankruptPlayer)
        .ZV_METHOD(TestTable, onMarkInvestmentPurchased)
        .ZV_METHOD(TestTable, onUpdateDreamCount)
        .ZV_METHOD(TestTable, onUpdateDreamCard)
        .ZV_METHOD(TestTable, onDreamUpdated)
        .ZV_METHOD(TestTable, onShowQueueCardMessage)
        .ZV_METHOD(TestTable, onUpdateDreamPieceText)
        .ZV_METHOD(TestTable, onNextPlayer)
        .ZV_METHOD(TestTable, onWinner)
        .ZV_METHOD(TestTable, onTurnComplete)
        .ZV_METHOD(TestTable, onAttachPlayer)
        .ZV_METHOD(TestTable, onHideQueueTop)
        .ZV_METHOD(TestTable, onShowQueueTop)
        .ZV_METHOD(TestTable, onStartSkipTimer)
        .ZV_METHOD(TestTable, onStopSkipTimer)
        .ZV_METHOD(TestTable, onHideSkipCard)
        .ZV_METHOD(TestTable, onDeactivateTimer)
        .ZV_METHOD(TestTable, onActivateStatement)
        .ZV_METHOD(TestTable, onDeactivateStatement)
        .ZV_METHOD(TestTable, onFlowAlert);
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
