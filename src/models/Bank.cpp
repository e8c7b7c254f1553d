/*
 * Moves money between the active player and the bank and turns cards into holdings. The handlers
 * that change a player's figures work on the active player and do nothing without one. Loans go
 * through borrow, which asks canBorrow before it touches a figure. onAttemptDealPurchase settles
 * the cash, adds the asset and ends the turn; a human on the rat race who is short of cash goes to
 * onOfferLoan instead, and the turn stays open until the loan card is dealt with.
 */
#include "models/Bank.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/IFinancialAsset.h"
#include "models/Investment.h"
#include "models/Player.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "models/TurnOrder.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(Bank, "models", 0)
void Bank::bind(zv::Binder<Bank>& b) {
    b.method<&Bank::onAttemptBorrow>("onAttemptBorrow")
        .method<&Bank::onOfferLoan>("onOfferLoan")
        .method<&Bank::onPayBack>("onPayBack")
        .method<&Bank::onPayOff>("onPayOff")
        .method<&Bank::onPlayerCanPayoffDebt>("onPlayerCanPayoffDebt")
        .method<&Bank::onPayDoodadWithCredit>("onPayDoodadWithCredit")
        .method<&Bank::onAttemptPayoff>("onAttemptPayoff")
        .method<&Bank::onAttemptDealPurchase>("onAttemptDealPurchase", 1)
        .method<&Bank::onSpecialStockEvent>("onSpecialStockEvent")
        .method<&Bank::onPlayerCanUseMarketOpportunity>("onPlayerCanUseMarketOpportunity");
}

namespace {
// Text of a card field; anything that is not text reads as empty, so later searches and key
// comparisons need no type check.
std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }

/// A money field of a card: a missing or broken number counts 0.
double amountOf(const zv::Value& v) {
    const double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) ? d : 0;
}
}  // namespace

bool Bank::canBorrow(const Player& p, double amount, bool toCash) {
    constexpr double kMax = std::numeric_limits<uint32_t>::max();
    constexpr double kMaxCash = std::numeric_limits<int32_t>::max();
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // along with negative amounts.
    if (!(amount >= 0) || !std::isfinite(amount)) return false;
    // The sums are made in double, so they cannot wrap before they are compared. With a loan of
    // 4,294,967,000, another 1,000 would pass 4,294,967,295 and is refused.
    if (static_cast<double>(p.loan()) + amount > kMax || static_cast<double>(p.loanPayment()) + amount * 0.1 > kMax)
        return false;
    // Cash matters only when the loan is paid out; a doodad put on credit leaves it alone.
    return !toCash || p.cash() + amount <= kMaxCash;
}

bool Bank::borrow(Player* p, double amount, bool toCash) {
    // Checked before the first setter, so a refused loan leaves cash, loan and payment all as they
    // were.
    if (!canBorrow(*p, amount, toCash)) {
        log("[GameSession] refused a loan of", amount);
        return false;
    }
    if (toCash) p->setCash(p->cash() + amount);
    p->setLoan(p->loan() + amount);
    // The monthly payment grows by a tenth of the loan: borrowing 2,000 adds 200.
    p->setLoanPayment(p->loanPayment() + amount * 0.1);
    return true;
}

void Bank::onAttemptBorrow(int32_t amount) {
    Player* p = activePlayer();
    // A refused loan ends here, so the action log reports only loans that were really taken.
    if (!p || !borrow(p, amount, true)) return;
    refreshStatement();
    logAction(p->playerName() + Vocab::copy("takeLoan", "copy1") + zvNumbers::formatNumber(amount) +
              Vocab::copy("takeLoan", "copy2"));
    shout(ZV_MSG("RefreshHeader"));
}

void Bank::onOfferLoan(double shortfall) {
    // The negated test also stops NaN, which would otherwise reach the rounding below.
    if (!(shortfall > 0) || !std::isfinite(shortfall)) {
        log("[GameSession] no loan for a shortfall of", shortfall);
        return;
    }
    // Rounds up to whole thousands: 2,300 gives whole 2 and a remainder of 300, so 3,000 is
    // offered; 2,000 has no remainder and stays 2,000.
    const double whole = std::floor(shortfall / 1000);
    const double amount = 1000 * (whole + (std::fmod(shortfall, 1000) != 0 ? 1 : 0));
    // This only shows the card. No figure changes until a borrow request comes in.
    shout(ZV_MSG("ShowCard"), "loan", nullptr, zv::realToInt32(amount));
}

void Bank::onPayBack(int32_t amount) {
    Player* p = activePlayer();
    if (!p) return;
    p->payBack(amount);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

void Bank::onPayOff(const std::string& kind) {
    Player* p = activePlayer();
    if (!p) return;
    p->payOff(kind);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

bool Bank::onPlayerCanPayoffDebt() {
    Player* p = activePlayer();
    if (!p) return false;
    for (const char* k : {"home", "school", "car", "credit", "retail", "boat"}) {
        const int32_t c = p->payoffCost(k);
        // A cost of 0 or less does not count as a debt to pay off; cash equal to the cost is
        // enough.
        if (c > 0 && c <= p->cash()) return true;
    }
    // The bank loan needs at least 1,000 in cash, so 999 does not make it payable.
    return p->loan() > 0 && p->cash() >= 1000;
}

void Bank::onPayDoodadWithCredit(int32_t amount) {
    Player* p = activePlayer();
    // With toCash false the loan and its payment grow while the cash stays the same, because the
    // doodad is paid by the credit itself.
    if (!p || !borrow(p, amount, false)) return;
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

bool Bank::onAttemptPayoff(const std::string& kind, int32_t amount) {
    Player* p = activePlayer();
    if (!p || amount < 0 || !(amount < p->cash())) return false;
    if (kind == "mortgage") p->setMortgageLiability(p->mortgageLiability() - static_cast<double>(amount));
    else if (kind == "studentLoan") p->setSchoolLoanLiability(p->schoolLoanLiability() - static_cast<double>(amount));
    else if (kind == "creditCard") p->setCreditCardLiability(p->creditCardLiability() - static_cast<double>(amount));
    // Cash is taken for exactly the three kinds that lowered a liability above, so neither side
    // moves without the other.
    if (kind == "mortgage" || kind == "studentLoan" || kind == "creditCard") p->setCash(p->cash() - amount);
    shout(ZV_MSG("RefreshHeader"));
    return true;
}

void Bank::onAttemptDealPurchase(zv::Record card, int32_t count) {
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
    if (count < 0 && !shares) {
        log("[GameSession] only shares are sold back:", type);
        return;
    }
    if (count < 0) {
        // Nobody is paid for shares they do not hold.
        const int32_t held = std::max(0, p->StockAmount(textOf(card.get("key"))));
        // Caps the sale at the holding: with 30 held, a count of -50 becomes -30. The negation is
        // done in double because the lowest int32 has no positive counterpart in int32.
        count = -std::min(held, zv::realToInt32(-static_cast<double>(count)));
    }
    // The down payment wins over the cost when the card has both. The price takes the sign of the
    // count: 50 a share times -30 is -1,500, and subtracting that below raises the cash.
    const double price = amountOf(card.get(card.has("downpay") ? "downpay" : "cost")) * count;
    // A sale must go through whatever the cash is: at -2,000 in cash, a price of -1,500 fails the
    // first test and passes on the second.
    if (p->cash() >= price || count < 0) {
        p->setCash(p->cash() - price);
        zvObject* asset = nullptr;
        // The order decides the class: a type containing "stock" is tested first, then
        // "investment", and any other type becomes a Property.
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
        // A price of 0 is left out of the action log.
        if (price > 0) {
            logAction(p->playerName() + Vocab::copy("earndeal", "copy3") + zvNumbers::formatNumber(price) +
                      Vocab::copy("earndeal", "copy2"));
        } else if (price < 0) {
            logAction(p->playerName() + Vocab::copy("earndeal", "copy1") + zvNumbers::formatNumber(-price) +
                      Vocab::copy("earndeal", "copy2"));
        }
        session().turns()->endTurn();
    } else if (p->isAIPlayer()) {
        session().turns()->endTurn();
    } else if (!p->fastTrack()) {
        // A price of 5,000 against 3,200 in cash is a shortfall of 1,800, which is offered as a
        // loan of 2,000. On the fast track a human gets no offer, and the turn is not ended here.
        onOfferLoan(price - p->cash());
    }
}

void Bank::onSpecialStockEvent(zv::Record card) {
    Player* p = activePlayer();
    if (!p || !card) return;
    const std::string key = textOf(card.get("key"));
    const int32_t event = card.get("cost").toInt();
    for (const zv::Value& v : p->stocks().items()) {
        IFinancialAsset* lot = IFinancialAsset::of(v);
        if (!lot || lot->key() != key) continue;
        // The card's cost is the event code: -1 doubles a lot, -2 halves it, -3 empties it.
        // Doubling in double keeps a large quantity from overflowing an integer.
        if (event == -1) lot->setQuantity(static_cast<double>(lot->quantity()) * 2);
        else if (event == -2) lot->setQuantity(lot->quantity() / 2);
        else if (event == -3) lot->setQuantity(0);
        lot->setHighlight(true);
    }
}

bool Bank::onPlayerCanUseMarketOpportunity(const std::string& key, zv::Value player) {
    Player* p = player.isNothing() ? activePlayer() : player.as<Player>();
    // Without a player the list is null, and the test below answers false.
    const zv::List estate = p ? p->realestate() : zv::List(nullptr);
    if (!estate) return false;
    for (const zv::Value& v : estate.items()) {
        auto* prop = dynamic_cast<Property*>(v.asObject());
        // An emptied holding stays in the list but no longer counts as owned.
        if (!prop || prop->quantity() <= 0) continue;
        const std::string& k = prop->key();
        // The group keys are settled in their own branches and never reach the plain comparison at
        // the end. "8PLEX" needs a "PLEX" of exactly 8 units, so one of 4 units does not match.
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
