/*
 * Checks which button a bot presses on each kind of card, and what the decision changes on the
 * way. Most tests ask MakeBotDecision directly through a listener and read the answer as "buy",
 * "pass" or "sell". A decision can also raise the bot's cash, sell its property or send an amount,
 * so later lines of a test build on the state left by earlier ones. The last two tests go through
 * BotDialog instead: a ShowCard message starts a wait, the dialog decides, and the listener
 * records the messages that come out.
 */
#include <gmock/gmock.h>

#include "directors/MakeBotDecision.h"
#include "models/Board.h"
#include "support/BotDialog.h"
#include "models/Decks.h"
#include "models/GameFixture.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "zelvane/core/zvGlobals.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
/// What the card dialog and the turn engine would receive from a bot's turn.
class BotWatch : public zvObject {
    ZV_CLASS(BotWatch, zvObject)
public:
    std::vector<std::string> seen;
    void onBotInputAmount(int32_t n) { seen.push_back("BotInputAmount:" + std::to_string(n)); }
    // The card itself is left out of the record; kind and button are enough for the comparisons
    // below.
    void onCardClick(const std::string& kind, const std::string& button, zv::Value) {
        seen.push_back("CardClick:" + kind + ":" + button);
    }
    void onAttemptDealPurchase(zv::Value, zv::Value n) { seen.push_back("AttemptDealPurchase:" + n.toString()); }
    void onEndTurn() { seen.push_back("EndTurn"); }
};
}  // namespace
ZV_REGISTER(BotWatch, "tests.models", zv::IListener)
void BotWatch::bind(zv::Binder<BotWatch>& b) {
    // The handlers are bound by name in strings, so renaming a method means changing both parts of
    // its entry.
    b.method<&BotWatch::onBotInputAmount>("onBotInputAmount")
        .method<&BotWatch::onCardClick>("onCardClick")
        .method<&BotWatch::onAttemptDealPurchase>("onAttemptDealPurchase")
        .method<&BotWatch::onEndTurn>("onEndTurn");
}

// Seats two bots and lets the first one decide. The second is there for cards that also touch
// another player.
class BotDecisionTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The wording for the log lines checked below. The sale and rent texts begin with a space
        // because the bot's name is put directly before them, as in "Purple Bot sold a property
        // for $60,000."
        setData("vocab", zv::Value(zv::Record{
                             {"soldprop", zv::Value(zv::Record{{"copy", " sold a property for $"}})},
                             {"soldpropbrother", zv::Value(zv::Record{{"copy", " lost rent to the brother"}})},
                             {"botColor", zv::Value(zv::Record{{"copy1", "Purple"}, {"copy2", "Green"}})},
                         }));
        party({"bot", "bot"});
        bot = player(0);
        watch = zvApp::create<BotWatch>();
    }
    // The default is a null record, which tests false and is passed on as an empty value. Kinds
    // that need no card can be asked without one.
    std::string decide(const std::string& kind, const zv::Record& c = zv::Record(nullptr)) {
        return watch->request(MakeBotDecision::staticClass(), kind, bot, c ? zv::Value(c) : zv::Value()).toString();
    }
    // With the default of 0 units a property is priced as a whole; a unit count makes a market
    // card's price count per unit.
    Property* property(const char* key, double cost, double mortgage, double units = 0, double flux = 100) {
        auto* pr = bot->create<Property>();
        pr->init(card({{"type", "property"}, {"key", key}, {"cost", cost}, {"mortgage", mortgage}, {"units", units},
                       {"moneyflux", flux}}),
                 1);
        bot->AddFinancialAsset(pr);
        return pr;
    }
    void shares(const char* key, double n) {
        auto* s = bot->create<Stocks>();
        s->init(card({{"type", "stock"}, {"key", key}, {"cost", 10.0}}), n);
        bot->AddFinancialAsset(s);
    }
    Player* bot = nullptr;
    BotWatch* watch = nullptr;
};

// On the deal space both answers lead to a deal: "buy" is the small one and "pass" the big one.
// The limit of 10,000 itself already counts as enough for big.
TEST_F(BotDecisionTest, RatRaceDealsPickSmallOrBigByCash) {
    bot->setCash(10000);
    EXPECT_EQ(decide("deal"), "pass") << "the right button: a big deal";
    bot->setCash(9999);
    EXPECT_EQ(decide("deal"), "buy");
}

// A bot buys shares at a cost of up to 20, sells what it holds when the price is higher, and
// passes otherwise. At a cost of -1 it passes although it holds shares.
TEST_F(BotDecisionTest, ShareCards) {
    struct Case {
        double cost;
        double held;
        const char* answer;
    };
    // The cases share one bot. The 50 shares added for the third stay with it, so the buys at 5
    // and 20.9 show that a low price comes before selling. 20.9 still buys while 21 does not.
    for (const Case c : {Case{20, 0, "buy"}, Case{21, 0, "pass"}, Case{21, 50, "sell"}, Case{-1, 50, "pass"},
                         Case{5, 0, "buy"}, Case{20.9, 0, "buy"}}) {
        SCOPED_TRACE(c.cost);
        // Adds the shares once. Without the check on StockAmount the fourth case would raise the
        // holding to 100, and the sale at the end would report that number.
        if (c.held > 0 && bot->StockAmount("ZLV") == 0) shares("ZLV", c.held);
        for (const char* type : {"stock", "anystock"})
            EXPECT_EQ(decide("smalldeal", card({{"type", type}, {"key", "ZLV"}, {"cost", c.cost}})), c.answer);
    }
    // From a shared card waiting in its queue a bot buys only "anystock"; it still sells what it holds.
    bot->setInQueue(true);
    EXPECT_EQ(decide("smalldeal", card({{"type", "anystock"}, {"key", "ZLV"}, {"cost", 5.0}})), "buy");
    // Outside the queue a cost of 5 means buy. In the queue a "stock" card is not for buying, so
    // the bot sells its 50 shares even at this price.
    EXPECT_EQ(decide("smalldeal", card({{"type", "stock"}, {"key", "ZLV"}, {"cost", 5.0}})), "sell");
    // Not held and not "anystock", so neither buying nor selling is open.
    EXPECT_EQ(decide("smalldeal", card({{"type", "stock"}, {"key", "QRK"}, {"cost", 5.0}})), "pass");
    bot->setInQueue(false);
    // Cash equal to the down payment is enough; one dollar more to pay is refused.
    bot->setCash(5000);
    EXPECT_EQ(decide("smalldeal", card({{"type", "property"}, {"downpay", 5000.0}})), "buy");
    EXPECT_EQ(decide("smalldeal", card({{"type", "property"}, {"downpay", 5001.0}})), "pass");
    EXPECT_EQ(decide("smalldeal", card({{"type", "startup"}})), "pass") << "no down payment, no choice";

    EXPECT_EQ(decide("stockBuyCard", card({{"key", "ZLV"}})), "buy");
    EXPECT_EQ(decide("stockSellCard", card({{"key", "ZLV"}})), "buy");
    // The answer "buy" on a share step confirms an amount sent beforehand: 120 for a purchase, and
    // the whole holding of 50 for a sale.
    EXPECT_THAT(watch->seen, ElementsAre("BotInputAmount:120", "BotInputAmount:50"));
}

// For costs that cannot be declined the bot's cash is lifted to exactly the cost, so it needs no
// loan. Deciding does not pay: the sum is still there after the answer.
TEST_F(BotDecisionTest, CostsABotMustPayRaiseItsCash) {
    bot->setCash(500);
    EXPECT_EQ(decide("doodad", card({{"cost", 2000.0}})), "buy");
    EXPECT_DOUBLE_EQ(bot->cash(), 2000);
    EXPECT_EQ(decide("doodad", card({{"cost", 300.0}})), "buy");
    EXPECT_DOUBLE_EQ(bot->cash(), 2000) << "enough cash is left alone";

    // The "child" entry makes the card apply to parents only.
    const zv::Record childCost = card({{"cost", 4000.0}, {"child", "has"}});
    EXPECT_EQ(decide("doodad", childCost), "pass");
    EXPECT_DOUBLE_EQ(bot->cash(), 2000) << "no children, nothing to pay";
    bot->setChildren(2);
    EXPECT_EQ(decide("doodad", childCost), "buy");
    // Raised to the plain cost of the card; two children do not double it.
    EXPECT_DOUBLE_EQ(bot->cash(), 4000);

    EXPECT_EQ(decide("downsize", card({{"cost", 6000.0}})), "buy");
    EXPECT_DOUBLE_EQ(bot->cash(), 6000);
    EXPECT_EQ(decide("marketMustCard", card({{"cost", 9000.0}})), "buy");
    EXPECT_DOUBLE_EQ(bot->cash(), 9000);
    // Deals can be declined, so cash is compared with the down payment and left as it is.
    bot->setCash(0);
    EXPECT_EQ(decide("bigdeal", card({{"downpay", 0.0}})), "buy") << "equality is enough";
    EXPECT_EQ(decide("bigdeal", card({{"downpay", 1.0}})), "pass") << "big deals raise nothing";
    EXPECT_DOUBLE_EQ(bot->cash(), 0);
}

TEST_F(BotDecisionTest, MarketSalesOfTheBotItself) {
    bot->setCash(1000);
    // Eight units at the card's 20,000 make 160,000; less the mortgage of 100,000 the sale brings
    // 60,000.
    Property* plex = property("PLEX", 160000, 100000, 8);
    Property* other = property("LAND", 20000, 0);
    EXPECT_EQ(decide("market", card({{"type", "sell"}, {"key", "PLEX"}, {"cost", 20000.0}})), "buy");
    EXPECT_DOUBLE_EQ(bot->cash(), 1000 + 60000);
    // A sold property stays in the bot's list with quantity 0, and the next request for the same
    // key has to see it as gone.
    EXPECT_EQ(plex->quantity(), 0);
    EXPECT_EQ(other->quantity(), 1);
    EXPECT_THAT(table->logLines, Contains("Purple Bot sold a property for $60,000."));

    // Cleared so that the check below can show that a refused sale writes nothing.
    table->logLines.clear();
    EXPECT_EQ(decide("market", card({{"type", "sell"}, {"key", "PLEX"}, {"cost", 20000.0}})), "pass")
        << "nothing of that key left";
    EXPECT_EQ(decide("market", card({{"type", "sell"}, {"key", "CONDO"}, {"cost", 1.0}})), "pass");
    EXPECT_TRUE(table->logLines.empty());
    EXPECT_DOUBLE_EQ(bot->cash(), 61000);

    EXPECT_EQ(decide("market", card({{"type", "selladd"}, {"key", "LAND"}, {"cost", 5000.0}})), "buy");
    // "selladd" pays the property's own cost plus the amount on the card: 20,000 + 5,000, with no
    // mortgage to take off.
    EXPECT_DOUBLE_EQ(bot->cash(), 61000 + 20000 + 5000);
    EXPECT_EQ(other->quantity(), 0);

    // Two properties with the same key and different rents. The card takes 100 from both, so 200
    // becomes 100 and 150 becomes 50.
    Property* house = property("ДОМ 3/2", 50000, 45000, 0, 200);
    Property* house2 = property("ДОМ 3/2", 50000, 45000, 0, 150);
    EXPECT_EQ(decide("market", card({{"type", "brother"}, {"key", "ДОМ 3/2"}, {"cost", 100.0}})), "buy");
    EXPECT_EQ(house->moneyFlux(), 100);
    EXPECT_EQ(house2->moneyFlux(), 50) << "every matching property at once";
    EXPECT_EQ(house->quantity(), 1) << "the brother takes rent, not the house";
    EXPECT_THAT(table->logLines, Contains("Purple Bot lost rent to the brother"));

    // A card that applies at once is bought without a sale of the bot's own.
    EXPECT_EQ(decide("market", card({{"type", "startup"}, {"key", "ДОМ 3/2"}, {"cost", 1.0}})), "buy");
    // Answering "buy" here left the house alone although its key matches the card.
    EXPECT_EQ(house->quantity(), 1);
}

TEST_F(BotDecisionTest, FastTrackInvestmentsAndDreams) {
    bot->setFastTrack(true);
    // Exactly the price of the first investment, which is enough to buy; one dollar less is not.
    bot->setCash(100000);
    const zv::Record carWash = zv::Globals::get("fasttrack")["spaces"][0].asRecord();
    EXPECT_EQ(decide("deal", carWash), "buy");
    bot->setCash(99999);
    EXPECT_EQ(decide("deal", carWash), "pass") << "too dear";
    // Cash is restored so that the refusal below can come only from the investment being taken.
    bot->setCash(100000);
    // The board counts this investment as 1, while the data list above has it at index 0.
    session()->board()->PurchaseInvestment(1);
    EXPECT_EQ(decide("deal", carWash), "pass") << "already taken";

    // Both bots hold the Yacht (space 2); the active one lands on it.
    Board* board = session()->board();
    board->onUpdateBoard(player(0));
    board->onUpdateBoard(player(1));
    const zv::Record yacht = zv::Globals::get("dreams")[0].asRecord();
    EXPECT_EQ(decide("dream", yacht), "pass") << "even its own dream";
    // A side effect of passing: the multiplier of the other bot goes from 1 to 2, while the active
    // bot's own stays at 1.
    EXPECT_EQ(player(1)->dreamCostMultiplier(), 2) << "the other owner's price still goes up";
    EXPECT_EQ(player(0)->dreamCostMultiplier(), 1);
}

TEST_F(BotDecisionTest, FixedAnswers) {
    for (const char* k : {"baby", "investmentRollWin", "divorce", "lawsuit", "tax", "fasttrack", "skip", "startturn",
                          "startgame", "bankruptLoseCard"}) {
        EXPECT_EQ(decide(k), "buy") << k;
    }
    // These include a kind that does not exist, which gets "pass" like the others.
    for (const char* k : {"charity", "investmentRollLose", "bankrupt", "gameover", "dreamwin", "passivewin", "endcard",
                          "borrow", "payoff", "loan", "bankruptpay", "bankruptsell", "marketSellCard",
                          "bankruptCompleteCard", "bankruptHalveCard", "nonsense"}) {
        EXPECT_EQ(decide(k), "pass") << k;
    }
    // "baby" is answered with "buy" when there is a bot. Without one the answer falls back to
    // "pass" and the reason is logged.
    EXPECT_EQ(watch->request(MakeBotDecision::staticClass(), "baby", zv::Value(), zv::Value()).toString(), "pass");
    EXPECT_TRUE(logged("[MakeBotDecision] no bot to decide for baby"));
}

TEST_F(BotDecisionTest, TheStandInDialogPressesTheAnswerASecondAfterTheCard) {
    auto* dialog = zvApp::create<BotDialog>();
    session()->activePlayerIndex = 0;
    bot->setCash(10);
    // A deck of one card makes the draw certain.
    session()->decks()->doodadDeck = zv::List{zv::Value(1)};  // the shoes, 120, are drawn
    // The connector must not react to the messages of this test, or the turn would move on under
    // the dialog.
    connector->stopListening();
    zv::shout("ShowCard", "doodad", bot);
    // 990 ms is just short of the wait, and the 40 ms after it make 1,030, just past it.
    advance(990);
    EXPECT_TRUE(watch->seen.empty());
    advance(40);
    ASSERT_THAT(watch->seen, ElementsAre("CardClick:doodad:buyBtn"));
    // Raised to the cost, then paid where the card outcomes are in the build.
    const bool paid = zv::ClassRegistry::byQualifiedName("directors::ProcessCardClick") != nullptr;
    // From 10 the cash is raised to the cost of 120. If the class that settles card clicks is
    // registered, the 120 are then paid and 0 remains.
    EXPECT_DOUBLE_EQ(bot->cash(), paid ? 0 : 120);
    watch->seen.clear();
    advance(2000);

    // A share card: the buy leads to the share step, which buys 120.
    watch->seen.clear();
    // At 10,000 the deal space is answered with "pass", which leads to a big deal.
    bot->setCash(10000);
    zv::shout("ShowCard", "deal", bot);
    advance(1100);
    EXPECT_TRUE(watch->seen.empty()) << "the deal space first offers small or big";
    // The big deal is a card of its own with its own second of waiting, so its answer comes about
    // two seconds after the first card.
    advance(1000);
    EXPECT_FALSE(watch->seen.empty());
    EXPECT_THAT(dialog->decisions, Contains("deal=pass"));
    EXPECT_THAT(dialog->decisions, Contains("bigdeal=pass"));

    // A card hidden before its second is up is never answered.
    watch->seen.clear();
    zv::shout("ShowCard", "startturn", bot);
    // Hiding has to cancel the pending answer; otherwise the bot would press a button on a card
    // that is gone.
    zv::shout("HideCard");
    advance(2000);
    EXPECT_TRUE(watch->seen.empty());

    // Online, a device that is not the host leaves the bots alone.
    GameSession::onlineGameSession = true;
    zv::shout("ShowCard", "startturn", bot);
    advance(2000);
    EXPECT_TRUE(watch->seen.empty());
    // Shows that the silence before came from the host flag: the same card is now answered after
    // its second.
    GameSession::isGameHost = true;
    zv::shout("ShowCard", "startturn", bot);
    advance(1100);
    EXPECT_THAT(watch->seen, ElementsAre("CardClick:startturn:buyBtn"));
}

TEST_F(BotDecisionTest, SmallShareDealsBuy120Shares) {
    auto* dialog = zvApp::create<BotDialog>();
    // Without the wait the whole chain of cards fits into the 200 ms below.
    dialog->waitMS = 0;
    connector->stopListening();  // the turn ends here; nobody passes it on
    session()->activePlayerIndex = 0;
    // Below 10,000, so the deal space leads to a small deal.
    bot->setCash(5000);
    table->dice = {};
    // The stand-in draws the next small deal; put the 5-dollar share card on top.
    session()->decks()->smalldealDeck = zv::List{zv::Value(0)};
    zv::shout("ShowCard", "deal", bot);
    advance(200);
    // Each answer opens the next card: the small deal is chosen, the share card accepted, the
    // amount confirmed, and passing on the end card ends the turn.
    EXPECT_THAT(dialog->decisions, ElementsAre("deal=buy", "smalldeal=buy", "stockBuyCard=buy", "endcard=pass"));
    EXPECT_THAT(watch->seen, ElementsAre("BotInputAmount:120", "AttemptDealPurchase:120", "EndTurn"))
        << "the end card is answered a tick later";
    EXPECT_EQ(bot->StockAmount("ON2U"), 120);
    // 120 shares at 5 each cost 600.
    EXPECT_DOUBLE_EQ(bot->cash(), 5000 - 600);
}
