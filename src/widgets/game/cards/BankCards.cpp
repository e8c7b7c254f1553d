// Faces of the bank cards: the loan offer when a payment falls short, borrowing and repaying in
// whole thousands, and the bankruptcy sequence (sell, pay, last chance, lose or come through) with
// the card that ends the game when every human is out. The repayment and bankruptcy cards pick
// their debt or property on the statement sheet, which shows the matching card again.
#include <algorithm>
#include <cmath>

#include "app/Vocab.h"
#include "models/Bank.h"
#include "models/IFinancialAsset.h"
#include "models/Player.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/utils/zvNumbers.h"

namespace {

constexpr int32_t kMaxThousands = 9999;
const char* const kField = "borrowAmount";

std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }
std::string money(double v) { return zvNumbers::formatNumber(v); }
std::string key(const CardWidget& w) { return textOf(w.cardData ? w.cardData.get("key") : zv::Value()); }

void bad(CardWidget& w) { w.shout(ZV_MSG("PlaySound"), "bad"); }
void paid(CardWidget& w) { w.shout(ZV_MSG("PlaySound"), "payday_land"); }

/// Salary and passive income less the total expenses, as the figures stand now.
double cashFlow(Player* p) {
    return p ? static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses() : 0;
}

bool ask(CardWidget& w, zv::Symbol query) {
    const zv::Values r = w.shout(query);
    return !r.empty() && r[0].toBool();
}

/// What every face here starts with: the player's colour, no amounts left by another card, the
/// three texts and the icon.
void face(CardWidget& w, const std::string& title, const std::string& description, const std::string& information,
          const char* icon) {
    w.tintFace();
    w.removeAmountNodes();
    w.hideStepper();
    w.setTitle(title);
    w.setDescription(description);
    w.setInformation(information);
    w.showIcon(icon);
}

/// Which of the three option buttons stand.
void buttons(CardWidget& w, bool buy, bool sell, bool pass) {
    buy ? w.enableButton("buy") : w.disableButton("buy");
    sell ? w.enableButton("sell") : w.disableButton("sell");
    pass ? w.enableButton("pass") : w.disableButton("pass");
}

void amounts(CardWidget& w) {
    w.showThousands(Vocab::copy("amount"), 1);
    w.showStepper();
}

void amountsGo(CardWidget& w) {
    w.removeAmountNodes();
    w.hideStepper();
}

int32_t thousands(const CardWidget& w) { return w.amountValue(kField); }
void setThousands(CardWidget& w, int64_t n) { w.setAmountText(kField, std::to_string(n)); }

void stepDown(CardWidget& w) {
    const int32_t n = thousands(w);
    if (n > 1) setThousands(w, n - 1);
    else bad(w);
}

void stepUp(CardWidget& w) {
    const int32_t n = thousands(w);
    if (n < kMaxThousands) setThousands(w, n + 1);
    else bad(w);
}

/// A step up on a repayment: never above the loan nor above the cash, in whole thousands.
void stepUpRepaying(CardWidget& w) {
    stepUp(w);
    const Player* p = w.player();
    if (!p) return;
    if (static_cast<double>(thousands(w)) * 1000 > p->loan()) {
        setThousands(w, p->loan() / 1000);
        bad(w);
    }
    if (static_cast<double>(thousands(w)) * 1000 > p->cash()) {
        setThousands(w, static_cast<int64_t>(std::floor(std::max(0.0, p->cash()) / 1000)));
        bad(w);
    }
}

/// A vocabulary entry named by group and key.
struct Words {
    const char* group;
    const char* key;
    std::string text() const { return Vocab::copy(group, key); }
};

/// The face of a debt's payment, on the repayment and the bankruptcy payment cards: the bank loan
/// in thousands with the stepper while the cash holds 1,000, another debt whole while the cash
/// covers it (its amount written to the card's `cost`); else only cancelling.
void debtFace(CardWidget& w, const std::string& k, Words loanDescription, Words loanInformation, Words payable,
              Words unpayable) {
    Player* p = w.player();
    const double cash = p ? p->cash() : 0;
    bool pay = false;
    if (k == "loan") {
        pay = cash >= 1000;
        w.setDescription(pay ? loanDescription.text() : Vocab::copy("payoffLoanCard", "copy4"));
        w.setInformation(pay ? loanInformation.text() : Vocab::copy("payoffLoanCard", "copy5"));
        if (pay) amounts(w);
    } else {
        const int32_t cost = p ? p->payoffCost(k) : 0;
        w.cardData.set("cost", cost);
        pay = cash >= cost;
        w.setDescription(Vocab::copy("loanamount") + money(cost));
        w.setInformation((pay ? payable : unpayable).text());
    }
    w.setLabel("buy", Vocab::copy("pay"));
    w.setLabel("pass", Vocab::copy("cancel"));
    buttons(w, pay, false, true);
}

/// A loan the figures can hold goes to the bank; one that would take them past their range is
/// refused with "bad" and nothing changes.
bool borrow(CardWidget& w, double amount) {
    const Player* p = w.player();
    if (!p || !Bank::canBorrow(*p, amount)) {
        w.log("[CardWidget] a loan of", amount, "is more than the figures hold; refused");
        bad(w);
        return false;
    }
    paid(w);
    w.shout(ZV_MSG("AttemptBorrow"), zv::realToInt32(amount));
    return true;
}

void backToLastCard(CardWidget& w) {
    w.shout(ZV_MSG("SheetReset"));
    w.shout(ZV_MSG("ShowCard"), w.lastCard, nullptr, w.cardData ? zv::Value(w.cardData) : zv::Value());
}

void showBankrupt(CardWidget& w) { w.shout(ZV_MSG("ShowCard"), "bankrupt"); }

// ---- the loan offer

void loanEnter(CardWidget& w) {
    bad(w);
    face(w, Vocab::copy("loanCard", "title"), Vocab::copy("loanCard", "copy1"),
         Vocab::copy("loanCard", "copy2") + money(w.loan) + Vocab::copy("loanCard", "copy3") + money(w.loan * 0.1),
         "borrow");
    w.setLabel("buy", Vocab::copy("yes"));
    w.setLabel("pass", Vocab::copy("no"));
    buttons(w, true, false, true);
}

void loanPress(CardWidget& w, const std::string& button) {
    const zv::Value card = w.cardData ? zv::Value(w.cardData) : zv::Value();
    if (button == "buyBtn") {
        if (!borrow(w, w.loan)) return;
        // The payment that fell short is made again; the cash now covers it.
        const std::string shortOn = w.displayedType;
        if (shortOn == "doodad" || shortOn == "downsize") w.shout(ZV_MSG("CardClick"), shortOn, "buyBtn", card);
        else if (shortOn == "marketMustCard") w.shout(ZV_MSG("CardClick"), "marketmust", "buyBtn", card);
        else w.shout(ZV_MSG("AttemptDealPurchase"), card, std::max(1, w.inputAmount));
    } else if (button == "passBtn") {
        w.shout(ZV_MSG("ShowCard"), w.lastCard, nullptr, card);
    }
}

// ---- borrowing

void borrowEnter(CardWidget& w) {
    face(w, Vocab::copy("borrowCard", "title"), Vocab::copy("borrowCard", "copy1"), "", "borrow");
    w.setLabel("buy", Vocab::copy("borrow"));
    w.setLabel("pass", Vocab::copy("cancel"));
    buttons(w, true, false, true);
    amounts(w);
}

void borrowPress(CardWidget& w, const std::string& button) {
    if (button == "upbtn") return stepUp(w);
    if (button == "downbtn") return stepDown(w);
    if (button != "buyBtn" && button != "passBtn") return;
    if (button == "buyBtn" && thousands(w) > 0) {
        const double amount = static_cast<double>(thousands(w)) * 1000;
        if (!borrow(w, amount)) return;  // the card stays for a smaller amount
        w.inputAmount = zv::realToInt32(amount);
    }
    backToLastCard(w);
}

// ---- repaying

void payoffEnter(CardWidget& w) {
    w.shout(ZV_MSG("RepayOnStatement"));
    face(w, Vocab::copy("payoffLoanCard", "title"), "", "", "repay");
    const std::string k = key(w);
    if (!k.empty()) {
        debtFace(w, k, {"payoffLoanCard", "copy2"}, {"payoffLoanCard", "copy3"}, {"payoffLoanCard", "copy6"},
                 {"payoffLoanCard", "copy7"});
        return;
    }
    // Opened by the bank button: the debt is picked on the statement first.
    w.setDescription(Vocab::copy("payoffLoanCard", "copy1"));
    w.setLabel("buy", Vocab::copy("pay"));
    w.setLabel("pass", Vocab::copy("cancel"));
    buttons(w, false, false, true);
}

void payoffPress(CardWidget& w, const std::string& button) {
    if (button == "upbtn") return stepUpRepaying(w);
    if (button == "downbtn") return stepDown(w);
    if (button != "buyBtn" && button != "passBtn") return;
    if (button == "buyBtn") {
        const zv::Value card = w.cardData ? zv::Value(w.cardData) : zv::Value();
        if (key(w) == "loan") {
            const int32_t cost = thousands(w) * 1000;
            w.cardData.set("cost", cost);
            if (cost > 0) {
                paid(w);
                w.shout(ZV_MSG("CardClick"), "payoff", "buyBtn", card);
            }
        } else {
            paid(w);
            w.shout(ZV_MSG("CardClick"), "payoff", "buyBtn", card);
        }
    }
    backToLastCard(w);
}

// ---- bankruptcy

void bankruptEnter(CardWidget& w) {
    Player* p = w.player();
    face(w, Vocab::copy("bankruptCard", "title"), "", "", "bankrupt");
    buttons(w, false, false, false);
    if (w.spectate || !p) return;
    const double flow = cashFlow(p);
    if (flow > 0) {
        w.shout(ZV_MSG("ShowCard"), "bankruptCompleteCard");
        return;
    }
    if (!ask(w, ZV_MSG("PlayerHasAssets")) && !ask(w, ZV_MSG("PlayerCanPayoffDebt"))) {
        w.shout(ZV_MSG("ShowCard"), "bankruptHalveCard");
        return;
    }
    w.shout(ZV_MSG("ShowBankruptOnStatement"));
    w.setDescription(Vocab::copy("bankruptCard", "copy1") + money(flow) + "\n" + Vocab::copy("bankruptCard", "copy2"));
    w.setInformation(Vocab::copy("bankruptCard", "copy3") + "\n" + Vocab::copy("bankruptCard", "copy4") + "\n" +
                     Vocab::copy("bankruptCard", "copy5"));
}

IFinancialAsset* pickedProperty(const CardWidget& w) {
    return w.statementSelectionData ? IFinancialAsset::of(w.statementSelectionData.get("property")) : nullptr;
}

void sellEnter(CardWidget& w) {
    const IFinancialAsset* a = pickedProperty(w);
    face(w, Vocab::copy("bankruptSellCard", "title"), Vocab::copy("sellamount") + money(a ? a->downpay() * 0.5 : 0),
         "", "bankrupt");
    w.setLabel("buy", Vocab::copy("sell"));
    w.setLabel("pass", Vocab::copy("back"));
    buttons(w, true, false, true);
}

void sellPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") {
        IFinancialAsset* a = pickedProperty(w);
        Player* p = w.player();
        // The row may have been sold since it was picked: nothing is sold twice.
        if (!a || !p || a->quantity() <= 0) {
            w.log("[CardWidget] the picked property is no longer held; nothing is sold");
            bad(w);
            showBankrupt(w);
            return;
        }
        paid(w);
        p->setCash(p->cash() + a->downpay() * 0.5);
        a->setQuantity(0);
        w.shout(ZV_MSG("RefreshStatement"));
        w.shout(ZV_MSG("RefreshHeader"));
        showBankrupt(w);
    } else if (button == "passBtn") {
        showBankrupt(w);
    }
}

void payEnter(CardWidget& w) {
    face(w, Vocab::copy("bankruptPayCard", "title"), "", "", "bankrupt");
    debtFace(w, key(w), {"bankruptPayCard", "copy1"}, {"bankruptPayCard", "copy2"}, {"bankruptPayCard", "copy3"},
             {"bankruptPayCard", "copy4"});
}

void payPress(CardWidget& w, const std::string& button) {
    if (button == "upbtn") return stepUpRepaying(w);
    if (button == "downbtn") return stepDown(w);
    if (button == "passBtn") return showBankrupt(w);
    if (button != "buyBtn") return;
    if (key(w) == "loan") {
        const int32_t cost = thousands(w) * 1000;
        if (cost > 0) {
            paid(w);
            w.shout(ZV_MSG("PayBack"), cost);
        }
    } else {
        paid(w);
        w.shout(ZV_MSG("PayOff"), key(w));
    }
    w.shout(ZV_MSG("RefreshStatement"));
    w.shout(ZV_MSG("RefreshHeader"));
    showBankrupt(w);
}

void halveEnter(CardWidget& w) {
    w.shout(ZV_MSG("PlayerLastChance"));
    face(w, Vocab::copy("bankruptHalveCard", "title"), Vocab::copy("bankruptHalveCard", "copy1"),
         Vocab::copy("bankruptHalveCard", "copy2"), "bankrupt");
    w.setLabel("buy", Vocab::copy("ok"));
    buttons(w, true, false, false);
}

void halvePress(CardWidget& w, const std::string& button) {
    if (button != "buyBtn") return;
    w.shout(ZV_MSG("ShowCard"), cashFlow(w.player()) > 0 ? "bankruptCompleteCard" : "bankruptLoseCard");
}

void loseEnter(CardWidget& w) {
    face(w, Vocab::copy("bankruptLoseCard", "title"), Vocab::copy("bankruptLoseCard", "copy1"), "", "bankrupt");
    w.setLabel("buy", Vocab::copy("ok"));
    buttons(w, true, false, false);
}

void losePress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") w.shout(ZV_MSG("GameOver"));
}

void completeEnter(CardWidget& w) {
    face(w, Vocab::copy("bankruptCompleteCard", "title"), Vocab::copy("bankruptCompleteCard", "copy1"),
         Vocab::copy("bankruptCompleteCard", "copy2"), "bankrupt");
    w.setLabel("buy", Vocab::copy("ok"));
    buttons(w, true, false, false);
}

void completePress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") w.shout(ZV_MSG("ExitBankrupt"));
}

void everyoneOutEnter(CardWidget& w) {
    w.onSetCardClickable(true);
    face(w, Vocab::copy("everyoneBankruptCard", "title"), "", "", "bankrupt");
    // The colour of this device's player: the linked one may be a bot or someone else's.
    const zv::Values r = w.shout(ZV_MSG("GetPlayerColor"));
    if (!r.empty()) w.tintFace(r[0].toUInt());
    w.setLabel("buy", Vocab::copy("quit"));
    buttons(w, true, false, false);
}

void everyoneOutPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") w.shout(ZV_MSG("FlowAlert"), "exitGame");
}

const CardFaces::Row kRows[] = {
    {"loanCard", {&loanEnter, nullptr, &loanPress}},
    {"borrowCard", {&borrowEnter, &amountsGo, &borrowPress}},
    {"payoffLoanCard", {&payoffEnter, &amountsGo, &payoffPress}},
    {"bankruptCard", {&bankruptEnter, nullptr, nullptr}},
    {"bankruptSellCard", {&sellEnter, nullptr, &sellPress}},
    {"bankruptPayCard", {&payEnter, &amountsGo, &payPress}},
    {"bankruptHalveCard", {&halveEnter, nullptr, &halvePress}},
    {"bankruptLoseCard", {&loseEnter, nullptr, &losePress}},
    {"bankruptCompleteCard", {&completeEnter, nullptr, &completePress}},
    {"everyoneBankruptCard", {&everyoneOutEnter, nullptr, &everyoneOutPress}},
};
const CardFaces::Group kGroup("bank", kRows);

}  // namespace
