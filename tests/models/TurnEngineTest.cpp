/*
 * Tests the turn engine from outside, through bus messages. A test prepares the active player,
 * shouts a message such as RollDie or AttemptDealPurchase, and then checks the player's figures
 * and what the table and connector recorded. Immediate effects are checked right after the shout;
 * piece moves and the end of a payday need advance() on the manual clock. Many tests run a table
 * of cases on the same players, so they reset the fields and records a case depends on before
 * shouting.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <set>

#include "models/Board.h"
#include "models/GameFixture.h"
#include "models/Investment.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRandom.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Seats 0 and 2 are humans on this device and seat 1 is a bot, so a test picks the kind of player
// by index.
class TurnEngineTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        party({"player", "bot", "player"});
        // Drops the entries left by setting up the party, so that exact comparisons of seen begin
        // empty.
        table->seen.clear();
    }
    Player* active() const { return session()->activePlayer(); }
    // Only the index changes; no turn is begun and no message is sent.
    void makeActive(size_t i) { session()->activePlayerIndex = static_cast<int32_t>(i); }
    static zv::Record deckCard(const char* deck, size_t i) {
        return zv::Globals::get(std::string(deck) + "Deck")["cards"][i].asRecord();
    }
    // Gives an asset without a purchase: no cash is taken and nothing is logged. The type decides
    // the class, and "anystock" counts as shares because it contains "stock".
    void hold(Player* p, const zv::Record& c, double n = 1) {
        if (c.get("type").text().find("stock") != std::string::npos) {
            auto* s = p->create<Stocks>();
            s->init(c, n);
            p->AddFinancialAsset(s);
        } else {
            auto* pr = p->create<Property>();
            pr->init(c, n);
            p->AddFinancialAsset(pr);
        }
    }
    std::string lastCard() const { return table->cards().empty() ? "" : table->cards().back(); }
};

TEST_F(TurnEngineTest, DecksDealEveryCardOncePerShuffle) {
    std::set<int32_t> ids;
    // The doodad deck has three cards, so three draws must bring the ids 0, 1 and 2 without a
    // repeat.
    for (int i = 0; i < 3; ++i) {
        const zv::Value r = zv::shout(ZV_MSG("GetCard"), "doodad").at(0);
        ids.insert(r["id"].toInt());
        EXPECT_TRUE(r["card"].asRecord().sameAs(deckCard("doodad", static_cast<size_t>(r["id"].toInt()))))
            << "the stored record itself";
        // Checked once, while cards are left in the stack, so that an unwanted draw would show as
        // a change.
        if (i == 0) {
            const std::vector<zv::Value> before = session()->doodadDeck.items();
            EXPECT_EQ(zv::shout(ZV_MSG("GetCard"), "doodad", 2).at(0)["id"].toInt(), 2);
            EXPECT_EQ(session()->doodadDeck.items(), before) << "a card asked by index is not drawn";
        }
    }
    EXPECT_EQ(ids, (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(session()->doodadDeck.empty());
    // An index of -1 draws from the stack like a call without an index. The empty stack is
    // refilled with three cards and one is taken, which leaves two.
    zv::shout(ZV_MSG("GetCard"), "doodad", -1);
    EXPECT_EQ(session()->doodadDeck.size(), 2u) << "an empty stack is shuffled again";

    EXPECT_EQ(zv::shout(ZV_MSG("GetCard"), "market", "1").at(0)["id"].toInt(), 1) << "an index as text";
    struct Bad {
        const char* kind;
        zv::Value index;
        const char* log;
    };
    // The market deck ends at index 1, so 2 is just past it; 0.5 and "1x" are not whole indexes. A
    // refused request gets no answer at all, so callers must check for an empty result before
    // reading it.
    for (const Bad& b : {Bad{"lottery", zv::Value(), "[GameSession] unknown deck kind: lottery"},
                         Bad{"market", zv::Value(2), "[GameSession] card index out of range: market 2"},
                         Bad{"market", zv::Value(0.5), "[GameSession] card index out of range"},
                         Bad{"market", zv::Value("1x"), "[GameSession] card index out of range"}}) {
        SCOPED_TRACE(b.log);
        EXPECT_TRUE(zv::shout(ZV_MSG("GetCard"), b.kind, b.index).empty());
        EXPECT_TRUE(logged(b.log));
    }
}

TEST_F(TurnEngineTest, ShufflesArePermutationsThatReplayFromTheSeed) {
    zv::List cards;
    for (int i = 0; i < 10; ++i) cards.push(zv::Value(i));
    zv::Random::seed(7);
    const zv::List a = session()->buildDeck(cards);
    // The same seed again, right before the second shuffle, so both draw the same random numbers.
    zv::Random::seed(7);
    const zv::List b = session()->buildDeck(cards);
    std::set<int32_t> seen;
    for (const zv::Value& v : a.items()) seen.insert(v.toInt());
    // Ten different values with 0 as the lowest and 9 as the highest prove that no card was lost
    // or doubled.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 9);
    EXPECT_EQ(a.items(), b.items());
    EXPECT_TRUE(session()->buildDeck(zv::List()).empty());
}

TEST_F(TurnEngineTest, MovesStopOnPaydaysOfTheirTrack) {
    struct Case {
        bool fastTrack;
        uint32_t from;
        int32_t steps;
        uint32_t to;
        int32_t remaining;
    };
    // A roll stops at the first payday it reaches and keeps the rest. From 3 with 6 steps, two
    // lead to space 5 and 4 remain. The starting space does not count, so 5 + 2 goes on to 7.
    // Tracks wrap at 24 and 48: from 22 with 8 steps, seven lead round to 5 and 1 remains, and 46
    // + 8 does the same on the fast track. Space 13 stops rat-race pieces only, so a fast-track
    // piece passes it from 10 to 14.
    const Case cases[] = {
        {false, 3, 6, 5, 4},  {false, 5, 2, 7, 0},   {false, 10, 3, 13, 0}, {false, 22, 8, 5, 1},
        {false, 20, 0, 20, 0}, {false, 16, 12, 21, 7}, {true, 35, 4, 37, 2},  {true, 10, 4, 14, 0},
        {true, 46, 8, 5, 1},  {true, 37, 1, 38, 0},  {true, 20, 1, 21, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fastTrack ? "fast track " : "rat race ") + std::to_string(c.from) + " + " +
                     std::to_string(c.steps));
        active()->setFastTrack(c.fastTrack);
        active()->setBoardPosition(c.from);
        table->seen.clear();
        zv::shout(ZV_MSG("RollDie"), c.steps);
        EXPECT_EQ(active()->boardPosition(), c.to);
        EXPECT_EQ(active()->rollRemaining(), c.remaining);
        // The clock stands still, so the piece never arrives and just the first leg of the move is
        // recorded.
        EXPECT_THAT(table->seen, ElementsAre("HideSheet", "HideCard", "MoveActivePlayer:" + std::to_string(c.to)));
    }
    EXPECT_TRUE(connector->seen.empty()) << "no roll goes to other devices off line";
}

TEST_F(TurnEngineTest, BadRollsAndMissingBoardsAreLogged) {
    active()->setBoardPosition(3);
    zv::shout(ZV_MSG("RollDie"), -7);
    EXPECT_TRUE(logged("[GameSession] bad roll: -7"));
    // A refused roll must change neither the position nor the remaining steps.
    EXPECT_EQ(active()->boardPosition(), 3u);
    EXPECT_EQ(active()->rollRemaining(), 0);
    // Sizes of 0 take the boards away, and the next roll has no track to count on.
    zv::shout(ZV_MSG("BoardsPopulated"), 0, 0);
    zv::shout(ZV_MSG("RollDie"), 3);
    EXPECT_TRUE(logged("[GameSession] no board to move on"));
    EXPECT_EQ(active()->boardPosition(), 3u);
}

TEST_F(TurnEngineTest, EngineThrowsFairDiceWhenNoValueComes) {
    // Indexed by the number of steps, with room up to 18 for three dice; one die fills 1 to 6.
    std::vector<int32_t> counts(19, 0);
    for (int i = 0; i < 600; ++i) {
        active()->setBoardPosition(6);  // seven spaces to the next stop: one die never reaches it
        active()->setDieCount(1);
        zv::shout(ZV_MSG("RollDie"));
        // Steps already taken plus steps still owed give the value thrown: a piece on 10 with
        // nothing remaining threw a 4.
        const int32_t steps = static_cast<int32_t>(active()->boardPosition()) - 6 + active()->rollRemaining();
        ASSERT_GE(steps, 1);
        ASSERT_LE(steps, 6);
        ++counts[static_cast<size_t>(steps)];
    }
    // Each face is expected about 100 times in 600 throws. The bound of 60 lies more than four
    // standard deviations below that, so a fair die practically never fails it.
    for (int f = 1; f <= 6; ++f) EXPECT_GT(counts[static_cast<size_t>(f)], 60) << f;
}

TEST_F(TurnEngineTest, AWholeRollThroughTheTableStopsForPaydayAndMovesTheRest) {
    // The scripted 6 passes through the whole chain: RequestRollDice, RollDie3D, the table's roll
    // and back as RollDie.
    table->dice = {6};
    active()->setBoardPosition(3);
    zv::shout(ZV_MSG("RequestRollDice"));
    EXPECT_THAT(table->seen, Contains("RollDie3D:1"));
    EXPECT_EQ(active()->boardPosition(), 5u);
    EXPECT_EQ(active()->rollRemaining(), 4);
    EXPECT_THAT(table->logLines, ElementsAre("P1 rolled 6."));
    // The table reports the arrival after 1750 ms, so 1700 is just before it and the next 100 just
    // after.
    advance(1700);
    EXPECT_FALSE(table->saw("DoBoardAction")) << "the piece is still on its way";
    advance(100);
    EXPECT_TRUE(table->saw("ShowPayday:payday"));
    // The payday is the salary of 3000 less expenses of 1880.
    EXPECT_DOUBLE_EQ(active()->cash(), 1640 + 1120);
    EXPECT_TRUE(table->saw("ShowPaydayAmount:1:1120"));
    EXPECT_TRUE(table->saw("PlaySound:payday_land"));
    EXPECT_EQ(table->logLines.back(), "P1 got paid");
    // The turn goes on one second after the payday, at 2750 ms. The clock reads 2700 here and 2900
    // after the next step.
    advance(900);
    EXPECT_EQ(active()->boardPosition(), 5u);
    advance(200);
    EXPECT_EQ(active()->boardPosition(), 9u) << "the rest of the roll is moved after the payday";
    EXPECT_EQ(active()->rollRemaining(), 0);
    // The second leg left at 2750 ms and arrives at 4500; the clock now reads 4700. Space 9 has no
    // kind of its own, so it is a deal.
    advance(1800);
    EXPECT_EQ(lastCard(), "deal");

    // A bot's dice are drawn at once.
    makeActive(1);
    table->seen.clear();
    zv::shout(ZV_MSG("RequestRollDice"));
    EXPECT_THAT(table->seen, Contains("MathRollDie:1"));
}

TEST_F(TurnEngineTest, PaydaysAndBankruptcy) {
    struct Case {
        const char* what;
        size_t who;
        double salary, cash;
        double cashAfter;
        int32_t bankrupt;
        const char* card;
        const char* amount;
    };
    // Expenses are 1880, so a salary of 1879 gives a flow of -1. What counts is the cash after the
    // payday: 0 - 1 is below zero and bankrupts, while 100 - 100 leaves exactly 0 and does not. A
    // bankrupt player's cash ends at 0, not at -1, and the bankrupt count starts at 3. The same
    // flow shows a different card for a bot than for a human.
    const Case cases[] = {
        {"flow -1 bankrupts a human", 0, 1879, 0, 0, 3, "bankrupt", "-1"},
        {"flow -1 takes a bot out", 1, 1879, 0, 0, 3, "bankruptLoseCard", "-1"},
        {"flow 0 is no bankruptcy", 0, 1880, 0, 0, 0, "endcard", "0"},
        {"cash left at 0 is no bankruptcy", 0, 1780, 100, 0, 0, "endcard", "-100"},
        {"an ordinary payday", 2, 3000, 10, 1130, 0, "endcard", "1120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeActive(c.who);
        Player* p = active();
        p->setSalary(c.salary);
        p->setCash(c.cash);
        // Cases share players, and a count left from an earlier bankruptcy would spoil the next
        // one.
        p->setBankruptCount(0);
        table->seen.clear();
        zv::shout(ZV_MSG("ShowPayday"), false);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(p->bankruptCount(), c.bankrupt);
        EXPECT_TRUE(table->saw("ShowPaydayAmount:" + std::to_string(p->id()) + ":" + c.amount));
        // The two waits add up to 1.1 s, so the delayed card of a case has come before the next
        // case begins.
        advance(900);
        EXPECT_TRUE(table->cards().empty()) << "the card waits a second";
        advance(200);
        EXPECT_THAT(table->cards(), ElementsAre(c.card));
    }
    EXPECT_THAT(table->logLines, Contains("P1 went bankrupt"));
}

TEST_F(TurnEngineTest, MoneyfluxDayPaysThePassiveIncome) {
    Player* p = active();
    p->setFastTrack(true);
    auto* inv = p->create<Investment>();
    // This space brings 8000, and the payday equals it exactly: salary and expenses play no part
    // on the fast track.
    inv->init(zv::Globals::get("fasttrack")["spaces"][0].asRecord(), 1);
    p->AddFinancialAsset(inv);
    p->setCash(50);
    zv::shout(ZV_MSG("ShowPayday"), true);
    EXPECT_DOUBLE_EQ(p->cash(), 8050);
    EXPECT_TRUE(table->saw("ShowPaydayAmount:1:8000"));
    EXPECT_EQ(table->logLines.back(), "P1 had a MONEYFLUX day");
    advance(1100);
    EXPECT_THAT(table->cards(), ElementsAre("endcard"));
}

TEST_F(TurnEngineTest, LoansAreOfferedInWholeThousands) {
    struct Case {
        double shortfall;
        const char* card;
    };
    // The amount is rounded up to the next thousand, and an exact thousand stays as it is: 1000
    // asks for 1000, 1001 for 2000. A shortfall of 0 or NaN shows no card.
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
    struct Case {
        const char* what;
        size_t who;
        zv::Record card;
        zv::Value count;
        double cash;
        bool fastTrack;
        double cashAfter;
        // A null card means that no card may appear, and a null log that no line may be written.
        const char* card_;
        size_t stocks, estate, investments;
        const char* log;
    };
    // Shares cost 5 each, so 100 take 500 from the cash. The house costs its down payment of 5000,
    // a missing count is taken as 1, and cash equal to the price is enough. With 1640 the
    // shortfall is 3360, which is offered as a loan of 4000; a bot gives up and ends its turn, and
    // on the fast track nothing is shown. The gift has no cost and is neither shares nor an
    // investment, so it lands in the real estate.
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
        makeActive(c.who);
        Player* p = active();
        // Asset lists are emptied so that the expected sizes count this case's purchase alone.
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
    auto* bought = IFinancialAsset::of(active()->realestate()[0]);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->quantity(), 1);
}

TEST_F(TurnEngineTest, ShareSalesPayForSharesHeldOnly) {
    Player* p = active();
    hold(p, deckCard("smalldeal", 0), 100);
    p->setCash(0);
    // The shares were held at 5 but are paid at the sale card's price of 20: 60 of them bring
    // 1200.
    zv::Record sale = card({{"type", "stock"}, {"key", "ON2U"}, {"cost", 20.0}});
    zv::shout(ZV_MSG("AttemptDealPurchase"), sale, -60);
    EXPECT_DOUBLE_EQ(p->cash(), 1200) << "a sale goes through whatever the cash";
    EXPECT_EQ(p->StockAmount("ON2U"), 40);
    EXPECT_EQ(table->logLines.back(), "P1 sold for $1,200.");
    // A sale larger than the holding is cut down to it: 40 shares at 20 bring 800, and the cash
    // rises from 1200 to 2000.
    zv::shout(ZV_MSG("AttemptDealPurchase"), sale, -500);
    EXPECT_DOUBLE_EQ(p->cash(), 2000) << "only the 40 shares held are paid";
    EXPECT_EQ(p->StockAmount("ON2U"), 0);
    EXPECT_THAT(table->cards(), ElementsAre("endcard", "endcard"));

    // A negative count means a sale, which is refused for property before any cash moves.
    zv::shout(ZV_MSG("AttemptDealPurchase"), deckCard("smalldeal", 2), -1);
    EXPECT_TRUE(logged("[GameSession] only shares are sold back: property"));
    EXPECT_DOUBLE_EQ(p->cash(), 2000);
    EXPECT_TRUE(p->realestate().empty());
}

TEST_F(TurnEngineTest, ShareEventsAreNeverBoughtOrSold) {
    // Bought, an event's negative price would pay the buyer; sold, it would charge the seller.
    Player* p = active();
    hold(p, deckCard("smalldeal", 0), 100);
    struct Case {
        const char* what;
        zv::Record card;
        int32_t count;
    };
    // Stock cards carry their events as a negative cost, and that number must never be multiplied
    // by a count as if it were a price. The last case has a positive cost but is refused for its
    // down payment, since that is what a property buyer pays.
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
        // This is the program's log, not the table's logLines. It is cleared so that each case has
        // to produce the message itself.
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
    zv::shout(ZV_MSG("AttemptBorrow"), 2000);
    EXPECT_DOUBLE_EQ(p->cash(), 3640);
    EXPECT_EQ(p->loan(), 2000u);
    // The payment is a tenth of the loan, and it joins the expenses: 1880 + 200 makes 2080.
    EXPECT_EQ(p->loanPayment(), 200u);
    EXPECT_TRUE(p->loanHighlight());
    EXPECT_EQ(table->logLines.back(), "P1 borrowed $2,000 from the bank");
    EXPECT_TRUE(table->saw("RefreshHeader"));
    EXPECT_TRUE(table->saw("UpdateStatementSheet"));
    EXPECT_EQ(p->totalExpenses(), 2080);

    // Credit adds the price to the loan and leaves the cash alone.
    zv::shout(ZV_MSG("PayDoodadWithCredit"), 1000);
    EXPECT_DOUBLE_EQ(p->cash(), 3640);
    EXPECT_EQ(p->loan(), 3000u);
    EXPECT_EQ(p->loanPayment(), 300u);

    zv::shout(ZV_MSG("PayBack"), 1000);
    EXPECT_EQ(p->loan(), 2000u);
    EXPECT_EQ(p->loanPayment(), 200u);
    // Only the 2000 still owed are taken. Cash goes from 3640 to 2640 with the first repayment and
    // to 640 with this one.
    zv::shout(ZV_MSG("PayBack"), 9000);
    EXPECT_EQ(p->loan(), 0u) << "repaying more than owed stops at the loan";
    EXPECT_DOUBLE_EQ(p->cash(), 640);

    // Both figures are 32-bit and end at 4294967295. The first pass starts with a loan that 1000
    // more would push past the end. The second starts with the payment near the end: a loan of
    // 10000 fits by itself, but its payment of 1000 would not. A refused loan must leave the cash
    // unchanged as well.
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
    // The first two cases use the player's starting debts, the smallest of which takes 1000. The
    // later ones set four debts to 0 on the same player, and these stay 0, so the order of the
    // cases matters. A bank loan needs only 1000 in cash, not its full amount, because it can be
    // repaid in part.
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
    // A part payment: 46000 less 4000 leaves 42000, and the cash falls to 1000.
    EXPECT_TRUE(zv::shout(ZV_MSG("AttemptPayoff"), "mortgage", 4000).at(0).toBool());
    EXPECT_EQ(p->mortgageLiability(), 42000);
    EXPECT_DOUBLE_EQ(p->cash(), 1000);
    EXPECT_FALSE(zv::shout(ZV_MSG("AttemptPayoff"), "mortgage", 1000).at(0).toBool()) << "strictly below the cash";
    // PayOff settles the whole debt or nothing, so 1000 in cash changes nothing against 42000.
    // Unlike AttemptPayoff, it accepts cash that is exactly equal, as the second try shows.
    zv::shout(ZV_MSG("PayOff"), "home");
    EXPECT_EQ(p->mortgageLiability(), 42000) << "not enough cash";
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
    // The event is chosen by the card's negative cost. -1 doubles the 25 shares to 50, -2 halves
    // them to 12 with the odd share dropped, and -3 takes all of them but keeps the empty lot in
    // the list. -4 changes no quantity and still highlights the lot.
    for (const Case c : {Case{-1, 50}, Case{-2, 12}, Case{-3, 0}, Case{-4, 25}}) {
        SCOPED_TRACE(c.event);
        Player* p = active();
        p->playerBlob.set("stocks", zv::Value(zv::List()));
        hold(p, card({{"type", "stock"}, {"key", "ON2U"}, {"cost", 5.0}}), 25);
        hold(p, card({{"type", "stock"}, {"key", "OK4U"}, {"cost", 5.0}}), 25);
        // Switched off beforehand, so that a highlight found afterwards comes from the event.
        for (const zv::Value& v : p->stocks().items()) IFinancialAsset::of(v)->setHighlight(false);
        zv::shout(ZV_MSG("SpecialStockEvent"), card({{"type", "stock"}, {"key", "ON2U"}, {"cost", c.event}}));
        auto* lot = IFinancialAsset::of(p->stocks()[0]);
        EXPECT_EQ(lot->quantity(), c.after);
        EXPECT_TRUE(lot->highlight());
        // The other stock must be left alone, since an event applies to the key on its card.
        EXPECT_EQ(IFinancialAsset::of(p->stocks()[1])->quantity(), 25);
        EXPECT_EQ(p->stocks().size(), 2u);
    }
}

TEST_F(TurnEngineTest, MarketCardsApplyToMatchingRealEstate) {
    Player* p = active();
    hold(p, card({{"type", "startup"}, {"key", "software"}}));
    hold(p, card({{"type", "property"}, {"key", "PLEX"}, {"units", 8.0}}));
    // A holding of zero units, which must not count as owned when its key is asked for.
    hold(p, card({{"type", "property"}, {"key", "KBAPT.2/1"}}), 0);
    hold(p, card({{"type", "stock"}, {"key", "GOLD"}, {"cost", 1.0}}), 5);
    struct Case {
        const char* key;
        bool applies;
    };
    // "8PLEX" is matched by the units and the key together, and plain "PLEX" by the key alone.
    // GOLD is held but as shares, which market cards for real estate skip. A key in another
    // alphabet simply finds nothing.
    for (const Case c : {Case{"400", true}, Case{"250", true}, Case{"8PLEX", true}, Case{"rental", true},
                         Case{"PLEX", true}, Case{"KBAPT.2/1", false}, Case{"GOLD", false}, Case{"ДОМ 3/2", false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(zv::shout(ZV_MSG("PlayerCanUseMarketOpportunity"), c.key).at(0).toBool(), c.applies);
    }
    // The optional second argument replaces the active player; seat 2 owns no property.
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerCanUseMarketOpportunity"), "PLEX", player(2)).at(0).toBool())
        << "asked for another player";
}

TEST_F(TurnEngineTest, SharedDreamsGetDearer) {
    zv::Record yacht = zv::Globals::get("dreams")[0].asRecord();  // space 2
    player(0)->setDreamId(0);
    player(1)->setDreamId(0);
    player(2)->setDreamId(1);
    makeActive(2);
    // The answer is 0 when others own the dream, the lander's own multiplier when the lander does,
    // and -1 when nobody is left to charge more. Asking also has an effect: it raises the
    // multiplier of each other owner, here both to 2.
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), yacht).at(0).toInt(), 0) << "somebody else's dream";
    EXPECT_EQ(player(0)->dreamCostMultiplier(), 2);
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 2);
    EXPECT_EQ(std::count(table->seen.begin(), table->seen.end(), "UpdateDreamCount:2:2:local"), 2);

    makeActive(0);
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), yacht).at(0).toInt(), 2) << "the lander's own multiplier";
    // The lander is left out of the raise, so only the other owner goes from 2 to 3.
    EXPECT_EQ(player(0)->dreamCostMultiplier(), 2);
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 3);

    // The multiplier stops at 9. With both owners there the answer is -1 instead of 0 and nothing
    // is raised.
    player(0)->setDreamCostMultiplier(9);
    player(1)->setDreamCostMultiplier(9);
    makeActive(2);
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), yacht).at(0).toInt(), -1) << "every other owner at the limit";
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 9);
    makeActive(0);
    EXPECT_EQ(zv::shout(ZV_MSG("IsPlayerDream"), zv::Globals::get("dreams")[2]).at(0).toInt(), -1)
        << "nobody's dream";
}

TEST_F(TurnEngineTest, DreamChoiceWrapsAround) {
    Player* p = active();
    p->setDreamId(0);
    // There are three dreams, so going back from index 0 leads to 2 and going forward from there
    // to 0 again. dream() gives the board space as text, not the index.
    zv::shout(ZV_MSG("PrevPlayerDream"));
    EXPECT_EQ(p->dreamId(), 2);
    EXPECT_EQ(p->dream(), "18");
    zv::shout(ZV_MSG("NextPlayerDream"));
    EXPECT_EQ(p->dreamId(), 0);
    zv::shout(ZV_MSG("NextPlayerDream"));
    EXPECT_EQ(p->dream(), "10");
    EXPECT_THAT(table->seen, Contains("UpdateDreamCard:Museum"));
    EXPECT_THAT(table->seen, Contains("UpdateDreamCard:Island"));
    EXPECT_THAT(table->seen, Contains("DreamUpdated:true"));
}

TEST_F(TurnEngineTest, InvestmentsAreTakenOncePerGame) {
    const zv::Record carWash = zv::Globals::get("fasttrack")["spaces"][0].asRecord();
    EXPECT_TRUE(zv::shout(ZV_MSG("IsInvestmentAvailable"), carWash).at(0).toBool());
    zv::shout(ZV_MSG("PurchaseInvestment"), carWash);
    EXPECT_TRUE(table->saw("MarkInvestmentPurchased:1"));
    // The mark belongs to the board and not to a player, so the buyer and both other seats get the
    // same answer.
    for (size_t i = 0; i < 3; ++i) {
        makeActive(i);
        EXPECT_FALSE(zv::shout(ZV_MSG("IsInvestmentAvailable"), carWash).at(0).toBool());
    }
    // A number from another device may name no space. It is dropped with a log line and never used
    // as an index, while 3 is a real space and is marked as taken.
    zv::shout(ZV_MSG("NetworkInvestmentPurchased"), 99);
    EXPECT_TRUE(logged("[Board] dropped a taken investment for no space: 99"));
    zv::shout(ZV_MSG("NetworkInvestmentPurchased"), 3);
    EXPECT_EQ(session()->board()->purchasedInvestments[3], 1);
    zv::shout(ZV_MSG("PurchaseInvestment"), card({{"id", -4.0}}));
    EXPECT_TRUE(logged("[Board] no investment space -4"));
    // Announces the boards again, which replaces the old board together with its marks.
    table->populate();
    EXPECT_TRUE(zv::shout(ZV_MSG("IsInvestmentAvailable"), carWash).at(0).toBool()) << "a new board, all free";
}

TEST_F(TurnEngineTest, QueriesOfTheTable) {
    EXPECT_EQ(zv::shout(ZV_MSG("GetActivePlayer")).at(0).asObject(), player(0));
    EXPECT_TRUE(zv::shout(ZV_MSG("GetController")).at(0).toBool());
    EXPECT_TRUE(zv::shout(ZV_MSG("GetGameType")).at(0).toBool());
    EXPECT_TRUE(zv::shout(ZV_MSG("IsPlayerLocal")).at(0).toBool());
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerFastTrack")).at(0).toBool());
    EXPECT_EQ(zv::shout(ZV_MSG("GetPlayerColor")).at(0).toUInt(), 0x775478u);
    zv::shout(ZV_MSG("LogMultiplayerAction"), " waved");
    EXPECT_EQ(table->logLines.back(), "P1 waved");

    zv::shout(ZV_MSG("CleanupGame"));
    party({"bot", "remote"});
    EXPECT_EQ(zv::shout(ZV_MSG("GetPlayerColor")).at(0).toUInt(), 0x775478u) << "no local human: purple";
    zv::shout(ZV_MSG("CleanupGame"));
    // The empty seat gets no id, so the human in the fourth seat has id 3. The colour follows the
    // id.
    party({"bot", "empty", "remote", "player"});
    EXPECT_EQ(zv::shout(ZV_MSG("GetPlayerColor")).at(0).toUInt(), 0xDB753Cu) << "the colour of id 3, not of seat 4";
}

TEST_F(TurnEngineTest, OnlineTheDecidingDeviceTellsTheOthers) {
    GameSession::onlineGameSession = true;
    struct Case {
        size_t who;
        bool host;
        bool notifies;
    };
    // The session and the party are made again after the online flag was set, this time with a
    // remote player in the third seat.
    zv::shout(ZV_MSG("CleanupGame"));
    table->populate();
    party({"player", "bot", "remote"});
    // A local human decides on this device whether it is the host or not. A bot is decided by the
    // host alone, and a remote player never here, not even on the host.
    for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.who);
        GameSession::isGameHost = c.host;
        makeActive(c.who);
        active()->setBoardPosition(3);
        connector->seen.clear();
        table->seen.clear();
        zv::shout(ZV_MSG("RollDie"), 7);
        // Two steps are sent although 7 were rolled, because the piece stops at the payday on
        // space 5. The message covers the leg just moved, not the whole roll.
        if (c.notifies) EXPECT_THAT(connector->seen, ElementsAre("NotifyRoll:2"));
        else EXPECT_TRUE(connector->seen.empty());
        // Just past the 1750 ms arrival, where the deciding device goes on to the board action.
        advance(1800);
        EXPECT_EQ(table->saw("DoBoardAction"), c.notifies) << "only the deciding device shows the space";
        EXPECT_EQ(table->saw("UpdateStatementSheet"), c.who == 0);
    }
}

TEST_F(TurnEngineTest, CleanupGameDropsPendingCallsAndStartsFresh) {
    // Leaves traces in the old session to look for afterwards: a partly drawn deck, a changed
    // index and a payday whose card is due in one second.
    zv::shout(ZV_MSG("GetCard"), "doodad");
    session()->activePlayerIndex = 2;
    zv::shout(ZV_MSG("ShowPayday"), false);
    GameSession* old = session();
    zv::shout(ZV_MSG("CleanupGame"));
    // Twice the time the card would have needed.
    advance(2000);
    EXPECT_TRUE(table->cards().empty()) << "the pending end of the payday went with the old session";
    ASSERT_NE(session(), nullptr);
    EXPECT_NE(session(), old);
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_TRUE(session()->doodadDeck.empty());
    EXPECT_NE(session()->board(), nullptr);
    EXPECT_NE(session()->timerInput(), nullptr);
}

TEST_F(TurnEngineTest, TheOfflineConnectorPassesTurnsAndStartsGames) {
    zv::shout(ZV_MSG("RequestNextPlayer"));
    EXPECT_THAT(table->seen, Contains("NextPlayer"));
    zv::shout(ZV_MSG("CleanupGame"));
    // Set to true on purpose, so that a false afterwards can only come from starting the game.
    GameSession::onlineGameSession = true;
    party({"player", "bot"}, true);
    EXPECT_FALSE(GameSession::onlineGameSession) << "a local game begins off line";
    EXPECT_TRUE(table->saw("SetupBoard"));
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
    // The callback runs inside this shout: the first try finds 3360 missing and shows the loan
    // card, the callback borrows 4000 and buys again, and the end card closes the second try. The
    // callback ignores that card, so the chain stops there.
    zv::shout(ZV_MSG("AttemptDealPurchase"), house, 1);
    Player* p = active();
    EXPECT_THAT(table->cards(), ElementsAre("loan:4000", "endcard"));
    EXPECT_DOUBLE_EQ(p->cash(), 1640 + 4000 - 5000);
    EXPECT_EQ(p->loan(), 4000u);
    EXPECT_EQ(p->loanPayment(), 400u);
    EXPECT_EQ(p->realestate().size(), 1u);
    EXPECT_EQ(p->passiveIncome(), 200);
    // The loan's payment of 400 is added to the expenses, while the house raises the passive
    // income by 200.
    EXPECT_EQ(p->totalExpenses(), 1880 + 400);
    EXPECT_THAT(table->logLines, ElementsAre("P1 borrowed $4,000 from the bank", "P1 paid $5,000."));
}

TEST_F(TurnEngineTest, BeginGameSetsTheBoardAndTheOnlineFlag) {
    for (bool online : {true, false}) {
        table->seen.clear();
        zv::shout(ZV_MSG("BeginGame"), online);
        EXPECT_EQ(GameSession::onlineGameSession, online);
        // GetGameType answers true for a local game, the opposite of the online flag.
        EXPECT_EQ(zv::shout(ZV_MSG("GetGameType")).at(0).toBool(), !online);
        EXPECT_TRUE(table->saw("SetupBoard"));
        EXPECT_TRUE(logged("Begin Game - Begin Turn"));
    }
    active()->setBoardPosition(20);
    // Obeys the same stops as a thrown roll: one step from 20 reaches the payday on 21, and 2
    // remain.
    zv::shout(ZV_MSG("ConsoleRoll"), 3);
    EXPECT_EQ(active()->boardPosition(), 21u);
    EXPECT_EQ(active()->rollRemaining(), 2);
}

TEST_F(TurnEngineTest, TheEndOfTurnCheckFinishesQueuesAndRollsFirst) {
    struct Case {
        const char* what;
        bool inQueue;
        int32_t rollRemaining;
        std::vector<std::string> cards;
        uint32_t position;
    };
    // The order of the checks is tested too. The first case has both a queued card and 3 steps
    // left, and the queue wins: the piece stays on 16. Without a queued card the 3 steps lead to
    // 19, with no payday in between. The end card comes only when neither is pending.
    const Case cases[] = {
        {"a queued card starts the turn again", true, 3, {"startgame"}, 16},
        {"the rest of a stopped roll is moved", false, 3, {}, 19},
        {"else the end card", false, 0, {"endcard"}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player* p = active();
        p->setBoardPosition(16);
        p->setInQueue(c.inQueue);
        p->setRollRemaining(c.rollRemaining);
        table->seen.clear();
        // Two of the cases expect the queue message to be missing, so a line from an earlier case
        // must not remain.
        logLines.clear();
        // Called by name on the session, which skips the one-second wait that follows a payday.
        session()->call(ZV_SYM("endTurn"));
        EXPECT_EQ(table->cards(), c.cards);
        EXPECT_EQ(p->boardPosition(), c.position);
        EXPECT_EQ(logged("In Queue end turn - Begin Turn"), c.inQueue);
        // Going on with the turn hides the open card first; the end card is shown without that.
        EXPECT_EQ(table->saw("HideCard"), c.inQueue || c.rollRemaining > 0);
    }
}
