#pragma once
// Stand-ins for the faces of the card dialog that the game has not built yet, so that whole games
// run through the real dialog: each draws a plain face and answers the presses a bot makes with
// what the face's own buttons send. Only states without a face of the game get one; a face that
// lands in the game takes its state over from the stand-in by itself.
#include <optional>
#include <string>
#include <vector>

#include "app/Vocab.h"
#include "models/DiceThrow.h"
#include "models/Player.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"

namespace standin {

inline std::string text(const zv::Record& r, const char* key) {
    const zv::Value v = r ? r.get(key) : zv::Value();
    return v.isText() ? v.text() : std::string();
}
inline zv::Value card(const CardWidget& w) { return w.cardData ? zv::Value(w.cardData) : zv::Value(); }

inline void plain(CardWidget& w) {
    w.tintFace();
    w.removeAmountNodes();
    const std::string title = text(w.cardData, "title");
    w.setTitle(title.empty() ? w.displayedType : title);
    w.setDescription(text(w.cardData, "copy1"));
    w.setInformation("");
    for (const char* b : {"buy", "sell", "pass"}) w.enableButton(b);
}

inline void shareCount(CardWidget& w) {
    plain(w);
    const bool selling = w.in("stockSellCard");
    const int32_t n = selling && w.player() ? w.player()->StockAmount(text(w.cardData, "key")) : 1;
    w.showShareCount(Vocab::copy(selling ? "stockSellCard" : "stockBuyCard", "copy1"), n);
}

inline void amountsGo(CardWidget& w) { w.removeAmountNodes(); }

inline bool mustApply(CardWidget& w) {
    const std::string type = text(w.cardData, "type");
    if (type != "startup" && type != "lose" && type != "sellmultiply" && type != "fee") return false;
    const zv::Values r = w.shout(ZV_MSG("PlayerCanUseMarketOpportunity"), text(w.cardData, "key"),
                                 zv::Value(static_cast<const zvObject*>(w.player())));
    return !r.empty() && r[0].toBool();
}

inline void market(CardWidget& w) {
    plain(w);
    if (mustApply(w)) w.shout(ZV_MSG("ShowCard"), "marketMustCard");
}

inline void buy(CardWidget& w, int32_t count) {
    w.inputAmount = count;
    w.shout(ZV_MSG("AttemptDealPurchase"), card(w), count);
}

inline void investment(CardWidget& w) {
    w.shout(ZV_MSG("PurchaseInvestment"), card(w));
    buy(w, 1);
}

inline void press(CardWidget& w, const std::string& b) {
    const std::string st = w.activeState();
    if (st == "startGameCard" || st == "startTurnCard") {
        w.shout(ZV_MSG("CardClick"), st == "startGameCard" ? "startgame" : "startturn", b, card(w));
    } else if (st == "dealCard") {
        if (b == "buyBtn") w.shout(ZV_MSG("ShowCard"), "smalldeal");
        else if (b == "passBtn") w.shout(ZV_MSG("ShowCard"), "bigdeal");
    } else if (st == "propertyCard") {
        if (b == "buyBtn") buy(w, 1);
        else if (b == "passBtn") w.shout(ZV_MSG("CardClick"), w.displayedType, "passBtn", card(w));
    } else if (st == "stockCard") {
        if (b == "buyBtn") w.shout(ZV_MSG("ShowCard"), "stockBuyCard");
        else if (b == "sellBtn") w.shout(ZV_MSG("ShowCard"), "stockSellCard");
        else if (b == "passBtn") w.shout(ZV_MSG("CardClick"), w.displayedType, "passBtn", card(w));
    } else if (st == "stockBuyCard" || st == "stockSellCard") {
        const int32_t n = w.amountValue("buySharesAmount");
        if (b == "buyBtn") buy(w, st == "stockBuyCard" ? n : -n);
        else if (b == "passBtn") w.shout(ZV_MSG("ShowCard"), "smalldeal", nullptr, card(w));
    } else if (st == "investmentCard") {
        if (b == "passBtn") {
            w.shout(ZV_MSG("CardClick"), "investment", "passBtn", card(w));
        } else if (b == "buyBtn") {
            if (w.cardData && w.cardData.get("rollmin").toInt() > 0) {
                // One die thrown by numbers; its result arms the next decision, and a won roll
                // pays for the investment.
                w.shout(ZV_MSG("ShowCard"), "investmentRollCard");
                w.onChanceRollResults(DiceThrow::draw(1).sum());
            } else {
                investment(w);
            }
        }
    } else if (st == "investmentRollCard") {
        if (b == "buyBtn") investment(w);
        else if (b == "passBtn") w.shout(ZV_MSG("CardClick"), "investment", "passBtn", card(w));
    } else if (st == "dreamCard") {
        if (b == "buyBtn") buy(w, 1);
        else if (b == "passBtn") w.shout(ZV_MSG("CardClick"), "dream", "passBtn", card(w));
    } else if (st == "marketMustCard") {
        if (b == "buyBtn") w.shout(ZV_MSG("CardClick"), "marketmust", "buyBtn", card(w));
    } else if (st == "marketSellCard") {
        if (b == "passBtn") w.shout(ZV_MSG("ShowCard"), "market", nullptr, card(w));
    }
    // The win cards wait for a human: a bot's press does nothing there.
}

inline const CardFaces::Row kAll[] = {
    {"startGameCard", {&plain, nullptr, &press}},     {"startTurnCard", {&plain, nullptr, &press}},
    {"dealCard", {&plain, nullptr, &press}},          {"propertyCard", {&plain, nullptr, &press}},
    {"stockCard", {&plain, nullptr, &press}},         {"stockBuyCard", {&shareCount, &amountsGo, &press}},
    {"stockSellCard", {&shareCount, &amountsGo, &press}}, {"investmentCard", {&plain, nullptr, &press}},
    {"investmentRollCard", {&plain, nullptr, &press}}, {"dreamCard", {&plain, nullptr, &press}},
    {"marketCard", {&market, nullptr, nullptr}},      {"marketMustCard", {&plain, nullptr, &press}},
    {"marketSellCard", {&plain, nullptr, &press}},    {"winDreamCard", {&plain, nullptr, &press}},
    {"winPassiveCard", {&plain, nullptr, &press}},
};

/// The stand-ins of the states that have no face of the game, registered while this lives.
class Faces {
public:
    Faces() {
        for (const CardFaces::Row& r : kAll)
            if (!CardFaces::face(r.state)) rows_.push_back(r);
        group_.emplace("stand-in", rows_);
    }
    /// The states stood in for.
    std::vector<std::string> states() const {
        std::vector<std::string> out;
        for (const CardFaces::Row& r : rows_) out.push_back(r.state);
        return out;
    }

private:
    std::vector<CardFaces::Row> rows_;
    std::optional<CardFaces::Group> group_;
};

}  // namespace standin
