// The deal cards played through the card dialog's buttons on the manual clock: the choice of deck,
// share offers and their count cards, share events, properties bought outright or through the loan
// card, the fast-track investments with their roll, the dreams, and the bots on share cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "network/GameServerConnector.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/DealTable.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/utils/zvNumbers.h"

namespace {
// Card texts carry formatted figures, so expected values taken from deck records pass through the
// same number formatter before the comparison. A plain std::to_string would miss the grouping:
// 150000 has to read 150,000.
const auto fmt = [](double d) { return zvNumbers::formatNumber(d); };

// Builds a share offer without going through a deck, so a test can set the type, price and share
// key itself. The queue field is the text "true", not a boolean. The trading range is a fixed text
// that does not follow the cost argument, so an offer at 1 still shows $5 to $40.
zv::Record shares(const char* type = "stock", const char* key = "ZLV", double cost = 5, const char* queue = "true") {
    return zv::Record{{"title", "Zelvane Labs (ZLV)"}, {"copy1", "A maker of turtle robots."},
                      {"type", type},
                      {"key", key},
                      {"cost", cost},
                      {"moneyflux", 0.0},
                      {"traderange", "Trading range: $5 to $40"},
                      {"queue", queue}};
}

// A player without an investment list counts as holding none, so the counts taken before and after
// a purchase can be compared even when the first purchase is what creates the list.
size_t investments(const Player* p) { return p->investments() ? p->investments().size() : 0; }
}  // namespace

// Adds the share count box helpers to the DealTable fixture. The tests put a card up with show,
// press its buttons with clickNode and read the outcome from state, from the player and from two
// recorders: rec for what the cards announce and deals for the purchase, loan and roll messages.
// Both recorders keep collecting until cleared, so a test clears them just before the press it
// wants to observe.
class DealCardsTest : public DealTable {
protected:
    // Gives the scene node itself, which retype needs to type into the count box. A card must be
    // up, because card() is dereferenced without a test.
    tnSceneNode* node(const std::string& id) const { return card()->scene->node(id); }
    std::string count() const { return card()->amountText("buySharesAmount"); }
    /// Shows the share card to the human and opens its buy or sell count card by the button.
    void openCount(const zv::Record& offer, const char* button) {
        // ASSERT macros return from the function they stand in, so this helper has to stay void,
        // and a failure here ends the helper rather than the test that called it. The steps go
        // from the share card through the given button to the count card, and each state is
        // checked so that a later failure is not blamed on the wrong card.
        show("smalldeal", human(), zv::Value(offer));
        ASSERT_EQ(state(), "stockCard");
        ASSERT_TRUE(clickNode(button));
        ASSERT_EQ(state(), std::string(button) == "buyBtn" ? "stockBuyCard" : "stockSellCard");
    }
};

// ---- the deal space

TEST_F(DealCardsTest, TheDealSpaceDrawsASmallDealOnTheLeftAndABigDealOnTheRight) {
    human()->setCash(3000);
    // A press replaces the deal card with the drawn one, so each button gets a deal card of its
    // own.
    for (const char* button : {"buyBtn", "passBtn"}) {
        SCOPED_TRACE(button);
        show("deal", human());
        ASSERT_EQ(state(), "dealCard");
        EXPECT_EQ(words("cardTitle"), Vocab::copy("dealCard", "title"));
        EXPECT_EQ(words("cardDescription"), Vocab::copy("dealCard", "copy1") + "\n" +
                                                Vocab::copy("dealCard", "small") + "\n" +
                                                Vocab::copy("dealCard", "big"));
        EXPECT_EQ(words("buyText"), Vocab::copy("dealCard", "copy2"));
        EXPECT_EQ(words("passText"), Vocab::copy("dealCard", "copy3"));
        EXPECT_EQ(offered(), (std::vector<std::string>{"buyBtn", "passBtn"}));
        EXPECT_EQ(iconFrame(), "deal");
        EXPECT_TRUE(rec->saw("PlaySound bigdeal_smalldeal"));
        // Clearing after the deal card is up leaves the press alone in the record, so the one draw
        // and the one ShowCard checked below both come from the button.
        rec->clear();
        ASSERT_TRUE(clickNode(button));
        const bool small = std::string(button) == "buyBtn";
        EXPECT_TRUE(rec->saw(small ? "ShowCard smalldeal" : "ShowCard bigdeal"));
        EXPECT_EQ(rec->draws, 1);
        // The small-deal deck mixes kinds of card and the draw is not fixed here, so four states
        // are acceptable. A big deal has to come up as a property.
        const std::vector<std::string> smallStates{"stockCard", "specialStockCard", "propertyCard", "smallDealCard"};
        if (small) {
            EXPECT_NE(std::find(smallStates.begin(), smallStates.end(), state()), smallStates.end()) << state();
        } else {
            EXPECT_EQ(state(), "propertyCard");
        }
        hide();
    }
}

// ---- share offers

TEST_F(DealCardsTest, TheShareCardOffersBuyingSellingOnlyWhenHeldAndBuyingFromAQueueOnlyForAnystock) {
    // One showing of the share card: the shares held beforehand, whether the player is working
    // through queued cards, and the exact buttons expected, in the order offered() lists them.
    struct Case {
        const char* what;
        const char* type;
        int32_t held;
        bool queued;
        std::vector<std::string> buttons;
    };
    // Two independent rules make up the rows. Selling depends on the holding alone, so five shares
    // bring sellBtn even from a queue. Buying is withdrawn for a queued plain stock but stays for
    // a queued anystock. Passing is possible in all four rows.
    const Case cases[] = {
        {"none held", "stock", 0, false, {"buyBtn", "passBtn"}},
        {"five held", "stock", 5, false, {"buyBtn", "sellBtn", "passBtn"}},
        {"queued, held", "stock", 5, true, {"sellBtn", "passBtn"}},
        {"queued anystock", "anystock", 0, true, {"buyBtn", "passBtn"}},
    };
    Player* p = human();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->setCash(1000);
        // Shares are handed out by sending the purchase message directly, without a dialog. With
        // none to hold, the count 0 is sent and the holding has to stay at 0, which the next line
        // checks.
        zv::shout(ZV_MSG("AttemptDealPurchase"), shares(c.type, "ZLV"), c.held);
        ASSERT_EQ(p->StockAmount("ZLV"), c.held);
        p->setInQueue(c.queued);
        show("smalldeal", p, zv::Value(shares(c.type)));
        ASSERT_EQ(state(), "stockCard");
        EXPECT_EQ(offered(), c.buttons);
        EXPECT_EQ(words("cardInformation"), Vocab::copy("cost") + "5\n" + Vocab::copy("moneyflux") + "0\n" +
                                                "Trading range: $5 to $40\n" + Vocab::copy("shares") + " " +
                                                std::to_string(c.held));
        EXPECT_EQ(iconFrame(), "smallDeal");
        hide();
        p->setInQueue(false);
        // A negative count sells. Five shares bought for one row are given back here, so the next
        // row again starts from zero and its holding check can be exact.
        if (c.held) zv::shout(ZV_MSG("AttemptDealPurchase"), shares(c.type, "ZLV"), -c.held);
    }
    // Another device's player's card is watched without the holdings.
    activate(remote());
    zv::shout(ZV_MSG("ShowSpectateCard"), "smalldeal", 0);
    ASSERT_EQ(state(), "stockCard");
    // The spectated card is named by deck and index, so the expected figures are read from the
    // same deck entry. The text ends with the trading range, without the line of shares held that
    // the player's own card has.
    const zv::Record first = deckCard("smalldeal", 0);
    EXPECT_EQ(words("cardInformation"), Vocab::copy("cost") + fmt(first.get("cost").toNumber()) + "\n" +
                                            Vocab::copy("moneyflux") + fmt(first.get("moneyflux").toNumber()) +
                                            "\n" + first.get("traderange").text());
    EXPECT_TRUE(offered().empty());
}

TEST_F(DealCardsTest, TheBuyStepperRunsFromOneTo99999AndOnFromATypedCount) {
    // With no cash at all the stepper still climbs to the top, which shows that the count card
    // limits the number and not the price. Affordability comes into play when the purchase is
    // pressed.
    human()->setCash(0);
    openCount(shares(), "buyBtn");
    EXPECT_EQ(count(), "1");
    EXPECT_EQ(words("stockCostAmount"), Vocab::copy("dollar") + "5");
    EXPECT_EQ(words("buySharesTitle"), Vocab::copy("stockBuyCard", "copy1"));
    EXPECT_EQ(words("stockCostTitle"), Vocab::copy("stockBuyCard", "copy2"));
    EXPECT_EQ(words("passText"), Vocab::copy("cancel"));
    ASSERT_TRUE(clickNode("downbtn"));
    EXPECT_EQ(count(), "1") << "down at 1 does nothing";

    // The expected ladder: single steps up to 10, tens up to 100, hundreds up to 99,900 and a last
    // short step to 99,999. That is 9 + 9 + 998 + 1 = 1017 values after the starting 1.
    std::vector<int32_t> want;
    for (int32_t n = 2; n <= 10; ++n) want.push_back(n);
    for (int32_t n = 20; n <= 100; n += 10) want.push_back(n);
    for (int32_t n = 200; n <= 99900; n += 100) want.push_back(n);
    want.push_back(99999);
    std::vector<int32_t> got;
    // Two presses more than the ladder has values test the upper end. A count is stored only when
    // it differs from the one before, so the extra presses add nothing as long as the stepper
    // stays at 99,999.
    for (size_t i = 0; i < want.size() + 2; ++i) {
        ASSERT_TRUE(clickNode("upbtn"));
        const int32_t n = card()->amountValue("buySharesAmount");
        if (got.empty() || got.back() != n) got.push_back(n);
    }
    EXPECT_EQ(got, want) << "and up at 99,999 stays there";
    EXPECT_EQ(words("stockCostAmount"), Vocab::copy("dollar") + "499,995");

    // One typed count, how the box corrects it, the presses that follow and the count they lead
    // to.
    struct Typed {
        const char* typed;
        const char* shown;
        std::vector<const char*> presses;
        const char* after;
    };
    // Stepping up adds the step for the current size to the typed count without rounding it to the
    // ladder: 150 becomes 250, not 200. Stepping down takes one off at any size, so two presses
    // turn 150 into 148. From 99,950 a full step would give 100,050, which is cut to 99,999.
    const Typed typed[] = {
        {"150", "150", {"upbtn"}, "250"},
        {"150", "150", {"downbtn", "downbtn"}, "148"},
        {"99950", "99950", {"upbtn"}, "99999"},
        {"150000", "99999", {"upbtn"}, "99999"},  // six digits: no more than the stepper gives
        {"0", "1", {"downbtn"}, "1"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.typed);
        // The same count card stays open for all the rows, and typing replaces the whole count, so
        // no row depends on where the previous one ended.
        retype(node("buySharesAmount"), t.typed);
        EXPECT_EQ(count(), t.shown);
        for (const char* b : t.presses) ASSERT_TRUE(clickNode(b));
        EXPECT_EQ(count(), t.after);
        // The price has to follow the stepper as well as the typing: 250 shares at 5 read 1,250.
        EXPECT_EQ(words("stockCostAmount"), Vocab::copy("dollar") + fmt(5.0 * std::stoi(t.after)));
    }
}

TEST_F(DealCardsTest, SharesAreBoughtAndSoldByTheCorrectedCounts) {
    Player* p = human();
    p->setCash(10000);
    openCount(shares(), "buyBtn");
    // 150 shares at 5 cost 750, leaving 9,250 of the 10,000. These shares are also the holding
    // that the sale below starts from.
    retype(node("buySharesAmount"), "150");
    deals->seen.clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(deals->saw("AttemptDealPurchase 150"));
    EXPECT_EQ(p->StockAmount("ZLV"), 150);
    EXPECT_DOUBLE_EQ(p->cash(), 10000 - 750);
    EXPECT_EQ(card()->inputAmount, 150);

    openCount(shares(), "sellBtn");
    EXPECT_EQ(count(), "150") << "the sale starts at the count held";
    EXPECT_EQ(words("buySharesTitle"), Vocab::copy("stockSellCard", "copy1"));
    EXPECT_EQ(words("stockCostAmount"), Vocab::copy("dollar") + "750");
    EXPECT_EQ(words("buyText"), Vocab::copy("sell"));
    // The refusal sound must come from the press at the limit, so earlier sounds are dropped
    // first.
    rec->clear();
    ASSERT_TRUE(clickNode("upbtn"));
    EXPECT_EQ(count(), "150");
    EXPECT_TRUE(rec->saw("PlaySound bad")) << "no more than the count held";
    retype(node("buySharesAmount"), "900");
    EXPECT_EQ(count(), "150") << "a typed count past the holding falls back to it";
    // Typing 40 and stepping down once gives 39, worth 195 at a price of 5. The sale travels as
    // the same message as a purchase with the sign turned, -39, and leaves 150 - 39 = 111 shares.
    retype(node("buySharesAmount"), "40");
    ASSERT_TRUE(clickNode("downbtn"));
    EXPECT_EQ(words("stockCostAmount"), Vocab::copy("dollar") + "195");
    deals->seen.clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(deals->saw("AttemptDealPurchase -39"));
    // The card may already be gone after the sale, so a null card counts as agreeing, and the
    // amount is compared only while there is a card to ask.
    EXPECT_EQ(card() ? card()->inputAmount : -39, -39);
    EXPECT_EQ(p->StockAmount("ZLV"), 111);
    EXPECT_DOUBLE_EQ(p->cash(), 10000 - 750 + 195);

    // The back button shows the same share card again without a draw; an emptied box buys nothing.
    openCount(shares(), "buyBtn");
    rec->clear();
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_EQ(state(), "stockCard");
    EXPECT_EQ(rec->draws, 0);
    EXPECT_FALSE(card()->pressable("upbtn")) << "the stepper leaves with the count card";
    ASSERT_TRUE(clickNode("buyBtn"));
    retype(node("buySharesAmount"), "");
    key(8);
    deals->seen.clear();
    // The purchase is refused on the count card itself: no message with a count of 0 goes out and
    // the card stays open for another entry.
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_FALSE(deals->saw("AttemptDealPurchase 0"));
    EXPECT_EQ(state(), "stockBuyCard");
}

TEST_F(DealCardsTest, ShareEventsChangeTheHoldingsWhereverTheCardIsShown) {
    // One share event of the small-deal deck. The index and the share key have to match the deck's
    // entry, because the holding is set up under this key before the event is shown.
    struct Case {
        size_t index;  // of the shipped small-deal deck
        const char* key;
        int32_t after;
        const char* info;  // the key of the information text, or none
    };
    // Each row starts from ten shares, so the three events double the holding to 20, halve it to 5
    // and wipe it out. The last one has no information text, hence the null that is tested before
    // the vocabulary is asked.
    const Case cases[] = {{20, "ZLV", 20, "copy1"}, {22, "TRN", 5, "copy2"}, {24, "QRK", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const zv::Record event = deckCard("smalldeal", c.index);
        // A cost below zero sets these entries apart from ordinary offers. The check stops the row
        // early if the index no longer points at an event.
        ASSERT_LT(event.get("cost").toNumber(), 0);
        // The player of this device, then another device's player watched here.
        for (Player* p : {human(), remote()}) {
            // The purchase message names no player, so the one who is to receive the shares has to
            // be made active first. Ten shares at 1 fit easily into the 100 in cash.
            activate(p);
            p->setCash(100);
            zv::shout(ZV_MSG("AttemptDealPurchase"), shares("stock", c.key, 1), 10);
            ASSERT_EQ(p->StockAmount(c.key), 10);
        }
        activate(human());
        show("smalldeal", human(), zv::Value(event));
        ASSERT_EQ(state(), "specialStockCard");
        EXPECT_EQ(human()->StockAmount(c.key), c.after);
        EXPECT_EQ(words("cardInformation"), c.info ? Vocab::copy("stockSpecialCard", c.info) : "");
        EXPECT_EQ(offered(), std::vector<std::string>{"passBtn"});
        EXPECT_EQ(words("passText"), Vocab::copy("ok"));
        rec->clear();
        ASSERT_TRUE(clickNode("passBtn"));
        EXPECT_TRUE(rec->saw("CardClick smalldeal passBtn"));
        hide();

        // The remote player still has the ten shares from the setup, and the event must reach that
        // holding once. Had the human's showing of the doubling event touched it too, it would now
        // end at 40 instead of 20.
        activate(remote());
        zv::shout(ZV_MSG("ShowSpectateCard"), "smalldeal", static_cast<int32_t>(c.index));
        ASSERT_EQ(state(), "specialStockCard");
        EXPECT_EQ(remote()->StockAmount(c.key), c.after) << "the watching device applies it too";
        EXPECT_TRUE(offered().empty());
        hide();
        activate(human());
    }
}

// ---- properties and the loan card

TEST_F(DealCardsTest, APropertyShowsItsDeckAndIsBoughtOrPassed) {
    Player* p = human();
    // Both indexes have to point at property cards, one in each deck, because the same figures and
    // the same card state are expected of them.
    const zv::Record house = deckCard("smalldeal", 29);
    const zv::Record big = deckCard("bigdeal", 0);
    struct Case {
        const char* kind;
        zv::Record card;
        const char* icon;
    };
    const Case cases[] = {{"smalldeal", house, "smallDeal"}, {"bigdeal", big, "bigDeal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        p->setCash(1e6);
        const size_t before = p->realestate().size();
        show(c.kind, p, zv::Value(c.card));
        ASSERT_EQ(state(), "propertyCard");
        EXPECT_EQ(iconFrame(), c.icon);
        EXPECT_EQ(words("cardInformation"),
                  Vocab::copy("cost") + fmt(c.card.get("cost").toNumber()) + "\n" + Vocab::copy("moneyflux") +
                      fmt(c.card.get("moneyflux").toNumber()) + "\n" + Vocab::copy("downpay") +
                      fmt(c.card.get("downpay").toNumber()));
        EXPECT_EQ(offered(), (std::vector<std::string>{"buyBtn", "passBtn"}));
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(p->realestate().size(), before + 1);
        // Only the down payment leaves the cash; the full cost appears on the card but is not
        // charged here.
        EXPECT_DOUBLE_EQ(p->cash(), 1e6 - c.card.get("downpay").toNumber());
        show(c.kind, p, zv::Value(c.card));
        rec->clear();
        ASSERT_TRUE(clickNode("passBtn"));
        EXPECT_TRUE(rec->saw(std::string("CardClick ") + c.kind + " passBtn"));
        hide();
    }
}

TEST_F(DealCardsTest, ADealShortOfCashGoesThroughTheLoanCardAndIsMadeAgainWithTheSameCount) {
    Player* p = human();
    struct Case {
        const char* what;
        zv::Record card;
        const char* typed;  // a share count, or none for a property
        int32_t loan;
        int32_t count;
    };
    // The loan is the missing amount rounded up to whole thousands. The house lacks 5,000 - 1,200
    // = 3,800 and borrows 4,000; the shares cost 150 x 5 = 750, lack 650 and borrow 1,000.
    const Case cases[] = {
        {"a house, down payment 5,000 with 1,200 in cash", deckCard("smalldeal", 29), nullptr, 4000, 1},
        {"150 shares at 5 with 100 in cash", shares(), "150", 1000, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->setCash(c.typed ? 100 : 1200);
        // The first row leaves its loan with the player. Clearing it lets the check at the end
        // compare the whole debt with this row's loan alone.
        p->setLoan(0);
        if (c.typed) {
            openCount(c.card, "buyBtn");
            retype(node("buySharesAmount"), c.typed);
        } else {
            show("smalldeal", p, zv::Value(c.card));
        }
        // Remembers which card asked for the loan, propertyCard or stockBuyCard, since declining
        // has to lead back to that one.
        const std::string from = state();
        deals->seen.clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        ASSERT_EQ(state(), "loanCard");
        EXPECT_EQ(card()->loan, c.loan) << "the shortfall in whole thousands";
        // "No" goes back to the card the purchase came from.
        ASSERT_TRUE(clickNode("passBtn"));
        EXPECT_EQ(state(), from);
        if (c.typed) retype(node("buySharesAmount"), c.typed);  // the count card starts afresh
        ASSERT_TRUE(clickNode("buyBtn"));
        ASSERT_EQ(state(), "loanCard");
        ASSERT_TRUE(clickNode("buyBtn"));
        const std::string again = "AttemptDealPurchase " + std::to_string(c.count);
        // The record is cleared once, before the first press, so it holds the attempt before the
        // refusal, the attempt after it and the one repeated when the loan is accepted. All three
        // must carry the same count, which for a property is 1.
        EXPECT_EQ(std::count(deals->seen.begin(), deals->seen.end(), again), 3) << "twice asked, once made";
        EXPECT_TRUE(deals->saw("AttemptBorrow " + std::to_string(c.loan)));
        EXPECT_DOUBLE_EQ(p->loan(), c.loan);
        if (c.typed) {
            EXPECT_EQ(p->StockAmount("ZLV"), c.count);
        }
        hide();
    }
}

// ---- fast-track investments and dreams

TEST_F(DealCardsTest, AnInvestmentRollWinsAtItsMinimumAndLosesBelowIt) {
    Player* p = human();
    struct Case {
        const char* what;
        int32_t space;
        int32_t roll;
        bool wins;
        double cashAfter;  // from 1,000,000
        size_t assets;     // investments added
    };
    // A roll equal to the minimum wins. The stake is gone either way: biotech costs 50,000 on a
    // win and on a loss, and a win adds one investment. The share investment instead pays 500,000
    // on a win, giving 1,000,000 - 25,000 + 500,000 = 1,475,000, and adds no investment to the
    // player.
    const Case cases[] = {
        {"biotech at its minimum 5", 7, 5, true, 1e6 - 50000, 1},
        {"biotech below it", 7, 4, false, 1e6 - 50000, 0},
        {"share investment at 6 pays its reward once", 13, 6, true, 1e6 - 25000 + 500000, 0},
        {"share investment at 5", 13, 5, false, 1e6 - 25000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A won roll takes the space, and two rows in succession use the same one, so all spaces
        // are released before each row.
        freeInvestments();
        toFastTrack(p, 1e6);
        const size_t before = investments(p);
        const zv::Record sp = space(c.space);
        ASSERT_TRUE(sp);
        show("deal", p, c.space);
        ASSERT_EQ(state(), "investmentCard");
        EXPECT_EQ(card()->displayedType, "investment");
        EXPECT_EQ(words("buyText"), Vocab::copy("roll"));
        EXPECT_EQ(iconFrame(), sp.get("icon").text());
        deals->seen.clear();
        rec->clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(state(), "investmentRollCard");
        EXPECT_DOUBLE_EQ(p->cash(), 1e6 - sp.get("cost").toNumber()) << "the stake is paid before the roll";
        EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + Vocab::copy("purchased") + fmt(sp.get("cost").toNumber()) +
                             "."));
        EXPECT_TRUE(deals->saw("RollDie3DChance"));
        EXPECT_TRUE(offered().empty()) << "nothing to press while the die rolls";
        // The test sends the die's result itself, which fixes the outcome and leaves a moment
        // before it in which the card can be checked for having no buttons.
        zv::shout(ZV_MSG("ChanceRollResults"), c.roll);
        ASSERT_EQ(offered(), std::vector<std::string>{c.wins ? "buyBtn" : "passBtn"});
        rec->clear();
        ASSERT_TRUE(clickNode(c.wins ? "buyBtn" : "passBtn"));
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(investments(p), before + c.assets);
        // The answers come back as a list, one that could be empty if nobody replied, so that is
        // ruled out before the first answer is read. A win has to close the space, also where it
        // paid a reward instead of adding an investment.
        const zv::Values open = zv::shout(ZV_MSG("IsInvestmentAvailable"), sp);
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(open[0].toBool(), !c.wins) << "a lost roll leaves it for the others";
        if (!c.wins) {
            EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + Vocab::copy("faildeal")));
        }
        EXPECT_EQ(sp.get("cost").toNumber(), space(c.space).get("cost").toNumber()) << "the space keeps its cost";
        hide();
    }
}

TEST_F(DealCardsTest, AnInvestmentIsOfferedOnlyWhenAffordableAndStillFree) {
    Player* p = human();
    freeInvestments();
    struct Case {
        const char* what;
        double cash;
        bool taken;
        bool buy;
        std::string info;
    };
    const zv::Record bakery = space(2);
    const std::string figures = Vocab::copy("cost") + "150,000\n" + Vocab::copy("moneyflux") +
                                fmt(bakery.get("moneyflux").toNumber());
    // The boundary lies exactly at the cost: 149,999 is refused and 150,000 is enough. Lack of
    // cash leaves the figures on the card, while a taken space replaces them with its own text.
    const Case cases[] = {
        {"short of cash", 149999, false, false, figures},
        {"enough", 150000, false, true, figures},
        {"taken", 150000, true, false, Vocab::copy("investmentCard", "copy1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toFastTrack(p, c.cash);
        if (c.taken) zv::shout(ZV_MSG("PurchaseInvestment"), bakery);
        show("deal", p, 2);
        ASSERT_EQ(state(), "investmentCard");
        EXPECT_EQ(words("cardInformation"), c.info);
        EXPECT_EQ(card()->pressable("buyBtn"), c.buy);
        EXPECT_TRUE(card()->pressable("passBtn"));
        if (c.buy) {
            EXPECT_EQ(words("buyText"), Vocab::copy("buy"));
            const size_t before = investments(p);
            ASSERT_TRUE(clickNode("buyBtn"));
            EXPECT_EQ(investments(p), before + 1);
            EXPECT_DOUBLE_EQ(p->cash(), 0);
            // Releases the bakery just bought, so that the next row finds it taken through its own
            // flag and not as a leftover of this purchase.
            freeInvestments();
        }
        hide();
    }
    // Shown again after it was taken meanwhile, the card is offered afresh: only the pass, which
    // ends the turn.
    freeInvestments();
    // Cash well above the 150,000 asked leaves the space being taken as the only reason for the
    // missing buy button on the second showing.
    toFastTrack(p, 400000);
    show("deal", p, 2);
    ASSERT_TRUE(card()->pressable("buyBtn"));
    zv::shout(ZV_MSG("PurchaseInvestment"), bakery);
    show("deal", p, 2);
    ASSERT_EQ(state(), "investmentCard");
    EXPECT_FALSE(card()->pressable("buyBtn"));
    EXPECT_EQ(words("cardInformation"), Vocab::copy("investmentCard", "copy1"));
    rec->clear();
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_TRUE(rec->saw("CardClick investment passBtn"));
    EXPECT_TRUE(rec->saw("ShowCard endcard"));
}

TEST_F(DealCardsTest, AReachedRewardSpaceRolledForByABotPaysAtOnce) {
    Player* b = bot();
    activate(b);
    freeInvestments();
    toFastTrack(b, 100000);
    // Fixes the die used for a bot's roll. The bot's chance goes through RollMathChance, whereas
    // the human's press asks for RollDie3DChance and waits for its result.
    deals->mathDie = 6;
    show("deal", b, 13);
    ASSERT_EQ(state(), "investmentCard");
    advance(1100);  // the bot's second to decide
    EXPECT_TRUE(deals->saw("RollMathChance"));
    EXPECT_EQ(state(), "investmentRollCard");
    // The second wait brings the bot's answer to the winning roll: 100,000 - 25,000 + 500,000 =
    // 575,000, followed by the offer to end the turn.
    advance(1100);
    EXPECT_DOUBLE_EQ(b->cash(), 100000 - 25000 + 500000);
    EXPECT_TRUE(deals->saw("OfferEndTurn"));
}

TEST_F(DealCardsTest, ABotOnAFastTrackSpaceItCannotBuyPassesItAndTheTurnGoesOn) {
    Player* b = bot();
    activate(b);
    struct Case {
        const char* what;
        const char* kind;
        int32_t space;
        double cash;
        bool taken;
        int32_t die;        // the chance die, for a space rolled for
        bool forced;        // buy pressed whatever the bot would decide
        double cashAfter;
        size_t assets;      // investments added
        const char* logged;  // the deal's log line after the bot's name
    };
    // The die matters only in rows that reach a roll. On the taken biotech it is set to a winning
    // 6, so unchanged cash and investments show that the forced press paid no stake and collected
    // nothing.
    const Case cases[] = {
        {"bakery short of cash", "deal", 2, 149999, false, 6, false, 149999, 0, "passdeal"},
        {"bakery taken", "deal", 2, 400000, true, 6, false, 400000, 0, "passdeal"},
        {"bakery bought", "deal", 2, 150000, false, 6, false, 0, 1, nullptr},
        {"biotech roll lost", "deal", 7, 1e6, false, 4, false, 1e6 - 50000, 0, "faildeal"},
        {"buy pressed short of cash", "deal", 2, 149999, false, 6, true, 149999, 0, "passdeal"},
        {"roll pressed on a taken biotech", "deal", 7, 1e6, true, 6, true, 1e6, 0, "passdeal"},
        {"buy pressed on a dream", "dream", 3, 1e7, false, 6, true, 1e7, 0, "dreamopportunity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freeInvestments();
        toFastTrack(b, c.cash);
        if (c.taken) zv::shout(ZV_MSG("PurchaseInvestment"), space(c.space));
        deals->mathDie = c.die;
        const size_t before = investments(b);
        rec->clear();
        show(c.kind, b, c.space);
        ASSERT_EQ(state(), std::string(c.kind) == "deal" ? "investmentCard" : "dreamCard");
        // Calls the card's handler directly, because clickNode works through the buttons on show
        // and a refused purchase may have none to press. The card must turn such a press into a
        // pass so that the turn still moves on.
        if (c.forced) card()->buttonPressed("buyBtn");
        // The bot's second to decide, and one more for its answer to the roll.
        for (int i = 0; i < 3 && !rec->saw("ShowCard endcard"); ++i) advance(1100);
        EXPECT_TRUE(rec->saw("ShowCard endcard")) << "the turn ends; the card shown: " << state();
        EXPECT_DOUBLE_EQ(b->cash(), c.cashAfter);
        EXPECT_EQ(investments(b), before + c.assets);
        if (c.logged) {
            EXPECT_TRUE(rec->saw("LogAction " + b->playerName() + Vocab::copy(c.logged)));
        }
        hide();
    }
}

TEST_F(DealCardsTest, ADreamIsPricedByItsMultiplierAtEveryShowing) {
    Player* p = human();
    Player* other = bot();
    p->setDream("0");
    p->setDreamCostMultiplier(2);
    other->setDream("3");
    other->setDreamCostMultiplier(1);
    // Both players are announced to the board after their dreams and multipliers are set, and
    // before any dream space is shown.
    for (Player* d : {p, other}) zv::shout(ZV_MSG("UpdateBoard"), d);
    struct Case {
        const char* what;
        int32_t space;
        double cash;
        std::string info;
        std::vector<std::string> buttons;
    };
    const std::string price = "\n" + Vocab::copy("cost") + "300,000";
    // The first two rows are the same on purpose: the price must be 2 x 150,000 = 300,000 both
    // times, where a multiplied cost written back to the space would give 600,000 at the second
    // showing. The third row is one short of that price.
    const Case cases[] = {
        {"own dream, 2 x 150,000", 0, 1e6, Vocab::copy("dreamCard", "copy1") + price, {"buyBtn", "passBtn"}},
        {"own dream again: the same price", 0, 1e6, Vocab::copy("dreamCard", "copy1") + price, {"buyBtn", "passBtn"}},
        {"own dream short of cash", 0, 299999, Vocab::copy("dreamCard", "copy2") + price, {"passBtn"}},
        {"another player's dream", 3, 1e6, Vocab::copy("dreamCard", "copy3"), {"passBtn"}},
        {"nobody's dream", 6, 1e6, Vocab::copy("dreamCard", "copy4"), {"passBtn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toFastTrack(p, c.cash);
        show("dream", p, c.space);
        ASSERT_EQ(state(), "dreamCard");
        EXPECT_EQ(words("cardInformation"), c.info);
        EXPECT_EQ(offered(), c.buttons);
        EXPECT_EQ(iconFrame(), space(c.space).get("icon").text());
        hide();
    }
    // The other player's multiplier began at 1 and one row landed on that dream, giving 2. The
    // three showings of the player's own dream leave the 2 set at the start unchanged.
    EXPECT_EQ(other->dreamCostMultiplier(), 2) << "landing on another's dream raises its price once";
    EXPECT_EQ(p->dreamCostMultiplier(), 2);
    EXPECT_EQ(space(0).get("cost").toNumber(), 150000) << "the space keeps its cost";

    toFastTrack(p, 1e6);
    show("dream", p, 0);
    deals->seen.clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(deals->saw("AttemptDealPurchase 1"));
    EXPECT_DOUBLE_EQ(p->cash(), 1e6 - 300000);
    show("dream", p, 3);
    rec->clear();
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_TRUE(rec->saw("CardClick dream passBtn"));
}

// ---- a shared card, and the bots on share cards

TEST_F(DealCardsTest, ASharedShareCardIsQueuedForTheOtherPlayers) {
    Player* p = human();
    activate(p);
    p->setIsTakingTurn(true);
    zv::create<GameServerConnector>();  // off line it queues the card on this device
    p->setCash(3000);
    // Draw small deals until the deck gives a shared share card.
    for (int i = 0; i < 300 && state() != "stockCard"; ++i) {
        hide();
        rec->clear();
        show("deal", p);
        ASSERT_TRUE(clickNode("buyBtn"));
    }
    ASSERT_EQ(state(), "stockCard");
    ASSERT_EQ(card()->cardData.get("queue"), zv::Value("true"));
    std::string sent;
    // rfind with position 0 matches only at the start of the line, so this picks the queue message
    // for the small-deal deck and not a line that merely mentions it.
    for (const std::string& l : rec->seen)
        if (l.rfind("SendQueueCard smalldeal ", 0) == 0) sent = l;
    ASSERT_FALSE(sent.empty()) << ::testing::PrintToString(rec->seen);
    // The deck index is the last word of the message. It has to lead back to the very card on
    // display, because the other players' queue entries are built from this number and not from
    // the card's content.
    const std::string index = sent.substr(sent.rfind(' ') + 1);
    EXPECT_TRUE(card()->cardData.sameAs(deckCard("smalldeal", static_cast<size_t>(std::stoi(index)))));
    for (Player* o : {bot(), remote()}) {
        ASSERT_FALSE(o->cardQueue().empty()) << o->playerName();
        EXPECT_EQ(o->cardQueue()[o->cardQueue().size() - 1].text(), "smalldeal_" + index);
    }
    for (const zv::Value& e : p->cardQueue().items()) EXPECT_NE(e.text(), "smalldeal_" + index) << "not the drawer";
    // Shown again from a queue it is not shared a second time.
    hide();
    p->setInQueue(true);
    rec->clear();
    zv::shout(ZV_MSG("ShowCard"), "cardQueue", p, "smalldeal_" + index);
    EXPECT_EQ(state(), "stockCard");
    for (const std::string& l : rec->seen) EXPECT_NE(l.rfind("SendQueueCard", 0), 0u) << l;
    p->setInQueue(false);
}

TEST_F(DealCardsTest, BotsOnShareCardsFollowTheirRules) {
    Player* b = bot();
    activate(b);
    // One offer to the bot, with the message its decision should send and the holding that
    // remains. The two are separate because an attempt can be sent and still buy nothing.
    struct Case {
        const char* what;
        const char* type;
        double cost;
        bool queued;
        int32_t held;
        double cash;
        const char* purchase;  // what the bot's press sends, or none
        int32_t after;
    };
    // At a low price the bot asks for 120 shares without looking at its cash: at 5 that is 600 of
    // 1,000 and succeeds, at 20 it is 2,400 and leaves it with none. The dear offer makes it sell
    // all it holds, and so does a queued stock that it cannot buy.
    const Case cases[] = {
        {"cheap: 120 shares", "stock", 5, false, 0, 1000, "AttemptDealPurchase 120", 120},
        {"cheap, short of cash: nothing", "stock", 20, false, 0, 1000, "AttemptDealPurchase 120", 0},
        {"dear, held: sells all", "stock", 30, false, 7, 0, "AttemptDealPurchase -7", 0},
        {"queued stock, held: sells, cannot buy", "stock", 5, true, 7, 1000, "AttemptDealPurchase -7", 0},
        {"queued stock, none: passes", "stock", 5, true, 0, 1000, nullptr, 0},
        {"queued anystock: buys", "anystock", 5, true, 0, 1000, "AttemptDealPurchase 120", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b->setCash(1e6);
        // Selling the present holding, 120 after the first row for example, and then buying the
        // row's own count gives a known start. The large cash balance covers this setup, and the
        // row's real cash is set afterwards.
        zv::shout(ZV_MSG("AttemptDealPurchase"), shares(c.type, "ZLV", 1), -b->StockAmount("ZLV"));
        zv::shout(ZV_MSG("AttemptDealPurchase"), shares(c.type, "ZLV", 1), c.held);
        ASSERT_EQ(b->StockAmount("ZLV"), c.held);
        b->setCash(c.cash);
        b->setInQueue(c.queued);
        show("smalldeal", b, zv::Value(shares(c.type, "ZLV", c.cost)));
        ASSERT_EQ(state(), "stockCard");
        // The setup used the same purchase message, so the record is cleared once the card is up;
        // what remains is the bot's own doing.
        deals->seen.clear();
        rec->clear();
        // Two waits leave the bot time for the share card and for the count card that follows it.
        advance(1100);
        advance(1100);
        bool any = false;
        // A passing bot must send no purchase of whatever count, so the search goes by the start
        // of the message instead of one exact line.
        for (const std::string& l : deals->seen) any = any || l.rfind("AttemptDealPurchase", 0) == 0;
        if (c.purchase) {
            EXPECT_TRUE(deals->saw(c.purchase)) << ::testing::PrintToString(deals->seen);
        } else {
            EXPECT_FALSE(any) << ::testing::PrintToString(deals->seen);
        }
        if (!c.purchase) {
            EXPECT_TRUE(rec->saw("CardClick smalldeal passBtn"));
        }
        EXPECT_EQ(b->StockAmount("ZLV"), c.after);
        b->setInQueue(false);
        hide();
    }
}

TEST_F(DealCardsTest, TheHostOfAnOnlineGameLogsEachBotDecisionAndAGuestMakesNone) {
    Player* b = bot();
    activate(b);
    GameSession::onlineGameSession = true;
    const std::string line = "bots are working in online play for some reason";
    // The same offer is played once as host and once as guest. The cash is set again each time
    // because the host's 120 shares at 5 use up 600 of the 1,000, and the guest's inaction should
    // not be put down to a lack of money.
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        GameSession::isGameHost = host;
        b->setCash(1000);
        // The log lines of the host's pass would otherwise still be there when the guest's pass
        // checks that the line is absent.
        logLines.clear();
        deals->seen.clear();
        show("smalldeal", b, zv::Value(shares("stock", "ZLV", 5)));
        ASSERT_EQ(state(), "stockCard");
        advance(1100);
        advance(1100);
        EXPECT_EQ(logged(line), host);
        EXPECT_EQ(deals->saw("BotInputAmount 120"), host) << "the guest only watches";
        hide();
    }
    // These flags are static and outlive the test, so they are put back to off line play for
    // whatever runs next in the same process.
    GameSession::onlineGameSession = false;
    GameSession::isGameHost = false;
}
