// Faces of the market cards: the drawn card, which hands the choice of a property to the statement
// sheet; the sale of the property picked there; and the cards that apply at once (start-up events,
// losses, sales at a multiple, fees). Registered by `kRows` (cards/CardFaces.h says how).
#include <string>

#include "app/Vocab.h"
#include "models/MarketSale.h"
#include "models/Player.h"
#include "models/Property.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"
#include "widgets/game/cards/CardRecord.h"

namespace {

const auto text = CardRecord::text;
const auto number = CardRecord::number;
const auto money = CardRecord::money;

/// The market card's types that apply at once, without a pick on the statement.
bool appliesAtOnce(const std::string& type) {
    return type == "startup" || type == "lose" || type == "sellmultiply" || type == "fee";
}

/// What every market face does first.
void marketFace(CardWidget& w) {
    w.tintFace();
    w.removeAmountNodes();
    w.disableButton("sell");
    w.showIcon("market");
}

Property* picked(const CardWidget& w) {
    return w.statementSelectionData ? w.statementSelectionData.get("property").as<Property>() : nullptr;
}

// ---- the drawn card

void marketEnter(CardWidget& w) {
    w.shout(ZV_MSG("PlaySound"), "market_land");
    marketFace(w);
    const zv::Record& card = w.cardData;
    const std::string type = text(card, "type");
    const std::string key = text(card, "key");
    w.setTitle(text(card, "title"));
    w.setDescription(text(card, "copy1") + " " + text(card, "copy2"));
    w.enableButton("buy");
    w.enableButton("pass");
    Player* p = w.player();
    const zv::Values r = w.shout(ZV_MSG("PlayerCanUseMarketOpportunity"), key, p);
    const bool usable = !r.empty() && r[0].toBool();
    if (usable && appliesAtOnce(type)) {
        w.shout(ZV_MSG("ShowCard"), "marketMustCard");
        return;
    }
    w.setLabel("pass", Vocab::copy("done"));
    w.disableButton("buy");
    const bool own = !w.spectate;
    if (usable && (MarketSale::buys(card) || type == "brother")) {
        w.setLabel("buy", "");
        std::string info = own ? Vocab::copy("marketCard", "copy1") : std::string();
        if (type == "brother") {
            w.setDescription(text(card, "copy1"));
            info = text(card, "copy2") + (own ? " " + info : std::string());
        }
        w.setInformation(info);
        // The sheet marks the player's properties of that key as pickable.
        if (own) w.shout(ZV_MSG("ShowMarketOnStatement"), key);
        return;
    }
    if (usable) w.log("[CardWidget] a market card of a type no face knows:", type, "; it can only be closed");
    w.setInformation(own ? Vocab::copy("marketCard", "copy2") : std::string());
}

// ---- the sale of the property picked on the statement

void marketSellEnter(CardWidget& w) {
    marketFace(w);
    const zv::Record& card = w.cardData;
    const std::string type = text(card, "type");
    const double offer = number(card, "cost");
    w.setTitle(Vocab::copy("marketSellCard", "title") + text(w.statementSelectionData, "title"));
    w.setDescription("");
    w.setInformation("");
    if (const Property* p = picked(w)) {
        const std::string paid = money(MarketSale::proceeds(card, *p));
        const std::string saleAmount = Vocab::copy("sellamount");
        if (type == "selladd") {
            w.setInformation(saleAmount + paid);
            w.setDescription(Vocab::copy("marketSellCard", "copy1") + "\n" + money(offer) +
                             Vocab::copy("marketSellCard", "copy2") + money(p->cost()) +
                             Vocab::copy("marketSellCard", "copy3") + money(p->mortgage()) +
                             Vocab::copy("marketSellCard", "copy4") + paid);
        } else if (type == "sell") {
            // Priced per unit where the sale pays per unit (coins among them), so the face shows
            // what the sale pays.
            w.setInformation(saleAmount + paid);
            w.setDescription(Vocab::copy("marketSellCard", "copy5") + "\n" + money(offer) + " * " +
                             money(MarketSale::units(text(card, "key"), *p)) + " - " + money(p->mortgage()) +
                             Vocab::copy("marketSellCard", "copy4") + paid);
        } else if (type == "brother") {
            w.setInformation(Vocab::copy("moneyflux") + zv::numberToString(-offer));
        }
    }
    w.setLabel("buy", Vocab::copy("sell"));
    w.enableButton("buy");
    w.setLabel("pass", Vocab::copy("back"));
    w.enableButton("pass");
}

void marketSellPress(CardWidget& w, const std::string& button) {
    const zv::Record card = w.cardData;
    if (button == "passBtn") {
        w.shout(ZV_MSG("ShowCard"), "market", nullptr, card);
        return;
    }
    if (button != "buyBtn") return;
    Player* player = w.player();
    Property* p = picked(w);
    // A pick the card does not reach (another key, or sold already) sells nothing.
    if (!player || !p || !MarketSale::reaches(card, *p)) return;
    if (MarketSale::buys(card)) {
        const double proceeds = MarketSale::proceeds(card, *p);
        player->setCash(player->cash() + proceeds);
        p->setQuantity(0);
        w.shout(ZV_MSG("LogAction"), player->playerName() + Vocab::copy("soldprop") + money(proceeds) + ".");
        w.shout(ZV_MSG("RefreshStatement"));
        // Back to the card: more properties of its key may be sold.
        w.shout(ZV_MSG("ShowCard"), "market", nullptr, card);
    } else {
        p->setMoneyFlux(p->moneyFlux() - number(card, "cost"));
        w.shout(ZV_MSG("LogAction"), player->playerName() + Vocab::copy("soldpropbrother"));
        w.shout(ZV_MSG("RefreshStatement"));
        w.shout(ZV_MSG("OfferEndTurn"));
    }
}

// ---- a card that applies at once

void marketMustEnter(CardWidget& w) {
    marketFace(w);
    const zv::Record& card = w.cardData;
    w.setTitle(text(card, "title"));
    w.setDescription(text(card, "copy1") + " " + text(card, "copy2"));
    w.setInformation("");
    w.setLabel("buy", Vocab::copy(text(card, "type") == "fee" ? "pay" : "ok"));
    w.enableButton("buy");
    w.disableButton("pass");
}

void marketMustPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") w.shout(ZV_MSG("CardClick"), "marketmust", "buyBtn", w.cardData);
}

const CardFaces::Row kRows[] = {
    {"marketCard", {&marketEnter, nullptr, nullptr}},
    {"marketSellCard", {&marketSellEnter, nullptr, &marketSellPress}},
    {"marketMustCard", {&marketMustEnter, nullptr, &marketMustPress}},
};
const CardFaces::Group kGroup("market", kRows);

}  // namespace
