#include "directors/ProcessCardClick.h"

#include <cmath>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/Property.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(ProcessCardClick, "directors", zv::IDirector)
void ProcessCardClick::bind(zv::Binder<ProcessCardClick>& b) { b.ZV_METHOD(ProcessCardClick, onRequest); }

namespace {
std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }

/// A money field of a card: a missing or broken number counts 0.
double amountOf(const zv::Record& card, std::string_view key) {
    const zv::Value v = card ? card.get(key) : zv::Value();
    const double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) ? d : 0;
}

std::string money(double amount) { return zvNumbers::formatNumber(amount); }

bool isRentalKey(const std::string& k) { return k == "ДОМ 3/2" || k == "PLEX" || k == "квартирный" || k == "KBAPT.2/1"; }

constexpr const char* kBoatTitle = "НОВАЯ ЛОДКА";
constexpr double kBoatDownPayment = 1000;
}  // namespace

void ProcessCardClick::logAction(const std::string& text) { shout(ZV_MSG("LogAction"), text); }

bool ProcessCardClick::onRequest(zvObject* requester, const std::string& kind, const std::string& button,
                                 zv::Value cardValue) {
    auto* session = dynamic_cast<GameSession*>(requester);
    Player* p = session ? session->activePlayer() : nullptr;
    if (!p) {
        log("[ProcessCardClick] no active player for", kind);
        return false;
    }
    const zv::Record card = cardValue.asRecord();
    const std::string name = p->playerName();

    if (kind == "startgame") {
        Report::gameStarted(name, p->dream());
        log("User Selected the dream with a button click - Begin Turn");
        session->requestBeginTurn();
        return false;
    }
    if (kind == "startturn") {
        dieCount(p, button);
        shout(ZV_MSG("RequestRollDice"));
        return false;
    }
    if (kind == "skip") {
        if (p->bankruptCount() > 0) p->setBankruptCount(p->bankruptCount() - 1);
        else if (p->downsizeCount() > 0) p->setDownsizeCount(p->downsizeCount() - 1);
        shout(ZV_MSG("EndTurn"));
        return false;
    }
    if (kind == "fasttrack") {
        shout(ZV_MSG("HideSheet"));
        log("User Entered the Fast Track - Begin Turn");
        session->requestBeginTurn();
        return false;
    }
    if (kind == "dream") {
        logAction(name + Vocab::copy("dreamopportunity"));
        return true;
    }
    if (kind == "downsize") {
        const double cost = amountOf(card, "cost");
        if (p->cash() >= cost) {
            p->setDownsizeCount(2);
            p->setCharityCount(0);
            p->setCash(p->cash() - cost);
            logAction(name + Vocab::copy("wasdownsized") + money(cost));
            return true;
        }
        shout(ZV_MSG("OfferLoan"), cost - p->cash());
        return false;
    }
    if (kind == "divorce") {
        logAction(name + Vocab::copy("wasdivorced"));
        p->setCash(0);
        return true;
    }
    if (kind == "tax" || kind == "lawsuit") {
        logAction(name + Vocab::copy(kind == "tax" ? "wasaudited" : "wassued"));
        p->setCash(p->cash() * 0.5);
        return true;
    }
    if (kind == "charity") {
        charity(p, button);
        return true;
    }
    if (kind == "baby") {
        if (p->children() < 3) {
            p->setChildren(p->children() + 1);
            logAction(name + Vocab::copy("hadbaby"));
        } else {
            logAction(name + Vocab::copy("familylimit"));
        }
        return true;
    }
    if (kind == "market") return true;
    if (kind == "marketmust") return marketMust(p, card);
    if (kind == "smalldeal" || kind == "bigdeal" || kind == "investment") {
        logAction(name + Vocab::copy("passdeal"));
        return true;
    }
    if (kind == "doodad") {
        if (button != "buyBtn") return true;
        const double cost = amountOf(card, "cost");
        if (p->cash() >= cost) {
            p->setCash(p->cash() - cost);
            logAction(name + Vocab::copy("paydoodad", "copy1") + money(cost) + Vocab::copy("paydoodad", "copy2"));
            return true;
        }
        shout(ZV_MSG("OfferLoan"), cost - p->cash());
        return false;
    }
    if (kind == "specialDoodadCard") return specialDoodad(p, button, card);
    if (kind == "payoff") {
        if (button != "buyBtn") return false;
        const std::string key = textOf(card ? card.get("key") : zv::Value());
        const double cost = amountOf(card, "cost");
        if (key == "loan") {
            shout(ZV_MSG("PayBack"), zv::realToInt32(cost));
            logAction(name + Vocab::copy("payloan", "copy1") + money(cost) + ".");
        } else {
            shout(ZV_MSG("PayOff"), key);
            logAction(name + Vocab::copy("payloan", "copy2") + money(cost) + ".");
        }
        return false;
    }
    if (kind == "payday") {
        p->setCash(p->cash() + p->salary() + p->passiveIncome() - p->totalExpenses());
        if (p->cash() < 0) {
            p->setCash(0);
            p->setBankruptCount(3);
            shout(ZV_MSG("RefreshStatement"));
            logAction(name + Vocab::copy("isbankrupt"));
            shout(ZV_MSG("ShowCard"), "bankrupt");
            return false;
        }
        logAction(name + Vocab::copy("receivedpayday"));
        shout(ZV_MSG("RefreshStatement"));
        return true;
    }
    if (kind == "moneyfluxday") {
        p->setCash(p->cash() + p->passiveIncome());
        shout(ZV_MSG("RefreshStatement"));
        logAction(name + Vocab::copy("hadmoneyflux"));
        return true;
    }
    if (kind == "quit") {
        // Yes leaves the game through the screen flow; no changes nothing and the dialog goes back.
        if (button == "buyBtn") shout(ZV_MSG("FlowAlert"), "exitGame");
        return false;
    }
    return false;
}

void ProcessCardClick::dieCount(Player* p, const std::string& button) {
    const int32_t shown = p->charityCount();
    p->setDieCount(1);
    if (shown > 0) p->setCharityCount(shown - 1);
    if (button == "buyBtn") p->setDieCount(p->fastTrack() && shown == 0 ? 2 : 1);
    else if (button == "sellBtn") p->setDieCount(2);
    else if (button == "passBtn") p->setDieCount(3);
}

void ProcessCardClick::charity(Player* p, const std::string& button) {
    const std::string name = p->playerName();
    if (button == "buyBtn" && p->fastTrack()) {
        // The donation costs what the card asks the player to hold; without it there is none.
        if (p->cash() >= FAST_TRACK_DONATION) {
            p->setCash(p->cash() - FAST_TRACK_DONATION);
            p->setCharityCount(5);
            logAction(name + Vocab::copy("ftcharity"));
            return;
        }
    } else if (button == "buyBtn") {
        double amount = (static_cast<double>(p->salary()) + p->passiveIncome()) * 0.1;
        if (amount < 1) amount = 1;
        p->setCash(p->cash() - amount);
        p->setCharityCount(3);
        logAction(name + Vocab::copy("gavecharity", "copy1") + money(amount) + Vocab::copy("gavecharity", "copy2"));
        return;
    }
    logAction(name + Vocab::copy("passcharity"));
}

bool ProcessCardClick::marketMust(Player* p, const zv::Record& card) {
    if (!card) {
        log("[ProcessCardClick] a market card without its record");
        return true;
    }
    const std::string name = p->playerName();
    const std::string type = textOf(card.get("type"));
    const std::string key = textOf(card.get("key"));
    const double cost = amountOf(card, "cost");
    const zv::List estate = p->realestate();
    if (!estate) return true;
    // A copy: selling may change what the statement lists, never what this pass walks.
    const std::vector<zv::Value> items = estate.items();
    for (const zv::Value& v : items) {
        auto* prop = dynamic_cast<Property*>(v.asObject());
        if (!prop || prop->quantity() <= 0) continue;
        if (type == "startup") {
            if (prop->type() != "startup") continue;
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
            const double gain = static_cast<double>(prop->cost()) * cost;
            logAction(name + Vocab::copy("soldprop") + money(gain) + ".");
            p->setCash(p->cash() + gain);
            prop->setQuantity(0);
        } else if (type == "fee") {
            const bool concerned = (key == "rental" && isRentalKey(prop->key())) ||
                                   (key == "8PLEX" && prop->key() == "PLEX" && prop->units() == 8);
            if (!concerned) continue;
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
            return true;
        } else {
            return true;
        }
    }
    return true;
}

bool ProcessCardClick::specialDoodad(Player* p, const std::string& button, const zv::Record& card) {
    const std::string name = p->playerName();
    const double cost = amountOf(card, "cost");
    const std::string paid =
        name + Vocab::copy("paydoodad", "copy1") + money(cost) + Vocab::copy("paydoodad", "copy2");
    if (button == "buyBtn") {
        p->setCash(p->cash() - cost);
        logAction(paid);
        return true;
    }
    if (button != "passBtn") return false;
    if (textOf(card ? card.get("title") : zv::Value()) == kBoatTitle) {
        if (p->cash() < kBoatDownPayment) shout(ZV_MSG("AttemptBorrow"), static_cast<int32_t>(kBoatDownPayment));
        p->setCash(p->cash() - kBoatDownPayment);
        p->setBoatLiability(p->boatLiability() + (cost - kBoatDownPayment));
        p->setBoatPayment(p->boatPayment() + amountOf(card, "payment"));
        logAction(name + Vocab::copy("boatLaon"));
    } else {
        p->setCreditCardLiability(p->creditCardLiability() + cost);
        p->setCreditCardPayment(p->creditCardPayment() + amountOf(card, "payment"));
        logAction(name + Vocab::copy("creditLoan"));
    }
    logAction(paid);
    return true;
}
