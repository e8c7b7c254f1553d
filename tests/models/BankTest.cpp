// Loans, repayments, purchases and sales, share events and the market test.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <set>

#include "models/Board.h"
#include "models/Decks.h"
#include "models/Investment.h"
#include "models/TurnEngineFixture.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRandom.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(TurnEngineTest, LoansAreOfferedInWholeThousands) {
    struct Case {
        double shortfall;
        const char* card;
    };
    // The shortfall is rounded up to the next 1000, and an exact multiple stays as it is: 1000
    // gives loan:1000, while 1001 gives loan:2000. Zero and NaN must show no card at all, which
    // the null card name stands for.
    for (const Case c : {Case{1, "loan:1000"}, Case{1000, "loan:1000"}, Case{1001, "loan:2000"},
                         Case{2999.5, "loan:3000"}, Case{0, nullptr}, Case{std::nan(""), nullptr}}) {
        SCOPED_TRACE(c.shortfall);
        table->seen.clear();
        zv::shout(ZV_MSG("OfferLoan"), c.shortfall);
        if (c.card) EXPECT_THAT(table->cards(), ElementsAre(c.card));
        else EXPECT_TRUE(table->cards().empty());
    }
    EXPECT_TRUE(logged("[GameSession] no loan for a shortfall of 0"));
}

TEST_F(TurnEngineTest, PurchasesPayOrAskForALoan) {
    const zv::Record shares = deckCard("smalldeal", 0);
    const zv::Record house = deckCard("smalldeal", 2);
    const zv::Record investment = zv::Globals::get("fasttrack")["spaces"][0].asRecord();
    // Here who is a zero-based seat, so 2 is the player logged as P3. A null card_ means that no
    // card may appear, and a null log means that no line may be written.
    struct Case {
        const char* what;
        size_t who;
        zv::Record card;
        zv::Value count;
        double cash;
        bool fastTrack;
        double cashAfter;
        const char* card_;
        size_t stocks, estate, investments;
        const char* log;
    };
    // The expected cash follows from the card prices: 100 shares at 5 take 500 from 1640 and leave
    // 1140. The house needs 5000 down, so 1640 falls short by 3360, which is offered as a loan of
    // 4000. Cash exactly equal to the price is enough and leaves 0.
    const Case cases[] = {
        {"shares", 0, shares, zv::Value(100), 1640, false, 1140, "endcard", 1, 0, 0, "P1 paid $500."},
        {"property for its down payment, cash equal", 0, house, zv::Value(), 5000, false, 0, "endcard", 0, 1, 0,
         "P1 paid $5,000."},
        {"a property is one unit whatever the count", 0, house, zv::Value(2), 20000, false, 10000, "endcard", 0, 1, 0,
         "P1 paid $10,000."},
        {"a human short of cash is offered a loan", 0, house, zv::Value(1), 1640, false, 1640, "loan:4000", 0, 0, 0,
         nullptr},
        {"a bot short of cash drops the purchase", 1, house, zv::Value(1), 1640, false, 1640, "endcard", 0, 0, 0,
         nullptr},
        {"no loans on the fast track", 0, house, zv::Value(1), 1640, true, 1640, nullptr, 0, 0, 0, nullptr},
        {"an investment", 2, investment, zv::Value(1), 250000, true, 150000, "endcard", 0, 0, 1, "P3 paid $100,000."},
        {"a free card logs nothing", 0, card({{"title", "gift"}}), zv::Value(1), 10, false, 10, "endcard", 0, 1, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The seat must be made active before active() is read, since the purchase message names
        // no player and applies to whoever has the turn.
        makeActive(c.who);
        Player* p = active();
        // The holdings are emptied for each case, so the sizes checked below count only what this
        // one purchase added.
        p->playerBlob.set("stocks", zv::Value(zv::List()));
        p->playerBlob.set("realestate", zv::Value(zv::List()));
        p->playerBlob.set("investments", zv::Value(zv::List()));
        p->setCash(c.cash);
        p->setFastTrack(c.fastTrack);
        table->seen.clear();
        table->logLines.clear();
        zv::shout(ZV_MSG("AttemptDealPurchase"), c.card, c.count);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        if (c.card_) EXPECT_THAT(table->cards(), ElementsAre(c.card_));
        else EXPECT_TRUE(table->cards().empty());
        EXPECT_EQ(p->stocks().size(), c.stocks);
        EXPECT_EQ(p->realestate().size(), c.estate);
        EXPECT_EQ(p->investments().size(), c.investments);
        if (c.log) EXPECT_THAT(table->logLines, ElementsAre(c.log));
        else EXPECT_TRUE(table->logLines.empty());
    }
    // Reads the player left active by the last case, whose free card added the only property. A
    // new case added at the end must also leave a property with that player, or this index has
    // nothing to read.
    auto* bought = IFinancialAsset::of(active()->realestate()[0]);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->quantity(), 1);
}

TEST_F(TurnEngineTest, ShareSalesPayForSharesHeldOnly) {
    Player* p = active();
    hold(p, deckCard("smalldeal", 0), 100);
    p->setCash(0);
    // A negative count on the purchase message means a sale, paid at the price on this card: 60
    // shares at 20 bring 1200.
    zv::Record sale = card({{"type", "stock"}, {"key", "ON2U"}, {"cost", 20.0}});
    zv::shout(ZV_MSG("AttemptDealPurchase"), sale, -60);
    EXPECT_DOUBLE_EQ(p->cash(), 1200) << "a sale goes through whatever the cash";
    EXPECT_EQ(p->StockAmount("ON2U"), 40);
    EXPECT_EQ(table->logLines.back(), "P1 sold for $1,200.");
    // Asking to sell 500 with 40 left sells just those 40, adding 800 to the 1200 already held.
    zv::shout(ZV_MSG("AttemptDealPurchase"), sale, -500);
    EXPECT_DOUBLE_EQ(p->cash(), 2000) << "only the 40 shares held are paid";
    EXPECT_EQ(p->StockAmount("ON2U"), 0);
    EXPECT_THAT(table->cards(), ElementsAre("endcard", "endcard"));

    zv::shout(ZV_MSG("AttemptDealPurchase"), deckCard("smalldeal", 2), -1);
    EXPECT_TRUE(logged("[GameSession] only shares are sold back: property"));
    EXPECT_DOUBLE_EQ(p->cash(), 2000);
    EXPECT_TRUE(p->realestate().empty());
}

TEST_F(TurnEngineTest, ShareEventsAreNeverBoughtOrSold) {
    // Bought, an event's negative price would pay the buyer; sold, it would charge the seller.
    Player* p = active();
    // The lot is set up once, outside the loop, so a case that changed it would also fail the
    // cases after it. Cash is set back to 380 for each case.
    hold(p, deckCard("smalldeal", 0), 100);
    struct Case {
        const char* what;
        zv::Record card;
        int32_t count;
    };
    const Case cases[] = {
        {"a split bought", card({{"type", "stock"}, {"key", "ON2U"}, {"cost", -1.0}}), 100},
        {"a reverse split sold", card({{"type", "stock"}, {"key", "ON2U"}, {"cost", -2.0}}), -100},
        {"a wipe-out of any stock sold", card({{"type", "anystock"}, {"key", "ON2U"}, {"cost", -3.0}}), -50},
        {"a property with a negative down payment", card({{"type", "property"}, {"key", "LAND"}, {"cost", 1000.0},
                                                          {"downpay", -900.0}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->setCash(380);
        table->seen.clear();
        // The cases expect the same refusal text, so the lines must be emptied to keep an earlier
        // case from satisfying a later check.
        logLines.clear();
        zv::shout(ZV_MSG("AttemptDealPurchase"), c.card, c.count);
        EXPECT_DOUBLE_EQ(p->cash(), 380);
        EXPECT_EQ(p->StockAmount("ON2U"), 100);
        EXPECT_EQ(p->stocks().size(), 1u);
        EXPECT_TRUE(p->realestate().empty());
        EXPECT_TRUE(table->cards().empty()) << "the card stays open for its own buttons";
        EXPECT_TRUE(logged("[GameSession] a card with a negative cost is not bought or sold"));
    }
}

TEST_F(TurnEngineTest, BorrowingAndRepaying) {
    Player* p = active();
    // The player starts with 1640, so 2000 borrowed gives 3640. The monthly payment is a tenth of
    // the loan, here 200, and it raises total expenses from 1880 to 2080.
    zv::shout(ZV_MSG("AttemptBorrow"), 2000);
    EXPECT_DOUBLE_EQ(p->cash(), 3640);
    EXPECT_EQ(p->loan(), 2000u);
    EXPECT_EQ(p->loanPayment(), 200u);
    EXPECT_TRUE(p->loanHighlight());
    EXPECT_EQ(table->logLines.back(), "P1 borrowed $2,000 from the bank");
    EXPECT_TRUE(table->saw("RefreshHeader"));
    EXPECT_TRUE(table->saw("UpdateStatementSheet"));
    EXPECT_EQ(p->totalExpenses(), 2080);

    // Paying on credit adds 1000 to the loan and 100 to the payment but leaves cash alone, because
    // the money goes straight to the doodad.
    zv::shout(ZV_MSG("PayDoodadWithCredit"), 1000);
    EXPECT_DOUBLE_EQ(p->cash(), 3640);
    EXPECT_EQ(p->loan(), 3000u);
    EXPECT_EQ(p->loanPayment(), 300u);

    zv::shout(ZV_MSG("PayBack"), 1000);
    EXPECT_EQ(p->loan(), 2000u);
    EXPECT_EQ(p->loanPayment(), 200u);
    // After the first repayment cash is 2640 and the loan 2000. Asking to repay 9000 takes just
    // 2000, which leaves 640.
    zv::shout(ZV_MSG("PayBack"), 9000);
    EXPECT_EQ(p->loan(), 0u) << "repaying more than owed stops at the loan";
    EXPECT_DOUBLE_EQ(p->cash(), 640);

    // Loan and payment are 32-bit unsigned values with a top of 4294967295. The first pass
    // overflows the loan itself by adding 1000. The second starts without a loan but with a
    // payment near the top, and borrows 10000 because its tenth, 1000, is what no longer fits; a
    // payment of 100 would still fit. Both must leave loan and cash as they were.
    for (double start : {4294967000.0, 0.0}) {
        p->setLoan(start);
        p->setLoanPayment(start == 0 ? 4294967000.0 : 0);
        const double cash = p->cash();
        zv::shout(ZV_MSG("AttemptBorrow"), start == 0 ? 10000 : 1000);
        EXPECT_EQ(p->loan(), static_cast<uint32_t>(start)) << "no loan wraps";
        EXPECT_DOUBLE_EQ(p->cash(), cash);
    }
    zv::shout(ZV_MSG("AttemptBorrow"), -1000);
    EXPECT_TRUE(logged("[GameSession] refused a loan of -1000"));
}

TEST_F(TurnEngineTest, DebtTests) {
    struct Case {
        const char* what;
        double cash;
        double loan;
        std::vector<std::pair<std::string, double>> debts;
        bool canPay;
    };
    const std::vector<std::pair<std::string, double>> none = {
        {"mortgageLiability", 0}, {"carLoanLiability", 0}, {"creditCardLiability", 0}, {"retailDebtLiability", 0}};
    // Order matters here, since the player is not rebuilt between cases. The first two have empty
    // debt lists and rely on the starting debts, where 1000 in cash is just enough and 999 is not.
    // The third case sets the four debts to zero, and they stay zero unless a case sets them
    // again.
    const Case cases[] = {
        {"retail debt covered", 1000, 0, {}, true},
        {"nothing covered", 999, 0, {}, false},
        {"no debts at all", 1e6, 0, none, false},
        {"a loan and 1,000 in cash", 1000, 3000, none, true},
        {"a loan and less cash", 999, 3000, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player* p = active();
        p->setCash(c.cash);
        p->setLoan(c.loan);
        for (const auto& [k, v] : c.debts) p->playerBlob.set(k, zv::Value(v));
        EXPECT_EQ(zv::shout(ZV_MSG("PlayerCanPayoffDebt")).at(0).toBool(), c.canPay);
    }
    Player* p = active();
    p->setCash(5000);
    p->setMortgageLiability(46000);
    // A part payment of 4000 lowers cash from 5000 to 1000 and the mortgage from 46000 to 42000.
    // Trying 1000 next is refused, because the amount must be less than the cash and not equal to
    // it.
    EXPECT_TRUE(zv::shout(ZV_MSG("AttemptPayoff"), "mortgage", 4000).at(0).toBool());
    EXPECT_EQ(p->mortgageLiability(), 42000);
    EXPECT_DOUBLE_EQ(p->cash(), 1000);
    EXPECT_FALSE(zv::shout(ZV_MSG("AttemptPayoff"), "mortgage", 1000).at(0).toBool()) << "strictly below the cash";
    zv::shout(ZV_MSG("PayOff"), "home");
    EXPECT_EQ(p->mortgageLiability(), 42000) << "not enough cash";
    // Paying off in full differs from the part payment above: cash equal to the debt is accepted
    // and ends at 0.
    p->setCash(42000);
    zv::shout(ZV_MSG("PayOff"), "home");
    EXPECT_EQ(p->mortgageLiability(), 0);
    EXPECT_DOUBLE_EQ(p->cash(), 0);
}

TEST_F(TurnEngineTest, SpecialStockEvents) {
    struct Case {
        double event;
        int32_t after;
    };
    // The negative cost selects the event: -1 doubles the 25 shares to 50, -2 halves them and
    // rounds down to 12, -3 leaves 0, and -4 changes nothing. The emptied lot stays in the list,
    // and the matching lot is highlighted even when its quantity does not change.
    for (const Case c : {Case{-1, 50}, Case{-2, 12}, Case{-3, 0}, Case{-4, 25}}) {
        SCOPED_TRACE(c.event);
        Player* p = active();
        p->playerBlob.set("stocks", zv::Value(zv::List()));
        hold(p, card({{"type", "stock"}, {"key", "ON2U"}, {"cost", 5.0}}), 25);
        hold(p, card({{"type", "stock"}, {"key", "OK4U"}, {"cost", 5.0}}), 25);
        // Clears the highlight first, so that finding it set afterwards proves the event did it.
        // The OK4U lot is there to show that other symbols are left alone.
        for (const zv::Value& v : p->stocks().items()) IFinancialAsset::of(v)->setHighlight(false);
        zv::shout(ZV_MSG("SpecialStockEvent"), card({{"type", "stock"}, {"key", "ON2U"}, {"cost", c.event}}));
        auto* lot = IFinancialAsset::of(p->stocks()[0]);
        EXPECT_EQ(lot->quantity(), c.after);
        EXPECT_TRUE(lot->highlight());
        EXPECT_EQ(IFinancialAsset::of(p->stocks()[1])->quantity(), 25);
        EXPECT_EQ(p->stocks().size(), 2u);
    }
}

TEST_F(TurnEngineTest, MarketCardsApplyToMatchingRealEstate) {
    Player* p = active();
    hold(p, card({{"type", "startup"}, {"key", "software"}}));
    hold(p, card({{"type", "property"}, {"key", "PLEX"}, {"units", 8.0}}));
    // Held with a quantity of 0, so a market card with this exact key must not apply. The GOLD lot
    // below does the same for shares, which do not count as real estate even when the key matches.
    hold(p, card({{"type", "property"}, {"key", "KBAPT.2/1"}}), 0);
    hold(p, card({{"type", "stock"}, {"key", "GOLD"}, {"cost", 1.0}}), 5);
    struct Case {
        const char* key;
        bool applies;
    };
    for (const Case c : {Case{"400", true}, Case{"250", true}, Case{"8PLEX", true}, Case{"rental", true},
                         Case{"PLEX", true}, Case{"KBAPT.2/1", false}, Case{"GOLD", false}, Case{"ДОМ 3/2", false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(zv::shout(ZV_MSG("PlayerCanUseMarketOpportunity"), c.key).at(0).toBool(), c.applies);
    }
    // The holdings were given to the active player only, so the key that matched above must fail
    // when the question names a different player.
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerCanUseMarketOpportunity"), "PLEX", player(2)).at(0).toBool())
        << "asked for another player";
}

TEST_F(TurnEngineTest, ALoanTakenOnTheCardPaysForTheDeal) {
    const zv::Record house = deckCard("smalldeal", 2);
    // The card dialog: yes on the loan card borrows, then sends the purchase that lacked the cash again.
    table->onCard = [&](const std::string& kind, zv::Value target) {
        if (kind == "loan") {
            zv::shout(ZV_MSG("AttemptBorrow"), target.toInt());
            zv::shout(ZV_MSG("AttemptDealPurchase"), house, 1);
        }
    };
    // The first try is 3360 short and shows loan:4000. The callback borrows, which makes cash
    // 5640, and the second try pays 5000, leaving 640 and showing endcard. The loan adds 400 to
    // the expenses of 1880.
    zv::shout(ZV_MSG("AttemptDealPurchase"), house, 1);
    Player* p = active();
    EXPECT_THAT(table->cards(), ElementsAre("loan:4000", "endcard"));
    EXPECT_DOUBLE_EQ(p->cash(), 1640 + 4000 - 5000);
    EXPECT_EQ(p->loan(), 4000u);
    EXPECT_EQ(p->loanPayment(), 400u);
    EXPECT_EQ(p->realestate().size(), 1u);
    EXPECT_EQ(p->passiveIncome(), 200);
    EXPECT_EQ(p->totalExpenses(), 1880 + 400);
    EXPECT_THAT(table->logLines, ElementsAre("P1 borrowed $4,000 from the bank", "P1 paid $5,000."));
}
