#include "models/GameSession.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/Report.h"
#include "app/Vocab.h"
#include "directors/ProcessCardClick.h"
#include "gamedata/Constants.h"
#include "models/Board.h"
#include "models/BoardTracks.h"
#include "models/IFinancialAsset.h"
#include "models/Investment.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "models/TimerInput.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/utils/zvNumbers.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"

bool GameSession::isGameHost = false;
bool GameSession::onlineGameSession = false;

void GameSession::resetStatics() {
    isGameHost = false;
    onlineGameSession = false;
}

namespace {
[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook(&GameSession::resetStatics);
}

ZV_REGISTER(GameSession, "models", zv::ISingleton)
void GameSession::bind(zv::Binder<GameSession>& b) {
    bindOnline(b);
    b.ZV_METHOD(GameSession, onCreate)
        .ZV_METHOD(GameSession, onBeginGame)
        .ZV_METHOD(GameSession, onCleanupGame)
        .ZV_METHOD(GameSession, onBoardsPopulated)
        .ZV_METHOD(GameSession, onGetActivePlayer)
        .ZV_METHOD(GameSession, onGetController)
        .ZV_METHOD(GameSession, onGetGameType)
        .ZV_METHOD(GameSession, onIsPlayerLocal)
        .ZV_METHOD(GameSession, onPlayerFastTrack)
        .ZV_METHOD(GameSession, onGetPlayerColor)
        .ZV_METHOD(GameSession, onRefreshStatement)
        .ZV_METHOD(GameSession, onPlayerClicked)
        .ZV_METHOD(GameSession, onLogMultiplayerAction)
        .ZV_METHOD(GameSession, buildDeck)
        .ZV_METHOD(GameSession, onGetCard)
        .ZV_METHOD(GameSession, onRequestRollDice)
        .ZV_METHOD(GameSession, onRollDie)
        .ZV_METHOD(GameSession, onConsoleRoll)
        .ZV_METHOD(GameSession, onRollResult)
        .ZV_METHOD(GameSession, onActivePlayerMoved)
        .ZV_METHOD(GameSession, onShowPayday)
        .ZV_METHOD(GameSession, delayEndPayday)
        .ZV_METHOD(GameSession, onAttemptBorrow)
        .ZV_METHOD(GameSession, onOfferLoan)
        .ZV_METHOD(GameSession, onPayBack)
        .ZV_METHOD(GameSession, onPayOff)
        .ZV_METHOD(GameSession, onPlayerCanPayoffDebt)
        .ZV_METHOD(GameSession, onPayDoodadWithCredit)
        .ZV_METHOD(GameSession, onAttemptPayoff)
        .ZV_METHOD(GameSession, onAttemptDealPurchase)
        .ZV_METHOD(GameSession, onSpecialStockEvent)
        .ZV_METHOD(GameSession, onPlayerCanUseMarketOpportunity)
        .ZV_METHOD(GameSession, onIsPlayerDream)
        .ZV_METHOD(GameSession, onNextPlayerDream)
        .ZV_METHOD(GameSession, onPrevPlayerDream)
        .ZV_METHOD(GameSession, onShowPlayerDream)
        .ZV_METHOD(GameSession, onIsInvestmentAvailable)
        .ZV_METHOD(GameSession, onPurchaseInvestment)
        .ZV_METHOD(GameSession, onCardClick)
        .ZV_METHOD(GameSession, onOfferEndTurn)
        .ZV_METHOD(GameSession, onEndTurn)
        .ZV_METHOD(GameSession, onNextPlayer)
        .ZV_METHOD(GameSession, onExitBankrupt)
        .ZV_METHOD(GameSession, onGameOver)
        .ZV_METHOD(GameSession, onPlayerLastChance)
        .ZV_METHOD(GameSession, onPlayerHasAssets)
        .ZV_METHOD(GameSession, onPlayerLeave)
        .ZV_METHOD(GameSession, onAddTimerSkip)
        .ZV_METHOD(GameSession, onQuitClicked)
        .ZV_METHOD(GameSession, moveActivePlayerToFastTrack)
        .ZV_METHOD(GameSession, endTurn)
        .ZV_METHOD(GameSession, requestBeginTurn);
}

namespace {
constexpr const char* kDeckKinds[] = {"doodad", "market", "smalldeal", "bigdeal"};

std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }

/// A money field of a card: a missing or broken number counts 0.
double amountOf(const zv::Value& v) {
    const double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) ? d : 0;
}
}  // namespace

void GameSession::onCreate() {
    link->add(create<Board>(), "board");
    link->add(create<TimerInput>(), "timerInput");
}

zv::List GameSession::activePlayers() const {
    PlayerFactory* f = PlayerFactory::current();
    return f ? f->players : zv::List();
}

Player* GameSession::activePlayer() const {
    PlayerFactory* f = PlayerFactory::current();
    return f && activePlayerIndex >= 0 ? f->playerAt(static_cast<size_t>(activePlayerIndex)) : nullptr;
}

Board* GameSession::board() const { return dynamic_cast<Board*>(link->target("board")); }
TimerInput* GameSession::timerInput() const { return dynamic_cast<TimerInput*>(link->target("timerInput")); }

void GameSession::logAction(const std::string& text) { shout(ZV_MSG("LogAction"), text); }

// ---- session and queries

void GameSession::onBeginGame(bool online) {
    onlineGameSession = online;
    // An online game carries the host's identifier, set when the game was announced.
    if (!online) Report::newGameSession();
    shout(ZV_MSG("SetupBoard"));
    log("Begin Game - Begin Turn");
    requestBeginTurn();
}

void GameSession::requestBeginTurn() {
    static const zv::ClassInfo* director = nullptr;
    if (!director) director = zv::ClassRegistry::byQualifiedName("directors::BeginTurn");
    if (!director) {
        log("[GameSession] no start-of-turn director");
        return;
    }
    request(*director);
}

void GameSession::onCleanupGame() {
    // Being host is elected again for the next game.
    isGameHost = false;
    release();
    zvApp::create<GameSession>();
}

void GameSession::onBoardsPopulated(int32_t ratRace, int32_t fastTrack) {
    ratRaceSize = ratRace;
    fastTrackSize = fastTrack;
    if (Board* b = board()) b->SetupInvestmentVector(fastTrack);
}

zv::Value GameSession::onGetActivePlayer() {
    Player* p = activePlayer();
    return p ? zv::Value(p) : zv::Value();
}

bool GameSession::onGetController() { return hasControl(); }
bool GameSession::onGetGameType() { return !onlineGameSession; }

bool GameSession::onIsPlayerLocal() {
    Player* p = activePlayer();
    return p && p->isLocalPlayer();
}

bool GameSession::onPlayerFastTrack() {
    Player* p = activePlayer();
    return p && p->fastTrack();
}

uint32_t GameSession::onGetPlayerColor() {
    for (const zv::Value& v : activePlayers().items()) {
        auto* p = v.as<Player>();
        if (p && p->isLocalPlayer() && !p->isAIPlayer() && p->id() >= 1 && p->id() <= 6)
            return Constants::COLORARRAY[static_cast<size_t>(p->id() - 1)];
    }
    return Constants::PURPLE;
}

void GameSession::onRefreshStatement() {
    Player* p = activePlayer();
    if (p && (!onlineGameSession || p->isLocalPlayer())) shout(ZV_MSG("UpdateStatementSheet"), p);
}

void GameSession::onPlayerClicked(const std::string& name) {
    for (const zv::Value& v : activePlayers().items()) {
        if (auto* p = v.as<Player>(); p && p->playerName() == name) shout(ZV_MSG("DisplayPlayerData"), p);
    }
}

void GameSession::onLogMultiplayerAction(const std::string& text) {
    if (Player* p = activePlayer()) logAction(p->playerName() + text);
}

// ---- decks

zv::List GameSession::deckCards(const std::string& kind) {
    bool known = false;
    for (const char* k : kDeckKinds) known = known || kind == k;
    if (!known) {
        zv::log("[GameSession] unknown deck kind:", kind);
        return zv::List(nullptr);
    }
    zv::List cards = zv::Globals::get(kind + "Deck")["cards"].asList();
    if (!cards) zv::log("[GameSession] deck not loaded:", kind);
    return cards;
}

bool GameSession::checkCardIndex(const std::string& kind, const zv::Value& index, int32_t& out) {
    const zv::List cards = deckCards(kind);
    if (!cards) return false;
    double i = std::numeric_limits<double>::quiet_NaN();
    if (index.isNumber()) {
        i = index.toNumber();
    } else if (index.isText()) {
        const std::string& t = index.text();
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (ec == std::errc() && end == t.data() + t.size()) i = static_cast<double>(n);
    }
    if (!(i >= 0 && i < static_cast<double>(cards.size())) || std::trunc(i) != i) {
        zv::log("[GameSession] card index out of range:", kind, index);
        return false;
    }
    out = static_cast<int32_t>(i);
    return true;
}

zv::List* GameSession::stack(const std::string& kind) {
    if (kind == "doodad") return &doodadDeck;
    if (kind == "market") return &marketDeck;
    if (kind == "smalldeal") return &smalldealDeck;
    if (kind == "bigdeal") return &bigdealDeck;
    return nullptr;
}

zv::List GameSession::buildDeck(zv::List cards) {
    const int32_t n = cards ? static_cast<int32_t>(cards.size()) : 0;
    zv::List deck;
    for (int32_t i = 0; i < n; ++i) deck.push(zv::Value(i));
    auto& items = deck.items();
    for (int pass = 0; pass < 7; ++pass) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = irand(0, n - 1);
            std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
        }
    }
    return deck;
}

zv::Value GameSession::onGetCard(const std::string& kind, zv::Value index) {
    const bool draw = index.isNothing() || (index.isNumber() && index.toNumber() == -1) ||
                      (index.isText() && index.text() == "-1");
    if (!draw) {
        int32_t i = 0;
        if (!checkCardIndex(kind, index, i)) return zv::Value();
        return zv::Value(zv::Record{{"card", deckCards(kind)[static_cast<size_t>(i)]}, {"id", zv::Value(i)}});
    }
    const zv::List cards = deckCards(kind);
    if (!cards) return zv::Value();
    if (cards.empty()) {
        log("[GameSession] empty deck:", kind);
        return zv::Value();
    }
    zv::List& s = *stack(kind);
    if (!s || s.empty()) s = buildDeck(cards);
    const int32_t i = s[s.size() - 1].toInt();
    s.removeAt(s.size() - 1);
    if (i < 0 || static_cast<size_t>(i) >= cards.size()) {
        // The deck shrank since it was shuffled; start a fresh one.
        s = zv::List();
        return onGetCard(kind, zv::Value());
    }
    return zv::Value(zv::Record{{"card", cards[static_cast<size_t>(i)]}, {"id", zv::Value(i)}});
}

// ---- rolls, moves and paydays

void GameSession::onRequestRollDice() {
    Player* p = activePlayer();
    if (!p) return;
    shout(ZV_MSG("HideSheet"));
    shout(ZV_MSG("HideCard"));
    if (p->isAIPlayer()) shout(ZV_MSG("MathRollDie"), p->dieCount());
    else shout(ZV_MSG("RollDie3D"), p->dieCount());
}

void GameSession::onRollDie(zv::Value steps) { move(steps.isNothing() ? -1 : steps.toInt()); }

void GameSession::onConsoleRoll(int32_t steps) { move(steps); }

void GameSession::move(int32_t steps) {
    Player* p = activePlayer();
    if (!p) {
        log("[GameSession] no active player to move");
        return;
    }
    const bool ft = p->fastTrack();
    const int32_t size = ft ? fastTrackSize : ratRaceSize;
    if (size <= 0) {
        log("[GameSession] no board to move on");
        return;
    }
    if (p->isLocalPlayer()) shout(ZV_MSG("HideSheet"));
    shout(ZV_MSG("HideCard"));
    if (steps == -1) {
        steps = 0;
        const int32_t dice = std::clamp(p->dieCount(), 1, 3);
        for (int32_t d = 0; d < dice; ++d) steps += irand(1, 6);
    }
    if (steps < 0 || steps > kMaxSteps) {
        log("[GameSession] bad roll:", steps);
        steps = std::clamp(steps, 0, kMaxSteps);
    }
    int32_t moved = 0;
    while (moved < steps) {
        const uint32_t pos = (p->boardPosition() + 1) % static_cast<uint32_t>(size);
        p->setBoardPosition(pos);
        ++moved;
        if (BoardTracks::game().isStop(ft, pos)) break;
    }
    p->setRollRemaining(steps - moved);
    if (onlineGameSession && (p->isLocalPlayer() || (p->isAIPlayer() && isGameHost)))
        shout(ZV_MSG("NotifyRoll"), moved);
    shout(ZV_MSG("MoveActivePlayer"), p);
}

void GameSession::onRollResult(int32_t sum) {
    if (Player* p = activePlayer()) logAction(p->playerName() + Vocab::copy("rolled") + std::to_string(sum) + ".");
}

void GameSession::onActivePlayerMoved() {
    Player* p = activePlayer();
    if (!p) return;
    if (!onlineGameSession || p->isLocalPlayer() || (p->isAIPlayer() && isGameHost))
        shout(ZV_MSG("DoBoardAction"), p);
}

void GameSession::onShowPayday(bool moneyfluxDay) {
    Player* p = activePlayer();
    if (!p) return;
    if (moneyfluxDay) {
        const int32_t income = p->passiveIncome();
        p->setCash(p->cash() + income);
        shout(ZV_MSG("PlaySound"), "payday_land");
        refreshStatement();
        logAction(p->playerName() + Vocab::copy("hadmoneyflux"));
        shout(ZV_MSG("ShowPaydayAmount"), p->id(), static_cast<double>(income));
        action()->delayMSWith(1000, "delayEndPayday", false);
        return;
    }
    const double flow = static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses();
    p->setCash(p->cash() + flow);
    if (p->cash() < 0) {
        p->setCash(0);
        p->setBankruptCount(3);
        refreshStatement();
        logAction(p->playerName() + Vocab::copy("isbankrupt"));
        action()->delayMSWith(1000, "delayEndPayday", true);
    } else {
        shout(ZV_MSG("PlaySound"), "payday_land");
        logAction(p->playerName() + Vocab::copy("receivedpayday"));
        refreshStatement();
        action()->delayMSWith(1000, "delayEndPayday", false);
    }
    shout(ZV_MSG("ShowPaydayAmount"), p->id(), flow);
}

void GameSession::delayEndPayday(bool bankrupt) {
    Player* p = activePlayer();
    if (!p) return;
    if (bankrupt) shout(ZV_MSG("ShowCard"), p->isAIPlayer() ? "bankruptLoseCard" : "bankrupt", p);
    else endTurn();
}

// ---- bank

bool GameSession::borrow(Player* p, double amount, bool toCash) {
    constexpr double kMax = std::numeric_limits<uint32_t>::max();
    if (!(amount >= 0) || p->loan() + amount > kMax || p->loanPayment() + amount * 0.1 > kMax) {
        log("[GameSession] refused a loan of", amount);
        return false;
    }
    if (toCash) p->setCash(p->cash() + amount);
    p->setLoan(p->loan() + amount);
    p->setLoanPayment(p->loanPayment() + amount * 0.1);
    return true;
}

void GameSession::onAttemptBorrow(int32_t amount) {
    Player* p = activePlayer();
    if (!p || !borrow(p, amount, true)) return;
    refreshStatement();
    logAction(p->playerName() + Vocab::copy("takeLoan", "copy1") + zvNumbers::formatNumber(amount) +
              Vocab::copy("takeLoan", "copy2"));
    shout(ZV_MSG("RefreshHeader"));
}

void GameSession::onOfferLoan(double shortfall) {
    if (!(shortfall > 0) || !std::isfinite(shortfall)) {
        log("[GameSession] no loan for a shortfall of", shortfall);
        return;
    }
    const double whole = std::floor(shortfall / 1000);
    const double amount = 1000 * (whole + (std::fmod(shortfall, 1000) != 0 ? 1 : 0));
    shout(ZV_MSG("ShowCard"), "loan", nullptr, zv::realToInt32(amount));
}

void GameSession::onPayBack(int32_t amount) {
    Player* p = activePlayer();
    if (!p) return;
    p->payBack(amount);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

void GameSession::onPayOff(const std::string& kind) {
    Player* p = activePlayer();
    if (!p) return;
    p->payOff(kind);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

bool GameSession::onPlayerCanPayoffDebt() {
    Player* p = activePlayer();
    if (!p) return false;
    for (const char* k : {"home", "school", "car", "credit", "retail", "boat"}) {
        const int32_t c = p->payoffCost(k);
        if (c > 0 && c <= p->cash()) return true;
    }
    return p->loan() > 0 && p->cash() >= 1000;
}

void GameSession::onPayDoodadWithCredit(int32_t amount) {
    Player* p = activePlayer();
    if (!p || !borrow(p, amount, false)) return;
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

bool GameSession::onAttemptPayoff(const std::string& kind, int32_t amount) {
    Player* p = activePlayer();
    if (!p || amount < 0 || !(amount < p->cash())) return false;
    if (kind == "mortgage") p->setMortgageLiability(p->mortgageLiability() - static_cast<double>(amount));
    else if (kind == "studentLoan") p->setSchoolLoanLiability(p->schoolLoanLiability() - static_cast<double>(amount));
    else if (kind == "creditCard") p->setCreditCardLiability(p->creditCardLiability() - static_cast<double>(amount));
    if (kind == "mortgage" || kind == "studentLoan" || kind == "creditCard") p->setCash(p->cash() - amount);
    shout(ZV_MSG("RefreshHeader"));
    return true;
}

// ---- deals

void GameSession::onAttemptDealPurchase(zv::Record card, zv::Value countValue) {
    Player* p = activePlayer();
    if (!p) return;
    if (!card) {
        log("[GameSession] a purchase without a card");
        return;
    }
    const std::string type = textOf(card.get("type"));
    const bool shares = type.find("stock") != std::string::npos;
    // A negative cost marks a share event (or a broken card): applied by SpecialStockEvent, never
    // traded, or its price would change sign.
    if (amountOf(card.get("cost")) < 0 || amountOf(card.get("downpay")) < 0) {
        log("[GameSession] a card with a negative cost is not bought or sold:", card.get("key"));
        return;
    }
    int32_t count = countValue.isNothing() ? 1 : countValue.toInt();
    if (count < 0 && !shares) {
        log("[GameSession] only shares are sold back:", type);
        return;
    }
    if (count < 0) {
        // Nobody is paid for shares they do not hold.
        const int32_t held = std::max(0, p->StockAmount(textOf(card.get("key"))));
        count = -std::min(held, zv::realToInt32(-static_cast<double>(count)));
    }
    const double price = amountOf(card.get(card.has("downpay") ? "downpay" : "cost")) * count;
    if (p->cash() >= price || count < 0) {
        p->setCash(p->cash() - price);
        zvObject* asset = nullptr;
        if (shares) {
            auto* s = p->create<Stocks>();
            s->init(card, count);
            asset = s;
        } else if (type.find("investment") != std::string::npos) {
            auto* i = p->create<Investment>();
            i->init(card, count);
            asset = i;
        } else {
            auto* pr = p->create<Property>();
            pr->init(card, 1);
            asset = pr;
        }
        p->AddFinancialAsset(asset);
        if (price > 0) {
            logAction(p->playerName() + Vocab::copy("earndeal", "copy3") + zvNumbers::formatNumber(price) +
                      Vocab::copy("earndeal", "copy2"));
        } else if (price < 0) {
            logAction(p->playerName() + Vocab::copy("earndeal", "copy1") + zvNumbers::formatNumber(-price) +
                      Vocab::copy("earndeal", "copy2"));
        }
        endTurn();
    } else if (p->isAIPlayer()) {
        endTurn();
    } else if (!p->fastTrack()) {
        onOfferLoan(price - p->cash());
    }
}

void GameSession::onSpecialStockEvent(zv::Record card) {
    Player* p = activePlayer();
    if (!p || !card) return;
    const std::string key = textOf(card.get("key"));
    const int32_t event = card.get("cost").toInt();
    for (const zv::Value& v : p->stocks().items()) {
        IFinancialAsset* lot = IFinancialAsset::of(v);
        if (!lot || lot->key() != key) continue;
        if (event == -1) lot->setQuantity(static_cast<double>(lot->quantity()) * 2);
        else if (event == -2) lot->setQuantity(lot->quantity() / 2);
        else if (event == -3) lot->setQuantity(0);
        lot->setHighlight(true);
    }
}

bool GameSession::onPlayerCanUseMarketOpportunity(const std::string& key, zv::Value player) {
    Player* p = player.isNothing() ? activePlayer() : player.as<Player>();
    const zv::List estate = p ? p->realestate() : zv::List(nullptr);
    if (!estate) return false;
    for (const zv::Value& v : estate.items()) {
        auto* prop = dynamic_cast<Property*>(v.asObject());
        if (!prop || prop->quantity() <= 0) continue;
        const std::string& k = prop->key();
        if (key == "400" || key == "250") {
            if (k == "widget" || k == "software") return true;
        } else if (key == "8PLEX") {
            if (k == "PLEX" && prop->units() == 8) return true;
        } else if (key == "rental") {
            if (k == "ДОМ 3/2" || k == "PLEX" || k == "квартирный" || k == "KBAPT.2/1") return true;
        } else if (k == key) {
            return true;
        }
    }
    return false;
}

// ---- dreams and investments

int32_t GameSession::onIsPlayerDream(zv::Record space) {
    Player* p = activePlayer();
    Board* b = board();
    if (!p || !b || !space) return -1;
    const zv::Value idValue = space.get("id");
    const std::string id = idValue.isText() ? idValue.text() : zv::numberToString(idValue.toNumber());
    if (p->dream() == id) {
        b->AttemptAddToDreamCount(p, id);
        return b->GetPlayerDreamCount(p);
    }
    return b->AttemptAddToDreamCount(p, id) ? 0 : -1;
}

void GameSession::showDream() {
    Player* p = activePlayer();
    if (!p) return;
    shout(ZV_MSG("DreamUpdated"), p, true);
    const zv::Value d = zv::Globals::get("dreams")[static_cast<size_t>(std::max(0, p->dreamId()))];
    shout(ZV_MSG("UpdateDreamCard"), d["icon"], d["title"], d["copy1"]);
}

void GameSession::onNextPlayerDream() {
    Player* p = activePlayer();
    const zv::List dreams = zv::Globals::get("dreams").asList();
    if (!p || !dreams || dreams.empty()) return;
    const int32_t n = static_cast<int32_t>(dreams.size());
    const int32_t cur = p->dreamId();
    p->setDreamId(cur < 0 || cur >= n - 1 ? 0 : cur + 1);
    showDream();
}

void GameSession::onPrevPlayerDream() {
    Player* p = activePlayer();
    const zv::List dreams = zv::Globals::get("dreams").asList();
    if (!p || !dreams || dreams.empty()) return;
    const int32_t n = static_cast<int32_t>(dreams.size());
    const int32_t cur = p->dreamId();
    p->setDreamId(cur <= 0 || cur >= n ? n - 1 : cur - 1);
    showDream();
}

void GameSession::onShowPlayerDream() {
    if (Player* p = activePlayer()) shout(ZV_MSG("DreamUpdated"), p, true);
}

bool GameSession::onIsInvestmentAvailable(zv::Record space) {
    Board* b = board();
    return b && space && b->IsInvestmentAvailable(space.get("id").toInt());
}

void GameSession::onPurchaseInvestment(zv::Record space) {
    if (Board* b = board(); b && space) b->PurchaseInvestment(space.get("id").toInt());
}

// ---- end of turn

void GameSession::endTurn() {
    Player* p = activePlayer();
    if (!p) return;
    if (p->inQueue()) {
        shout(ZV_MSG("HideCard"));
        refreshStatement();
        log("In Queue end turn - Begin Turn");
        requestBeginTurn();
        return;
    }
    if (p->rollRemaining() > 0) {
        move(p->rollRemaining());
        return;
    }
    if (p->fastTrack() && (p->passiveIncome() >= p->winPassiveIncome() || p->dreamWin())) {
        const bool dreamWin = p->dreamWin();
        winGame();
        if (onlineGameSession) shout(ZV_MSG("BroadcastGameOver"), dreamWin);
        return;
    }
    refreshStatement();
    shout(ZV_MSG("ShowCard"), "endcard", p);
}

void GameSession::onCardClick(const std::string& kind, const std::string& button, zv::Value card) {
    if (request(ProcessCardClick::staticClass(), kind, button, card).toBool()) endTurn();
}

void GameSession::onOfferEndTurn() { endTurn(); }

void GameSession::onEndTurn() { passTurn(); }

void GameSession::passTurn() {
    shout(ZV_MSG("HideSheet"));
    shout(ZV_MSG("HideCard"));
    if (Player* p = activePlayer())
        shout(ZV_MSG("UpdateActivePlayerStats"), p->passiveIncome(), p->totalExpenses(), p->bankruptCount(),
              p->downsizeCount());
    shout(ZV_MSG("RequestNextPlayer"));
}

void GameSession::onNextPlayer() {
    const PlayerFactory* f = PlayerFactory::current();
    const size_t n = f ? f->count() : 0;
    if (n == 0) {
        log("[GameSession] no players to pass the turn to");
        return;
    }
    shout(ZV_MSG("HideCard"));
    if (Player* p = activePlayer()) {
        if (p->isLocalPlayer()) shout(ZV_MSG("HideSheet"));
        shout(ZV_MSG("TurnComplete"), p);
        p->setIsTakingTurn(false);
    }
    const size_t from = activePlayerIndex >= 0 ? static_cast<size_t>(activePlayerIndex) : n - 1;
    activePlayerIndex = static_cast<int32_t>((from + 1) % n);
    Player* next = activePlayer();
    if (!next) {
        log("[GameSession] no player at turn", activePlayerIndex);
        return;
    }
    if (next->leftGame()) {
        skipBankruptPlayer();
        return;
    }
    next->lastCardQueue().clear();
    refreshStatement();
    if (next->isAIPlayer()) shout(ZV_MSG("DeactivateStatement"));
    else shout(ZV_MSG("ActivateStatement"));
    log("Next Player - Begin Turn");
    requestBeginTurn();
}

bool GameSession::areAllHumanPlayersBankrupt() const {
    for (const zv::Value& v : activePlayers().items()) {
        if (auto* p = v.as<Player>(); p && !p->isAIPlayer() && p->bankruptCount() > -1) return false;
    }
    return true;
}

bool GameSession::deactivateTimer() const {
    int32_t humans = 0;
    for (const zv::Value& v : activePlayers().items()) {
        if (auto* p = v.as<Player>(); p && !p->isAIPlayer() && !p->leftGame()) ++humans;
    }
    return humans <= 1;
}

void GameSession::skipBankruptPlayer() {
    Player* p = activePlayer();
    if (areAllHumanPlayersBankrupt()) {
        shout(ZV_MSG("ShowCard"), "gameover", p);
        return;
    }
    for (const zv::Value& v : activePlayers().items()) {
        auto* first = v.as<Player>();
        if (!first || first->leftGame()) continue;
        // One device passes the turn: the first remaining human's own, or for a bot the one in control.
        if ((first->isLocalPlayer() && !first->isAIPlayer()) || (first->isAIPlayer() && hasControl())) passTurn();
        return;
    }
}

void GameSession::moveActivePlayerToFastTrack() {
    Player* p = activePlayer();
    if (!p) return;
    p->setFastTrack(true);
    p->setMostRecentPayday(0);
    p->setCash(p->passiveIncome());
    p->setWinPassiveIncome(static_cast<double>(p->passiveIncome()) + 50000);
    p->setCharityCount(0);
    p->setDownsizeCount(0);
    shout(ZV_MSG("MovePlayerPieceToFastTrack"), p);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

void GameSession::winGame() {
    Player* p = activePlayer();
    if (!p) return;
    gameWin = true;
    shout(ZV_MSG("DeactivateTimer"));
    const std::string name = p->playerName();
    if (p->dreamWin()) {
        shout(ZV_MSG("Winner"), name);
        shout(ZV_MSG("ShowCard"), "dreamwin", p);
    } else {
        shout(ZV_MSG("RefreshHeader"));
        refreshStatement();
        shout(ZV_MSG("Winner"), name);
        shout(ZV_MSG("ShowCard"), "passivewin", p);
    }
    if (p->isLocalPlayer()) {
        Report::win(name, p->dreamWin(), p->passiveIncome(), p->winPassiveIncome());
        logAction(name + Vocab::copy("wongame"));
    }
}

void GameSession::onExitBankrupt() {
    Player* p = activePlayer();
    if (!p) return;
    logAction(p->playerName() + Vocab::copy("nobankrupt"));
    p->setRollRemaining(0);
    endTurn();
}

void GameSession::onGameOver() {
    Player* p = activePlayer();
    if (!p) return;
    logAction(p->playerName() + Vocab::copy("bankruptlose"));
    p->setBankruptCount(-2);
    p->setRollRemaining(0);
    Report::lose(p->playerName());
    if (areAllHumanPlayersBankrupt()) shout(ZV_MSG("ShowCard"), "gameover");
    else shout(ZV_MSG("EndTurn"));
}

void GameSession::onPlayerLastChance() {
    Player* p = activePlayer();
    if (!p) return;
    p->setCarLoanLiability(p->carLoanLiability() * 0.5);
    p->setCreditCardLiability(p->creditCardLiability() * 0.5);
    p->setRetailDebtLiability(p->retailDebtLiability() * 0.5);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

bool GameSession::onPlayerHasAssets() {
    Player* p = activePlayer();
    const zv::List estate = p ? p->realestate() : zv::List(nullptr);
    if (!estate) return false;
    for (const zv::Value& v : estate.items()) {
        if (IFinancialAsset* a = IFinancialAsset::of(v); a && a->quantity() > 0) return true;
    }
    return false;
}

void GameSession::onPlayerLeave(zv::Value user) {
    const zv::List players = activePlayers();
    if (!players || players.empty()) return;
    const zv::Value idValue = user.isRecord() ? user["id"] : user;
    if (!idValue.isNumber()) {
        log("[GameSession] a departed user without an id:", user);
        return;
    }
    const int32_t id = idValue.toInt();
    // A copy: passing the turn on may reach a game's end that changes the list.
    const std::vector<zv::Value> items = players.items();
    for (const zv::Value& v : items) {
        auto* p = v.as<Player>();
        if (!p || p->remoteId() != id) continue;
        p->setBankruptCount(-1);
        p->setLeftGame(true);
        shout(ZV_MSG("RefreshHeader"));
        if (deactivateTimer()) {
            shout(ZV_MSG("HideSkipCard"));
            shout(ZV_MSG("DeactivateTimer"));
        }
        if (p->isTakingTurn() && !gameWin && p == activePlayer()) skipBankruptPlayer();
    }
}

bool GameSession::onAddTimerSkip() {
    Player* p = activePlayer();
    if (!p) return false;
    p->setTimerSkipCount(static_cast<double>(p->timerSkipCount()) + 1);
    if (p->downsizeCount() > 0) p->setDownsizeCount(p->downsizeCount() - 1);
    if (p->bankruptCount() > 0) p->setBankruptCount(p->bankruptCount() - 1);
    return p->timerSkipCount() > 2;
}

void GameSession::onQuitClicked() {
    Player* p = activePlayer();
    if (p && p->isLocalPlayer() && !p->isAIPlayer()) shout(ZV_MSG("ShowCard"), "quit", p);
}
