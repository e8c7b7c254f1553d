// The card dialog's frame: presses, the typed amounts, the banner, the updates sent into a card,
// the investment roll, the layout of its texts, and offscreen pictures of finished cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "app/Vocab.h"
#include "models/Player.h"
#include "platform/gpu2d/Display.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "widgets/game/AmountDialog.h"
#include "widgets/game/CardFacesForTests.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvLinkT.h"
#include "tarnelle/tools/zvSceneT.h"

namespace {
// A frame at 30 per second with a millisecond to spare, about 34.3 ms, so that advancing by it
// passes the frame.
constexpr double kTick = 1000.0 / 30 + 1;

zv::Record shareCard(const char* key = "ZLV", double cost = 5) {
    return zv::Record{{"title", "Zelvane Labs (ZLV)"}, {"copy1", "Shares of a maker of turtle robots."},
                      {"type", "stock"},   {"key", key},
                      {"cost", cost},      {"moneyflux", 0.0},
                      {"traderange", "Trading range: $5 to $40"}, {"queue", "false"}};
}
}  // namespace

// The presses and the enter count of the test faces are shared by the whole test program, so they
// are reset before each test. seat() gives the order the tests count on: the human at 0, the bot
// at 1 and a remote player at 2.
class CardWidgetTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        testfaces::presses().clear();
        testfaces::enters() = 0;
    }
    void seat() { party({"player", "bot", "remote"}); }
    void show(const std::string& kind, Player* p = nullptr, zv::Value target = zv::Value()) {
        // Without a player an empty value is sent, and the card goes on with the player it is
        // already bound to. Tests use this to move from card to card within one dialog.
        zv::shout(ZV_MSG("ShowCard"), kind, p ? zv::Value(static_cast<const zvObject*>(p)) : zv::Value(), target);
    }
    tnSceneNode* node(const std::string& id) { return card()->scene->node(id); }
    std::string words(const std::string& id) { return card()->text(id)->text(); }
    Player* human() { return player(0); }
    const CardFaces::Group faces{"test", testfaces::kRows};
};

// Runs without the fixture, so none of its test faces are registered and the faces of the build
// itself are examined first. Two groups with faulty rows are then added for the length of a block.
TEST(CardFacesTest, TheRegisteredFacesAreSoundAndWrongRowsAreNamed) {
    EXPECT_TRUE(CardFaces::problems().empty()) << ::testing::PrintToString(CardFaces::problems());
    EXPECT_EQ(CardFaces::states().size(), CardFaces::kStateCount);
    EXPECT_NE(CardFaces::face("endCard"), nullptr);
    // state() points into the array of states, so the distance from its start is the place that
    // faceAt() takes.
    const size_t endCard = static_cast<size_t>(CardFaces::state("endCard") - CardFaces::states().data());
    const CardFace* shipped = CardFaces::faceAt(endCard);
    EXPECT_EQ(shipped, CardFaces::face("endCard"));
    const auto missing = CardFaces::missing();
    // At least one state has to have a face; the loop then checks that the names reported as
    // missing really find none.
    EXPECT_LT(missing.size(), CardFaces::kStateCount);
    for (const std::string& m : missing) EXPECT_EQ(CardFaces::face(m), nullptr) << m << " has a face";
    // The row arrays are declared outside the block so that they outlive the groups made from
    // them; face() hands out pointers straight into these rows.
    const CardFaces::Row twice[] = {{"endCard", {&testfaces::plain, nullptr, nullptr}}};
    const CardFaces::Row wrong[] = {{"noSuchCard", {&testfaces::plain, nullptr, nullptr}},
                                    {"marketCard", {&testfaces::plain, nullptr, &testfaces::record}},
                                    {"babyCard", {nullptr, nullptr, nullptr}}};
    {
        const CardFaces::Group a("a", twice);
        const CardFaces::Group b("b", wrong);
        EXPECT_EQ(CardFaces::face("endCard"), &twice[0].face) << "the group registered last stands in";
        EXPECT_EQ(CardFaces::faceAt(endCard), &twice[0].face) << "by place as by name";
        const std::vector<std::string> p = CardFaces::problems();
        const std::vector<std::string> want = {"a: endCard is registered twice", "b: noSuchCard is no card state",
                                               "b: marketCard sends CardClick for every press and takes no press branch",
                                               "b: babyCard has no entry"};
        // The wanted messages are searched for one by one, so the order in which problems are
        // reported does not matter.
        for (const std::string& w : want)
            EXPECT_NE(std::find(p.begin(), p.end(), w), p.end()) << w << " in " << ::testing::PrintToString(p);
        // Beyond those, only the test's rows over states that have a face of their own in this build.
        for (const std::string& q : p) {
            if (std::find(want.begin(), want.end(), q) == want.end()) {
                EXPECT_TRUE(q == "b: babyCard is registered twice" || q == "b: marketCard is registered twice") << q;
            }
        }
    }
    EXPECT_TRUE(CardFaces::problems().empty()) << "a group goes with its scope";
    EXPECT_EQ(CardFaces::faceAt(endCard), shipped) << "and its faces with it";
}

// Covers both ways out of the end card: repay leads on to the payoff card, and the pass button
// ends the turn. Each accepted press plays one click, which gives the count of two at the end.
TEST_F(CardWidgetTest, TheEndCardIsShownAndItsButtonEndsTheTurn) {
    seat();
    show("endcard", human());
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(state(), "endCard");
    EXPECT_EQ(card()->displayedType, "endcard");
    EXPECT_TRUE(card()->pressable("passBtn"));
    EXPECT_FALSE(card()->pressable("buyBtn"));
    EXPECT_FALSE(card()->pressable("sellBtn"));
    EXPECT_TRUE(card()->pressable("repay"));
    EXPECT_TRUE(card()->pressable("borrow"));
    EXPECT_EQ(words("passText"), Vocab::copy("endCard", "button"));
    EXPECT_EQ(words("cardInformation"), Vocab::copy("endCard", "copy1"));
    EXPECT_EQ(card()->icon()->currentAnimation(), "endturn");
    ASSERT_TRUE(clickNode("repay"));
    EXPECT_TRUE(rec->saw("ShowCard payoff"));
    EXPECT_FALSE(card()->pressable("repay")) << "leaving the end card takes its bank buttons away";
    // The payoff card has replaced the end card, so it is shown again to get its pass button back;
    // no player is named because the dialog is still the human's.
    show("endcard");
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_TRUE(rec->saw("EndTurn"));
    EXPECT_EQ(rec->count("PlaySound click"), 2u);
}

TEST_F(CardWidgetTest, AHumanCannotPressAHiddenOrDetachedButtonABotCan) {
    seat();
    show("endcard", human());
    CardWidget* w = card();
    rec->clear();
    EXPECT_FALSE(w->buttonPressed("buyBtn")) << "detached";
    // The rectangle that takes presses for a button has the button's name with an i in front, so
    // hiding ipassBtn closes passBtn. Each part hidden here is shown again before the next check,
    // so every refusal has a single cause.
    node("ipassBtn")->setVisible(false);
    EXPECT_FALSE(w->buttonPressed("passBtn")) << "invisible";
    node("ipassBtn")->setVisible(true);
    node("itransform")->setVisible(false);
    EXPECT_FALSE(w->buttonPressed("passBtn")) << "invisible above it";
    node("itransform")->setVisible(true);
    EXPECT_FALSE(w->buttonPressed("nothing")) << "no such rectangle";
    EXPECT_TRUE(rec->seen.empty()) << "a refused press makes no sound";
    w->onSetCardClickable(false);
    // The result is not checked because the pointer may still find the rectangle; what counts is
    // that no EndTurn follows.
    clickNode("passBtn");
    EXPECT_FALSE(rec->saw("EndTurn")) << "an unclickable card takes no click";
    w->onSetCardClickable(true);
    EXPECT_TRUE(clickNode("passBtn"));
    EXPECT_TRUE(rec->saw("EndTurn"));

    zv::shout(ZV_MSG("HideCard"));
    show("skip", player(1));
    rec->clear();
    // The same button was refused to the human above. Bot decisions go through buttonPressed
    // without regard to what is on screen, so a visibility check added for all players would stop
    // the bots.
    EXPECT_TRUE(card()->buttonPressed("buyBtn")) << "a bot presses what is not shown";
    EXPECT_TRUE(rec->saw("CardClick skip buyBtn"));
    EXPECT_TRUE(rec->saw("PlaySound click"));
}

TEST_F(CardWidgetTest, AStateWithoutAFaceShowsTheFrameWithItsTitleAndLogsIt) {
    // Every state of the game has its face; a group registered over two of them with faces that
    // enter and answer nothing stands for a state whose face is not built.
    struct Faceless {
        const char* kind;
        const char* state;
    };
    // The two states differ in how they treat presses: the first is shown for its frame and title,
    // the second is one whose presses belong to its own face and do not become a CardClick.
    static const Faceless kPlain = {"bankrupt", "bankruptCard"};
    static const Faceless kOwn = {"bankruptLoseCard", "bankruptLoseCard"};
    const CardFaces::Row blank[] = {{kPlain.state, {nullptr, nullptr, nullptr}}, {kOwn.state, {nullptr, nullptr, nullptr}}};
    // The group registered last stands in for the shipped faces, so these empty rows hide them
    // until the test ends.
    const CardFaces::Group faceless("faceless", blank);
    const Faceless* plain = &kPlain;
    const Faceless* own = &kOwn;
    seat();
    logLines.clear();
    show(plain->kind, human());
    ASSERT_EQ(state(), plain->state);
    const std::string title = testfaces::text(card()->cardData, "title");
    // A card without a title in its data shows its kind in the title's place, so the expected text
    // depends on the data the card was shown with.
    EXPECT_EQ(words("cardTitle"), title.empty() ? card()->displayedType : title);
    EXPECT_TRUE(logged(std::string("the face of ") + plain->state + " is not built yet"));
    for (const char* b : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(card()->pressable(b)) << b;
    rec->clear();
    EXPECT_FALSE(card()->buttonPressed("upbtn"));
    zv::shout(ZV_MSG("HideCard"));
    show(own->kind, player(1));  // an "own" state: a bot's press reaches no branch yet
    ASSERT_EQ(state(), own->state);
    rec->clear();
    card()->buttonPressed("buyBtn");
    EXPECT_FALSE(rec->saw(std::string("CardClick ") + card()->displayedType + " buyBtn"));
    EXPECT_TRUE(logged("answers no press yet"));
}

TEST_F(CardWidgetTest, ADefaultStateAnswersEveryAcceptedPressWithCardClick) {
    seat();
    show("market", human(), zv::Value(zv::Record{{"title", "Buyer"}, {"type", "sell"}, {"key", "PLEX"}}));
    ASSERT_EQ(state(), "marketCard");
    rec->clear();
    ASSERT_TRUE(clickNode("passBtn"));
    // Counted rather than merely looked for, so a press that is answered twice fails too.
    EXPECT_EQ(rec->count("CardClick market passBtn"), 1u);
}

// The stock card handles its presses in its own face, which the test face records in the order
// they come. The count card then shows the stepper working on the field and the price line
// together.
TEST_F(CardWidgetTest, AFaceOfItsOwnGetsThePressesAndTheStepperSteps) {
    seat();
    show("smalldeal", human(), zv::Value(shareCard()));
    ASSERT_EQ(state(), "stockCard");
    EXPECT_EQ(words("buyText"), Vocab::copy("buy"));
    ASSERT_TRUE(clickNode("sellBtn"));
    ASSERT_TRUE(clickNode("buyBtn"));
    const std::vector<std::string> want{"sellBtn", "buyBtn"};
    EXPECT_EQ(testfaces::presses(), want);
    show("stockBuyCard");
    ASSERT_TRUE(clickNode("upbtn"));
    ASSERT_TRUE(clickNode("upbtn"));
    // The count starts at 1, so two steps up make 3, and 3 shares at $5 make the $15 of the price
    // line.
    EXPECT_EQ(card()->amountText("buySharesAmount"), "3");
    EXPECT_EQ(words("stockCostAmount"), "$15");
    // Going back with the card's own data leaves the count card through its exit, within the same
    // dialog.
    show("smalldeal", nullptr, zv::Value(card()->cardData));
    EXPECT_FALSE(card()->pressable("upbtn")) << "the count card's exit takes the stepper away";
}

class CardTouchTest : public TableFixture {
protected:
    void SetUp() override {
        start(false, 1024, 768, true);
        party({"player", "bot"});
    }
};

TEST_F(CardTouchTest, OnATouchDeviceAButtonActsWhenThePrimaryTouchBegins) {
    zv::shout(ZV_MSG("ShowCard"), "endcard", player(0));
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(stageRect(card()->scene->node("ipassBtn"), x, y, w, h));
    // Handed straight to the card as a touch that is not the primary one. The tap further down
    // lands in the middle of the same rectangle, so the two differ in the kind of touch and not in
    // the place.
    card()->onTouchBegin(card()->scene->node("ipassBtn"), zv::Value(zv::Record{{"isPrimaryTouchPoint", false}}));
    EXPECT_FALSE(rec->saw("EndTurn")) << "a second finger does nothing";
    EXPECT_TRUE(card()->useNativeDialog) << "touch devices take amounts in the amount dialog";
    tapAt(x + w / 2, y + h / 2);
    EXPECT_TRUE(rec->saw("EndTurn"));
}

// ---- typed amounts

TEST_F(CardWidgetTest, TypedAmountsAreCorrectedInTheFieldByTheRulesOfTheCard) {
    seat();
    Player* p = human();
    zv::shout(ZV_MSG("AttemptDealPurchase"), shareCard(), 5);  // the player holds 5 ZLV
    ASSERT_EQ(p->StockAmount("ZLV"), 5);
    struct Case {
        const char* kind;
        const char* state;
        double loan, cash;
        const char* typed;
        const char* shown;   // the field after the change
        int bad;             // "bad" sounds
        const char* price;   // the price line, where the card has one
    };
    // With a loan of 3000 and 1500 in cash, a typed 5 is cut to 3 by the loan and then to 1 by the
    // cash, one bad sound for each cut. With 5000 in cash the loan alone limits it, giving 3 and
    // one sound. A typed 0 is raised to 1 silently, and an empty field is left empty so that
    // typing can go on.
    const Case cases[] = {
        {"stockBuyCard", "stockBuyCard", 0, 0, "0", "1", 0, "$5"},
        {"stockBuyCard", "stockBuyCard", 0, 0, "150", "150", 0, "$750"},
        {"stockBuyCard", "stockBuyCard", 0, 0, "", "", 0, "$0"},
        {"stockSellCard", "stockSellCard", 0, 0, "9", "5", 1, "$25"},
        {"stockSellCard", "stockSellCard", 0, 0, "3", "3", 0, "$15"},
        {"stockSellCard", "stockSellCard", 0, 0, "0", "1", 0, "$5"},
        {"payoff", "payoffLoanCard", 3000, 1500, "5", "1", 2, nullptr},
        {"payoff", "payoffLoanCard", 3000, 5000, "5", "3", 1, nullptr},
        {"payoff", "payoffLoanCard", 8000, 5000, "2", "2", 0, nullptr},
        {"bankruptpay", "bankruptPayCard", 3000, 1500, "0", "1", 0, nullptr},
        {"borrow", "borrowCard", 0, 0, "0", "1", 0, nullptr},
        {"borrow", "borrowCard", 0, 0, "25", "25", 0, nullptr},
        {"borrow", "borrowCard", 0, 0, "", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " typed \"" + c.typed + "\"");
        p->setLoan(c.loan);
        p->setCash(c.cash);
        // True for kinds that begin with stock: these have the share field and need a deal on the
        // card, while the others use the loan field.
        const bool shares = std::string(c.kind).rfind("stock", 0) == 0;
        // The loan and cash are set first and the end card binds their player. The share cards
        // take key and cost from the deal shown next, so this order has to stay.
        show("endcard", p);
        if (shares) show("smalldeal", nullptr, zv::Value(shareCard()));
        show(c.kind);
        ASSERT_EQ(state(), c.state);
        const char* id = shares ? "buySharesAmount" : "borrowAmount";
        // Emptied after the cards are shown, so the sounds counted below come from the typing
        // alone.
        rec->clear();
        retype(node(id), c.typed);
        // An empty text types nothing by itself, so the old content is removed with a key press,
        // which also makes the field report its change.
        if (std::string(c.typed).empty()) key(8);  // an emptied field
        EXPECT_EQ(card()->amountText(id), c.shown);
        EXPECT_EQ(rec->count("PlaySound bad"), static_cast<size_t>(c.bad));
        if (c.price) {
            EXPECT_EQ(words("stockCostAmount"), c.price);
        }
        // Closing the dialog keeps a typed amount from one case out of the next.
        zv::shout(ZV_MSG("HideCard"));
    }
}

// The letter in 12a345 is dropped and the digits 12345 are cut after the fourth, which leaves
// 1234. The zeros beside the field are a field of their own that cannot be edited, so 1234 stands
// for 1,234,000.
TEST_F(CardWidgetTest, TheTypedFieldsTakeDigitsOnlyUpToTheirLength) {
    seat();
    show("endcard", human());
    show("borrow");
    retype(node("borrowAmount"), "12a345");
    EXPECT_EQ(card()->amountText("borrowAmount"), "1234");
    EXPECT_FALSE(static_cast<tnNativeTextNode*>(node("borrowAmountZeros"))->field()->editable);
    EXPECT_EQ(card()->amountText("borrowAmountZeros"), "000");
}

TEST_F(CardWidgetTest, TheBotsShareCountIsWrittenAsItComes) {
    seat();
    show("smalldeal", player(1), zv::Value(shareCard()));
    show("stockBuyCard");
    // The bot's amount arrives as one message and not as typed keys, and the field must hold the
    // whole number.
    zv::shout(ZV_MSG("BotInputAmount"), 120);
    EXPECT_EQ(card()->amountText("buySharesAmount"), "120");
}

// ---- banner, updates, roll results, layout

TEST_F(CardWidgetTest, TheSharedOpportunityBannerTakesTheLocalPlayersColourOverAnotherPlayersCard) {
    party({"remote", "player"});  // the watcher is the second seat, green
    zv::shout(ZV_MSG("ShowSpectateCard"), "market", 3);
    CardWidget* w = card();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(node("queueTop")->visible());
    zv::shout(ZV_MSG("ShowQueueCardMessage"));
    EXPECT_TRUE(node("queueTop")->visible());
    EXPECT_TRUE(node("queueTopText")->visible());
    EXPECT_TRUE(node("queueText")->visible());
    EXPECT_EQ(w->sprite("queueTop")->image()->color, 0xA8B240u);
    EXPECT_EQ(w->sprite("cardDropDown")->image()->color, 0xA8B240u);
    EXPECT_NEAR(node("cardDropDown")->alpha(), 0.9, 1e-6);
    for (const char* b : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(w->pressable(b)) << "the buttons stay removed";
    zv::shout(ZV_MSG("ShowQueueTop"));
    EXPECT_EQ(w->sprite("queueTop")->image()->color, player(0)->color());
    zv::shout(ZV_MSG("HideQueueTop"));
    EXPECT_FALSE(node("queueTop")->visible());
    EXPECT_FALSE(node("queueTopText")->visible());
    EXPECT_TRUE(node("queueText")->visible()) << "the line is not the banner's";
}

// An update is accepted depending on the state the card is in, so each message is sent once where
// it must be ignored and once where it must work. The checks follow one dialog through its states,
// and their order matters.
TEST_F(CardWidgetTest, UpdatesReachOnlyTheCardsTheyAreFor) {
    seat();
    const zv::Record sale{{"title", "Buyer"}, {"type", "sell"}, {"key", "PLEX"}, {"cost", 45000.0}};
    show("market", human(), zv::Value(sale));
    const zv::Record row{{"title", "Duplex"}};
    rec->clear();
    zv::shout(ZV_MSG("ReturnToMarketCard"));
    EXPECT_FALSE(rec->saw("ShowCard market")) << "only from the sale card";
    // A bankruptcy pick sent to a market card has to be ignored; the same message is accepted
    // further down, once the bankruptcy card is showing.
    zv::shout(ZV_MSG("UpdateBankruptSellCard"), row);
    EXPECT_FALSE(rec->saw("ShowCard bankruptsell"));
    zv::shout(ZV_MSG("UpdateMarketCard"), row);
    EXPECT_EQ(state(), "marketSellCard");
    EXPECT_TRUE(card()->statementSelectionData.sameAs(row));
    const zv::Record other{{"title", "4-plex"}};
    zv::shout(ZV_MSG("UpdateMarketCard"), other);
    EXPECT_EQ(state(), "marketSellCard");
    EXPECT_TRUE(card()->statementSelectionData.sameAs(other));
    // The first pick enters the sale card from the market card. The second comes while the sale
    // card is already showing and must still show it anew, or the card would keep the details of
    // the row picked before.
    EXPECT_EQ(rec->count("ShowCard marketSellCard"), 2u) << "a second pick builds the sale card again";
    rec->clear();
    zv::shout(ZV_MSG("ReturnToMarketCard"));
    EXPECT_EQ(state(), "marketCard");
    // The sale has to survive the detour through the sale card; the draw count proves that going
    // back did not ask for a new card.
    EXPECT_TRUE(card()->cardData.sameAs(sale)) << "the same card, no new draw";
    EXPECT_EQ(rec->draws, 0);

    // The bankruptcy card as a plain face: the game's own goes on to other cards by the figures.
    const CardFaces::Row bankrupt[] = {{"bankruptCard", {&testfaces::plain, nullptr, nullptr}}};
    const CardFaces::Group plainBankrupt("test bankrupt", bankrupt);
    show("bankrupt");
    zv::shout(ZV_MSG("UpdateBankruptSellCard"), row);
    EXPECT_EQ(state(), "bankruptSellCard");
    zv::shout(ZV_MSG("UpdateMarketCard"), row);
    EXPECT_EQ(state(), "bankruptSellCard") << "a market pick does not reach a bankruptcy card";
    zv::shout(ZV_MSG("UpdateDreamCard"), "african_photo_safari", "Safari", "See the big five.");
    // The icon is chosen by the name of an animation, so a name the sprite does not hold has to
    // leave the current picture in place.
    EXPECT_EQ(card()->icon()->currentAnimation(), "african_photo_safari");
    EXPECT_EQ(words("cardDescription"), "Safari: See the big five.");
    zv::shout(ZV_MSG("UpdateDreamCard"), "no_such_icon", "Safari", "Again.");
    EXPECT_EQ(card()->icon()->currentAnimation(), "african_photo_safari") << "an icon it does not hold changes nothing";
}

// Rolls are compared with a minimum of 5, so the cases sit right at the limit: 5 wins and 4 loses.
// A stock investment pays its reward once, the others pay a monthly sum, and a lost roll shows 0
// in the same wording.
TEST_F(CardWidgetTest, AnInvestmentRollAtItsMinimumWinsAndBelowLoses) {
    seat();
    struct Case {
        int roll;
        const char* stock;
        bool wins;
        std::string information;
    };
    const std::string earn = Vocab::copy("investmentRollCard", "copy2");
    const std::string month = Vocab::copy("investmentRollCard", "copy3");
    const Case cases[] = {
        {5, "false", true, earn + "3,000 " + month},
        {6, "true", true, earn + "25,000"},
        {4, "false", false, earn + "0 " + month},
        {1, "true", false, earn + "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        show("investmentRollCard", human());
        // The data is replaced after the card is shown, so the roll is judged by these figures and
        // not by those of a drawn card.
        card()->cardData = zv::Record{{"rollmin", 5}, {"stock", c.stock}, {"reward", 25000.0}, {"moneyflux", 3000.0}};
        rec->clear();
        zv::shout(ZV_MSG("ChanceRollResults"), c.roll);
        EXPECT_EQ(words("cardDescription"), Vocab::copy("investmentRollCard", "copy1") + std::to_string(c.roll));
        EXPECT_EQ(words("cardInformation"), c.information);
        EXPECT_EQ(card()->pressable("buyBtn"), c.wins);
        EXPECT_EQ(card()->pressable("passBtn"), !c.wins);
        EXPECT_EQ(words(c.wins ? "buyText" : "passText"), Vocab::copy("ok"));
        EXPECT_TRUE(logged(std::to_string(c.roll) + " --------------- result 5"));
        // This stops at about 466 ms, one tick short of the half second. The two ticks after it
        // reach about 534 ms, so the statement has to open in between.
        advance(500 - kTick);
        EXPECT_FALSE(rec->saw("ShowSheet"));
        advance(2 * kTick);
        EXPECT_TRUE(rec->saw("ShowSheet")) << "the statement opens half a second later";
        // Ends this card's life so that the next case starts with its buttons and texts as on a
        // new card.
        zv::shout(ZV_MSG("HideCard"));
    }
}

// The title stands 15 units below the icon, the description 10 below the title and the information
// 10 below the description, with that last gap dropped when the description is empty. The checks
// work from the measured heights, so they hold for whatever font is in use.
TEST_F(CardWidgetTest, TheTextsStandUnderTheIconAndUnderEachOther) {
    seat();
    show("endcard", human());
    CardWidget* w = card();
    tnGpuTextNode* title = w->text("cardTitle");
    tnGpuTextNode* desc = w->text("cardDescription");
    tnGpuTextNode* info = w->text("cardInformation");
    ASSERT_GT(node("cardSymbol")->height(), 0) << "the icon shows a frame";
    const double iconBottom = node("cardSymbol")->y() + node("cardSymbol")->height();
    EXPECT_DOUBLE_EQ(title->y(), iconBottom + 15);
    EXPECT_DOUBLE_EQ(desc->y(), title->y() + title->textHeight() + 10);
    EXPECT_EQ(desc->text(), "");
    EXPECT_DOUBLE_EQ(info->y(), desc->y() + desc->textHeight()) << "an empty description: 10 units higher";
    const double infoBefore = info->y();
    // New texts do not move anything by themselves here; optimizeLayout() places the nodes, so it
    // has to follow the setters.
    w->setTitle("A title long enough to take a second line on the card, and a third one too");
    w->setDescription("Something to read.");
    w->optimizeLayout();
    EXPECT_GT(title->textHeight(), 40);
    EXPECT_GT(info->y(), infoBefore + title->textHeight() / 2) << "a long title pushes the others down";
    EXPECT_DOUBLE_EQ(info->y(), desc->y() + desc->textHeight() + 10);

    // The layout follows every change of what shapes the texts, each laid out before with the
    // long title and then changed.
    const std::string longTitle = title->text();
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Each change touches something a text height or the icon's bottom depends on. A height
    // remembered from before the change would leave the nodes below in their old places.
    const Change changes[] = {
        {"a shorter title", [&] { w->setTitle("Short"); }},
        {"a narrower title field", [&] { title->field()->fieldWidth *= 0.6f; }},
        {"a bigger title font", [&] { title->field()->fontSize += 6; }},
        {"the title aligned left", [&] { title->field()->hAlign = "left"; }},
        {"a description on three lines", [&] { w->setDescription("One\nTwo\nThree"); }},
        {"more titles laid out than the heights are kept for",
         [&] {
             // Lays out 1500 different titles to go past the number of heights that are kept. The
             // short title set afterwards is laid out by the common call below, and must come out
             // right whatever was dropped meanwhile.
             for (int i = 0; i < 1500; ++i) {
                 w->setTitle("Title " + std::to_string(i));
                 w->optimizeLayout();
             }
             w->setTitle("Short");
         }},
        {"another icon frame", [&] { w->showIcon("bankrupt"); }},
        {"the icon at half its size", [&] { node("cardSymbol")->setScale(0.5); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // The width, size and alignment are saved here and put back at the end of the round. The
        // icon is not put back, so the last case halves the frame chosen by the case before it.
        const float width = title->field()->fieldWidth, size = title->field()->fontSize;
        const std::string align = title->field()->hAlign;
        w->setTitle(longTitle);
        w->setDescription("Something to read.");
        w->optimizeLayout();
        const double iconBefore = node("cardSymbol")->height();
        c.apply();
        w->optimizeLayout();
        // Matches the last case alone, because the other icon case begins with another word. It
        // makes sure that the icon really shrank, so the positions below are tested against a new
        // height.
        if (std::string_view(c.name).starts_with("the icon")) {
            EXPECT_LT(node("cardSymbol")->height(), iconBefore);
        }
        EXPECT_DOUBLE_EQ(title->y(), node("cardSymbol")->y() + node("cardSymbol")->height() + 15);
        EXPECT_DOUBLE_EQ(desc->y(), title->y() + title->textHeight() + 10);
        EXPECT_DOUBLE_EQ(info->y(), desc->y() + desc->textHeight() + 10);
        title->field()->fieldWidth = width;
        title->field()->fontSize = size;
        title->field()->hAlign = align;
    }

    // Two titles of one length that differ in a single byte, a space or a line break, away from
    // their ends and middle: each is laid out as it reads.
    const std::string oneLine = "Pay the bank back its loan now";
    std::string broken = oneLine;
    ASSERT_EQ(broken[21], ' ');
    broken[21] = '\n';
    w->setTitle(oneLine);
    w->optimizeLayout();
    const double oneHeight = title->textHeight();
    EXPECT_DOUBLE_EQ(desc->y(), title->y() + oneHeight + 10);
    w->setTitle(broken);
    w->optimizeLayout();
    // Without a taller title the check below could pass on the old position, so the extra line is
    // made a condition.
    ASSERT_GT(title->textHeight(), oneHeight) << "the break adds a line";
    EXPECT_DOUBLE_EQ(desc->y(), title->y() + title->textHeight() + 10);
}

// Closes a bot's card while its decision is pending, then opens another kind of card and looks for
// fields left over from the first life.
TEST_F(CardWidgetTest, AFreshDialogStartsWithNoKindAndGoesWithItsPendingCalls) {
    seat();
    show("skip", player(1));
    CardWidget* first = card();
    // The one pending call is the bot's delayed decision, which has to go when the dialog is
    // hidden.
    EXPECT_EQ(first->action()->pending(), 1u);
    zv::shout(ZV_MSG("HideCard"));
    EXPECT_EQ(card(), nullptr);
    zv::shout(ZV_MSG("ShowQueueTop"));  // nobody listens while no dialog is alive
    show("lottery", human());
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->displayedType, "") << "emptied when shown";
    EXPECT_FALSE(card()->spectate);
    EXPECT_EQ(card()->loan, 0);
    EXPECT_EQ(card()->lastCard, "");
}

// The card must find its player through the link each time it is asked. A player pointer
// remembered on the side would be wrong after each of the steps below.
TEST_F(CardWidgetTest, TheBoundPlayerFollowsItsLinkWhenItIsRemovedRelinkedOrGone) {
    seat();
    show("endcard", human());
    CardWidget* w = card();
    ASSERT_EQ(w->player(), human());
    EXPECT_TRUE(w->acting());
    w->link->remove("player");
    EXPECT_EQ(w->player(), nullptr) << "the link undone";
    EXPECT_FALSE(w->acting());
    // The link is made directly and no ShowCard is sent, so the card gets no message that its
    // player has changed.
    w->link->add(player(1), "player");
    EXPECT_EQ(w->player(), player(1)) << "a link made another way";
    EXPECT_TRUE(w->botPlayer());
    w->link->remove("player");
    auto* gone = zv::create<Player>();
    show("endcard", gone);
    // The dialog was not hidden in between, so the same one goes on with the new player.
    ASSERT_EQ(card(), w);
    EXPECT_EQ(w->player(), gone);
    // The player goes while the card bound to it is still showing; afterwards the card must answer
    // with null and not with the old address.
    gone->release();
    EXPECT_EQ(w->player(), nullptr) << "a released player leaves no card bound to it";
    zv::shout(ZV_MSG("HideCard"));
    show("skip", player(1));
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->player(), player(1)) << "a new life binds the player it is shown for";
}

// ---- pictures

class CardPictureTest : public TableFixture {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the pixel reads below always have
        // a context to draw in. The reason given by the runtime goes into the message.
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        testfaces::presses().clear();
        // The game's background under the table, as the shell shows it for the whole run.
        rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
    }
    /// The colour drawn a little inside the left end of an option button's place.
    uint32_t buttonColour(const char* id) {
        // Measures the button's input rectangle, which can be found even when the button itself is
        // not shown; this lets a test read the tray where a button is missing.
        float x = 0, y = 0, w = 0, h = 0;
        EXPECT_TRUE(stageRect(card()->scene->node(std::string("i") + id), x, y, w, h)) << id;
        return pixel(static_cast<int>(x + 12), static_cast<int>(y + h / 2));
    }
    // Splits the colour into red, green and blue bytes and wants all three bright. 0xF0E8D0 gives
    // 240, 232 and 208 and passes, while the green 0xA8B240 fails with a red of 168.
    static bool paper(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 180; }
    // A shift of 16 takes red, 8 green and 0 blue.
    static int channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }
    const CardFaces::Group faces{"test", testfaces::kRows};
};

TEST_F(CardPictureTest, ACardWithThreeButtons) {
    party({"player", "bot"});
    zv::shout(ZV_MSG("ShowCard"), "smalldeal", player(0), shareCard());
    ASSERT_EQ(state(), "stockCard");
    // The screenshot comes before the colour checks because those read drawn pixels. Its result is
    // added to the failure messages so that the picture can be found.
    const std::string shot = screenshot("card_three_buttons");
    for (const char* b : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_TRUE(paper(buttonColour(b))) << b << " " << shot;
    ASSERT_TRUE(clickNode("sellBtn"));
    EXPECT_EQ(testfaces::presses(), std::vector<std::string>{"sellBtn"});
}

TEST_F(CardPictureTest, ACardWithOneButton) {
    party({"player", "bot"});
    zv::shout(ZV_MSG("ShowCard"), "endcard", player(0));
    const std::string shot = screenshot("card_one_button");
    EXPECT_TRUE(paper(buttonColour("passBtn"))) << shot;
    for (const char* b : {"buyBtn", "sellBtn"}) {
        const uint32_t c = buttonColour(b);
        EXPECT_FALSE(paper(c)) << b << ": the tray shows where the button was";
        // Purple has more red than green, which tells the tinted tray from the paper of a button
        // and from the green tray of another seat.
        EXPECT_GT(channel(c, 16), channel(c, 8)) << b << ": the tray in the player's purple";
    }
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_TRUE(rec->saw("EndTurn"));
}

TEST_F(CardPictureTest, ACardWithTheStepper) {
    party({"player", "bot"});
    zv::shout(ZV_MSG("ShowCard"), "smalldeal", player(0), shareCard());
    ASSERT_TRUE(clickNode("buyBtn"));
    zv::shout(ZV_MSG("ShowCard"), "stockBuyCard");
    ASSERT_TRUE(clickNode("upbtn"));
    ASSERT_TRUE(clickNode("upbtn"));
    EXPECT_EQ(card()->amountText("buySharesAmount"), "3");
    const std::string shot = screenshot("card_stepper");
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(stageRect(card()->scene->node("iupbtn"), x, y, w, h));
    // Brass is told by red standing at least 61 above blue, a wide margin that plain paper or grey
    // does not reach.
    const uint32_t brass = pixel(static_cast<int>(x + w / 2 - 14), static_cast<int>(y + h / 2));
    EXPECT_GT(channel(brass, 16), channel(brass, 0) + 60) << "the stepper's brass " << shot;
    ASSERT_TRUE(stageRect(card()->scene->node("buySharesAmount"), x, y, w, h));
    int ink = 0;
    // Counts the dark pixels in the field, those with a red below 90. More than 20 of them mean
    // that digits are drawn; which digits they are is checked through the text above.
    for (int px = static_cast<int>(x); px < x + w; ++px)
        for (int py = static_cast<int>(y); py < y + h; ++py) ink += channel(pixel(px, py), 16) < 90;
    EXPECT_GT(ink, 20) << "the count is drawn in its box";
}

TEST_F(CardPictureTest, ACardOnAWatchingDevice) {
    party({"remote", "player"});  // the watcher is the second seat, green
    zv::shout(ZV_MSG("ShowSpectateCard"), "market", 3);
    ASSERT_EQ(state(), "marketCard");
    // A frame is drawn before the banner message so that the clear tray is seen first; the same
    // place is read again once the message has tinted it.
    drawFrame();
    EXPECT_FALSE(paper(buttonColour("passBtn"))) << "no buttons, and the tray is clear";
    zv::shout(ZV_MSG("ShowQueueCardMessage"));
    const std::string shot = screenshot("card_watching");
    const uint32_t tray = buttonColour("passBtn");
    // The watcher's green 0xA8B240 has 178 of green and 64 of blue, 114 apart, so a margin of 40
    // leaves room for blending with what lies behind.
    EXPECT_GT(channel(tray, 8), channel(tray, 0) + 40) << "the tray in the watcher's green " << shot;
    const tnSceneNode* corner = card()->scene->node("transform");
    // The point is taken from the corner of the card's root node, 40 units in and 8 down, where
    // the banner lies.
    const uint32_t banner = pixel(static_cast<int>(corner->x() + 40), static_cast<int>(corner->y() + 8));
    EXPECT_GT(channel(banner, 8), channel(banner, 0) + 40) << "the banner above the card " << shot;
    EXPECT_FALSE(clickNode("passBtn"));
    EXPECT_FALSE(clickNode("buyBtn"));
}

TEST_F(CardPictureTest, TheAmountDialogOverTheTable) {
    // Has to come before the first card, because the dialog builds its nodes for the amount entry
    // chosen at that time.
    CardWidget::setAmountDialogSupport(1);
    party({"player", "bot"});
    zv::shout(ZV_MSG("ShowCard"), "endcard", player(0));
    ASSERT_TRUE(clickNode("borrow"));
    ASSERT_EQ(state(), "borrowCard");
    ASSERT_TRUE(clickOn(card()->scene->node("borrowMobileButton")));
    ASSERT_NE(card()->dialog(), nullptr);
    type("5");
    const std::string shot = screenshot("amount_dialog");
    const uint32_t dimmed = pixel(100, 100);
    // The chosen point near the corner lies outside the panel, and a green below 122 shows that
    // the table there is darkened.
    EXPECT_LT(channel(dimmed, 8), 0x7A) << "the table under the dialog is dimmed " << shot;
    const int cx = static_cast<int>(card()->dialog()->left() + AmountDialog::kWidth / 2);
    // Halfway across the panel and 20 units below its top edge, a point expected to show the
    // panel's own paper.
    const int cy = static_cast<int>(card()->dialog()->top() + 20);
    EXPECT_TRUE(paper(pixel(cx, cy))) << "the panel is the card's paper";
}
