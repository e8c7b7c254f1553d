// Faces of the deals: the choice of deck on a rat-race deal space, share offers with the two count
// cards for buying and selling, share events, properties and businesses, and on the fast track the
// investments (bought, or paid for and rolled for with one die) and the dreams. Each face is an
// entry, an exit and a press branch of the card dialog, registered by one row of `kRows`
// (cards/CardFaces.h says how).
#include <algorithm>
#include <string>

#include "app/Vocab.h"
#include "models/Player.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tnSceneNode.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"
#include "widgets/game/cards/CardRecord.h"
#include "tarnelle/tools/zvSceneT.h"

namespace {

constexpr int32_t kMaxShares = 99999;

const auto text = CardRecord::text;
const auto number = CardRecord::number;
const auto money = CardRecord::money;

double cash(const CardWidget& w) {
    const Player* p = w.player();
    return p ? p->cash() : 0;
}

int32_t held(const CardWidget& w) {
    const Player* p = w.player();
    return p ? std::max(0, p->StockAmount(text(w.cardData, "key"))) : 0;
}

bool ask(CardWidget& w, zv::Symbol query, const zv::Value& arg) {
    const zv::Values r = w.shout(query, arg);
    return !r.empty() && r[0].toBool();
}

void detach(CardWidget& w, const char* id) {
    if (tnSceneNode* n = w.scene ? w.scene->node(id) : nullptr) n->detach();
}

/// Cost, cash flow and trading range of a share card; with the holdings, the shares the player owns.
std::string shareFigures(const CardWidget& w, bool holdings) {
    std::string s = Vocab::copy("cost") + money(number(w.cardData, "cost")) + "\n" + Vocab::copy("moneyflux") +
                    money(number(w.cardData, "moneyflux")) + "\n" + text(w.cardData, "traderange");
    if (holdings) s += "\n" + Vocab::copy("shares") + " " + money(held(w));
    return s;
}

/// Cost and what a fast-track investment pays: once (a share investment) or every month.
std::string investmentFigures(const CardWidget& w) {
    const bool share = text(w.cardData, "stock") == "true";
    return Vocab::copy("cost") + money(number(w.cardData, "cost")) + "\n" +
           (share ? Vocab::copy("return") + money(number(w.cardData, "reward"))
                  : Vocab::copy("moneyflux") + money(number(w.cardData, "moneyflux")));
}

void offer(CardWidget& w, const char* button, const std::string& label) {
    w.setLabel(button, label);
    w.enableButton(button);
}

/// What every face of a card record does first: the player's colour, no amounts of another face,
/// the record's title and text.
void recordFace(CardWidget& w) {
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1"));
}

// ---- a deal space on the rat race: small or big

void dealEnter(CardWidget& w) {
    w.shout(ZV_MSG("PlaySound"), "bigdeal_smalldeal");
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(Vocab::copy("dealCard", "title"));
    w.setDescription(Vocab::copy("dealCard", "copy1") + "\n" + Vocab::copy("dealCard", "small") + "\n" +
                     Vocab::copy("dealCard", "big"));
    w.setInformation("");
    offer(w, "buy", Vocab::copy("dealCard", "copy2"));
    w.disableButton("sell");
    offer(w, "pass", Vocab::copy("dealCard", "copy3"));
    w.showIcon("deal");
}

void dealPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") w.shout(ZV_MSG("ShowCard"), "smalldeal");
    else if (button == "passBtn") w.shout(ZV_MSG("ShowCard"), "bigdeal");
}

// ---- a share offer

void stockEnter(CardWidget& w) {
    recordFace(w);
    w.setInformation(shareFigures(w, !w.spectate));
    offer(w, "buy", Vocab::copy("buy"));
    w.disableButton("sell");
    offer(w, "pass", Vocab::copy("pass"));
    if (held(w) > 0) offer(w, "sell", Vocab::copy("sell"));
    // A shared card lets others sell at its price; only "anystock" lets them buy.
    const Player* p = w.player();
    if (p && p->inQueue() && text(w.cardData, "type") != "anystock") w.disableButton("buy");
    w.showIcon("smallDeal");
}

void stockPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") w.shout(ZV_MSG("ShowCard"), "stockBuyCard");
    else if (button == "sellBtn") w.shout(ZV_MSG("ShowCard"), "stockSellCard");
    else if (button == "passBtn") w.cardClick(button);
}

// ---- a share event: split, reverse split or bankruptcy, applied when the card was drawn

void specialStockEnter(CardWidget& w) {
    recordFace(w);
    const int32_t event = zv::realToInt32(number(w.cardData, "cost"));
    w.setInformation(event == -1   ? Vocab::copy("stockSpecialCard", "copy1")
                     : event == -2 ? Vocab::copy("stockSpecialCard", "copy2")
                                   : std::string());
    w.disableButton("buy");
    w.disableButton("sell");
    offer(w, "pass", Vocab::copy("ok"));
    w.showIcon("smallDeal");
}

// ---- a property or business

void propertyEnter(CardWidget& w) {
    recordFace(w);
    w.setInformation(Vocab::copy("cost") + money(number(w.cardData, "cost")) + "\n" + Vocab::copy("moneyflux") +
                     money(number(w.cardData, "moneyflux")) + "\n" + Vocab::copy("downpay") +
                     money(number(w.cardData, "downpay")));
    // Offered whatever the cash: a shortfall on the rat race leads to the loan card.
    offer(w, "buy", Vocab::copy("buy"));
    w.disableButton("sell");
    offer(w, "pass", Vocab::copy("pass"));
    w.showIcon(w.displayedType == "smalldeal" ? "smallDeal" : "bigDeal");
}

void propertyPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") {
        w.inputAmount = 1;
        w.shout(ZV_MSG("AttemptDealPurchase"), w.cardData, 1);
    } else if (button == "passBtn") {
        w.cardClick(button);
    }
}

// ---- a small deal that is neither shares nor property: the card shown before stays, and every
// button passes the deal (CardClick "smalldeal")

void keepFace(CardWidget&) {}

// ---- the count cards: how many shares to buy or sell

int32_t count(const CardWidget& w) { return w.amountValue("buySharesAmount"); }

void setCount(CardWidget& w, int32_t n) {
    w.setAmountText("buySharesAmount", std::to_string(n));
    if (tnGpuTextNode* price = w.text("stockCostAmount"))
        price->setText(Vocab::copy("dollar") + money(static_cast<double>(n) * number(w.cardData, "cost")));
}

void countFace(CardWidget& w, bool selling) {
    w.tintFace();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1"));
    w.setInformation(shareFigures(w, true));
    const char* group = selling ? "stockSellCard" : "stockBuyCard";
    const int32_t n = selling ? held(w) : 1;
    w.showShareCount(Vocab::copy(group, "copy1"), n);
    w.showCost(Vocab::copy(group, "copy2"), "");
    setCount(w, n);
    w.setLabel("buy", Vocab::copy(selling ? "sell" : "buy"));
    w.setLabel("pass", Vocab::copy("cancel"));
    w.showStepper();
    w.enableButton("buy");
    w.disableButton("sell");
    w.enableButton("pass");
    w.showIcon("smallDeal");
}

void stockBuyEnter(CardWidget& w) { countFace(w, false); }
void stockSellEnter(CardWidget& w) { countFace(w, true); }

void countExit(CardWidget& w) {
    w.showCost("", "");
    for (const char* id : {"stockCostTitle", "stockCostAmount", "textOutlineSm", "borrowMobileButton"}) detach(w, id);
    w.hideStepper();
    // The count and its title stay until the next face takes them away.
}

/// Down, and the return to the share card, are the same on both count cards.
bool countPress(CardWidget& w, const std::string& button) {
    if (button == "downbtn") {
        if (count(w) > 1) setCount(w, count(w) - 1);
        return true;
    }
    if (button == "passBtn") {
        w.shout(ZV_MSG("ShowCard"), "smalldeal", nullptr, w.cardData);
        return true;
    }
    return false;
}

void stockBuyPress(CardWidget& w, const std::string& button) {
    if (countPress(w, button)) return;
    const int32_t n = count(w);
    if (button == "upbtn") {
        if (n >= kMaxShares) return;
        const int32_t step = n < 10 ? 1 : n < 100 ? 10 : 100;
        setCount(w, std::min(n + step, kMaxShares));
    } else if (button == "buyBtn" && n > 0) {
        w.inputAmount = n;
        w.shout(ZV_MSG("AttemptDealPurchase"), w.cardData, n);
    }
}

void stockSellPress(CardWidget& w, const std::string& button) {
    if (countPress(w, button)) return;
    const int32_t n = count(w);
    if (button == "upbtn") {
        if (n < held(w)) setCount(w, n + 1);
        else w.shout(ZV_MSG("PlaySound"), "bad");
    } else if (button == "buyBtn" && n > 0) {
        w.inputAmount = -n;
        w.shout(ZV_MSG("AttemptDealPurchase"), w.cardData, -n);
    }
}

// ---- a fast-track investment

/// Buying (or rolling for) it is offered: the player covers the cost and nobody holds it yet.
bool investmentOpen(CardWidget& w) {
    return cash(w) >= number(w.cardData, "cost") && ask(w, ZV_MSG("IsInvestmentAvailable"), w.cardData);
}

/// A buy that the face does not offer (a bot's or a script's press) passes the card: the turn goes
/// on, and nothing is paid for what the player cannot have.
void passUnoffered(CardWidget& w, const char* what) {
    w.log("[CardWidget] buy pressed on", what, "that is not offered; the card is passed");
    w.cardClick("passBtn");
}

void investmentEnter(CardWidget& w) {
    w.displayedType = "investment";
    w.tintFace();
    w.removeAmountNodes();
    w.setInformation("");
    const double cost = number(w.cardData, "cost");
    const bool rolls = w.cardData && w.cardData.has("rollmin");
    if (w.spectate) {
        w.setInformation(investmentFigures(w));
    } else if (cash(w) < cost) {
        w.setInformation(investmentFigures(w));
        w.disableButton("buy");
    } else if (ask(w, ZV_MSG("IsInvestmentAvailable"), w.cardData)) {
        offer(w, "buy", Vocab::copy(rolls ? "roll" : "buy"));
        w.setInformation(investmentFigures(w));
    } else {
        w.disableButton("buy");
        w.setInformation(Vocab::copy("investmentCard", "copy1"));
    }
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1"));
    w.setLabel("pass", Vocab::copy("pass"));
    w.showIcon(text(w.cardData, "icon"));
    w.disableButton("sell");
    w.enableButton("pass");
}

void investmentPress(CardWidget& w, const std::string& button) {
    if (button == "passBtn") {
        w.cardClick(button);
        return;
    }
    if (button != "buyBtn") return;
    Player* p = w.player();
    if (!p) return;
    if (!investmentOpen(w)) {
        passUnoffered(w, "an investment");
        return;
    }
    if (!w.cardData.has("rollmin")) {
        w.inputAmount = 1;
        w.shout(ZV_MSG("PurchaseInvestment"), w.cardData);
        w.shout(ZV_MSG("AttemptDealPurchase"), w.cardData, 1);
        return;
    }
    // The stake is paid now; the die decides whether it earns.
    const double cost = number(w.cardData, "cost");
    w.shout(ZV_MSG("LogAction"), p->playerName() + Vocab::copy("purchased") + money(cost) + ".");
    p->setCash(p->cash() - cost);
    w.shout(ZV_MSG("RefreshStatement"));
    w.shout(ZV_MSG("RefreshHeader"));
    w.shout(ZV_MSG("HideSheet"));
    const bool bot = p->isAIPlayer();
    w.shout(ZV_MSG("ShowCard"), "investmentRollCard");
    w.shout(bot ? ZV_MSG("RollMathChance") : ZV_MSG("RollDie3DChance"));
}

// ---- the roll for an investment: its result comes as ChanceRollResults (the dialog frame)

void investmentRollEnter(CardWidget& w) {
    w.shout(ZV_MSG("HideSheet"));
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription("");
    w.setInformation("");
    w.showIcon(text(w.cardData, "icon"));
    for (const char* b : {"buy", "sell", "pass"}) w.disableButton(b);
}

void investmentRollPress(CardWidget& w, const std::string& button) {
    Player* p = w.player();
    if (!p) return;
    if (button == "buyBtn") {
        if (text(w.cardData, "stock") == "true") {
            // A share investment pays its reward once and leaves no asset.
            w.shout(ZV_MSG("LogAction"),
                    p->playerName() + Vocab::copy("purchased") + money(number(w.cardData, "cost")) + ".");
            w.shout(ZV_MSG("PurchaseInvestment"), w.cardData);
            p->setCash(p->cash() + number(w.cardData, "reward"));
            w.shout(ZV_MSG("RefreshStatement"));
            w.shout(ZV_MSG("RefreshHeader"));
            w.shout(ZV_MSG("OfferEndTurn"));
        } else {
            // The stake was paid before the roll: the investment is given at no further cost.
            w.inputAmount = 1;
            w.shout(ZV_MSG("PurchaseInvestment"), w.cardData);
            w.shout(ZV_MSG("AttemptDealPurchase"), CardRecord::withCost(w.cardData, 0), 1);
        }
    } else if (button == "passBtn") {
        w.shout(ZV_MSG("LogAction"), p->playerName() + Vocab::copy("faildeal"));
        w.shout(ZV_MSG("OfferEndTurn"));
    }
}

// ---- a dream space on the fast track

/// The price the dream card offered, kept for its buy button (asking again would count the
/// landing twice for the other holders of the dream). Every showing of the card sets it afresh, so
/// the dialog's address, only compared, is enough to tell whose offer it is.
struct Offered {
    const CardWidget* dialog = nullptr;
    double price = 0;
};
Offered& offered() {
    static Offered o;
    return o;
}

void dreamEnter(CardWidget& w) {
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1"));
    w.setLabel("pass", Vocab::copy("pass"));
    w.enableButton("pass");
    w.disableButton("buy");
    offered() = {};
    if (w.spectate) {
        w.setInformation("");
    } else {
        const zv::Values r = w.shout(ZV_MSG("IsPlayerDream"), w.cardData);
        const int32_t k = r.empty() ? -1 : r[0].toInt();
        if (k > 0) {
            const double price = number(w.cardData, "cost") * k;
            const bool affords = cash(w) >= price;
            w.setInformation(Vocab::copy("dreamCard", affords ? "copy1" : "copy2") + "\n" + Vocab::copy("cost") +
                             money(price));
            if (affords) offer(w, "buy", Vocab::copy("buy"));
            offered() = {&w, price};
        } else {
            w.setInformation(Vocab::copy("dreamCard", k == 0 ? "copy3" : "copy4"));
        }
    }
    w.disableButton("sell");
    w.showIcon(text(w.cardData, "icon"));
}

void dreamPress(CardWidget& w, const std::string& button) {
    if (button == "passBtn") {
        w.cardClick(button);
    } else if (button == "buyBtn" && (offered().dialog != &w || cash(w) < offered().price)) {
        passUnoffered(w, "a dream");
    } else if (button == "buyBtn") {
        w.inputAmount = 1;
        w.shout(ZV_MSG("AttemptDealPurchase"), CardRecord::withCost(w.cardData, offered().price), 1);
    }
}

const CardFaces::Row kRows[] = {
    {"dealCard", {&dealEnter, nullptr, &dealPress}},
    {"stockCard", {&stockEnter, nullptr, &stockPress}},
    {"specialStockCard", {&specialStockEnter, nullptr, nullptr}},
    {"propertyCard", {&propertyEnter, nullptr, &propertyPress}},
    {"smallDealCard", {&keepFace, nullptr, nullptr}},
    {"stockBuyCard", {&stockBuyEnter, &countExit, &stockBuyPress}},
    {"stockSellCard", {&stockSellEnter, &countExit, &stockSellPress}},
    {"investmentCard", {&investmentEnter, nullptr, &investmentPress}},
    {"investmentRollCard", {&investmentRollEnter, nullptr, &investmentRollPress}},
    {"dreamCard", {&dreamEnter, nullptr, &dreamPress}},
};
const CardFaces::Group kGroup("deals", kRows);

}  // namespace
