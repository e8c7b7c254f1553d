// The bank cards through the card dialog's buttons on the manual clock: the loan offer, borrowing
// and repaying with the stepper, the bankruptcy sequence, and bots answering them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Vocab.h"
#include "models/Player.h"
#include "models/Property.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tools/zvSceneT.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/StandInFaces.h"
#include "widgets/game/TableFixture.h"
#include "zelvane/utils/zvNumbers.h"

/// What the bank cards send to the turn engine, the sheet and the screen flow.
class BankRecorder : public zvElement {
    ZV_CLASS(BankRecorder, zvElement)
public:
    // One line per message, in order of arrival: the message name, then a space and its argument
    // if it has one, such as "PayBack 4000". No test empties the list, so an EXPECT_FALSE on saw()
    // covers everything since SetUp.
    std::vector<std::string> seen;
    void onAttemptBorrow(int32_t a) { seen.push_back("AttemptBorrow " + std::to_string(a)); }
    void onPayBack(int32_t a) { seen.push_back("PayBack " + std::to_string(a)); }
    void onPayOff(const std::string& k) { seen.push_back("PayOff " + k); }
    void onRepayOnStatement() { seen.push_back("RepayOnStatement"); }
    void onShowBankruptOnStatement() { seen.push_back("ShowBankruptOnStatement"); }
    void onSheetReset() { seen.push_back("SheetReset"); }
    void onGameOver() { seen.push_back("GameOver"); }
    void onExitBankrupt() { seen.push_back("ExitBankrupt"); }
    void onFlowAlert(const std::string& w) { seen.push_back("FlowAlert " + w); }
    // Compares whole lines, so "AttemptBorrow 1000" does not match "AttemptBorrow 10000".
    bool saw(const std::string& s) const { return std::find(seen.begin(), seen.end(), s) != seen.end(); }
};
ZV_REGISTER(BankRecorder, "tests.widgets.game", zv::IListener)
void BankRecorder::bind(zv::Binder<BankRecorder>& b) {
    // The nine handlers declared above are repeated here by name; a handler added to the class
    // belongs in this list too.
    b.ZV_METHOD(BankRecorder, onAttemptBorrow)
        .ZV_METHOD(BankRecorder, onPayBack)
        .ZV_METHOD(BankRecorder, onPayOff)
        .ZV_METHOD(BankRecorder, onRepayOnStatement)
        .ZV_METHOD(BankRecorder, onShowBankruptOnStatement)
        .ZV_METHOD(BankRecorder, onSheetReset)
        .ZV_METHOD(BankRecorder, onGameOver)
        .ZV_METHOD(BankRecorder, onExitBankrupt)
        .ZV_METHOD(BankRecorder, onFlowAlert);
}

namespace {
// One frame at 30 a second plus 1 ms, about 34.3 ms, so that a step of this length is sure to pass
// a frame. The bot tests stop a tick or two before a deadline, check that nothing has happened,
// then step over it.
constexpr double kTick = 1000.0 / 30 + 1;

std::string copy(const char* group, const char* key = "copy") { return Vocab::copy(group, key); }
std::string money(double v) { return zvNumbers::formatNumber(v); }

// Buying this house takes the 6,000 down payment from the cash, not the cost of 50,000, and
// selling it in bankruptcy brings 3,000. Its zero moneyflux keeps it out of the cash flow, so the
// flow figures in the tests are not moved by owning it.
zv::Record house() {
    return zv::Record{{"title", "House for sale"}, {"type", "realestate"}, {"key", "ДОМ 3/2"}, {"cost", 50000.0},
                      {"downpay", 6000.0},        {"mortgage", 44000.0},   {"moneyflux", 0.0}};
}
// The price is a parameter because the tests need different totals: 7 shares at 5 cost 35, 10 at 1
// cost 10, and a bot's 120 at 20 cost 2,400, more than the cash it is given.
zv::Record shares(double cost = 5) {
    return zv::Record{{"title", "Zelvane Labs (ZLV)"}, {"type", "stock"}, {"key", "ZLV"}, {"cost", cost},
                      {"moneyflux", 0.0},                  {"queue", "false"}};
}
}  // namespace

class BankCardsTest : public TableFixture {
protected:
    // The recorder is made after the table is set up. BankPictureTest starts the table in its own
    // way without calling this, so it has to create its own recorder.
    void SetUp() override {
        TableFixture::SetUp();
        bank = zv::create<BankRecorder>();
    }
    // The seat order fixes the two helpers below: human() is player 0 and bot() is player 1.
    void seat() { party({"player", "bot"}); }
    // Without a player an empty value is sent. The tests do that for a follow-up card, such as
    // "payoff" or "bankruptpay", once an earlier card has been shown for the player. The target
    // carries what the card is about: a debt's key, an offered amount or a deal record.
    void show(const std::string& kind, Player* p = nullptr, zv::Value target = zv::Value()) {
        zv::shout(ZV_MSG("ShowCard"), kind, p ? zv::Value(static_cast<const zvObject*>(p)) : zv::Value(), target);
    }
    std::string words(const std::string& id) { return card()->text(id)->text(); }
    // The field counts thousands: "2" here stands for 2,000 in the messages and in the player's
    // figures.
    std::string field() { return card()->amountText("borrowAmount"); }
    // Counts from the last rec->clear(), so successive checks in one test add up: a second refusal
    // reads as 2.
    size_t sounds(const char* name) { return rec->count(std::string("PlaySound ") + name); }
    Player* human() { return player(0); }
    Player* bot() { return player(1); }
    // Writes the figure straight into the player's record under its key, without passing through a
    // setter.
    static void set(Player* p, const char* key, double v) { p->blob().set(key, zv::Value(v)); }
    /// Monthly cash flow as the cards compute it.
    static double flow(Player* p) { return p->salary() + p->passiveIncome() - p->totalExpenses(); }
    /// Sets the salary so that the cash flow is exactly `target`.
    static void flowOf(Player* p, double target) { set(p, "salary", p->salary() + target - flow(p)); }
    BankRecorder* bank = nullptr;
};

// ---- repaying

TEST_F(BankCardsTest, TheRepayStepperStopsAtTheCashAndPaysBackWholeThousands) {
    seat();
    Player* p = human();
    // Cash of 2,500 lies between two steps, so 2,000 can be paid and 3,000 cannot. The loan is
    // larger than the cash, which makes the cash the limit under test.
    p->setLoan(5000);
    p->setLoanPayment(500);
    p->setCash(2500);
    show("endcard", p);
    ASSERT_TRUE(clickNode("repay"));
    ASSERT_EQ(state(), "payoffLoanCard");
    EXPECT_TRUE(bank->saw("RepayOnStatement"));
    EXPECT_FALSE(card()->pressable("buyBtn")) << "no b1 until a liability is picked";
    EXPECT_EQ(words("cardDescription"), copy("payoffLoanCard", "copy1"));
    EXPECT_EQ(card()->icon()->currentAnimation(), "repay");

    show("payoff", nullptr, "loan");  // the sheet's pick of the bank loan row
    ASSERT_EQ(state(), "payoffLoanCard");
    EXPECT_EQ(words("cardDescription"), copy("payoffLoanCard", "copy2"));
    EXPECT_EQ(field(), "1");
    EXPECT_TRUE(card()->pressable("buyBtn"));
    rec->clear();
    ASSERT_TRUE(clickNode("upbtn"));
    EXPECT_EQ(field(), "2");
    EXPECT_EQ(sounds("bad"), 0u);
    ASSERT_TRUE(clickNode("upbtn"));
    EXPECT_EQ(field(), "2") << "3,000 is more than the cash";
    EXPECT_EQ(sounds("bad"), 1u);
    // The first press goes from 2 back to 1 and is accepted; the second is refused, which brings
    // the count of "bad" from 1 to 2.
    ASSERT_TRUE(clickNode("downbtn"));
    ASSERT_TRUE(clickNode("downbtn"));
    EXPECT_EQ(field(), "1");
    EXPECT_EQ(sounds("bad"), 2u) << "below 1 is refused";
    ASSERT_TRUE(clickNode("upbtn"));
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(rec->saw("CardClick payoff buyBtn"));
    EXPECT_EQ(sounds("payday_land"), 1u);
    // Two thousand paid: cash 2,500 to 500, loan 5,000 to 3,000, and the monthly payment down by a
    // tenth of the sum, 500 to 300.
    EXPECT_DOUBLE_EQ(p->cash(), 500);
    EXPECT_EQ(p->loan(), 3000u);
    EXPECT_EQ(p->loanPayment(), 300u);
    EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + copy("payloan", "copy1") + "2,000."));
    EXPECT_TRUE(bank->saw("SheetReset"));
    EXPECT_EQ(state(), "endCard") << "back to the card the bank button was on";
}

TEST_F(BankCardsTest, ADebtIsPaidOffWholeWhenTheCashCoversItElseOnlyCancelStands) {
    seat();
    Player* p = human();
    struct Case {
        const char* key;
        double cash;
        bool pays;
    };
    // The car rows sit on both sides of the limit: 5,000 in cash clears a debt of 5,000 and 4,999
    // does not. The loan row has 999, one short of the smallest step of 1,000.
    const Case cases[] = {{"car", 5000, true}, {"car", 4999, false}, {"credit", 3000, true}, {"loan", 999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + money(c.cash));
        set(p, "carLoanPayment", 100);
        set(p, "carLoanLiability", 5000);
        // The debts are written again on each pass, because a row that pays leaves its debt at
        // zero for the next one.
        p->setCreditCardLiability(3000);
        p->setLoan(2000);
        p->setCash(c.cash);
        show("startturn", p);
        show("payoff", nullptr, c.key);
        ASSERT_EQ(state(), "payoffLoanCard");
        EXPECT_EQ(card()->pressable("buyBtn"), c.pays);
        EXPECT_TRUE(card()->pressable("passBtn"));
        // The bank loan is paid in thousands, not as a whole, so too little cash gives it other
        // texts than the car and credit-card debts and leaves it no stepper.
        if (std::string(c.key) == "loan") {
            EXPECT_EQ(words("cardDescription"), copy("payoffLoanCard", "copy4"));
            EXPECT_EQ(words("cardInformation"), copy("payoffLoanCard", "copy5"));
            EXPECT_FALSE(card()->pressable("upbtn")) << "no amount to step below 1,000 of cash";
        } else {
            const int32_t owed = p->payoffCost(c.key);
            EXPECT_EQ(words("cardDescription"), copy("loanamount") + money(owed));
            EXPECT_EQ(words("cardInformation"), copy("payoffLoanCard", c.pays ? "copy6" : "copy7"));
        }
        rec->clear();
        if (c.pays) {
            ASSERT_TRUE(clickNode("buyBtn"));
            EXPECT_EQ(p->payoffCost(c.key), 0);
            // In the paying rows the cash equals the debt, so nothing is left over, and c.cash can
            // stand for the amount paid in the log line.
            EXPECT_DOUBLE_EQ(p->cash(), 0);
            EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + copy("payloan", "copy2") + money(c.cash) + "."));
        } else {
            ASSERT_TRUE(clickNode("passBtn"));
            EXPECT_DOUBLE_EQ(p->cash(), c.cash);
        }
        // Paying and cancelling both lead back to the card that was up before "payoff", here the
        // start-of-turn card.
        EXPECT_EQ(state(), "startTurnCard");
        zv::shout(ZV_MSG("HideCard"));
    }
}

// ---- borrowing

TEST_F(BankCardsTest, TheBorrowStepperRefusesPast9999AndBelow1) {
    seat();
    Player* p = human();
    p->setCash(100);
    show("endcard", p);
    ASSERT_TRUE(clickNode("borrow"));
    ASSERT_EQ(state(), "borrowCard");
    EXPECT_EQ(field(), "1");
    EXPECT_EQ(card()->amountText("borrowAmountZeros"), "000");
    EXPECT_EQ(words("buyText"), copy("borrow"));
    EXPECT_FALSE(card()->pressable("sellBtn"));
    rec->clear();
    ASSERT_TRUE(clickNode("downbtn"));
    EXPECT_EQ(field(), "1");
    EXPECT_EQ(sounds("bad"), 1u);
    // Typing the limit saves thousands of presses; the press on upbtn that follows is then the
    // first one past it.
    retype(card()->scene->node("borrowAmount"), "9999");
    EXPECT_EQ(field(), "9999");
    ASSERT_TRUE(clickNode("upbtn"));
    EXPECT_EQ(field(), "9999");
    EXPECT_EQ(sounds("bad"), 2u);
    ASSERT_TRUE(clickNode("downbtn"));
    EXPECT_EQ(field(), "9998");
    ASSERT_TRUE(clickNode("buyBtn"));
    // The 9998 in the field leaves the card as 9,998,000. Cash becomes 100 + 9,998,000, and the
    // monthly payment is a tenth of the loan, 999,800.
    EXPECT_TRUE(bank->saw("AttemptBorrow 9998000"));
    EXPECT_EQ(sounds("payday_land"), 1u);
    EXPECT_DOUBLE_EQ(p->cash(), 9998100);
    EXPECT_EQ(p->loan(), 9998000u);
    EXPECT_EQ(p->loanPayment(), 999800u);
    // inputAmount holds the full sum, not the thousands shown in the field.
    EXPECT_EQ(card()->inputAmount, 9998000);
    EXPECT_EQ(state(), "endCard");
    ASSERT_TRUE(clickNode("borrow"));
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_EQ(p->loan(), 9998000u) << "cancel borrows nothing";
    EXPECT_EQ(state(), "endCard");
}

TEST_F(BankCardsTest, ALoanThatTheFiguresCannotHoldIsRefusedWithBadAndNothingWraps) {
    seat();
    Player* p = human();
    struct Case {
        const char* what;
        double loan, cash;
    };
    // The loan total is held as an unsigned 32-bit number, with a maximum of 4,294,967,295.
    // Starting 500 below it, a loan of 1,000 goes 500 past the end and would wrap round to 499 if
    // it were added unchecked.
    const double maxLoan = std::numeric_limits<uint32_t>::max();
    // Each row strains one bound only: the first has no cash and a nearly full loan, the second no
    // loan and cash 500 below the signed 32-bit maximum. A refusal therefore points to the bound
    // named in the row.
    const Case cases[] = {{"loan total", maxLoan - 500, 0},
                          {"cash", 0, std::numeric_limits<int32_t>::max() - 500.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->setLoan(c.loan);
        p->setLoanPayment(0);
        p->setCash(c.cash);
        show("endcard", p);
        ASSERT_TRUE(clickNode("borrow"));
        rec->clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(sounds("bad"), 1u);
        EXPECT_EQ(sounds("payday_land"), 0u);
        EXPECT_FALSE(bank->saw("AttemptBorrow 1000"));
        EXPECT_EQ(state(), "borrowCard") << "the card stays for a smaller amount";
        // The refusal must come before any figure is touched: both loan and cash are compared with
        // their starting values, not just with the sum of the two.
        EXPECT_EQ(p->loan(), static_cast<uint32_t>(c.loan));
        EXPECT_DOUBLE_EQ(p->cash(), c.cash);

        // The loan card's offer is held to the same bounds.
        show("loan", nullptr, 1000);
        ASSERT_EQ(state(), "loanCard");
        rec->clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(sounds("bad"), 1u);
        EXPECT_EQ(state(), "loanCard");
        EXPECT_EQ(p->loan(), static_cast<uint32_t>(c.loan));
        EXPECT_DOUBLE_EQ(p->cash(), c.cash);
        zv::shout(ZV_MSG("HideCard"));
    }
}

// ---- the loan offer

TEST_F(BankCardsTest, APurchaseShortBy1OffersAThousandAndGoesThroughWithTheSameCount) {
    seat();
    Player* p = human();
    struct Case {
        const char* what;
        zv::Record card;
        int32_t count;
        double price;
    };
    // The price is what the purchase takes from the cash: the down payment of 6,000 for the house,
    // 7 times 5 = 35 for the shares.
    const Case cases[] = {{"a house", house(), 1, 6000}, {"seven shares", shares(5), 7, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->setCash(c.price - 1);
        p->setLoan(0);
        p->setLoanPayment(0);
        show("smalldeal", p, zv::Value(c.card));
        card()->inputAmount = c.count;  // as the deal card's buy button leaves it
        rec->clear();
        // Sent directly with the same count that was put in inputAmount. The purchase is 1 short,
        // so the loan card comes up instead of the deal being closed.
        zv::shout(ZV_MSG("AttemptDealPurchase"), c.card, c.count);
        ASSERT_EQ(state(), "loanCard");
        // The shortfall of 1 is rounded up to a whole thousand, and the 100 in the text is the
        // monthly payment on it, a tenth.
        EXPECT_EQ(card()->loan, 1000);
        EXPECT_EQ(card()->displayedType, "smalldeal") << "the loan card keeps the kind it interrupts";
        EXPECT_EQ(words("cardInformation"), copy("loanCard", "copy2") + "1,000" + copy("loanCard", "copy3") + "100");
        EXPECT_EQ(sounds("bad"), 1u);
        EXPECT_EQ(words("buyText"), copy("yes"));
        EXPECT_EQ(words("passText"), copy("no"));
        EXPECT_EQ(card()->icon()->currentAnimation(), "borrow");
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(sounds("payday_land"), 1u);
        EXPECT_EQ(p->loan(), 1000u);
        EXPECT_EQ(p->loanPayment(), 100u);
        // Both rows end at 999: 5,999 + 1,000 - 6,000 for the house and 34 + 1,000 - 35 for the
        // shares. Any other figure would mean that the purchase was not repeated, or was repeated
        // with another count.
        EXPECT_DOUBLE_EQ(p->cash(), 999);
        if (c.count > 1) {
            EXPECT_EQ(p->StockAmount("ZLV"), c.count);
        } else {
            EXPECT_EQ(p->realestate().size(), 1u);
        }
        zv::shout(ZV_MSG("HideCard"));
    }
}

TEST_F(BankCardsTest, ALoanOnAPaymentEndsInThatCardsOwnOutcomeAndNoGoesBackToIt) {
    seat();
    Player* p = human();
    p->setCash(100000);
    // The fee is keyed "rental", so the player needs a rental for it to apply to. The large cash
    // sum pays for the house and is cut to 200 for each case.
    zv::shout(ZV_MSG("AttemptDealPurchase"), house(), 1);  // a rental for the fee
    const zv::Record doodad{{"title", "New Phone"}, {"type", "doodad"}, {"cost", 700.0}};
    const zv::Record fee{{"title", "Roof repairs"}, {"type", "fee"}, {"key", "rental"}, {"cost", 700.0}};
    struct Case {
        const char* kind;      // shown
        const char* state;     // the state it shows in
        const char* clicked;   // the CardClick kind its b1 sends
        zv::Record card;
    };
    // The three names differ for the market fee: it is shown by its state name, while its button
    // sends the kind "marketmust". The downsizing has no record of its own, so its cost is read
    // from the card once it is shown.
    const Case cases[] = {{"doodad", "doodadCard", "doodad", doodad},
                          {"downsize", "downsizeCard", "downsize", zv::Record(nullptr)},
                          {"marketMustCard", "marketMustCard", "marketmust", fee}};
    // The declined round runs first. The accepted round takes a loan in each case and the loans
    // add up, which is why loanBefore is read just before the press.
    for (const bool yes : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + (yes ? " yes" : " no"));
            p->setCash(200);
            p->setDownsizeCount(0);
            show(c.kind, p, c.card ? zv::Value(c.card) : zv::Value());
            // The record is put on the card by hand so that the cost read from cardData below is
            // that of this case.
            if (c.card) card()->cardData = c.card;
            ASSERT_EQ(state(), c.state);
            // Kept from before the loan card comes up: it supplies the payload for the button
            // message and the cost that the returning card must still have.
            const zv::Record shown = card()->cardData;
            const double cost = shown.get("cost").toNumber();
            rec->clear();
            zv::shout(ZV_MSG("CardClick"), c.clicked, "buyBtn", shown);  // its own b1
            ASSERT_EQ(state(), "loanCard");
            // The shortfall is rounded up to whole thousands: a cost of 700 with 200 in cash is
            // 500 short, so 1,000 is offered, and paying leaves 500.
            const double offered = std::ceil((cost - 200) / 1000) * 1000;
            EXPECT_EQ(card()->loan, static_cast<int32_t>(offered));
            if (!yes) {
                ASSERT_TRUE(clickNode("passBtn"));
                EXPECT_EQ(state(), c.state) << "the card that fell short comes back";
                EXPECT_DOUBLE_EQ(card()->cardData.get("cost").toNumber(), cost) << "with the same payment";
                EXPECT_DOUBLE_EQ(p->cash(), 200);
                zv::shout(ZV_MSG("HideCard"));
                continue;
            }
            const uint32_t loanBefore = p->loan();
            ASSERT_TRUE(clickNode("buyBtn"));
            // One of the two is the message sent by this test; the other is sent when the loan is
            // accepted, which makes the same payment again without another press by the player.
            EXPECT_EQ(rec->count(std::string("CardClick ") + c.clicked + " buyBtn"), 2u) << "the payment made again";
            EXPECT_EQ(p->loan(), loanBefore + static_cast<uint32_t>(offered));
            EXPECT_DOUBLE_EQ(p->cash(), 200 + offered - cost);
            if (std::string(c.kind) == "downsize") {
                EXPECT_EQ(p->downsizeCount(), 2);
            }
            zv::shout(ZV_MSG("HideCard"));
        }
    }
}

// ---- bankruptcy

TEST_F(BankCardsTest, ABankruptcyIsSurvivedBySellingAndPayingOnTheSheet) {
    seat();
    Player* p = human();
    p->setCash(100000);
    zv::shout(ZV_MSG("AttemptDealPurchase"), house(), 1);
    zv::shout(ZV_MSG("HideCard"));
    set(p, "carLoanPayment", 300);
    set(p, "carLoanLiability", 3000);
    // With no cash the car loan of 3,000 cannot be paid at first. The house sells for exactly that
    // sum, so the sale has to come before the payment.
    p->setCash(0);
    p->setBankruptCount(3);
    // Set after the car payment of 300, which is part of the expenses. Paying that loan off later
    // lifts the flow from -200 to 100.
    flowOf(p, -200);
    show("bankrupt", p);
    ASSERT_EQ(state(), "bankruptCard");
    EXPECT_TRUE(bank->saw("ShowBankruptOnStatement"));
    EXPECT_EQ(words("cardDescription"),
              copy("bankruptCard", "copy1") + money(-200) + "\n" + copy("bankruptCard", "copy2"));
    // None of the three buttons works here: the player goes on by picking a row on the sheet,
    // which the messages below stand in for.
    for (const char* b : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(card()->pressable(b)) << b;

    // The sheet's pick of the house.
    const zv::Value asset = p->realestate().items()[0];
    // The row carries the asset object itself, so the same row can be sent a second time after the
    // sale.
    const zv::Record row{{"property", asset}, {"title", "House"}};
    zv::shout(ZV_MSG("UpdateBankruptSellCard"), row);
    ASSERT_EQ(state(), "bankruptSellCard");
    EXPECT_EQ(words("cardDescription"), copy("sellamount") + "3,000");
    rec->clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_EQ(sounds("payday_land"), 1u);
    EXPECT_DOUBLE_EQ(p->cash(), 3000);
    // The sold house is still reachable through the row, with a quantity of 0. The second pick of
    // it still opens the sell card, but its button pays nothing and plays "bad".
    EXPECT_EQ(IFinancialAsset::of(asset)->quantity(), 0);
    EXPECT_EQ(state(), "bankruptCard") << "every sale comes back to the bankruptcy card";

    // The same row picked again: it is sold already, and nothing is paid twice.
    zv::shout(ZV_MSG("UpdateBankruptSellCard"), row);
    ASSERT_EQ(state(), "bankruptSellCard");
    rec->clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_EQ(sounds("bad"), 1u);
    EXPECT_EQ(sounds("payday_land"), 0u);
    EXPECT_DOUBLE_EQ(p->cash(), 3000);
    EXPECT_EQ(state(), "bankruptCard");

    show("bankruptpay", nullptr, "car");
    ASSERT_EQ(state(), "bankruptPayCard");
    EXPECT_EQ(words("cardDescription"), copy("loanamount") + "3,000");
    EXPECT_EQ(words("cardInformation"), copy("bankruptPayCard", "copy3"));
    rec->clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    // Paying in bankruptcy goes out as PayOff with the debt's key, not as a CardClick, so this
    // check reads the bank recorder and the next one the table's.
    EXPECT_TRUE(bank->saw("PayOff car"));
    EXPECT_FALSE(rec->saw("CardClick bankruptpay buyBtn")) << "no CardClick and no log line";
    EXPECT_DOUBLE_EQ(p->cash(), 0);
    EXPECT_DOUBLE_EQ(flow(p), 100);
    ASSERT_EQ(state(), "bankruptCompleteCard") << "a positive cash flow comes through at once";
    EXPECT_EQ(words("cardTitle"), copy("bankruptCompleteCard", "title"));
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(bank->saw("ExitBankrupt"));
    EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + copy("nobankrupt")));
    EXPECT_EQ(p->bankruptCount(), 3) << "the turns are still skipped";
}

TEST_F(BankCardsTest, TheBankLoanIsPaidInBankruptcyWithTheStepperWithinTheCash) {
    seat();
    Player* p = human();
    p->setLoan(10000);
    p->setLoanPayment(1000);
    // Cash of 4,500 allows four steps of a thousand. From 1, five presses reach 4 after three and
    // the last two are refused.
    p->setCash(4500);
    flowOf(p, -50);
    show("bankrupt", p);
    ASSERT_EQ(state(), "bankruptCard") << "the loan can be paid";
    show("bankruptpay", nullptr, "loan");
    ASSERT_EQ(state(), "bankruptPayCard");
    EXPECT_EQ(words("cardDescription"), copy("bankruptPayCard", "copy1"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(clickNode("upbtn"));
    EXPECT_EQ(field(), "4");
    rec->clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(bank->saw("PayBack 4000"));
    // Paying 4,000 takes a tenth of it, 400, off the monthly payment, so the flow goes from -50 to
    // 350.
    EXPECT_EQ(p->loan(), 6000u);
    EXPECT_DOUBLE_EQ(p->cash(), 500);
    // 400 a month less: the cash flow turned positive.
    EXPECT_EQ(state(), "bankruptCompleteCard");
}

TEST_F(BankCardsTest, LastChanceHalvesTheDebtsOnEntryAndACashFlowOfExactly0Loses) {
    struct Case {
        double after;  // cash flow after halving
        const char* ends;
    };
    // The rows are 1 apart on purpose: a flow of 1 is saved and a flow of 0 is lost. The losing
    // row has to stay last, since it ends the game for the party seated once for both.
    const Case cases[] = {{1, "bankruptCompleteCard"}, {0, "bankruptLoseCard"}};
    seat();
    Player* p = human();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        set(p, "carLoanPayment", 200);
        set(p, "carLoanLiability", 10000);
        set(p, "retailPayment", 0);
        set(p, "retailDebtLiability", 0);
        // The debts are set afresh for each row because entering the card has halved them. The
        // retail debt is zero so that the car loan alone changes the flow.
        p->setCreditCardLiability(4000);
        set(p, "creditCardPayment", 120);
        p->setCash(0);
        p->setBankruptCount(3);
        // The flow starts 100 below the wanted result, at -99 or -100, and the halved car payment,
        // 200 to 100, makes up the difference.
        flowOf(p, c.after - 100);  // halving the car loan saves 100 a month
        // With no cash and no property the bankruptcy card is passed over. The halving is done as
        // this card appears, before its button is pressed, so the figures are checked first.
        show("bankrupt", p);
        ASSERT_EQ(state(), "bankruptHalveCard") << "nothing to sell and nothing payable";
        EXPECT_EQ(p->carLoanLiability(), 5000);
        EXPECT_EQ(p->carLoanPayment(), 100);
        EXPECT_EQ(p->creditCardLiability(), 2000);
        EXPECT_EQ(p->creditCardPayment(), 120) << "the credit-card payment stays";
        EXPECT_DOUBLE_EQ(flow(p), c.after);
        EXPECT_EQ(words("cardTitle"), copy("bankruptHalveCard", "title"));
        EXPECT_TRUE(card()->pressable("buyBtn"));
        EXPECT_FALSE(card()->pressable("passBtn"));
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(state(), c.ends);
        // Pressing the button only judges the result; a second halving would leave 2,500 here.
        EXPECT_EQ(p->carLoanLiability(), 5000) << "halved once";
        if (std::string(c.ends) == "bankruptCompleteCard") {
            zv::shout(ZV_MSG("HideCard"));
            continue;
        }
        EXPECT_EQ(words("cardTitle"), copy("bankruptLoseCard", "title"));
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_TRUE(bank->saw("GameOver"));
        // Losing replaces the 3 set above with -2; the bot that loses below ends with the same
        // value.
        EXPECT_EQ(p->bankruptCount(), -2);
        EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + copy("bankruptlose")));
        // The only human is out: the game-over card, in this device's colour, leaves the game.
        ASSERT_EQ(state(), "everyoneBankruptCard");
        EXPECT_EQ(words("cardTitle"), copy("everyoneBankruptCard", "title"));
        EXPECT_EQ(words("buyText"), copy("quit"));
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_TRUE(bank->saw("FlowAlert exitGame"));
    }
}

TEST_F(BankCardsTest, ABankruptPlayerWithOnlySharesAndNothingPayableGoesStraightToLastChance) {
    seat();
    Player* p = human();
    // Shares are not among the things the bankruptcy card offers for sale, so with no cash the
    // player is treated as having nothing to sell, and the sheet is never asked to open for picks.
    zv::shout(ZV_MSG("AttemptDealPurchase"), shares(1), 10);
    zv::shout(ZV_MSG("HideCard"));
    p->setCash(0);
    flowOf(p, -10);
    show("bankrupt", p);
    EXPECT_EQ(state(), "bankruptHalveCard");
    EXPECT_FALSE(bank->saw("ShowBankruptOnStatement"));
}

TEST_F(BankCardsTest, TheGameOverCardActsOnABotsTurnInTheColourOfThisDevicesPlayer) {
    seat();
    show("gameover", bot());
    ASSERT_EQ(state(), "everyoneBankruptCard");
    EXPECT_TRUE(card()->pressable("buyBtn"));
    EXPECT_EQ(card()->text("cardTitle")->field()->color, human()->color());
    // One and a half seconds is longer than the second a bot takes to press a button on the other
    // cards, so a press by the bot would have shown by now.
    advance(1500);
    EXPECT_FALSE(bank->saw("FlowAlert exitGame")) << "the bot's press does nothing here";
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(bank->saw("FlowAlert exitGame"));
}

// ---- bots

class BankBotsTest : public BankCardsTest {
protected:
    standin::Faces faces;  // the deal and market faces of the bot's turn, where the game has none yet
};

TEST_F(BankBotsTest, ABotsMustApplyFeeAboveItsCashTakesTheLoanCardDeclinesItAndPays) {
    seat();
    Player* b = bot();
    // The purchase message names no player, so the turn must pass to the bot before the house is
    // bought; otherwise the rental that the fee applies to would not be the bot's.
    zv::shout(ZV_MSG("NextPlayer"));  // the bot's turn
    ASSERT_TRUE(b->isTakingTurn());
    b->setCash(100000);
    zv::shout(ZV_MSG("AttemptDealPurchase"), house(), 1);
    zv::shout(ZV_MSG("HideCard"));
    // Lowered after the house is paid for. The fee of 1,500 is then 1,400 short, which rounds up
    // to the loan of 2,000 checked below.
    b->setCash(100);
    const zv::Record fee{{"title", "Roof repairs"}, {"type", "fee"}, {"key", "rental"}, {"cost", 1500.0}};
    show("market", b, zv::Value(fee));
    ASSERT_EQ(state(), "marketMustCard");
    rec->clear();
    // About 966 ms, just short of the bot's second. The next step of two ticks ends near 1,034 ms,
    // after the press but well before the next decision.
    advance(1000 - kTick);
    EXPECT_FALSE(rec->saw("CardClick marketmust buyBtn"));
    advance(2 * kTick);
    EXPECT_EQ(rec->count("CardClick marketmust buyBtn"), 1u) << "decided as a market card at 1 s";
    ASSERT_EQ(state(), "loanCard");
    EXPECT_EQ(card()->loan, 2000);
    for (const char* id : {"buyBtn", "passBtn"}) EXPECT_FALSE(card()->pressable(id)) << "a bot's card shows no buttons";
    // The waiting time starts anew with each card. This stops near 1,966 ms with the loan card
    // still up, and the three ticks after it carry the clock past the decision at about 2 s.
    advance(1000 - 2 * kTick);
    EXPECT_EQ(state(), "loanCard");
    advance(3 * kTick);
    ASSERT_EQ(state(), "marketMustCard") << "the loan declined at 2 s";
    EXPECT_EQ(b->loan(), 0u);
    EXPECT_DOUBLE_EQ(b->cash(), 100);
    advance(1000 - 2 * kTick);
    // The clock stands at about 3,000 ms, yet the second payment has not been made, since the card
    // only came back a little after 2 s. Three more ticks are needed to see it.
    EXPECT_EQ(rec->count("CardClick marketmust buyBtn"), 1u);
    advance(3 * kTick);
    EXPECT_EQ(rec->count("CardClick marketmust buyBtn"), 2u) << "paid at 3 s, the cash raised to the fee";
    // The bot's cash is raised from 100 to the 1,500 of the fee and then spent, which leaves 0 and
    // no loan.
    EXPECT_DOUBLE_EQ(b->cash(), 0);
    EXPECT_EQ(b->loan(), 0u) << "bots never borrow";
}

TEST_F(BankBotsTest, ABotBuys120SharesThroughTheStockCardOneSecondAfterEachCard) {
    seat();
    Player* b = bot();
    zv::shout(ZV_MSG("NextPlayer"));
    ASSERT_TRUE(b->isTakingTurn());
    b->setCash(1000);
    show("smalldeal", b, zv::Value(shares(5)));
    ASSERT_EQ(state(), "stockCard");
    // The share card and the buying card each take their own second: the first button opens the
    // buying card, and the shares arrive only after the second.
    advance(1000 + kTick);
    ASSERT_EQ(state(), "stockBuyCard") << "b1 of the share card at 1 s";
    EXPECT_EQ(b->StockAmount("ZLV"), 0);
    advance(1000 - 2 * kTick);
    EXPECT_EQ(b->StockAmount("ZLV"), 0);
    advance(3 * kTick);
    EXPECT_EQ(b->StockAmount("ZLV"), 120);
    // 120 shares at 5 cost 600 of the 1,000.
    EXPECT_DOUBLE_EQ(b->cash(), 400);
}

TEST_F(BankBotsTest, ABotOutOfCashAtPaydayLosesThroughTheLoseCard) {
    seat();
    Player* b = bot();
    zv::shout(ZV_MSG("NextPlayer"));
    show("bankruptLoseCard", b);
    ASSERT_EQ(state(), "bankruptLoseCard");
    // The player at this device cannot press the button on the bot's card; the bot presses it
    // itself after a second.
    EXPECT_FALSE(card()->pressable("buyBtn"));
    rec->clear();
    advance(1000 + kTick);
    EXPECT_TRUE(bank->saw("GameOver"));
    EXPECT_EQ(b->bankruptCount(), -2);
}

// ---- pictures

class BankPictureTest : public BankCardsTest {
protected:
    void SetUp() override {
        // Starts the table with drawing on and skips the test where no offscreen context can be
        // had. The skip returns from SetUp at once, so the recorder and the background are not
        // made and the test body does not run.
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        bank = zv::create<BankRecorder>();
        // The game's background under the table, as the shell shows it for the whole run.
        rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
    }
    /// The colour a little inside the left end of an option button's place.
    uint32_t buttonColour(const char* id) {
        float x = 0, y = 0, w = 0, h = 0;
        EXPECT_TRUE(stageRect(card()->scene->node(std::string("i") + id), x, y, w, h)) << id;
        // Twelve pixels in from the left edge and halfway down, to read the button's own surface
        // away from the middle, where its label is likely to be.
        return pixel(static_cast<int>(x + 12), static_cast<int>(y + h / 2));
    }
    // True for a light colour: the three colour bytes must be above 200, 200 and 180, so 0xF0E8D0
    // passes and 0x808080 does not. Where no button is drawn, the card or background behind it
    // must fail this test.
    static bool paper(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 180; }
    /// Dark pixels inside a node's rectangle: its text is drawn.
    int ink(tnSceneNode* n) {
        float x = 0, y = 0, w = 0, h = 0;
        // A node without a rectangle on the stage counts as having no ink, which makes a check for
        // drawn text fail instead of reading stray pixels.
        if (!stageRect(n, x, y, w, h)) return 0;
        int dark = 0;
        // Looks at one colour byte of each pixel, bits 16 to 23, and adds 1 when it is below 90.
        // The shift is applied before the mask, so no further brackets are needed.
        for (int px = static_cast<int>(x); px < x + w; ++px)
            for (int py = static_cast<int>(y); py < y + h; ++py) dark += (pixel(px, py) >> 16 & 0xFF) < 90;
        return dark;
    }
};

TEST_F(BankPictureTest, TheBankCardsAsThePlayerSeesThem) {
    seat();
    Player* p = human();
    p->setCash(100000);
    zv::shout(ZV_MSG("AttemptDealPurchase"), house(), 1);
    zv::shout(ZV_MSG("HideCard"));

    // Borrowing, stepped up twice.
    show("endcard", p);
    ASSERT_TRUE(clickNode("borrow"));
    ASSERT_TRUE(clickNode("upbtn"));
    ASSERT_TRUE(clickNode("upbtn"));
    advance(600);
    std::string shot = screenshot("bank_borrow");
    EXPECT_TRUE(paper(buttonColour("buyBtn"))) << shot;
    EXPECT_TRUE(paper(buttonColour("passBtn"))) << shot;
    EXPECT_FALSE(paper(buttonColour("sellBtn"))) << "no middle button " << shot;
    // Shows that digits are drawn at all, not which ones; the stepper tests check the value.
    EXPECT_GT(ink(card()->scene->node("borrowAmount")), 20) << "the thousands are drawn " << shot;
    ASSERT_TRUE(clickNode("passBtn"));

    // The loan offer for a purchase short by 1.
    p->setCash(5999);
    show("smalldeal", p, zv::Value(house()));
    // Cash of 5,999 against a down payment of 6,000 brings up the loan card, which is declined
    // after the shot so that no loan is carried into the bankruptcy part.
    zv::shout(ZV_MSG("AttemptDealPurchase"), house(), 1);
    ASSERT_EQ(state(), "loanCard");
    shot = screenshot("bank_loan");
    EXPECT_TRUE(paper(buttonColour("buyBtn"))) << shot;
    EXPECT_TRUE(paper(buttonColour("passBtn"))) << shot;
    ASSERT_TRUE(clickNode("passBtn"));
    zv::shout(ZV_MSG("HideCard"));

    // Bankrupt, with the statement open for the picks.
    p->setCash(0);
    p->setBankruptCount(3);
    flowOf(p, -300);
    show("bankrupt", p);
    // The house bought at the start is what keeps the player on this card; with nothing to sell
    // and no cash it would be the last chance already.
    ASSERT_EQ(state(), "bankruptCard");
    advance(1500);
    shot = screenshot("bank_bankrupt");
    for (const char* b : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(paper(buttonColour(b))) << b << " " << shot;
    EXPECT_EQ(words("cardInformation"), copy("bankruptCard", "copy3") + "\n" + copy("bankruptCard", "copy4") + "\n" +
                                            copy("bankruptCard", "copy5"));

    // Sold, and still short: the last chance, then out.
    zv::shout(ZV_MSG("UpdateBankruptSellCard"), zv::Record{{"property", p->realestate().items()[0]}});
    ASSERT_TRUE(clickNode("buyBtn"));
    ASSERT_EQ(state(), "bankruptCard") << "the car loan can be paid now";
    p->setCash(0);  // spent elsewhere: nothing payable any more
    // The home loan cannot be paid without cash, so cancel is the way out. Leaving the card has
    // the player's position judged again, and with the house sold and the cash gone it ends in the
    // last chance.
    show("bankruptpay", nullptr, "home");
    ASSERT_FALSE(card()->pressable("buyBtn"));
    ASSERT_TRUE(clickNode("passBtn"));
    ASSERT_EQ(state(), "bankruptHalveCard");
    shot = screenshot("bank_lastchance");
    EXPECT_TRUE(paper(buttonColour("buyBtn"))) << shot;
    // Set after the halving, which changes the payments, and before the press, which judges the
    // flow: exactly 0 loses.
    flowOf(p, 0);
    ASSERT_TRUE(clickNode("buyBtn"));
    ASSERT_EQ(state(), "bankruptLoseCard");
    ASSERT_TRUE(clickNode("buyBtn"));
    ASSERT_EQ(state(), "everyoneBankruptCard");
    advance(600);
    shot = screenshot("bank_gameover");
    EXPECT_TRUE(paper(buttonColour("buyBtn"))) << shot;
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(bank->saw("FlowAlert exitGame"));
}

TEST_F(BankBotsTest, ABotsShortfallIsCoveredByItsRaisedCashNeverByALoan) {
    // One rule for the bots: a payment that falls short (a doodad, a downsizing) is raised to before
    // the press, so no loan card shows; a purchase that falls short ends the outcome; only the
    // must-apply fee, decided first as a market card, reaches the loan card (declined, above).
    seat();
    Player* b = bot();
    zv::shout(ZV_MSG("NextPlayer"));
    ASSERT_TRUE(b->isTakingTurn());
    struct Case {
        const char* kind;
        zv::Record card;
        double cash, cashAfter;
    };
    // The doodad's 2,000 is covered by raising the cash from 500 and then spent, leaving 0. The
    // downsizing starts and ends at 0. The shares would cost 120 times 20 = 2,400, so nothing is
    // bought and the 1,000 stays.
    const Case cases[] = {
        {"doodad", zv::Record{{"title", "New Phone"}, {"type", "doodad"}, {"cost", 2000.0}}, 500, 0},
        {"downsize", zv::Record(nullptr), 0, 0},
        {"smalldeal", shares(20), 1000, 1000},  // 120 shares at 20 are more than the cash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        zv::shout(ZV_MSG("HideCard"));
        b->setCash(c.cash);
        // Emptied before the card is shown, so that the end card found below belongs to this case
        // and not to the one before.
        rec->clear();
        show(c.kind, b, c.card ? zv::Value(c.card) : zv::Value());
        // Three seconds leave room for more than one decision at a second each, so a loan card
        // would have had time to appear.
        advance(3000);
        EXPECT_EQ(rec->count("ShowCard loan"), 0u);
        EXPECT_EQ(b->loan(), 0u);
        EXPECT_DOUBLE_EQ(b->cash(), c.cashAfter);
        EXPECT_TRUE(rec->saw("ShowCard endcard")) << "the outcome ended";
    }
    EXPECT_EQ(b->StockAmount("ZLV"), 0);
    // The 2 comes from the downsizing case; the other two cases leave the count alone.
    EXPECT_EQ(b->downsizeCount(), 2);
}
