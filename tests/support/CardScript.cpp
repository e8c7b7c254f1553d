/*
 * Plays the card dialog's part in scripted games. show counts a card and passes it to answer, now
 * or through the main loop; answer branches on the kind, draws a card where one is needed and
 * sends the resulting messages. Payments that may exceed the cash first store a retry and a
 * refusal with whenShort, and a later "loan" card runs one of them. Optional choices use chance,
 * so the order of its calls is part of what a seed reproduces.
 */
#include "support/CardScript.h"

#include <algorithm>
#include <cmath>

#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/IFinancialAsset.h"
#include "models/Player.h"
#include "models/Property.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zv.h"

namespace {
void click(const std::string& kind, const std::string& button, const zv::Value& card = zv::Value()) {
    zv::shout(ZV_MSG("CardClick"), kind, button, card);
}
zv::Record draw(const std::string& deck, const zv::Value& index = zv::Value()) {
    const zv::Values r = zv::shout(ZV_MSG("GetCard"), deck, index);
    return r.empty() ? zv::Record(nullptr) : r[0]["card"].asRecord();
}
// Gives -1 when the draw had no reply.
int32_t drawnId(const zv::Values& r) { return r.empty() ? -1 : r[0]["id"].toInt(); }
double num(const zv::Record& r, const char* k) { return r ? r.get(k).toNumber() : 0; }
std::string text(const zv::Record& r, const char* k) {
    const zv::Value v = r ? r.get(k) : zv::Value();
    return v.isText() ? v.text() : std::string();
}
}  // namespace

void CardScript::show(const std::string& kind, const zv::Value& target) {
    ++cards;
    if (defer) {
        // Kind and target are copied into the task, but the script itself is captured by pointer
        // and must outlive the main loop's queue.
        zv::MainLoop::post([this, kind, target] { answer(kind, target); });
    } else {
        answer(kind, target);
    }
}

GameSession* CardScript::session() { return dynamic_cast<GameSession*>(GameSession::staticClass().singleton); }

Player* CardScript::active() {
    GameSession* s = session();
    return s ? s->activePlayer() : nullptr;
}

double CardScript::chance() {
    // splitmix64: a generator of its own, so that scripted choices leave the game's dice alone
    uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The shift leaves 53 bits, which a double holds exactly, so the result runs from 0 up to but
    // not including 1. A setting of 0 therefore never happens, a setting of 1 always does, and
    // chance() * choices stays below choices.
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
}

// Call this before sending the payment: the loan card can be shown while that shout is still
// running, and it must find these outcomes rather than those of an earlier card.
void CardScript::whenShort(bool must, std::function<void()> again, std::function<void()> no) {
    mustPay = must;
    retry = std::move(again);
    refuse = std::move(no);
}

void CardScript::answer(const std::string& kind, const zv::Value& target) {
    Player* p = active();
    if (!p) return;
    if (kind == "startgame") {
        if (chance() < 0.5) zv::shout(ZV_MSG("NextPlayerDream"));
        click(kind, "buyBtn");
    } else if (kind == "startturn") {
        ++turns;
        const char* buttons[] = {"buyBtn", "sellBtn", "passBtn"};
        // Without charity turns only the first button is possible; with them there are two, or
        // three on the fast track. A chance of 0.7 gives 0.7 * 3 = 2.1, index 2, "passBtn", but
        // with two choices 1.4, index 1, "sellBtn".
        const int choices = p->charityCount() > 0 ? (p->fastTrack() ? 3 : 2) : 1;
        click(kind, buttons[static_cast<int>(chance() * choices)]);
    } else if (kind == "skip" || kind == "fasttrack") {
        ++turns;
        click(kind, "buyBtn");
    } else if (kind == "cardQueue") {
        const std::string entry = target.isText() ? target.text() : std::string();
        // Splits "smalldeal_7" into deck "smalldeal" and index "7". A card from the queue is not
        // queued again, unlike the fresh draws below.
        const size_t cut = entry.find('_');
        const std::string deck = entry.substr(0, cut);
        const zv::Record card = draw(deck, entry.substr(cut + 1));
        if (deck == "market") market(card);
        else deal(p, deck, card);
    } else if (kind == "endcard") {
        // The loan is repaid in full or not at all, and before EndTurn, while this player is still
        // the active one.
        if (!p->fastTrack() && p->loan() > 0 && p->cash() >= p->loan() && chance() < repayLoan)
            click("payoff", "buyBtn", zv::Value(zv::Record{{"key", "loan"}, {"cost", zv::Value(p->loan())}}));
        zv::shout(ZV_MSG("EndTurn"));
    } else if (kind == "loan") {
        // A payment that must be made borrows without using up a random number. The target is the
        // amount to borrow, and the stored payment is sent again once the loan has been requested.
        if (mustPay || chance() < loanDeal) {
            zv::shout(ZV_MSG("AttemptBorrow"), target.toInt());
            if (retry) retry();
        } else if (refuse) {
            refuse();
        }
    } else if (kind == "deal" && p->fastTrack()) {
        investment(p, target.toInt());
    } else if (kind == "deal") {
        // Cash of exactly 20000 still means a small deal, with no coin toss.
        const std::string deck = p->cash() > 20000 && chance() < 0.5 ? "bigdeal" : "smalldeal";
        const zv::Values r = zv::shout(ZV_MSG("GetCard"), deck);
        const zv::Record card = r.empty() ? zv::Record(nullptr) : r[0]["card"].asRecord();
        // Share cards, "stock" and "anystock" alike, are queued by id for the hot seat before the
        // active player's own answer changes anything.
        if (deck == "smalldeal" && text(card, "type").find("stock") != std::string::npos)
            zv::shout(ZV_MSG("QueueCardHotSeat"), deck, drawnId(r));
        deal(p, deck, card);
    } else if (kind == "market") {
        const zv::Values r = zv::shout(ZV_MSG("GetCard"), "market");
        zv::shout(ZV_MSG("QueueCardHotSeat"), "market", drawnId(r));
        market(r.empty() ? zv::Record(nullptr) : r[0]["card"].asRecord());
    } else if (kind == "doodad") {
        const zv::Record card = draw("doodad");
        whenShort(true, [card] { click("doodad", "buyBtn", card); }, nullptr);
        click("doodad", "buyBtn", card);
    } else if (kind == "charity") {
        // A tenth of income, at least 1: a salary of 3000 plus 200 passive gives 320. On the fast
        // track the test is a flat 100000 in cash instead.
        const double amount = std::max(1.0, (p->salary() + p->passiveIncome()) * 0.1);
        const bool can = p->fastTrack() ? p->cash() >= 100000 : p->cash() >= amount;
        click(kind, can && chance() < donate ? "buyBtn" : "passBtn");
    } else if (kind == "downsize") {
        const zv::Record card{{"cost", zv::Value(p->totalExpenses())}};
        whenShort(true, [card] { click("downsize", "buyBtn", card); }, nullptr);
        click(kind, "buyBtn", card);
    } else if (kind == "baby" || kind == "tax" || kind == "lawsuit" || kind == "divorce") {
        click(kind, "buyBtn");
    } else if (kind == "dream") {
        const zv::Record s = BoardTracks::spaceRecord(target.toInt());
        // The space's numeric id is turned into text to match the player's dream. A dream the cash
        // does not cover is passed, with no loan tried.
        if (s && zv::numberToString(num(s, "id")) == p->dream() && p->cash() >= num(s, "cost")) {
            zv::shout(ZV_MSG("AttemptDealPurchase"), s, 1);
        } else {
            click(kind, "passBtn", s);
        }
    } else if (kind == "bankrupt") {
        bankruptcy(p);
    } else if (kind == "bankruptLoseCard") {
        zv::shout(ZV_MSG("GameOver"));
    } else if (kind == "gameover" || kind == "dreamwin" || kind == "passivewin") {
        ending = kind;
    }
}

void CardScript::investment(Player* p, int32_t spaceId) {
    const zv::Record s = BoardTracks::spaceRecord(spaceId);
    const bool open = s && zv::shout(ZV_MSG("IsInvestmentAvailable"), s).at(0).toBool();
    // Cash has to cover an investment; unlike in deal, no loan outcome is set up.
    if (open && p->cash() >= num(s, "cost") && chance() < buyDeal) {
        zv::shout(ZV_MSG("PurchaseInvestment"), s);
        zv::shout(ZV_MSG("AttemptDealPurchase"), s, 1);
    } else {
        click("investment", "passBtn", s);
    }
}

void CardScript::deal(Player* p, const std::string& deck, const zv::Record& card) {
    if (!card) return click(deck, "passBtn");
    const bool shares = text(card, "type").find("stock") != std::string::npos;
    if (shares && num(card, "cost") < 0) {
        // A share event: applied as the card is drawn, then only passed.
        zv::shout(ZV_MSG("SpecialStockEvent"), card);
        return click(deck, "passBtn", card);
    }
    // Shares are bought in lots of 100, so a cost of 20 makes a price of 2000. Other deals count
    // once, at the down payment if the card has one.
    const int32_t count = shares ? 100 : 1;
    const double price = num(card, card && card.has("downpay") ? "downpay" : "cost") * count;
    // Half the time a player who holds this share sells the whole holding, as a negative count,
    // instead of considering a purchase.
    if (shares && p->StockAmount(text(card, "key")) > 0 && chance() < 0.5) {
        zv::shout(ZV_MSG("AttemptDealPurchase"), card, -p->StockAmount(text(card, "key")));
        return;
    }
    // Nothing is bought while the monthly flow is not above 0.
    const double flow = static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses();
    // The loan chance is drawn only if cash falls short. With the defaults a deal of 5000 against
    // 3000 in cash is tried with probability 0.8 * 0.3 = 0.24.
    if (flow > 0 && chance() < buyDeal && (p->cash() >= price || chance() < loanDeal)) {
        whenShort(false, [card, count] { zv::shout(ZV_MSG("AttemptDealPurchase"), card, count); },
                  [deck, card] { click(deck, "passBtn", card); });
        zv::shout(ZV_MSG("AttemptDealPurchase"), card, count);
    } else {
        click(deck, "passBtn", card);
    }
}

void CardScript::market(const zv::Record& card) {
    const std::string type = text(card, "type");
    // These types have to be paid, so a shortfall is borrowed without a choice. Other market cards
    // are passed.
    if (type == "startup" || type == "lose" || type == "sellmultiply" || type == "fee") {
        whenShort(true, [card] { click("marketmust", "buyBtn", card); }, nullptr);
        click("marketmust", "buyBtn", card);
    } else {
        click("market", "passBtn", card);
    }
}

void CardScript::bankruptcy(Player* p) {
    // Each step sells one property or makes one repayment, then tests the flow again. The limit
    // guarantees an end: if 64 steps do not bring the flow above 0, the game is over.
    for (int step = 0; step < 64; ++step) {
        const double flow = static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses();
        if (flow > 0) {
            zv::shout(ZV_MSG("ExitBankrupt"));
            return;
        }
        const bool assets = zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool();
        const bool debts = zv::shout(ZV_MSG("PlayerCanPayoffDebt")).at(0).toBool();
        if (!assets && !debts) {
            zv::shout(ZV_MSG("PlayerLastChance"));
            // The flow is computed again because the last chance may have changed the player's
            // figures.
            const double after = static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses();
            if (after > 0) zv::shout(ZV_MSG("ExitBankrupt"));
            else zv::shout(ZV_MSG("GameOver"));
            return;
        }
        if (assets) {
            for (const zv::Value& v : p->realestate().items()) {
                auto* prop = dynamic_cast<Property*>(v.asObject());
                if (!prop || prop->quantity() <= 0) continue;
                // A quantity of 0 makes later steps skip this property. The player gets half the
                // down payment, so 10000 brings in 5000.
                prop->setQuantity(0);
                const double half = prop->downpay() * 0.5;
                p->setCash(p->cash() + half);
                zv::shout(ZV_MSG("LogAction"), p->playerName() + " sold a property for half its down payment");
                break;
            }
        } else {
            bool paid = false;
            // Pays the first debt in this order that the cash covers in full, one per step.
            for (const char* k : {"home", "school", "car", "credit", "retail", "boat"}) {
                const int32_t c = p->payoffCost(k);
                if (c > 0 && c <= p->cash()) {
                    zv::shout(ZV_MSG("PayOff"), k);
                    zv::shout(ZV_MSG("LogAction"), p->playerName() + " paid off a debt");
                    paid = true;
                    break;
                }
            }
            if (!paid) {
                // With no single debt affordable, the bank gets whole thousands: cash of 3700
                // sends 3000, and 900 sends 0.
                zv::shout(ZV_MSG("PayBack"), static_cast<int32_t>(std::floor(p->cash() / 1000) * 1000));
                zv::shout(ZV_MSG("LogAction"), p->playerName() + " repaid the bank");
            }
        }
    }
    zv::shout(ZV_MSG("GameOver"));
}
