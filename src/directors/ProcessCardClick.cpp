/*
 * Applies a pressed card button to the active player. onRequest looks the card kind up in a table
 * of member functions and calls the match with a Click, which bundles the session, player, button
 * and card. Outcomes change the Player through its setters and reach the rest of the game by
 * shout. They return true once the card is settled, and false when something else takes over, such
 * as a new turn, a dice roll or a loan offer; payoff and quit also return false.
 */
#include "directors/ProcessCardClick.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/Property.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(ProcessCardClick, "directors", zv::IDirector)
void ProcessCardClick::bind(zv::Binder<ProcessCardClick>& b) {
    b.method<&ProcessCardClick::onRequest>("onRequest");
}

namespace {
std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }

/// A money field of a card: a missing or broken number counts 0.
double amountOf(const zv::Record& card, std::string_view key) {
    const zv::Value v = card ? card.get(key) : zv::Value();
    const double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) ? d : 0;
}

std::string money(double amount) { return zvNumbers::formatNumber(amount); }

// Compared exactly with property keys from the game data, so these spellings must stay in step
// with that data.
bool isRentalKey(const std::string& k) { return k == "ДОМ 3/2" || k == "PLEX" || k == "квартирный" || k == "KBAPT.2/1"; }

constexpr double kBoatDownPayment = 1000;

using Entry = std::pair<std::string_view, ProcessCardClick::Outcome>;
}  // namespace

// Gives null for a kind not in the table, which onRequest reports as false. Kinds with the same
// effect share a function, which can tell them apart by Click::kind.
ProcessCardClick::Outcome ProcessCardClick::outcomeOf(const std::string& kind) {
    // Card kind -> outcome. "payday" and "moneyfluxday" are never sent by the game (the game
    // screen pays them through ShowPayday); a dialog that sends them gets these outcomes.
    static const std::vector<Entry> kOutcomes = {
        {"startgame", &ProcessCardClick::startGame},
        {"startturn", &ProcessCardClick::startTurn},
        {"skip", &ProcessCardClick::skip},
        {"fasttrack", &ProcessCardClick::fastTrack},
        {"dream", &ProcessCardClick::dream},
        {"downsize", &ProcessCardClick::downsize},
        {"divorce", &ProcessCardClick::divorce},
        {"tax", &ProcessCardClick::taxOrLawsuit},
        {"lawsuit", &ProcessCardClick::taxOrLawsuit},
        {"charity", &ProcessCardClick::charity},
        {"baby", &ProcessCardClick::baby},
        {"market", &ProcessCardClick::market},
        {"marketmust", &ProcessCardClick::marketMust},
        {"smalldeal", &ProcessCardClick::passDeal},
        {"bigdeal", &ProcessCardClick::passDeal},
        {"investment", &ProcessCardClick::passDeal},
        {"doodad", &ProcessCardClick::doodad},
        {"specialDoodadCard", &ProcessCardClick::specialDoodad},
        {"payoff", &ProcessCardClick::payoff},
        {"payday", &ProcessCardClick::payday},
        {"moneyfluxday", &ProcessCardClick::moneyfluxDay},
        {"quit", &ProcessCardClick::quit},
    };
    const auto it = std::find_if(kOutcomes.begin(), kOutcomes.end(), [&](const Entry& e) { return kind == e.first; });
    return it == kOutcomes.end() ? nullptr : it->second;
}

void ProcessCardClick::logAction(const std::string& text) { shout(ZV_MSG("LogAction"), text); }

bool ProcessCardClick::onRequest(zvObject* requester, const std::string& kind, const std::string& button,
                                 zv::Value cardValue) {
    auto* session = dynamic_cast<GameSession*>(requester);
    Player* p = session ? session->activePlayer() : nullptr;
    if (!p) {
        log("[ProcessCardClick] no active player for", kind);
        return false;
    }
    const Outcome outcome = outcomeOf(kind);
    if (!outcome) return false;  // not a card whose outcome the game model settles
    const zv::Record card = cardValue.asRecord();
    // The Click refers to the live session and player, so changes made through it take effect
    // directly; it lasts only for this call.
    return (this->*outcome)(Click{*session, *p, kind, button, card, p->playerName()});
}

// The restarted turn goes past the dream choice, because BeginTurn cleared the first-turn flag
// before showing this card.
bool ProcessCardClick::startGame(const Click& c) {
    Report::gameStarted(c.name, c.player.dream());
    log("User Selected the dream with a button click - Begin Turn");
    c.session.requestBeginTurn();
    return false;
}

bool ProcessCardClick::startTurn(const Click& c) {
    // The number of dice must be set before the roll is requested.
    dieCount(c.player, c.button);
    shout(ZV_MSG("RequestRollDice"));
    return false;
}

// Each click uses up one skipped turn, so a bankruptcy count of 3 lasts three turns. The turn is
// ended here, hence the false.
bool ProcessCardClick::skip(const Click& c) {
    Player& p = c.player;
    if (p.bankruptCount() > 0) p.setBankruptCount(p.bankruptCount() - 1);
    else if (p.downsizeCount() > 0) p.setDownsizeCount(p.downsizeCount() - 1);
    shout(ZV_MSG("EndTurn"));
    return false;
}

bool ProcessCardClick::fastTrack(const Click& c) {
    shout(ZV_MSG("HideSheet"));
    log("User Entered the Fast Track - Begin Turn");
    c.session.requestBeginTurn();
    return false;
}

bool ProcessCardClick::dream(const Click& c) {
    logAction(c.name + Vocab::copy("dreamopportunity"));
    return true;
}

bool ProcessCardClick::downsize(const Click& c) {
    Player& p = c.player;
    const double cost = amountOf(c.card, "cost");
    // Exact cash is enough. With a cost of 2000 and cash of 1500 nothing changes except that a
    // loan of 500 is offered, so the card can be answered again afterwards.
    if (p.cash() >= cost) {
        // Two turns will be skipped, and any extra dice left from charity are lost.
        p.setDownsizeCount(2);
        p.setCharityCount(0);
        p.setCash(p.cash() - cost);
        logAction(c.name + Vocab::copy("wasdownsized") + money(cost));
        return true;
    }
    shout(ZV_MSG("OfferLoan"), cost - p.cash());
    return false;
}

bool ProcessCardClick::divorce(const Click& c) {
    logAction(c.name + Vocab::copy("wasdivorced"));
    c.player.setCash(0);
    return true;
}

bool ProcessCardClick::taxOrLawsuit(const Click& c) {
    logAction(c.name + Vocab::copy(c.kind == "tax" ? "wasaudited" : "wassued"));
    // Both cards take half the cash, 5000 becoming 2500; only the log text differs.
    c.player.setCash(c.player.cash() * 0.5);
    return true;
}

bool ProcessCardClick::charity(const Click& c) {
    Player& p = c.player;
    // On the fast track a buy without enough cash falls through to the end and is logged as a
    // pass.
    if (c.button == "buyBtn" && p.fastTrack()) {
        // The donation costs what the card asks the player to hold; without it there is none.
        if (p.cash() >= FAST_TRACK_DONATION) {
            p.setCash(p.cash() - FAST_TRACK_DONATION);
            p.setCharityCount(5);
            logAction(c.name + Vocab::copy("ftcharity"));
            return true;
        }
    } else if (c.button == "buyBtn") {
        // A tenth of total income: salary 4000 and passive income 1000 make 500. The floor of 1
        // covers an income of zero or below.
        double amount = (static_cast<double>(p.salary()) + p.passiveIncome()) * 0.1;
        if (amount < 1) amount = 1;
        p.setCash(p.cash() - amount);
        // Good for three turns, as dieCount takes one off at each start of turn.
        p.setCharityCount(3);
        logAction(c.name + Vocab::copy("gavecharity", "copy1") + money(amount) + Vocab::copy("gavecharity", "copy2"));
        return true;
    }
    logAction(c.name + Vocab::copy("passcharity"));
    return true;
}

bool ProcessCardClick::baby(const Click& c) {
    Player& p = c.player;
    // Three children is the limit; a further card only logs a line and still counts as settled.
    if (p.children() < 3) {
        p.setChildren(p.children() + 1);
        logAction(c.name + Vocab::copy("hadbaby"));
    } else {
        logAction(c.name + Vocab::copy("familylimit"));
    }
    return true;
}

// The card's effect is not applied here; a bot's sales, for instance, were already booked by
// MakeBotDecision.
bool ProcessCardClick::market(const Click&) { return true; }

// Applies a compulsory market card to the player's properties. "startup", "lose" and
// "sellmultiply" go through the whole list and touch every match, while "fee" stops at the first
// property concerned.
bool ProcessCardClick::marketMust(const Click& c) {
    Player* p = &c.player;
    const zv::Record& card = c.card;
    if (!card) {
        log("[ProcessCardClick] a market card without its record");
        return true;
    }
    const std::string& name = c.name;
    const std::string type = textOf(card.get("type"));
    const std::string key = textOf(card.get("key"));
    const double cost = amountOf(card, "cost");
    const zv::List estate = p->realestate();
    if (!estate) return true;
    // A copy: selling may change what the statement lists, never what this pass walks.
    const std::vector<zv::Value> items = estate.items();
    for (const zv::Value& v : items) {
        auto* prop = dynamic_cast<Property*>(v.asObject());
        // A quantity of 0 marks a property as sold, so it can be neither sold nor charged again.
        if (!prop || prop->quantity() <= 0) continue;
        if (type == "startup") {
            if (prop->type() != "startup") continue;
            // Here the key is itself the raise, given to every startup held: a flux of 100 becomes
            // 350 with "250". Any other key names the one kind of startup that is sold for the
            // card's cost.
            if (key == "250" || key == "400") {
                const double raise = key == "250" ? 250 : 400;
                prop->setMoneyFlux(prop->moneyFlux() + raise);
                logAction(name + Vocab::copy("qzstartup") + money(raise) + ".");
            } else if (prop->key() == key) {
                p->setCash(p->cash() + cost);
                prop->setQuantity(0);
                logAction(name + Vocab::copy("soldstartup") + money(cost) + ".");
            }
        } else if (type == "lose") {
            if (prop->key() != key) continue;
            logAction(Vocab::copy("inflation", "copy1") + name + Vocab::copy("inflation", "copy2"));
            prop->setQuantity(0);
        } else if (type == "sellmultiply") {
            if (prop->key() != key) continue;
            // For this type the card's cost is a multiplier: a property that cost 50000 brings
            // 100000 at 2.
            const double gain = static_cast<double>(prop->cost()) * cost;
            logAction(name + Vocab::copy("soldprop") + money(gain) + ".");
            p->setCash(p->cash() + gain);
            prop->setQuantity(0);
        } else if (type == "fee") {
            // "rental" reaches all the rental keys, "8PLEX" only a PLEX with exactly eight units.
            const bool concerned = (key == "rental" && isRentalKey(prop->key())) ||
                                   (key == "8PLEX" && prop->key() == "PLEX" && prop->units() == 8);
            if (!concerned) continue;
            // Tested before anything is charged: with a fee of 500 and cash of 300, a loan of 200
            // is offered and the card stays open.
            if (p->cash() < cost) {
                shout(ZV_MSG("OfferLoan"), cost - p->cash());
                return false;
            }
            if (key == "8PLEX") {
                logAction(name + Vocab::copy("renatlfee", "copy1") + zv::numberToString(cost) + Vocab::copy("8plex"));
            } else {
                logAction(name + Vocab::copy("renatlfee", "copy1") + money(cost) + Vocab::copy("renatlfee", "copy2"));
            }
            p->setCash(p->cash() - cost);
            // Leaving at the first match charges the fee once, however many rentals are held.
            return true;
        } else {
            // An unknown type ends the pass at the first property still held, without any effect.
            return true;
        }
    }
    return true;
}

bool ProcessCardClick::passDeal(const Click& c) {
    logAction(c.name + Vocab::copy("passdeal"));
    return true;
}

bool ProcessCardClick::doodad(const Click& c) {
    // Any other button declines the doodad at no cost.
    if (c.button != "buyBtn") return true;
    Player& p = c.player;
    const double cost = amountOf(c.card, "cost");
    if (p.cash() >= cost) {
        p.setCash(p.cash() - cost);
        logAction(c.name + Vocab::copy("paydoodad", "copy1") + money(cost) + Vocab::copy("paydoodad", "copy2"));
        return true;
    }
    // Only the shortfall is offered as a loan, and the false leaves the purchase unsettled.
    shout(ZV_MSG("OfferLoan"), cost - p.cash());
    return false;
}

bool ProcessCardClick::specialDoodad(const Click& c) {
    Player* p = &c.player;
    const zv::Record& card = c.card;
    const std::string& button = c.button;
    const std::string& name = c.name;
    const double cost = amountOf(card, "cost");
    // Built up front because both paying at once and buying on credit log this same line.
    const std::string paid =
        name + Vocab::copy("paydoodad", "copy1") + money(cost) + Vocab::copy("paydoodad", "copy2");
    if (button == "buyBtn") {
        p->setCash(p->cash() - cost);
        logAction(paid);
        return true;
    }
    // On this card "passBtn" does not decline: it buys on credit, through a boat loan or the
    // credit card, depending on the title.
    if (button != "passBtn") return false;
    if (textOf(card ? card.get("title") : zv::Value()) == BOAT_TITLE) {
        // Borrowing comes before the down payment is taken and asks for the full 1000, not just
        // the gap.
        if (p->cash() < kBoatDownPayment) shout(ZV_MSG("AttemptBorrow"), static_cast<int32_t>(kBoatDownPayment));
        p->setCash(p->cash() - kBoatDownPayment);
        // A boat at 17000 takes 1000 in cash and adds 16000 to the liability; the card's payment
        // is added to the boat payment.
        p->setBoatLiability(p->boatLiability() + (cost - kBoatDownPayment));
        p->setBoatPayment(p->boatPayment() + amountOf(card, "payment"));
        logAction(name + Vocab::copy("boatLaon"));
    } else {
        // On the credit card the whole cost becomes debt and cash stays untouched.
        p->setCreditCardLiability(p->creditCardLiability() + cost);
        p->setCreditCardPayment(p->creditCardPayment() + amountOf(card, "payment"));
        logAction(name + Vocab::copy("creditLoan"));
    }
    logAction(paid);
    return true;
}

bool ProcessCardClick::payoff(const Click& c) {
    if (c.button != "buyBtn") return false;
    const std::string key = textOf(c.card ? c.card.get("key") : zv::Value());
    const double cost = amountOf(c.card, "cost");
    // A loan is paid back by amount; any other debt is named by its key, and the listener is not
    // given the cost.
    if (key == "loan") {
        shout(ZV_MSG("PayBack"), zv::realToInt32(cost));
        logAction(c.name + Vocab::copy("payloan", "copy1") + money(cost) + ".");
    } else {
        shout(ZV_MSG("PayOff"), key);
        logAction(c.name + Vocab::copy("payloan", "copy2") + money(cost) + ".");
    }
    return false;
}

bool ProcessCardClick::payday(const Click& c) {
    Player& p = c.player;
    // Cash 1000, salary 3000 and passive income 500 against expenses of 5000 leave -500, which
    // means bankruptcy; exactly 0 does not.
    p.setCash(p.cash() + p.salary() + p.passiveIncome() - p.totalExpenses());
    if (p.cash() < 0) {
        // The debt is wiped to 0 and three turns will be skipped. The bankrupt card takes over
        // from this one, so the result is false.
        p.setCash(0);
        p.setBankruptCount(3);
        shout(ZV_MSG("RefreshStatement"));
        logAction(c.name + Vocab::copy("isbankrupt"));
        shout(ZV_MSG("ShowCard"), "bankrupt");
        return false;
    }
    logAction(c.name + Vocab::copy("receivedpayday"));
    shout(ZV_MSG("RefreshStatement"));
    return true;
}

bool ProcessCardClick::moneyfluxDay(const Click& c) {
    // Pays passive income alone, with neither salary nor expenses, and makes no bankruptcy test.
    c.player.setCash(c.player.cash() + c.player.passiveIncome());
    shout(ZV_MSG("RefreshStatement"));
    logAction(c.name + Vocab::copy("hadmoneyflux"));
    return true;
}

bool ProcessCardClick::quit(const Click& c) {
    // Yes leaves the game through the screen flow; no changes nothing and the dialog goes back.
    if (c.button == "buyBtn") shout(ZV_MSG("FlowAlert"), "exitGame");
    return false;
}

// Uses up one charity turn and sets the dice for the button. `shown` keeps the count from before
// the decrement, so the last charity turn still counts as one: on the fast track with 1 left,
// "buyBtn" gives one die, and with 0 left it gives two. An unrecognised button keeps the single
// die set first.
void ProcessCardClick::dieCount(Player& p, const std::string& button) {
    const int32_t shown = p.charityCount();
    p.setDieCount(1);
    if (shown > 0) p.setCharityCount(shown - 1);
    if (button == "buyBtn") p.setDieCount(p.fastTrack() && shown == 0 ? 2 : 1);
    else if (button == "sellBtn") p.setDieCount(2);
    else if (button == "passBtn") p.setDieCount(3);
}
