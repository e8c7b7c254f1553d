// The amount dialog: opened from the hit box over a card's amount, typed into, confirmed with OK or
// Enter, cancelled; what it gives the card follows the card's rules.
#include <gtest/gtest.h>

#include "app/Vocab.h"
#include "models/Player.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "widgets/game/AmountDialog.h"
#include "widgets/game/CardFacesForTests.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "zelvane/tools/zvSceneT.h"

namespace {
// The cost of 5 carries into the figures expected below: 99,999 shares at 5 make the "$499,995"
// that the buying test reads.
zv::Record shares() {
    return zv::Record{{"title", "Zelvane Labs (ZLV)"}, {"type", "stock"}, {"key", "ZLV"}, {"cost", 5.0}};
}
}  // namespace

class AmountDialogTest : public TableFixture {
protected:
    // Dialog support is switched on for the CardWidget class rather than for one card, so it has
    // to be set before a test shows its card. open() then asserts useNativeDialog on the card
    // itself.
    void SetUp() override {
        TableFixture::SetUp();
        CardWidget::setAmountDialogSupport(1);
        party({"player", "bot"});
    }
    /// Shows a card that takes an amount, as its kind's face does.
    void open(const char* kind) {
        // The end card comes first and names player 0. Kinds that begin with "stock" then get a
        // share deal, which gives the stock card its share and price; "borrow" and "payoff" fail
        // the prefix test and skip it.
        zv::shout(ZV_MSG("ShowCard"), "endcard", player(0));
        if (std::string(kind).rfind("stock", 0) == 0) zv::shout(ZV_MSG("ShowCard"), "smalldeal", nullptr, shares());
        zv::shout(ZV_MSG("ShowCard"), kind);
        ASSERT_TRUE(card()->useNativeDialog);
        ASSERT_TRUE(clickOn(card()->scene->node("borrowMobileButton"))) << "the hit box over the amount";
        ASSERT_NE(card()->dialog(), nullptr);
    }
    tnSceneNode* dialogNode(const std::string& id) { return card()->dialog()->scene->node(id); }
    std::string dialogText(const std::string& id) {
        return card()->dialog()->scene->get<tnGpuTextNode>(id)->text();
    }
    void ok() { ASSERT_TRUE(clickOn(dialogNode("iamountOk"))); }
    void cancel() { ASSERT_TRUE(clickOn(dialogNode("iamountCancel"))); }
    // As a member the group is built before SetUp runs and lasts until the fixture is destroyed,
    // so the faces are there for each card a test shows.
    const CardFaces::Group faces{"test", testfaces::kRows};
};

TEST_F(AmountDialogTest, BorrowingTakesWholeThousandsOfWhatIsTyped) {
    struct Case {
        const char* typed;
        const char* thousands;
    };
    // The card keeps whole thousands between 1 and 9999: 1500 is cut to 1, 500 would be 0 and is
    // raised to 1, and 10,000,000 would be 10,000 and is lowered to 9999.
    const Case cases[] = {{"1500", "1"}, {"500", "1"}, {"25000", "25"}, {"10000000", "9999"}, {"9999000", "9999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open("borrow");
        EXPECT_EQ(dialogText("amountTitle"), Vocab::copy("borrowMobile", "copy1"));
        EXPECT_EQ(dialogText("amountMessage"), Vocab::copy("borrowCard", "copy1"));
        EXPECT_EQ(static_cast<tnNativeTextNode*>(dialogNode("amountField"))->text(), "1000") << "the amount shown";
        // Ctrl+A selects the 1000 already in the field so that typing replaces it. Without it the
        // digits would be added behind, as the repaying test does on purpose.
        key('A', zvp::ModCtrl);
        type(c.typed);
        ok();
        EXPECT_EQ(card()->dialog(), nullptr) << "confirmed, the dialog goes";
        EXPECT_EQ(card()->amountText("borrowAmount"), c.thousands);
        zv::shout(ZV_MSG("HideCard"));
    }
}

TEST_F(AmountDialogTest, SharesAreHeldToTheirRangeAndNothingTypedGivesOne) {
    open("stockBuyCard");
    EXPECT_EQ(dialogText("amountMessage"), Vocab::copy("stockMobile", "copy2"));
    type("250000");
    ok();
    EXPECT_EQ(card()->amountText("buySharesAmount"), "99999");
    EXPECT_EQ(card()->text("stockCostAmount")->text(), "$499,995");
    // Clicked directly, not through open(), so the same card still holds 99999 and the 1 below can
    // only come from the empty confirmation.
    ASSERT_TRUE(clickOn(card()->scene->node("borrowMobileButton")));
    ok();  // closed without typing
    EXPECT_EQ(card()->amountText("buySharesAmount"), "1");
}

TEST_F(AmountDialogTest, SellingHoldsTheCountToTheSharesHeld) {
    // The seven shares must be owned before the sell card opens, because they are the limit that
    // turns the typed 40 into 7.
    zv::shout(ZV_MSG("AttemptDealPurchase"), shares(), 7);
    open("stockSellCard");
    EXPECT_EQ(dialogText("amountMessage"), Vocab::copy("stockMobile", "copy3"));
    type("40");
    key(13);  // Enter confirms
    advance(1000.0 / 15);
    EXPECT_EQ(card()->dialog(), nullptr);
    EXPECT_EQ(card()->amountText("buySharesAmount"), "7");
}

TEST_F(AmountDialogTest, RepayingNamesTheLoanAndIsHeldToLoanAndCash) {
    Player* p = player(0);
    p->setLoan(3000);
    p->setCash(1500);
    open("payoff");
    EXPECT_EQ(dialogText("amountTitle"), Vocab::copy("repayMobile", "copy1"));
    EXPECT_EQ(dialogText("amountMessage"),
              Vocab::copy("payoffLoanCard", "copy5") + Vocab::copy("repayMobile", "copy3") + "3,000");
    rec->clear();
    type("000");  // the field shows "1000": 1,000,000 typed
    // 1,000,000 is first held to the loan of 3,000, then to the 1,500 in cash, of which one whole
    // thousand can be paid. Each limit plays its own "bad".
    ok();
    EXPECT_EQ(card()->amountText("borrowAmount"), "1");
    EXPECT_EQ(rec->count("PlaySound bad"), 2u) << "more than the loan, then more than the cash";
}

TEST_F(AmountDialogTest, CancellingLeavesTheAmountAsItWasAndNothingUnderTheDialogTakesAPress) {
    open("borrow");
    type("77");
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(stageRect(card()->scene->node("ipassBtn"), x, y, w, h));
    // open() itself shows the end card, so the record is emptied first; otherwise the check below
    // would find that earlier message.
    rec->clear();
    clickAt(x + w / 2, y + h / 2);  // the card's cancel button, under the dim
    EXPECT_FALSE(rec->saw("ShowCard endcard"));
    EXPECT_NE(card()->dialog(), nullptr);
    cancel();
    EXPECT_EQ(card()->dialog(), nullptr);
    EXPECT_EQ(card()->amountText("borrowAmount"), "1");
    open("borrow");
    key(27);  // Escape cancels
    advance(1000.0 / 15);
    EXPECT_EQ(card()->dialog(), nullptr);
}

TEST_F(AmountDialogTest, HidingTheCardClosesAnOpenDialog) {
    open("borrow");
    AmountDialog* d = card()->dialog();
    ASSERT_NE(d, nullptr);
    auto field = static_cast<tnNativeTextNode*>(dialogNode("amountField"))->field();
    // Focus is asserted while the dialog is open so that the null at the end proves a change.
    ASSERT_TRUE(field->focused());
    zv::shout(ZV_MSG("HideCard"));
    EXPECT_EQ(card(), nullptr);
    advance(1000.0 / 30);
    EXPECT_EQ(zvp::NativeTextField::focusedField(), nullptr) << "nothing of it is left to type into";
}
