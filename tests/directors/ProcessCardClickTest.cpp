// The outcome of every card button that the game model settles.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/Decks.h"
#include "models/GameSessionOnline.h"
#include "models/TurnsFixture.h"
#include "platform/Uuid.h"
#include "zelvane/core/zvRuntime.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Seats a human, a bot and a human, then sends button clicks for P1 straight to the class that
// settles them. No card has to be on the table first. Tests check the answer, the player's figures
// and what the table recorded.
class CardOutcomeTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        seatHumanBotHuman();
        p = player(0);
    }
    // The answer is not a sign of success. Paying off a loan works and still gives false, and a
    // donation refused for lack of cash gives true.
    bool outcome(const std::string& kind, const std::string& button, const zv::Value& card = zv::Value()) {
        return session()->request(ProcessCardClickClass(), kind, button, card).toBool();
    }
    static const zv::ClassInfo& ProcessCardClickClass() {
        // The class is found by name at run time and the result is dereferenced, so these tests
        // need it to be registered in the build.
        return *zv::ClassRegistry::byQualifiedName("directors::ProcessCardClick");
    }
    // Seat 0 of the party made in SetUp. A test that rebuilds the party has to fetch its player
    // anew.
    Player* p = nullptr;
};

// Outcomes that need no further card, with the cash before and after. All cases use the same
// player, so counters carry over from one to the next while cash is set anew.
TEST_F(CardOutcomeTest, SimpleOutcomesAndTheirAnswers) {
    struct Case {
        const char* kind;
        const char* button;
        zv::Value card;
        double cashBefore;
        bool answer;
        double cashAfter;
        std::vector<std::string> lines;
    };
    const zv::Value none;
    // Divorce takes all the cash, while tax and lawsuits take half without rounding, so 11 becomes
    // 5.5. A cost that is not a number counts as 0. Payday adds income less expenses: 3,000 -
    // 1,880 = 1,120, which turns 10 into 1,130.
    const Case cases[] = {
        {"dream", "passBtn", none, 100, true, 100, {"P1 passed on a dream."}},
        {"divorce", "buyBtn", none, 12345, true, 0, {"P1 got divorced."}},
        {"tax", "buyBtn", none, 11, true, 5.5, {"P1 was audited."}},
        {"lawsuit", "buyBtn", none, 3000, true, 1500, {"P1 was sued."}},
        {"market", "passBtn", none, 10, true, 10, {}},
        {"smalldeal", "passBtn", none, 10, true, 10, {"P1 passed on the deal."}},
        {"bigdeal", "passBtn", none, 10, true, 10, {"P1 passed on the deal."}},
        {"investment", "passBtn", none, 10, true, 10, {"P1 passed on the deal."}},
        {"doodad", "passBtn", zv::Value(zv::Record{{"cost", 50.0}}), 10, true, 10, {}},
        {"doodad", "buyBtn", zv::Value(zv::Record{{"cost", 50.0}}), 60, true, 10, {"P1 paid $50 for a doodad."}},
        {"doodad", "buyBtn", zv::Value(zv::Record{{"cost", "fifty"}}), 60, true, 60, {"P1 paid $0 for a doodad."}},
        {"downsize", "buyBtn", zv::Value(zv::Record{{"cost", 1880.0}}), 2000, true, 120,
         {"P1 was downsized and paid $1,880"}},
        {"payoff", "passBtn", zv::Value(zv::Record{{"key", "loan"}, {"cost", 1000.0}}), 5000, false, 5000, {}},
        {"moneyfluxday", "buyBtn", none, 10, true, 10, {"P1 had a MONEYFLUX day"}},
        {"payday", "buyBtn", none, 10, true, 1130, {"P1 got paid"}},
        {"lottery", "buyBtn", none, 10, false, 10, {}},
        {"endcard", "buyBtn", none, 10, false, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.button);
        p->setCash(c.cashBefore);
        // The lines are compared as a whole list, so those of the previous case have to go first.
        forget();
        EXPECT_EQ(outcome(c.kind, c.button, c.card), c.answer);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(table->logLines, c.lines);
    }
    // Set by the downsize case; none of the cases after it lowers the count.
    EXPECT_EQ(p->downsizeCount(), 2);
}

// When cash does not cover the cost, a loan is offered and the outcome is left undone, so the same
// click can be repeated once the money is there.
TEST_F(CardOutcomeTest, ShortfallsOfferALoanAndApplyNothing) {
    p->setCash(500);
    p->setCharityCount(2);
    EXPECT_FALSE(outcome("downsize", "buyBtn", zv::Value(zv::Record{{"cost", 1880.0}})));
    EXPECT_FALSE(outcome("doodad", "buyBtn", zv::Value(zv::Record{{"cost", 1600.0}})));
    // The offer is the shortfall rounded up to full thousands. 1,880 - 500 = 1,380 and 1,600 - 500
    // = 1,100 both become 2,000.
    EXPECT_THAT(table->cards(), ElementsAre("loan:2000", "loan:2000"));
    EXPECT_DOUBLE_EQ(p->cash(), 500);
    // Neither the downsizing nor a change to the charity turns may happen before the cost is paid.
    EXPECT_EQ(p->downsizeCount(), 0);
    EXPECT_EQ(p->charityCount(), 2);
    EXPECT_TRUE(table->logLines.empty());
}

TEST_F(CardOutcomeTest, PayingOffTheLoanAndOtherDebts) {
    p->setCash(10000);
    p->setLoan(2000);
    p->setLoanPayment(200);
    // The debt is paid in full and the answer is still false, as it is when the player declines.
    EXPECT_FALSE(outcome("payoff", "buyBtn", zv::Value(zv::Record{{"key", "loan"}, {"cost", 2000.0}})));
    EXPECT_EQ(p->loan(), 0u);
    EXPECT_FALSE(outcome("payoff", "buyBtn", zv::Value(zv::Record{{"key", "car"}, {"cost", 5000.0}})));
    EXPECT_EQ(p->carLoanLiability(), 0);
    // 10,000 less 2,000 for the loan and 5,000 for the car.
    EXPECT_DOUBLE_EQ(p->cash(), 3000);
    EXPECT_THAT(table->logLines, ElementsAre("P1 repaid $2,000.", "P1 paid off a debt of $5,000."));
}

// Without charity turns the track decides: one die on the rat race, two on the fast track. With
// them the button decides: buy is one die, sell two and pass three, and one charity turn is used
// up.
TEST_F(CardOutcomeTest, DieCountFollowsTrackCharityAndButton) {
    struct Case {
        bool fastTrack;
        int32_t charity;
        const char* button;
        int32_t dice;
        int32_t charityAfter;
    };
    // The third case shows the button overruling the track: on the fast track with a charity turn
    // left, "buyBtn" rolls one die and not two. An unknown button on the rat race falls back to
    // one.
    for (const Case& c : {Case{false, 0, "buyBtn", 1, 0}, Case{true, 0, "buyBtn", 2, 0}, Case{true, 1, "buyBtn", 1, 0},
                          Case{false, 3, "sellBtn", 2, 2}, Case{true, 5, "passBtn", 3, 4},
                          Case{false, 0, "oddBtn", 1, 0}}) {
        SCOPED_TRACE(std::string(c.button) + (c.fastTrack ? " fast track " : " rat race ") + std::to_string(c.charity));
        p->setFastTrack(c.fastTrack);
        p->setCharityCount(c.charity);
        forget();
        // False, because the roll comes next and the turn is not over.
        EXPECT_FALSE(outcome("startturn", c.button));
        EXPECT_EQ(p->dieCount(), c.dice);
        EXPECT_EQ(p->charityCount(), c.charityAfter);
        EXPECT_THAT(table->seen, Contains("RollDie3D:" + std::to_string(c.dice)));
    }
}

TEST_F(CardOutcomeTest, CharityBabiesAndTheFastTrackDonation) {
    p->setCash(1000);
    // Adds 250 to the salary of 3,000. The donation is a tenth of the total income of 3,250, so
    // 325, and expenses are not taken off first.
    hold(p, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 250.0}}));
    EXPECT_TRUE(outcome("charity", "buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 675);
    EXPECT_EQ(p->charityCount(), 3);
    // Declining leaves the cash alone and is logged as a pass.
    EXPECT_TRUE(outcome("charity", "passBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 675);

    p->setFastTrack(true);
    p->setCharityCount(0);
    // One dollar short of the 100,000 that a fast-track donation costs. No loan is offered here:
    // the click counts as passing, and the log says so.
    p->setCash(99999);
    EXPECT_TRUE(outcome("charity", "buyBtn")) << "too little cash for the donation";
    EXPECT_EQ(p->charityCount(), 0);
    p->setCash(150000);
    EXPECT_TRUE(outcome("charity", "buyBtn"));
    // Five turns on the fast track, against three on the rat race.
    EXPECT_EQ(p->charityCount(), 5);
    EXPECT_DOUBLE_EQ(p->cash(), 50000) << "the donation takes its sum";
    EXPECT_THAT(table->logLines, ElementsAre("P1 gave $325 to charity.", "P1 passed on charity.",
                                             "P1 passed on charity.", "P1 gave to charity."));

    // A tiny income still gives 1.
    zv::shout(ZV_MSG("CleanupGame"));
    table->populate();
    party({"player"});
    Player* q = player(0);
    // A tenth of 4 is 0.4, which is lifted to the minimum of 1.
    q->playerBlob.set("salary", zv::Value(4));
    q->setCash(10);
    EXPECT_TRUE(outcome("charity", "buyBtn"));
    EXPECT_DOUBLE_EQ(q->cash(), 9);

    forget();
    // The fourth click is over the limit of three children. It changes nothing but a log line, and
    // the answer is still true.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(outcome("baby", "buyBtn"));
    EXPECT_EQ(q->children(), 3);
    EXPECT_THAT(table->logLines, ElementsAre("P1 had a baby.", "P1 had a baby.", "P1 had a baby.",
                                             "P1 already has three children."));
}

TEST_F(CardOutcomeTest, MarketCardsThatApplyAtOnce) {
    // Start-ups that earn nothing at first, so the raise below can be read directly from their
    // income.
    auto startup = [](const char* key) {
        return card({{"type", "startup"}, {"key", key}, {"cost", 5000.0}, {"downpay", 5000.0}, {"moneyflux", 0.0}});
    };
    IFinancialAsset* a = hold(p, startup("widget"));
    IFinancialAsset* b = hold(p, startup("software"));
    // A number in the key is the amount of a raise for the start-ups held, not the name of one.
    const zv::Record raise = card({{"type", "startup"}, {"key", "400"}});
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(raise)));
    EXPECT_EQ(a->moneyFlux(), 400);
    EXPECT_EQ(b->moneyFlux(), 400);
    EXPECT_THAT(table->logLines, ElementsAre("P1's start-ups earn more: $400.", "P1's start-ups earn more: $400."));

    forget();
    // With a name in the key the same card type is a sale: the matching start-up goes at the
    // card's cost, and no raise is paid.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "startup"}, {"key", "software"}, {"cost", 30000.0}}))));
    EXPECT_EQ(b->quantity(), 0);
    // 1,640 is the cash P1 starts with in this fixture.
    EXPECT_DOUBLE_EQ(p->cash(), 1640 + 30000);
    EXPECT_THAT(table->logLines, ElementsAre("P1 sold a start-up for $30,000."));

    forget();
    IFinancialAsset* condo = hold(p, card({{"type", "property"}, {"key", "KBAPT.2/1"}, {"cost", 40000.0}}));
    // For "sellmultiply" the card's cost is a factor on what the property cost: 40,000 x 2 =
    // 80,000.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "sellmultiply"}, {"key", "KBAPT.2/1"}, {"cost", 2.0}}))));
    EXPECT_EQ(condo->quantity(), 0);
    EXPECT_DOUBLE_EQ(p->cash(), 1640 + 30000 + 80000);
    IFinancialAsset* lost = hold(p, card({{"type", "property"}, {"key", "PLEX"}}));
    // "lose" takes the property away; the log line names no price.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "lose"}, {"key", "PLEX"}}))));
    EXPECT_EQ(lost->quantity(), 0);
    EXPECT_THAT(table->logLines, ElementsAre("P1 sold a property for $80,000.", "Bad news: P1 lost a property."));
}

// A fee is charged once, however many properties it concerns. The start-up does not count as
// rental property, and the house is held with quantity 0.
TEST_F(CardOutcomeTest, FeesArePaidOnceForTheFirstConcernedProperty) {
    hold(p, card({{"type", "startup"}, {"key", "widget"}}));
    hold(p, card({{"type", "property"}, {"key", "ДОМ 3/2"}}), 0);
    hold(p, card({{"type", "property"}, {"key", "KBAPT.2/1"}}));
    hold(p, card({{"type", "property"}, {"key", "PLEX"}, {"units", 8.0}}));
    const zv::Record rental = card({{"type", "fee"}, {"key", "rental"}, {"cost", 1000.0}});
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(rental)));
    // Both the flat and the 8-unit building are rental property, yet 1,000 is taken once: 1,640 -
    // 1,000.
    EXPECT_DOUBLE_EQ(p->cash(), 640);
    // This key concerns the building with 8 units and leaves 640 - 500 = 140.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "fee"}, {"key", "8PLEX"}, {"cost", 500.0}}))));
    EXPECT_DOUBLE_EQ(p->cash(), 140);
    EXPECT_THAT(table->logLines,
                ElementsAre("P1 paid a fee of $1,000 for rental property.", "P1 paid a fee of $500 for an 8-unit building."));

    forget();
    // 140 does not cover 1,000. The shortfall of 860 becomes an offer of 1,000, and the fee stays
    // unpaid.
    EXPECT_FALSE(outcome("marketmust", "buyBtn", zv::Value(rental)));
    EXPECT_THAT(table->cards(), ElementsAre("loan:1000"));
    EXPECT_DOUBLE_EQ(p->cash(), 140);
    EXPECT_TRUE(table->logLines.empty());

    // A fee for an 8-unit building shows its cost in plain digits.
    forget();
    p->setCash(5000);
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "fee"}, {"key", "8PLEX"}, {"cost", 2500.0}}))));
    EXPECT_THAT(table->logLines, ElementsAre("P1 paid a fee of $2500 for an 8-unit building."));
}

// "buyBtn" pays in cash, "passBtn" buys on credit, and "sellBtn" does nothing and answers false.
TEST_F(CardOutcomeTest, SpecialDoodadsInCashOrOnCredit) {
    const zv::Record boat = card({{"title", "НОВАЯ ЛОДКА"}, {"cost", 17000.0}, {"payment", 340.0}});
    const zv::Record tv = card({{"title", "TV"}, {"cost", 3000.0}, {"payment", 90.0}});
    p->setCash(500);
    EXPECT_TRUE(outcome("specialDoodadCard", "passBtn", zv::Value(boat)));
    // The boat needs 1,000 down, which 500 in cash does not cover. The bank lends the 1,000 and it
    // is spent at once, so cash stays at 500 and 16,000 of the 17,000 remain as boat debt.
    EXPECT_EQ(p->loan(), 1000u);
    EXPECT_DOUBLE_EQ(p->cash(), 500);
    EXPECT_EQ(p->boatLiability(), 16000);
    EXPECT_EQ(p->boatPayment(), 340);
    EXPECT_TRUE(outcome("specialDoodadCard", "passBtn", zv::Value(tv)));
    // The TV is added to the 2,000 already on the card, and its payment of 90 to the 60 already
    // due.
    EXPECT_EQ(p->creditCardLiability(), 2000 + 3000);
    EXPECT_EQ(p->creditCardPayment(), 60 + 90);
    p->setCash(4000);
    EXPECT_TRUE(outcome("specialDoodadCard", "buyBtn", zv::Value(tv)));
    EXPECT_DOUBLE_EQ(p->cash(), 1000);
    EXPECT_FALSE(outcome("specialDoodadCard", "sellBtn", zv::Value(tv)));
    // A purchase on credit writes a line for the debt and then the line for the doodad; one in
    // cash writes just the latter.
    EXPECT_THAT(table->logLines,
                ElementsAre("P1 borrowed $1,000 from the bank", "P1 bought a boat on a loan.", "P1 paid $17,000 for a doodad.",
                            "P1 put a TV on the card.", "P1 paid $3,000 for a doodad.", "P1 paid $3,000 for a doodad."));
}

// With no salary, payday takes the expenses of 1,880 from 100 and ends at -1,780. Cash is then set
// to 0 and not left negative, and the bankrupt card replaces the pay.
TEST_F(CardOutcomeTest, PaydayCardBelowZeroBankrupts) {
    p->playerBlob.set("salary", zv::Value(0));
    p->setCash(100);
    EXPECT_FALSE(outcome("payday", "buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 0);
    EXPECT_EQ(p->bankruptCount(), 3);
    EXPECT_THAT(table->cards(), ElementsAre("bankrupt"));
    EXPECT_THAT(table->logLines, ElementsAre("P1 went bankrupt"));
}

TEST_F(CardOutcomeTest, QuitCardLeavesOnlyOnYes) {
    // The click on quit shows a card and does not leave by itself.
    zv::shout(ZV_MSG("QuitClicked"));
    EXPECT_THAT(table->cards(), ElementsAre("quit"));
    // Both buttons answer false, so the flow alert is the only sign that tells leaving from
    // staying.
    EXPECT_FALSE(outcome("quit", "passBtn"));
    EXPECT_THAT(table->seen, Not(Contains("FlowAlert:exitGame")));
    EXPECT_FALSE(outcome("quit", "buyBtn"));
    EXPECT_THAT(table->seen, Contains("FlowAlert:exitGame"));
    // With the bot active the same message must not put up a card.
    makeActive(1);
    forget();
    zv::shout(ZV_MSG("QuitClicked"));
    EXPECT_TRUE(table->cards().empty()) << "not for a bot";
}
