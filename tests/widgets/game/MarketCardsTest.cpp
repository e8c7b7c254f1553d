// The market cards played through the card dialog's buttons: the offer, the sale of a property picked
// on the statement (the sheet's picks are sent as the sheet sends them), the tenant's brother, and
// the cards that apply at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Vocab.h"
#include "models/Player.h"
#include "models/Property.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/DealTable.h"
#include "widgets/game/StatementSheetWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/utils/zvNumbers.h"

namespace {
// Expected amounts go through the shared number formatter, so 40000 is compared as "40,000" like
// the literals in the sale descriptions.
const auto fmt = [](double d) { return zvNumbers::formatNumber(d); };

// Builds a buyer's offer. The type picks the sum: "sell" pays cost times units less the mortgage,
// "selladd" pays the property's own cost plus the offer less the mortgage. The key names the
// properties the offer reaches, and copy1 and copy2 come out on the card joined by a space.
zv::Record offer(const char* type, const char* key, double cost) {
    return zv::Record{{"title", "A buyer"}, {"copy1", "Someone wants to buy."}, {"copy2", "Sell if you like."},
                      {"type", type},      {"key", key},
                      {"cost", cost},      {"queue", "true"}};
}

// Builds a property record whose key doubles as its title. The mortgage is what a sale takes off
// the price and the units are what a "sell" offer multiplies by; moneyflux matters to the
// brother's card alone and is 0 elsewhere.
zv::Record estate(const char* key, double cost, double mortgage, double units, double moneyflux = 0) {
    return zv::Record{{"type", "property"}, {"title", key},        {"key", key},
                      {"cost", cost},       {"mortgage", mortgage}, {"units", units},
                      {"moneyflux", moneyflux}};
}
}  // namespace

class MarketCardsTest : public DealTable {
protected:
    /// What the sheet sends when the player picks the property's row.
    static void pick(Property* p, const std::string& title) {
        // Carries the property as an object, not by key, so two properties of one key stay
        // distinct picks. The title travels separately and need not be the property's own: it is
        // the text the sale card puts in its heading.
        zv::shout(ZV_MSG("UpdateMarketCard"),
                  zv::Record{{"title", title}, {"property", zv::Value(static_cast<const zvObject*>(p))}});
    }
};

// Takes one offer of each kind round the full circle: card shown, property picked, sale confirmed,
// card back without a prompt to pick, card closed.
TEST_F(MarketCardsTest, APickedPropertyIsSoldForWhatTheCardOffersAndTheCardComesBack) {
    // One offer with the single property it is played on; proceeds may be negative, and the
    // description is the sale card's full text with the sum spelled out.
    struct Case {
        const char* what;
        zv::Record card;
        zv::Record property;
        std::string description;  // of the sale card
        double proceeds;
    };
    const std::string add = Vocab::copy("marketSellCard", "copy4");
    // The sums by case: 25,000 * 4 - 60,000 = 40,000; 300 * 10 - 0 = 3,000; 5,000 * 1 - 0 = 5,000;
    // for "selladd" 10,000 + 50,000 - 40,000 = 20,000; and 90,000 - 100,000 = -10,000, a sale the
    // player pays for.
    const Case cases[] = {
        {"a 4-plex at 25,000 a unit", offer("sell", "PLEX", 25000), estate("PLEX", 100000, 60000, 4),
         Vocab::copy("marketSellCard", "copy5") + "\n25,000 * 4 - 60,000" + add + "40,000", 40000},
        {"ten coins at 300", offer("sell", "Монета", 300), estate("Монета", 500, 0, 10),
         Vocab::copy("marketSellCard", "copy5") + "\n300 * 10 - 0" + add + "3,000", 3000},
        {"a gold bar", offer("sell", "Золото", 5000), estate("Золото", 3000, 0, 1),
         Vocab::copy("marketSellCard", "copy5") + "\n5,000 * 1 - 0" + add + "5,000", 5000},
        {"a pizza shop with the offer added", offer("selladd", "PIZZA", 10000), estate("PIZZA", 50000, 40000, 1),
         Vocab::copy("marketSellCard", "copy1") + "\n10,000" + Vocab::copy("marketSellCard", "copy2") + "50,000" +
             Vocab::copy("marketSellCard", "copy3") + "40,000" + add + "20,000",
         20000},
        {"a house under water", offer("sell", "ДОМ 3/2", 90000), estate("ДОМ 3/2", 110000, 100000, 1),
         Vocab::copy("marketSellCard", "copy5") + "\n90,000 * 1 - 100,000" + add + "-10,000", -10000},
    };
    Player* p = human();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from 1,000, so the cash after it is 1,000 plus the proceeds
        // alone; the house under water ends at -9,000.
        p->setCash(1000);
        Property* prop = give(p, c.property);
        show("market", p, zv::Value(c.card));
        ASSERT_EQ(state(), "marketCard");
        EXPECT_EQ(words("cardDescription"), "Someone wants to buy. Sell if you like.");
        EXPECT_EQ(words("cardInformation"), Vocab::copy("marketCard", "copy1"));
        EXPECT_EQ(words("passText"), Vocab::copy("done"));
        // Until a property is picked there is nothing to sell, so the card offers no buy button,
        // just the one that closes it.
        EXPECT_EQ(offered(), std::vector<std::string>{"passBtn"});
        EXPECT_EQ(iconFrame(), "market");
        EXPECT_TRUE(rec->saw("PlaySound market_land"));
        // The card tells the sheet which key to mark; this is what gives the player rows to pick
        // from.
        EXPECT_TRUE(deals->saw("ShowMarketOnStatement " + c.card.get("key").text()));

        pick(prop, "My property");
        ASSERT_EQ(state(), "marketSellCard");
        // The heading takes the title sent with the pick, not the record's title, which is the key
        // here.
        EXPECT_EQ(words("cardTitle"), Vocab::copy("marketSellCard", "title") + "My property");
        EXPECT_EQ(words("cardInformation"), Vocab::copy("sellamount") + fmt(c.proceeds)) << "what the sale pays";
        EXPECT_EQ(words("cardDescription"), c.description);
        EXPECT_EQ(words("buyText"), Vocab::copy("sell"));
        EXPECT_EQ(words("passText"), Vocab::copy("back"));
        EXPECT_EQ(offered(), (std::vector<std::string>{"buyBtn", "passBtn"}));

        // Both recordings are emptied first, so the messages checked below can come from the sale
        // alone and not from showing the card.
        rec->clear();
        deals->seen.clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_DOUBLE_EQ(p->cash(), 1000 + c.proceeds);
        // A sold property keeps its object with a quantity of 0, which is why the pointer can
        // still be asked after the sale.
        EXPECT_EQ(prop->quantity(), 0);
        EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + Vocab::copy("soldprop") + fmt(c.proceeds) + "."));
        EXPECT_TRUE(deals->saw("RefreshStatement"));
        ASSERT_EQ(state(), "marketCard") << "back to the card for more of the key";
        // The sale goes back to the card already on the table; it must not count as drawing
        // another.
        EXPECT_EQ(rec->draws, 0);
        EXPECT_EQ(words("cardInformation"), Vocab::copy("marketCard", "copy2")) << "nothing of the key is left";
        EXPECT_EQ(offered(), std::vector<std::string>{"passBtn"});
        rec->clear();
        ASSERT_TRUE(clickNode("passBtn"));
        EXPECT_TRUE(rec->saw("CardClick market passBtn"));
        // Closes the dialog so the next case's card is shown from a clean start.
        hide();
    }
}

// Covers the ways a pick ends without a sale (another key, the back button, the row picked again,
// a property already sold) and shows that the offer stays open until the last matching property is
// gone.
TEST_F(MarketCardsTest, APickTheCardDoesNotReachSellsNothingAndTheSaleCanBeLeft) {
    Player* p = human();
    // From zero cash the balance is the proceeds themselves: 45,000 * 4 - 60,000 = 120,000 for the
    // first plex, then 45,000 * 2 - 50,000 = 40,000 more for the second, 160,000 in all.
    p->setCash(0);
    Property* plex = give(p, estate("PLEX", 100000, 60000, 4));
    Property* second = give(p, estate("PLEX", 80000, 50000, 2));
    Property* condo = give(p, estate("KBAPT.2/1", 40000, 36000, 1));
    const zv::Record sale = offer("sell", "PLEX", 45000);
    show("market", p, zv::Value(sale));
    rec->clear();

    // The dialog opens the sale card for whatever the sheet sends; the key is checked when the
    // sale is pressed, and a mismatch leaves the state as it was.
    pick(condo, "Condo");
    ASSERT_EQ(state(), "marketSellCard");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_EQ(condo->quantity(), 1) << "another key";
    EXPECT_EQ(state(), "marketSellCard");

    pick(plex, "4-plex");
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_EQ(state(), "marketCard") << "back";
    EXPECT_EQ(plex->quantity(), 1);

    pick(plex, "4-plex");
    zv::shout(ZV_MSG("ReturnToMarketCard"));  // the row picked again
    EXPECT_EQ(state(), "marketCard");
    // Taking the pick back must restore the offer's own record as the card's data, since the next
    // pick is worked out from it.
    EXPECT_TRUE(sale.sameAs(card()->cardData));

    pick(plex, "4-plex");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 45000 * 4 - 60000);
    EXPECT_EQ(words("cardInformation"), Vocab::copy("marketCard", "copy1")) << "another of the key is left";
    // The same object is picked after its sale. Its quantity is 0 by now, so pressing sell again
    // must leave the 120,000 untouched.
    pick(plex, "4-plex");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 45000 * 4 - 60000) << "sold already";
    pick(second, "Duplex");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 45000 * 4 - 60000 + 45000 * 2 - 50000);
    EXPECT_EQ(words("cardInformation"), Vocab::copy("marketCard", "copy2"));
    EXPECT_EQ(rec->draws, 0);
}

// This card sells nothing: it cuts the picked house's income by the card's cost and ends the
// turn's business, where a sale would go back to the card.
TEST_F(MarketCardsTest, TheTenantsBrotherLowersTheIncomeOfTheHouseAndEndsTheCard) {
    Player* p = human();
    Property* house = give(p, estate("ДОМ 3/2", 50000, 45000, 1, 200));
    const zv::Record card = deckCard("market", 19);
    // The deck is addressed by position, so this stops the test at once if the shipped deck's
    // order changes.
    ASSERT_EQ(card.get("type").text(), "brother");
    show("market", p, zv::Value(card));
    ASSERT_EQ(state(), "marketCard");
    EXPECT_EQ(words("cardDescription"), card.get("copy1").text());
    // Here the card's second text stands in front of the prompt to pick, whereas a sale offer
    // shows it in the description.
    EXPECT_EQ(words("cardInformation"), card.get("copy2").text() + " " + Vocab::copy("marketCard", "copy1"));
    pick(house, "House");
    EXPECT_EQ(words("cardInformation"), Vocab::copy("moneyflux") + "-" + fmt(card.get("cost").toNumber()));
    rec->clear();
    deals->seen.clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    // The income starts at 200 and drops by the card's cost; the quantity stays 1, as no sale
    // takes place.
    EXPECT_EQ(house->moneyFlux(), 200 - card.get("cost").toNumber());
    EXPECT_EQ(house->quantity(), 1) << "the house stays the player's";
    EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + Vocab::copy("soldpropbrother")));
    EXPECT_TRUE(deals->saw("OfferEndTurn"));
}

// The player owns LAND, a key none of the five cards asks for. Each must then say so, offer its
// closing button alone and leave the sheet unmarked, even the kinds that apply by themselves when
// a property matches.
TEST_F(MarketCardsTest, ACardWithoutAPropertyToActOnOnlyCloses) {
    Player* p = human();
    give(p, estate("LAND", 10000, 0, 1));
    for (size_t index : {5u, 17u, 19u, 22u, 26u}) {  // plexes, pizza, the brother, widgets, a rental fee
        SCOPED_TRACE(index);
        show("market", p, zv::Value(deckCard("market", index)));
        ASSERT_EQ(state(), "marketCard");
        EXPECT_EQ(words("cardInformation"), Vocab::copy("marketCard", "copy2"));
        EXPECT_EQ(offered(), std::vector<std::string>{"passBtn"});
        EXPECT_FALSE(deals->saw("ShowMarketOnStatement " + deckCard("market", index).get("key").text()));
        rec->clear();
        ASSERT_TRUE(clickNode("passBtn"));
        EXPECT_TRUE(rec->saw("CardClick market passBtn"));
        hide();
    }
}

// The remote player does own a PLEX, so the card has something to act on; prompt, buttons and
// marks stay away because the viewer is watching another's turn.
TEST_F(MarketCardsTest, AWatchedSaleCardShowsNoPromptAndMarksNoSheet) {
    Player* r = remote();
    activate(r);
    give(r, estate("PLEX", 100000, 60000, 4));
    // Emptied after the property is handed over, so the loop below judges the messages of the
    // watched card.
    deals->seen.clear();
    zv::shout(ZV_MSG("ShowSpectateCard"), "market", 5);
    ASSERT_EQ(state(), "marketCard");
    EXPECT_EQ(words("cardInformation"), "");
    EXPECT_TRUE(offered().empty());
    // With a start position of 0, rfind can match at the beginning of the text alone, which makes
    // it a prefix test whatever key follows.
    for (const std::string& l : deals->seen) EXPECT_NE(l.rfind("ShowMarketOnStatement", 0), 0u) << l;
}

// With a matching property in hand these cards skip the pick and open as marketMustCard, whose
// single button applies them.
TEST_F(MarketCardsTest, CardsThatApplyAtOnceAreAppliedByTheirOnlyButton) {
    Player* p = human();
    struct Case {
        size_t index;
        zv::Record property;
        const char* label;
        double cashAfter;  // from 10,000
    };
    // From 10,000: card 22 adds 30,000 for the widget startup, card 25 pays twice the land's cost
    // of 10,000 and ends at 30,000, card 24 leaves the cash alone, and card 26 takes a fee of
    // 1,000, which is why its button reads "pay".
    const Case cases[] = {
        {22, zv::Record{{"type", "startup"}, {"key", "widget"}, {"cost", 3000.0}, {"downpay", 3000.0}}, "ok",
         10000 + 30000},
        {25, estate("LAND", 10000, 0, 1), "ok", 10000 + 2 * 10000},
        {24, estate("KBAPT.2/1", 40000, 36000, 1), "ok", 10000},
        {26, estate("ДОМ 3/2", 50000, 45000, 1), "pay", 10000 - 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        p->setCash(10000);
        Property* prop = give(p, c.property);
        const zv::Record card = deckCard("market", c.index);
        show("market", p, zv::Value(card));
        ASSERT_EQ(state(), "marketMustCard");
        EXPECT_EQ(words("cardDescription"), card.get("copy1").text() + " " + card.get("copy2").text());
        EXPECT_EQ(words("buyText"), Vocab::copy(c.label));
        EXPECT_EQ(offered(), std::vector<std::string>{"buyBtn"});
        EXPECT_EQ(iconFrame(), "market");
        rec->clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_TRUE(rec->saw("CardClick marketmust buyBtn"));
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        // Empties this case's property so that it cannot be matched by a later case's card.
        prop->setQuantity(0);
        hide();
    }
}

// The fee is 1,000 and the cash 300. Declining the loan returns to the fee card, so the fee cannot
// be dodged; accepting borrows 1,000 and pays the fee in one go, so the cash ends where it began:
// 300 + 1,000 - 1,000.
TEST_F(MarketCardsTest, AFeeTheCashDoesNotCoverGoesThroughTheLoanCard) {
    Player* p = human();
    p->setCash(300);
    p->setLoan(0);
    give(p, estate("ДОМ 3/2", 50000, 45000, 1));
    show("market", p, zv::Value(deckCard("market", 26)));
    ASSERT_EQ(state(), "marketMustCard");
    ASSERT_TRUE(clickNode("buyBtn"));
    ASSERT_EQ(state(), "loanCard");
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_EQ(state(), "marketMustCard") << "declined: the card's only button applies it again";
    ASSERT_TRUE(clickNode("buyBtn"));
    ASSERT_EQ(state(), "loanCard");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_DOUBLE_EQ(p->loan(), 1000);
    EXPECT_DOUBLE_EQ(p->cash(), 300);
}

// No button is clicked: the bot acts once time passes. It sells at a loss too: 20,000 * 8 -
// 100,000 = 60,000 and 20,000 * 2 - 54,000 = -14,000, together 46,000.
TEST_F(MarketCardsTest, ABotSellsEveryMatchingPropertyItself) {
    Player* b = bot();
    activate(b);
    b->setCash(0);
    Property* big = give(b, estate("PLEX", 200000, 100000, 8));
    Property* small = give(b, estate("PLEX", 60000, 54000, 2));
    show("market", b, zv::Value(offer("sell", "PLEX", 20000)));
    rec->clear();
    advance(1100);
    EXPECT_EQ(big->quantity(), 0);
    EXPECT_EQ(small->quantity(), 0);
    EXPECT_DOUBLE_EQ(b->cash(), 20000 * 8 - 100000 + 20000 * 2 - 54000);
    EXPECT_TRUE(rec->saw("CardClick market buyBtn"));
}

// Plays the sale through the real sheet instead of pick(), so the row click, the card and the
// sheet's refill are checked together.
TEST_F(MarketCardsTest, ThePlayerPicksThePropertyOnTheStatementSheetAndSellsIt) {
    if (!zvFactory::singletonOf(StatementSheetWidget::staticClass())) GTEST_SKIP() << "this game has no statement sheet";
    Player* p = human();
    activate(p);
    p->setCash(100000);
    // Both purchases go through the rule engine, so the sheet gets real rows. The label's first
    // letter chooses the key: D gives PLEX, which the offer matches, and the other gives LAND,
    // which it does not.
    for (const char* label : {"Duplex by the park", "Land by the river"})
        zv::shout(ZV_MSG("AttemptDealPurchase"),
                  zv::Record{{"type", "property"},
                             {"key", label[0] == 'D' ? "PLEX" : "LAND"},
                             {"statement", label},
                             {"cost", 60000.0},
                             {"downpay", 6000.0},
                             {"mortgage", 54000.0},
                             {"units", 2.0}},
                  1);
    hide();
    zv::shout(ZV_MSG("UpdateStatementSheet"), p);
    // Read after the purchases, whose down payments have already changed the cash. The sale then
    // adds 45,000 * 2 - 54,000 = 36,000.
    const double cash = p->cash();
    show("market", p, zv::Value(offer("sell", "PLEX", 45000)));
    ASSERT_EQ(state(), "marketCard");
    advance(1000);  // the sheet slides open
    ASSERT_TRUE(clickSheetRow("Land by the river"));
    EXPECT_EQ(state(), "marketCard") << "a row the card does not mark picks nothing";
    ASSERT_TRUE(clickSheetRow("Duplex by the park"));
    ASSERT_EQ(state(), "marketSellCard");
    EXPECT_EQ(words("cardInformation"), Vocab::copy("sellamount") + "36,000");
    ASSERT_TRUE(clickSheetRow("Duplex by the park"));
    EXPECT_EQ(state(), "marketCard") << "the pick taken back";
    ASSERT_TRUE(clickSheetRow("Duplex by the park"));
    ASSERT_EQ(state(), "marketSellCard");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), cash + 45000 * 2 - 54000);
    EXPECT_EQ(state(), "marketCard");
    EXPECT_EQ(words("cardInformation"), Vocab::copy("marketCard", "copy2"));
    EXPECT_FALSE(clickSheetRow("Duplex by the park")) << "the sold property leaves the sheet";
}
