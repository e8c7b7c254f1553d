// Every card of the shipped small-deal, big-deal and market decks and every fast-track deal and dream
// space shown on the card dialog and answered: each has its face, its icon and all its texts; and
// offscreen pictures of the deal and market cards as a player sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "models/Player.h"
#include "models/Property.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/tnSceneNode.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/DealTable.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/core/zvGlobals.h"
#include "tarnelle/tools/zvSceneT.h"

namespace {
/// One of each kind of property the market cards ask for, the eight-plex among them.
const char* const kEstateKeys[] = {"ДОМ 3/2", "KBAPT.2/1", "PLEX",    "квартирный", "Монета", "Золото",
                                   "LAND",    "CARWASH",   "LAUNDRY", "PIZZA",      "DENTAL"};

// The figures agree with each other: 5000 down and a 45000 mortgage make the cost of 50000. Title
// and key are the same text, so a property can be matched to a market card by its key.
zv::Record property(const std::string& key, double units = 1, const char* type = "property") {
    return zv::Record{{"type", type},     {"title", key},          {"key", key},        {"cost", 50000.0},
                      {"downpay", 5000.0}, {"mortgage", 45000.0}, {"units", units}, {"moneyflux", 300.0}};
}

std::vector<zv::Record> deck(const std::string& name) {
    std::vector<zv::Record> out;
    for (const zv::Value& v : zv::Globals::get(name + "Deck")["cards"].asList().items()) out.push_back(v.asRecord());
    return out;
}
}  // namespace

class DeckWalkTest : public DealTable {
protected:
    // Counts over the whole log so far, so the number means something only when compared with an
    // earlier count.
    size_t missingLines() const {
        size_t n = 0;
        for (const std::string& l : logLines) n += l.find("missing") != std::string::npos;
        return n;
    }
    /// The face shown is whole: a registered face, the icon, texts with no vocabulary gap, a button.
    void expectWhole(const std::string& icon) {
        // Needs a card on show. An absent text node reads as an empty string and passes the
        // bracket check, so the title is the one text that has to be there.
        EXPECT_NE(CardFaces::face(state()), nullptr) << state();
        EXPECT_FALSE(words("cardTitle").empty());
        for (const char* id : {"cardTitle", "cardDescription", "cardInformation", "buyText", "sellText", "passText"})
            EXPECT_EQ(words(id).find('['), std::string::npos) << id << ": " << words(id);
        const tnGpuAnimatedSpriteNode* i = card()->icon();
        // The assertion leaves this helper before the null icon is used; the calling test still
        // carries on with its next step.
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->currentAnimation(), icon);
        EXPECT_NE(i->animation(icon), nullptr) << "the atlas holds the icon " << icon;
        EXPECT_FALSE(offered().empty());
    }
    /// Answers the card with its last button, as passing or closing does: the turn engine hears it.
    void answer() {
        // The last button is "passBtn" if it can be pressed, otherwise "sellBtn" or "buyBtn".
        const std::vector<std::string> b = offered();
        ASSERT_FALSE(b.empty());
        // Without this, a CardClick left from an earlier card would count as the answer to this
        // one.
        rec->clear();
        ASSERT_TRUE(clickNode(b.back()));
        bool heard = false;
        // rfind from position 0 is a prefix test, so the button named after "CardClick " does not
        // matter.
        for (const std::string& l : rec->seen) heard = heard || l.rfind("CardClick ", 0) == 0;
        EXPECT_TRUE(heard) << b.back() << " " << ::testing::PrintToString(rec->seen);
    }
};

TEST_F(DeckWalkTest, EveryShippedCardIsShownWholeAndAnswered) {
    Player* p = human();
    std::vector<Property*> estate;
    // "PLEX" gets 8 units and the other keys 1; the two startups follow with their own type.
    for (const char* k : kEstateKeys) estate.push_back(give(p, property(k, std::string(k) == "PLEX" ? 8 : 1)));
    for (const char* k : {"widget", "software"}) estate.push_back(give(p, property(k, 1, "startup")));
    // Taken before the first card is shown, so lines logged while the game was set up are not held
    // against the cards.
    const size_t quiet = missingLines();
    size_t shown = 0;

    for (const char* name : {"smalldeal", "bigdeal"}) {
        const std::vector<zv::Record> cards = deck(name);
        ASSERT_FALSE(cards.empty()) << name;
        for (size_t i = 0; i < cards.size(); ++i) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(i) + " " + cards[i].get("title").text());
            // Refilled for each card, so what was spent on earlier ones cannot change which
            // buttons this one offers.
            p->setCash(1e6);
            const bool shares = cards[i].get("type").text().find("stock") != std::string::npos;
            const double cost = cards[i].get("cost").toNumber();
            if (shares && cost >= 0) zv::shout(ZV_MSG("AttemptDealPurchase"), cards[i], 3);  // a sale is offered too
            show(name, p, zv::Value(cards[i]));
            // The sign of the cost picks the share face: a stock card costing 10 is a "stockCard",
            // one costing -1 a "specialStockCard". A type without "stock" in it gives the property
            // face.
            EXPECT_EQ(state(), shares ? (cost < 0 ? "specialStockCard" : "stockCard") : "propertyCard");
            expectWhole(std::string(name) == "smalldeal" ? "smallDeal" : "bigDeal");
            answer();
            hide();
            ++shown;
        }
    }

    const std::vector<zv::Record> market = deck("market");
    ASSERT_FALSE(market.empty());
    for (size_t i = 0; i < market.size(); ++i) {
        const zv::Record& c = market[i];
        SCOPED_TRACE("market " + std::to_string(i) + " " + c.get("title").text());
        // Puts the holdings back to one of each, whatever the card before did to them, so the
        // cards do not depend on their order in the deck.
        for (Property* e : estate) e->setQuantity(1);
        p->setCash(1e6);
        show("market", p, zv::Value(c));
        const std::string type = c.get("type").text();
        // These three types wait for the player to choose a property; the remaining ones go
        // straight to the "marketMustCard" face.
        const bool sale = type == "sell" || type == "selladd" || type == "brother";
        EXPECT_EQ(state(), sale ? "marketCard" : "marketMustCard");
        expectWhole("market");
        if (sale) {
            // The sale face of the first property the card reaches.
            for (Property* e : estate) {
                // A "brother" card is tried with the fixed key "ДОМ 3/2", other sales with the key
                // on the card. If no property has that key, the sale face is not visited and the
                // card is answered as it stands.
                if (e->key() != (type == "brother" ? "ДОМ 3/2" : c.get("key").text())) continue;
                // Brings up the sale face by message; the pictures test reaches the same face by
                // clicking a row of the statement sheet.
                zv::shout(ZV_MSG("UpdateMarketCard"),
                          zv::Record{{"title", e->key()}, {"property", zv::Value(static_cast<const zvObject*>(e))}});
                ASSERT_EQ(state(), "marketSellCard");
                expectWhole("market");
                // Passing here steps back to "marketCard" and does not finish the card, so
                // answer() below still has a card to close.
                ASSERT_TRUE(clickNode("passBtn"));
                ASSERT_EQ(state(), "marketCard");
                break;
            }
        }
        answer();
        hide();
        ++shown;
    }

    for (const zv::Value& v : zv::Globals::get("fasttrack")["spaces"].asList().items()) {
        const zv::Record sp = v.asRecord();
        const std::string type = sp.get("type").text();
        if (type != "investment" && type != "dream") continue;
        SCOPED_TRACE("fast track " + std::to_string(sp.get("id").toInt()) + " " + sp.get("title").text());
        // Done for each space, so an investment taken at an earlier one is not still marked as
        // purchased here.
        freeInvestments();
        toFastTrack(p, 1e7);
        // Fast-track cards are asked for by the id of their space, where the deck cards above are
        // handed over as whole records.
        show(type == "dream" ? "dream" : "deal", p, sp.get("id"));
        EXPECT_EQ(state(), type == "dream" ? "dreamCard" : "investmentCard");
        expectWhole(sp.get("icon").text());
        answer();
        hide();
        p->setFastTrack(false);
        ++shown;
    }
    // Keeps the test from passing on nearly empty data: the fast-track loop has no check of its
    // own that it found a space.
    EXPECT_GT(shown, 100u);
    EXPECT_EQ(missingLines(), quiet) << "no face, key or icon reported missing";
}

// ---- pictures

class DealPicturesTest : public DealTable {
protected:
    void SetUp() override {
        // Where no GL context can be had the test is skipped, not failed; the skip returns from
        // SetUp before the background is made.
        if (!startTable(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
    }
};

TEST_F(DealPicturesTest, TheDealAndMarketCardsAsAPlayerSeesThem) {
    Player* p = human();
    activate(p);
    p->setCash(20000);
    // These purchases give the player something to sell: the duplex, card 36, is the row picked
    // later for the market picture.
    zv::shout(ZV_MSG("AttemptDealPurchase"), deckCard("smalldeal", 0), 100);
    zv::shout(ZV_MSG("AttemptDealPurchase"), deckCard("smalldeal", 36), 1);  // a duplex
    hide();
    zv::shout(ZV_MSG("UpdateStatementSheet"), p);
    // The shift binds tighter than the mask, so 0xF0E0C0 splits into 240, 224 and 192 at shifts
    // 16, 8 and 0. That counts as paper, being above 200, 200 and 170.
    const auto channel = [](uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
    const auto paper = [&](uint32_t c) { return channel(c, 16) > 200 && channel(c, 8) > 200 && channel(c, 0) > 170; };
    struct Shot {
        const char* name;
        const char* kind;
        zv::Record card;
        const char* state;
    };
    const Shot shots[] = {
        {"deal_small", "smalldeal", deckCard("smalldeal", 29), "propertyCard"},
        {"deal_big", "bigdeal", deckCard("bigdeal", 0), "propertyCard"},
        {"deal_stock", "smalldeal", deckCard("smalldeal", 0), "stockCard"},
        {"market_sale", "market", deckCard("market", 5), "marketSellCard"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        show(s.kind, p, zv::Value(s.card));
        // The clock is manual, so nothing moves until it is advanced; a picture taken at once
        // would catch the card on its way in.
        advance(1000);  // the card and the sheet come in
        if (std::string(s.kind) == "market") {
            // Picking the row turns "marketCard" into the "marketSellCard" expected below. The
            // first six bytes of the title are enough to find it, so the row need not hold the
            // full title.
            ASSERT_TRUE(clickSheetRow(deckCard("smalldeal", 36).get("title").text().substr(0, 6)));
            advance(500);
        }
        ASSERT_EQ(state(), s.state);
        const std::string shot = screenshot(s.name);
        EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
        EXPECT_TRUE(paper(pixel(800, 450))) << "the card's paper, not what lies under it " << shot;
        hide();
    }
    // The count card over the share card, a typed count and its price.
    show("smalldeal", p, zv::Value(deckCard("smalldeal", 0)));
    // Buying shares does not close the card but leads on to the count face, whose input field is
    // filled next.
    ASSERT_TRUE(clickNode("buyBtn"));
    ASSERT_EQ(state(), "stockBuyCard");
    retype(card()->scene->node("buySharesAmount"), "150");
    advance(1000);
    const std::string shot = screenshot("deal_stock_buy");
    EXPECT_TRUE(paper(pixel(650, 470))) << shot;
}
