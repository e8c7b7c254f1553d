#pragma once
// Faces that stand in for the card kinds' own faces while a test of the frame runs: each uses the
// frame as a real face does (texts, icon, buttons, amounts, stepper) and records what reaches it.
#include <string>
#include <vector>

#include "app/Vocab.h"
#include "models/Player.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/utils/zvNumbers.h"

namespace testfaces {

inline std::vector<std::string>& presses() {
    static std::vector<std::string> p;
    return p;
}
inline int& enters() {
    static int n = 0;
    return n;
}

inline std::string text(const zv::Record& r, const char* key) {
    const zv::Value v = r ? r.get(key) : zv::Value();
    return v.isText() ? v.text() : std::string();
}

/// A share offer: buy, sell and pass.
inline void shareOffer(CardWidget& w) {
    ++enters();
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1"));
    w.setInformation(Vocab::copy("cost", "copy") + zvNumbers::formatNumber(w.cardData.get("cost").toNumber()) + "\n" +
                     Vocab::copy("moneyflux", "copy") + zvNumbers::formatNumber(w.cardData.get("moneyflux").toNumber()) +
                     "\n" + text(w.cardData, "traderange"));
    w.setLabel("buy", Vocab::copy("buy"));
    w.setLabel("sell", Vocab::copy("sell"));
    w.setLabel("pass", Vocab::copy("pass"));
    for (const char* b : {"buy", "sell", "pass"}) w.enableButton(b);
    w.showIcon("smallDeal");
}

/// A count of shares with its stepper and price.
inline void shareCount(CardWidget& w) {
    ++enters();
    w.tintFace();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1"));
    w.setInformation("");
    const bool selling = w.in("stockSellCard");
    const int32_t n = selling && w.player() ? w.player()->StockAmount(text(w.cardData, "key")) : 1;
    w.showShareCount(Vocab::copy(selling ? "stockSellCard" : "stockBuyCard", "copy1"), n);
    w.showCost(Vocab::copy(selling ? "stockSellCard" : "stockBuyCard", "copy2"),
               Vocab::copy("dollar") + zvNumbers::formatNumber(n * w.cardData.get("cost").toNumber()));
    w.showStepper();
    w.setLabel("buy", Vocab::copy(selling ? "sell" : "buy"));
    w.setLabel("pass", Vocab::copy("cancel"));
    w.enableButton("buy");
    w.disableButton("sell");
    w.enableButton("pass");
    w.showIcon("smallDeal");
}
inline void amountsGo(CardWidget& w) {
    w.removeAmountNodes();
    w.hideStepper();
}

/// An amount in thousands (borrowing, repaying) with its stepper.
inline void thousands(CardWidget& w) {
    ++enters();
    w.tintFace();
    w.setTitle(Vocab::copy(w.in("borrowCard") ? "borrowCard" : "payoffLoanCard", "title"));
    w.setDescription(Vocab::copy("borrowCard", "copy1"));
    w.setInformation("");
    w.showThousands(Vocab::copy("amount"), 1);
    w.showStepper();
    w.setLabel("buy", Vocab::copy(w.in("borrowCard") ? "borrow" : "pay"));
    w.setLabel("pass", Vocab::copy("cancel"));
    w.enableButton("buy");
    w.disableButton("sell");
    w.enableButton("pass");
    w.showIcon("borrow");
}

inline void record(CardWidget& w, const std::string& b) {
    presses().push_back(b);
    // The up button of a count, as the count faces step it.
    if (b == "upbtn") {
        const bool shares = w.in("stockBuyCard") || w.in("stockSellCard");
        const char* id = shares ? "buySharesAmount" : "borrowAmount";
        w.setAmountText(id, std::to_string(w.amountValue(id) + 1));
        w.onChange(nullptr, zv::Value());
    }
}

/// A viewed card: title, description, no buttons of its own (the frame removes them).
inline void plain(CardWidget& w) {
    ++enters();
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(text(w.cardData, "title"));
    w.setDescription(text(w.cardData, "copy1") + " " + text(w.cardData, "copy2"));
    w.setInformation("");
    w.setLabel("pass", Vocab::copy("done"));
    w.enableButton("pass");
    w.showIcon("market");
}

inline const CardFaces::Row kRows[] = {
    {"stockCard", {&shareOffer, nullptr, &record}},
    {"stockBuyCard", {&shareCount, &amountsGo, &record}},
    {"stockSellCard", {&shareCount, &amountsGo, &record}},
    {"borrowCard", {&thousands, &amountsGo, &record}},
    {"payoffLoanCard", {&thousands, &amountsGo, &record}},
    {"bankruptPayCard", {&thousands, &amountsGo, &record}},
    {"marketCard", {&plain, nullptr, nullptr}},
};

}  // namespace testfaces
