/*
 * Runs a three-seat game for tests, sends it card messages and reads back what the card dialog
 * shows. startTable has to succeed first, since it boots the game, creates the recorder and seats
 * the players that the other helpers work on. Cards open and close by shouted messages, while
 * words, offered and iconFrame look at the dialog itself and give empty results when no card is
 * there. The recorder keeps what it hears in `seen` and answers one message, a bot's numeric roll.
 */
#include "widgets/game/DealTable.h"

#include <algorithm>

#include "app/Vocab.h"
#include "models/Board.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/Property.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/ScrollableView.h"
#include "views/StatementListItem.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/StatementSheetWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(DealRecorder, "tests.widgets.game", zv::IListener)

void DealRecorder::bind(zv::Binder<DealRecorder>& b) {
    b.ZV_METHOD(DealRecorder, onShowMarketOnStatement)
        .ZV_METHOD(DealRecorder, onRollDie3DChance)
        .ZV_METHOD(DealRecorder, onRollMathChance)
        .ZV_METHOD(DealRecorder, onPurchaseInvestment)
        .ZV_METHOD(DealRecorder, onOfferEndTurn)
        .ZV_METHOD(DealRecorder, onHideSheet)
        .ZV_METHOD(DealRecorder, onRefreshStatement)
        .ZV_METHOD(DealRecorder, onAttemptBorrow)
        .ZV_METHOD(DealRecorder, onAttemptDealPurchase)
        .ZV_METHOD(DealRecorder, onBotInputAmount);
}

void DealRecorder::onRollMathChance() {
    seen.push_back("RollMathChance");
    // As the dice answer a bot's roll: at once.
    shout(ZV_MSG("ChanceRollResults"), mathDie);
}

// The whole line has to match, argument included: after a borrow of 1000, "AttemptBorrow 1000" is
// found and "AttemptBorrow" alone is not.
bool DealRecorder::saw(const std::string& line) const {
    return std::find(seen.begin(), seen.end(), line) != seen.end();
}

void DealTable::SetUp() {
    if (!startTable(false)) FAIL() << "the table does not start";
}

// On false the recorder has not been created and `deals` is still null, so the caller must not go
// on: SetUp fails the test there, and the pictures test skips.
bool DealTable::startTable(bool gl) {
    if (!start(gl)) return false;
    deals = zv::create<DealRecorder>();
    party({"player", "bot", "remote"});
    // Drops what booting and seating logged, so a test reads just the messages it caused.
    rec->clear();
    return true;
}

GameSession* DealTable::session() const { return zv::create<GameSession>(); }

void DealTable::activate(Player* p) {
    GameSession* s = session();
    for (size_t i = 0; i < 6; ++i)
        if (player(i) == p) s->activePlayerIndex = static_cast<int32_t>(i);
}

void DealTable::show(const std::string& kind, Player* p, zv::Value target) {
    zv::shout(ZV_MSG("ShowCard"), kind, p ? zv::Value(static_cast<const zvObject*>(p)) : zv::Value(), target);
}

void DealTable::hide() { zv::shout(ZV_MSG("HideCard")); }

std::string DealTable::words(const std::string& id) const {
    const tnGpuTextNode* t = card() ? card()->text(id) : nullptr;
    return t ? t->text() : std::string();
}

// The order is fixed as buy, sell, pass, and DeckWalkTest relies on it: its back() is "passBtn"
// whenever that can be pressed.
std::vector<std::string> DealTable::offered() const {
    std::vector<std::string> out;
    for (const char* b : {"buyBtn", "sellBtn", "passBtn"})
        if (card() && card()->pressable(b)) out.push_back(b);
    return out;
}

std::string DealTable::iconFrame() const {
    const tnGpuAnimatedSpriteNode* i = card() ? card()->icon() : nullptr;
    return i ? i->currentAnimation() : std::string();
}

zv::Record DealTable::deckCard(const std::string& deck, size_t index) {
    return zv::Globals::get(deck + "Deck")["cards"][index].asRecord();
}

// Compares the `id` field, not the place in the list; an unknown id gives a null record.
zv::Record DealTable::space(int32_t id) {
    for (const zv::Value& s : zv::Globals::get("fasttrack")["spaces"].asList().items())
        if (s["id"].toInt() == id) return s.asRecord();
    return zv::Record(nullptr);
}

Property* DealTable::give(Player* p, const zv::Record& card) {
    auto* prop = p->create<Property>();
    prop->init(card, 1);
    p->AddFinancialAsset(prop);
    return prop;
}

void DealTable::toFastTrack(Player* p, double cash) {
    p->setFastTrack(true);
    p->setCash(cash);
}

void DealTable::freeInvestments() {
    Board* b = session()->board();
    ASSERT_NE(b, nullptr);
    std::fill(b->purchasedInvestments.begin(), b->purchasedInvestments.end(), 0);
}

bool DealTable::clickSheetRow(const std::string& label) {
    auto* sheet = dynamic_cast<StatementSheetWidget*>(zvFactory::singletonOf(StatementSheetWidget::staticClass()));
    ScrollableView* assets = sheet && sheet->opened() ? sheet->list("assetList") : nullptr;
    if (!assets) return false;
    for (size_t i = 0; i < assets->listVector.size(); ++i) {
        auto* r = dynamic_cast<StatementListItem*>(assets->listVector[i]);
        // A row of another kind or label is passed over but still counts in `i`, which sets the
        // click's height: with rows 40 high, row 2 is clicked (2 + 0.5) * 40 = 100 below the
        // list's top.
        if (!r || r->leftText().find(label) == std::string::npos) continue;
        // The sheet lies at its open place, its lists 56 units below the stage's top.
        clickAt(static_cast<float>(StatementSheetWidget::kOpenX + assets->listX + assets->frame().width / 2),
                static_cast<float>(56 + assets->listY + (static_cast<double>(i) + 0.5) * assets->itemHeight));
        return true;
    }
    return false;
}
