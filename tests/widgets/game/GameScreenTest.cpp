// The game screen's routing of cards into the card dialog, through the bus on the manual clock.
#include <gtest/gtest.h>

#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvScreenT.h"

namespace {
// Only the address matters: it is the third argument of zv::Globals::set where a test puts its own
// deck in place of the game's. The value 0 is not read.
const int kTestData = 0;
/// Delayed calls run on the frame clock's ticks: within one tick of their time.
constexpr double kTick = 1000.0 / 30 + 1;

/// How often the faces standing in for a test were entered, left and pressed.
struct Counts {
    int enters = 0, exits = 0;
    std::vector<std::string> presses;
};
// The handlers below get only the card and a button id, so they write to this one shared object.
// It outlives a test, which is why SetUp resets it.
Counts counts;
void countEnter(CardWidget&) { ++counts.enters; }
void countExit(CardWidget&) { ++counts.exits; }
void countPress(CardWidget&, const std::string& b) { counts.presses.push_back(b); }
}  // namespace

// Each test sends bus messages as the game does, then reads the outcome from the dialog (card(),
// state()), from the recorded messages in rec and from logLines. Time passes only through
// advance(), so delays are checked to within a tick.
class GameScreenTest : public TableFixture {
protected:
    // The counters are file-wide, so without the reset the totals of an earlier test would leak
    // into the next one.
    void SetUp() override {
        TableFixture::SetUp();
        counts = Counts();
    }
    // Without a player the message carries an empty value rather than a wrapped null pointer. The
    // screen then keeps the player of the card that is up or, with no card up, takes the active
    // player.
    void show(const std::string& kind, Player* p = nullptr, zv::Value target = zv::Value()) {
        zv::shout(ZV_MSG("ShowCard"), kind, p ? zv::Value(static_cast<const zvObject*>(p)) : zv::Value(), target);
    }
    void hide() { zv::shout(ZV_MSG("HideCard")); }
    /// Player 0 is a human of this device, 1 a bot, 2 a human on another device.
    Player* human() { return player(0); }
    Player* bot() { return player(1); }
    // The seat order is what makes human(), bot() and player(2) return the right kind of player,
    // so it must run before them. The human in seat 0 is also the active player.
    void seat() { party({"player", "bot", "remote"}); }
    // Counts every delayed call waiting on the dialog's action, so a pending statement sheet
    // counts too. It is also 0 when no dialog is up, so tests that expect 0 should know that a
    // card is shown.
    size_t pendingDecisions() { return card() ? card()->action()->pending() : 0; }
};

TEST_F(GameScreenTest, SetupBoardSetsUpTheHeadersThenThePieces) {
    seat();
    zv::shout(ZV_MSG("SetupBoard"));
    const std::vector<std::string> want{"SetupHeader", "CreatePlayerPieces"};
    // The whole recording is compared, so a reversed order fails and so does an extra message.
    EXPECT_EQ(rec->seen, want);
}

TEST_F(GameScreenTest, WidgetsNotInTheGameYetAreSkippedWithOneLineEach) {
    logLines.clear();
    // Showing the screen again repeats its widget look-up. The log was cleared just before, so the
    // lines counted below come from this showing alone.
    flow->screen()->change(GameScreen::staticClass());
    for (const char* w : GameScreen::kWidgets) {
        SCOPED_TRACE(w);
        // By the bare class name, wherever its package puts it, as the screen looks it up.
        const zv::ClassInfo* built = nullptr;
        for (const zv::ClassInfo* c : zv::ClassRegistry::all())
            if (c->name() == w && c->is(zv::IGUIWidget)) built = c;
        const auto said = std::count_if(logLines.begin(), logLines.end(), [w](const std::string& l) {
            return l.find(std::string("no ") + w + " in this game") != std::string::npos;
        });
        // The expectation follows the registry: a registered widget must give no line and an
        // unregistered one exactly one. The test therefore stays valid when a listed widget is
        // added to the game.
        EXPECT_EQ(said, built ? 0 : 1);
        if (built) {
            EXPECT_NE(zvFactory::singletonOf(*built), nullptr) << "shown";
        }
    }
}

TEST_F(GameScreenTest, PaydaysGoToTheTurnEngineAndNeverReachTheDialog) {
    seat();
    Player* p = human();
    show("endcard", p);
    CardWidget* w = card();
    ASSERT_NE(w, nullptr);
    // Read after the end card is up, so that the comparison below measures the payday alone.
    const double cash = p->cash();
    show("payday", p);
    EXPECT_TRUE(rec->saw("ShowPayday false"));
    EXPECT_NE(p->cash(), cash) << "the turn engine paid";
    show("moneyfluxday", p);
    EXPECT_TRUE(rec->saw("ShowPayday true"));
    // The same dialog object, state and kinds as before both paydays: neither of them replaced the
    // card or became the card to return to.
    EXPECT_EQ(card(), w);
    EXPECT_EQ(state(), "endCard");
    EXPECT_EQ(w->displayedType, "endcard");
    EXPECT_EQ(w->lastCard, "endcard");
}

TEST_F(GameScreenTest, EveryKindEntersItsStateAndTheActingDeviceReportsIt) {
    seat();
    Player* p = human();
    struct Case {
        const char* kind;
        zv::Value target;
        const char* state;
        const char* report;  // the SpectateCard line, or none
    };
    // A report ends in the card's index, or in -1 for a kind that has none: the dream with target
    // 3 reports "dream 3", charity reports "charity -1".
    const Case cases[] = {
        {"loan", zv::Value(2000), "loanCard", nullptr},
        {"quit", {}, "quitCard", nullptr},
        {"endcard", {}, "endCard", nullptr},
        {"payoff", zv::Value("car"), "payoffLoanCard", nullptr},
        {"borrow", {}, "borrowCard", nullptr},
        {"dreamwin", {}, "winDreamCard", nullptr},
        {"passivewin", {}, "winPassiveCard", nullptr},
        {"startgame", {}, "startGameCard", nullptr},
        {"startturn", {}, "startTurnCard", nullptr},
        {"gameover", {}, "everyoneBankruptCard", "SpectateCard gameover -1"},
        {"skip", {}, "skipTurnCard", nullptr},
        {"fasttrack", {}, "enterFastTrackCard", "SpectateCard fasttrack -1"},
        {"bankrupt", {}, "bankruptCard", "SpectateCard bankrupt -1"},
        {"bankruptpay", zv::Value("loan"), "bankruptPayCard", nullptr},
        {"bankruptsell", {}, "bankruptSellCard", nullptr},
        {"tax", {}, "loseCashCard", "SpectateCard tax -1"},
        {"lawsuit", {}, "loseCashCard", "SpectateCard lawsuit -1"},
        {"divorce", {}, "loseCashCard", "SpectateCard divorce -1"},
        {"dream", zv::Value(3), "dreamCard", "SpectateCard dream 3"},
        {"charity", {}, "charityCard", "SpectateCard charity -1"},
        {"baby", {}, "babyCard", "SpectateCard baby -1"},
        {"downsize", {}, "downsizeCard", "SpectateCard downsize -1"},
        {"deal", {}, "dealCard", "SpectateCard deal -1"},
        {"bigdeal", {}, "propertyCard", nullptr},
        {"marketSellCard", {}, "marketSellCard", nullptr},
        {"stockBuyCard", {}, "stockBuyCard", nullptr},
        {"stockSellCard", {}, "stockSellCard", nullptr},
        {"investmentRollCard", {}, "investmentRollCard", nullptr},
        {"bankruptCompleteCard", {}, "bankruptCompleteCard", nullptr},
        {"bankruptLoseCard", {}, "bankruptLoseCard", nullptr},
        {"bankruptHalveCard", {}, "bankruptHalveCard", nullptr},
        {"marketMustCard", {}, "marketMustCard", nullptr},
    };
    // A cash flow below 0 and a loan that the cash can pay: the bankruptcy card stays up.
    p->blob().set("salary", zv::Value(0));
    // Loan and cash are equal, so the cash just covers the loan. With the salary at 0 this gives
    // the bankrupt kind a player whose card is not dismissed at once.
    p->setLoan(5000);
    p->setCash(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // saw() searches everything recorded since the last clear, so a report left from the
        // previous kind could satisfy this one.
        rec->clear();
        show(c.kind, p, c.target);
        EXPECT_EQ(state(), c.state);
        size_t reports = 0;
        // rfind with position 0 matches only at the start of the line; the comparison adds 1 for a
        // match and 0 otherwise.
        for (const std::string& l : rec->seen) reports += l.rfind("SpectateCard", 0) == 0;
        if (c.report) {
            EXPECT_EQ(reports, 1u);
            EXPECT_TRUE(rec->saw(c.report));
        } else if (std::string(c.kind) != "bigdeal") {
            // The bigdeal kind is left out because it draws its card, so its row cannot name a
            // fixed report. Every other kind without a report must send none.
            EXPECT_EQ(reports, 0u);
        }
        // Each kind gets a dialog of its own, so a state left by the previous kind cannot pass for
        // the expected one.
        hide();
        EXPECT_EQ(card(), nullptr) << "hiding releases the dialog";
    }
}

// The cards follow each other in one dialog without hiding, so each check also shows that the new
// kind replaced the record or texts of the one before.
TEST_F(GameScreenTest, TheCardRecordOfEachKind) {
    seat();
    Player* p = human();
    show("tax", p);
    EXPECT_EQ(card()->text("cardTitle")->text(), Vocab::copy("losecashCard", "tax"));
    EXPECT_EQ(card()->text("cardDescription")->text(), Vocab::copy("losecashCard", "copy1"));
    EXPECT_TRUE(rec->saw("PlaySound tax_land"));
    show("divorce", p);
    EXPECT_EQ(card()->text("cardDescription")->text(), Vocab::copy("losecashCard", "copy2"));
    show("downsize", p);
    // The cost of a downsize is worked out from the player at the time of showing; it is not read
    // from a deck.
    EXPECT_EQ(card()->cardData.get("cost").toInt(), p->totalExpenses());
    show("payoff", p, zv::Value("home"));
    EXPECT_EQ(card()->cardData.get("key"), zv::Value("home"));
    show("dream", p, zv::Value(6));
    EXPECT_EQ(card()->cardData.get("title"), zv::Value("Photo safari in Africa"));
    show("dream", p, zv::Value(1));  // no dream space: the record stays
    EXPECT_EQ(card()->cardData.get("title"), zv::Value("Photo safari in Africa"));
    EXPECT_EQ(rec->count("SpectateCard dream 1"), 0u);
    show("bigdeal", p);
    EXPECT_EQ(card()->cardData.get("type"), zv::Value("property"));
    // The recorder was not cleared in this test, so the total of 1 also proves that tax, divorce,
    // downsize, payoff and dream draw nothing.
    EXPECT_EQ(rec->draws, 1);
    const zv::Record again = card()->cardData;
    show("bigdeal", nullptr, zv::Value(again));  // shown again with its record: no draw
    EXPECT_EQ(rec->draws, 1);
    EXPECT_TRUE(card()->cardData.sameAs(again));
}

TEST_F(GameScreenTest, TheLoanCardKeepsTheKindItInterruptsAndOffersNoNegativeAmount) {
    seat();
    show("doodad", human());
    ASSERT_NE(card(), nullptr);
    // A positive target is taken as it is (3000 stays 3000), while -5 and an empty target both
    // give 0.
    for (const auto& [target, amount] : {std::pair{zv::Value(3000), 3000}, std::pair{zv::Value(-5), 0},
                                         std::pair{zv::Value(), 0}}) {
        SCOPED_TRACE(amount);
        show("loan", nullptr, target);
        EXPECT_EQ(state(), "loanCard");
        EXPECT_EQ(card()->loan, amount);
        // The loan card changes the state only. Both kind fields still name the doodad, which is
        // how the dialog knows what to go back to.
        EXPECT_EQ(card()->displayedType, "doodad");
        EXPECT_EQ(card()->lastCard, "doodad");
    }
    show("borrow");
    // Unlike the loan card, the borrow card does become the displayed kind; only lastCard still
    // holds the card to return to.
    EXPECT_EQ(card()->displayedType, "borrow");
    EXPECT_EQ(card()->lastCard, "doodad") << "the bank cards return to the card they came from";
}

TEST_F(GameScreenTest, AQueuedSmallDealShowsThatCardWithoutSharingItAgain) {
    seat();
    Player* p = human();
    p->setInQueue(true);  // as the turn engine does before it shows a queued card
    // A queue entry is a kind and a deck index joined by an underscore: "smalldeal_7" is card 7 of
    // the small deals.
    show("cardQueue", p, zv::Value("smalldeal_7"));
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(state(), "stockCard") << "a share card by the small-deal rules";
    EXPECT_EQ(card()->cardData.get("key"), zv::Value("TRN"));
    EXPECT_EQ(card()->cardData.get("cost").toInt(), 30);
    EXPECT_EQ(card()->displayedType, "smalldeal");
    // Watching devices are still told which card is up. What must not happen is a second
    // SendQueueCard, since the card came out of a queue.
    EXPECT_TRUE(rec->saw("SpectateCard smalldeal 7"));
    EXPECT_EQ(rec->count("SendQueueCard smalldeal 7"), 0u);
    EXPECT_EQ(rec->draws, 0) << "the card is taken by its index";
}

TEST_F(GameScreenTest, ASharedDrawIsSharedOnceAndNotFromAQueue) {
    seat();
    Player* p = human();
    show("smalldeal", p);
    ASSERT_NE(card(), nullptr);
    // The index of the drawn card is read from the report, after the 23 characters of the prefix:
    // "SpectateCard smalldeal 7" gives 7. Without a report the result is -1 and the assertion
    // below stops the test.
    const int32_t shown = [&] {
        for (const std::string& l : rec->seen)
            if (l.rfind("SpectateCard smalldeal ", 0) == 0) return std::stoi(l.substr(23));
        return -1;
    }();
    ASSERT_GE(shown, 0);
    // The test does not fix which card is drawn, so it takes the card's own queue field as the
    // rule: "true" means shared exactly once, otherwise not at all.
    const bool shared = card()->cardData.get("queue") == zv::Value("true");
    EXPECT_EQ(rec->count("SendQueueCard smalldeal " + std::to_string(shown)), shared ? 1u : 0u);
}

TEST_F(GameScreenTest, BadQueueEntriesAndForeignCardIdsAreLoggedAndNotShown) {
    seat();
    Player* p = human();
    // One entry for each way to be wrong: an index too high, one below 0, one that is no number,
    // an unknown kind, a kind without an index, and empty text.
    for (const char* entry : {"smalldeal_46", "smalldeal_-1", "market_x", "bogus_3", "smalldeal", ""}) {
        SCOPED_TRACE(entry);
        // Cleared for each entry, so that each one has to produce its own log line.
        logLines.clear();
        show("cardQueue", p, zv::Value(entry));
        EXPECT_EQ(card(), nullptr);
        EXPECT_TRUE(logged("it is not shown"));
    }
    // Ids from another device meet the same strictness: "7x" is not read as 7, and dream 1 is
    // refused because that index is no dream space.
    for (const auto& [kind, id] : {std::pair{"market", zv::Value(28)}, std::pair{"doodad", zv::Value(-1)},
                                   std::pair{"bigdeal", zv::Value("7x")}, std::pair{"dream", zv::Value(1)}}) {
        SCOPED_TRACE(kind);
        logLines.clear();
        zv::shout(ZV_MSG("ShowSpectateCard"), kind, id);
        EXPECT_EQ(card(), nullptr);
        EXPECT_TRUE(logged("outside its deck"));
    }
    // A refused entry must not fall back to drawing another card.
    EXPECT_EQ(rec->draws, 0);
}

TEST_F(GameScreenTest, ACardWithNobodyToShowItToShowsNothing) {
    show("baby");
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(logged("nothing is shown"));
    // Seated only now: the first half of the test needs a game without an active player.
    seat();
    show("baby");  // no player given: the active player's card
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->player(), human());
}

// An unknown kind must be refused before the state, displayedType or lastCard changes, or the card
// that is up would no longer match its own fields.
TEST_F(GameScreenTest, AKindTheTableDoesNotListKeepsTheCardAsItWas) {
    seat();
    show("endcard", human());
    logLines.clear();
    show("lottery", human());
    EXPECT_EQ(state(), "endCard");
    EXPECT_EQ(card()->displayedType, "endcard");
    EXPECT_EQ(card()->lastCard, "endcard");
    EXPECT_TRUE(logged("no card state for the kind lottery"));
}

TEST_F(GameScreenTest, WithNothingDroppedExactlyOneCardIsDrawn) {
    seat();
    show("market", human());
    EXPECT_EQ(rec->draws, 1);
    EXPECT_EQ(state(), "marketCard");
}

TEST_F(GameScreenTest, ADeckWhoseEveryCardClashesIsDrawn2NPlus2TimesAndTheLastCardShown) {
    seat();
    Player* p = human();
    zv::List cards;
    // The three cards share the key ZLV and differ only in cost (10, 11, 12), so a clash is
    // decided by the key and not by the whole record.
    for (int i = 0; i < 3; ++i)
        cards.push(zv::Value(zv::Record{{"type", "stock"}, {"key", "ZLV"}, {"cost", 10.0 + i}, {"queue", "false"},
                                        {"title", "Zelvane Labs"}}));
    zv::Globals::set("smalldealDeck", zv::Value(zv::Record{{"cards", zv::Value(cards)}}), &kTestData);
    // Names card 0 of the deck above, whose key ZLV makes all three cards clash with it.
    p->lastCardQueue().push(zv::Value("smalldeal_0"));
    p->lastCardQueue().push(zv::Value("market_1"));  // another deck's entry is not looked at
    logLines.clear();
    show("smalldeal", p);
    // With N = 3 cards the search gives up after 2 * 3 + 2 = 8 draws. The limit is what ends the
    // search when no card can ever fit.
    EXPECT_EQ(rec->draws, 2 * 3 + 2);
    EXPECT_TRUE(logged("no viable small deal card found"));
    EXPECT_EQ(state(), "stockCard");
    EXPECT_EQ(card()->cardData.get("key"), zv::Value("ZLV"));
}

TEST_F(GameScreenTest, ADrawThatAvoidsTheDroppedCardsStopsAtTheFirstThatDoesNotClash) {
    seat();
    Player* p = human();
    zv::List cards;
    for (const char* key : {"ZLV", "ZLV", "TRN"})
        cards.push(zv::Value(zv::Record{{"type", "stock"}, {"key", key}, {"cost", 10.0}, {"queue", "false"}}));
    zv::Globals::set("smalldealDeck", zv::Value(zv::Record{{"cards", zv::Value(cards)}}), &kTestData);
    // The dropped card 0 has the key ZLV, so card 1 clashes as well although it was never dropped;
    // only TRN is left to show.
    p->lastCardQueue().push(zv::Value("smalldeal_0"));
    show("smalldeal", p);
    EXPECT_EQ(card()->cardData.get("key"), zv::Value("TRN"));
    // At worst both ZLV cards come up before TRN, which makes three draws. More would mean that a
    // card came up twice before the pile ran out.
    EXPECT_LE(rec->draws, 3);
    EXPECT_FALSE(logged("no viable small deal card found"));
}

TEST_F(GameScreenTest, ABotsCardIsShownWithoutButtonsAndDecidedOneSecondAfterTheLastCard) {
    seat();
    Player* b = bot();
    // The skip card arms a decision due at 1000 ms; the steps below are timed against it and
    // against the second card.
    show("skip", b);
    CardWidget* w = card();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->spectate);
    EXPECT_FALSE(w->cardClickable);
    EXPECT_EQ(w->scene->node("cardDropDown")->alpha(), 0);
    for (const char* id : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(w->pressable(id)) << id;
    EXPECT_EQ(pendingDecisions(), 1u);
    advance(500);
    // No player is named, so the dialog keeps the bot and the new card is decided for it too.
    show("baby");  // a second card within the second replaces the decision
    EXPECT_EQ(pendingDecisions(), 1u);
    // Now about 1466 ms after the first card, well past its second, but about 966 ms after the
    // second card, one tick short of its own.
    advance(1000 - kTick);
    EXPECT_EQ(rec->count("CardClick skip buyBtn"), 0u) << "the first decision was cancelled";
    EXPECT_EQ(rec->count("CardClick baby buyBtn"), 0u) << "one second after the last card, not the first";
    // Two ticks more bring the second card to about 1034 ms, past its due time even if the call
    // waits for the next frame tick.
    advance(2 * kTick);
    EXPECT_EQ(rec->count("CardClick baby buyBtn"), 1u);
    EXPECT_EQ(rec->count("CardClick skip buyBtn"), 0u);
}

TEST_F(GameScreenTest, ABotsInvestmentRollArmsNoDecisionUntilItsResult) {
    seat();
    show("investmentRollCard", bot());
    EXPECT_EQ(pendingDecisions(), 0u);
    // The record is set by hand so that the result is known: a roll of 4 just reaches rollmin 4,
    // which counts as a success and shows the moneyflux of 3000 as "3,000".
    card()->cardData = zv::Record{{"rollmin", 4}, {"cost", 50000.0}, {"moneyflux", 3000.0}};
    zv::shout(ZV_MSG("ChanceRollResults"), 4);
    EXPECT_EQ(card()->text("cardInformation")->text(),
              Vocab::copy("investmentRollCard", "copy2") + "3,000 " + Vocab::copy("investmentRollCard", "copy3"));
    EXPECT_FALSE(card()->pressable("buyBtn")) << "a bot's card keeps no buttons";
    EXPECT_GE(pendingDecisions(), 1u) << "the result arms the decision (and the sheet)";
}

TEST_F(GameScreenTest, ABotsMustApplyMarketCardIsDecidedOnceAsAMarketCard) {
    // The market face goes on to the must-apply card at once, as a must-apply type does.
    const CardFaces::Row rows[] = {
        {"marketCard", {[](CardWidget& w) { w.shout(ZV_MSG("ShowCard"), "marketMustCard"); }, nullptr, nullptr}},
        {"marketMustCard", {&countEnter, nullptr, &countPress}},
    };
    const CardFaces::Group faces("test", rows);
    seat();
    // Passing the record as the target fixes the card, so the outcome does not depend on a draw.
    show("market", bot(), zv::Value(zv::Record{{"type", "fee"}, {"key", "rental"}, {"cost", 500.0}}));
    EXPECT_EQ(state(), "marketMustCard");
    EXPECT_EQ(card()->displayedType, "marketMustCard");
    EXPECT_EQ(card()->lastCard, "marketMustCard");
    // Two cards were shown in a row, market and then must-apply, yet only one decision waits: the
    // second showing replaced the first one's call instead of adding to it.
    EXPECT_EQ(pendingDecisions(), 1u);
    advance(1000 - kTick);
    EXPECT_TRUE(counts.presses.empty());
    advance(2 * kTick);
    // Asked as "market" for a card the bot cannot use, the answer is "pass"; as "marketMustCard"
    // it would be "buy".
    const std::vector<std::string> want{"passBtn"};
    EXPECT_EQ(counts.presses, want);
    // Long enough for a leftover second decision to fire and add another press.
    advance(2000);
    EXPECT_EQ(counts.presses, want) << "one decision";
}

TEST_F(GameScreenTest, ALocalHumansCardsOpenTheStatementExceptTheTurnAndRollCards) {
    seat();
    Player* p = human();
    for (const auto& [kind, opens] : {std::pair{"startgame", false}, std::pair{"startturn", false},
                                      std::pair{"investmentRollCard", false}, std::pair{"baby", true},
                                      std::pair{"endcard", true}, std::pair{"payoff", true}}) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, so that the count of ShowSheet belongs to this card alone.
        rec->clear();
        show(kind, p);
        EXPECT_EQ(rec->count("ShowSheet"), opens ? 1u : 0u);
        EXPECT_TRUE(card()->cardClickable);
        hide();
    }
    // Cleared once for both cards that follow, so the single count of 0 covers the bot and the
    // other device's player.
    rec->clear();
    show("baby", bot());
    hide();
    show("baby", player(2));
    EXPECT_EQ(rec->count("ShowSheet"), 0u) << "nor a bot's or another device's";
    EXPECT_FALSE(card()->cardClickable) << "another device's player's card is answered there";
    for (const char* id : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(card()->pressable(id)) << id;
}

TEST_F(GameScreenTest, AWatchingDeviceShowsTheActivePlayersCardWithoutButtonsOrReports) {
    // With the remote player in seat 0, the active player belongs to another device and this one
    // only watches.
    party({"remote", "player"});
    Player* active = player(0);
    zv::shout(ZV_MSG("ShowSpectateCard"), "baby", -1);
    CardWidget* w = card();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), "babyCard");
    EXPECT_EQ(w->player(), active);
    EXPECT_TRUE(w->spectate);
    EXPECT_FALSE(w->cardClickable);
    for (const char* id : {"buyBtn", "sellBtn", "passBtn"}) EXPECT_FALSE(w->pressable(id)) << id;
    // Here the id is a deck index: card 3 of this device's own market deck is looked up, not
    // drawn.
    zv::shout(ZV_MSG("ShowSpectateCard"), "market", 3);
    EXPECT_EQ(state(), "marketCard");
    EXPECT_EQ(w->cardData.get("key"), zv::Value("KBAPT.2/1"));
    EXPECT_EQ(rec->draws, 0) << "a watching device draws nothing from its own pile";
    // Reports, queue shares and the statement belong to the acting device; a watching device must
    // send none of them for either card.
    for (const std::string& l : rec->seen) {
        EXPECT_NE(l.rfind("SpectateCard", 0), 0u) << l;
        EXPECT_NE(l.rfind("SendQueueCard", 0), 0u) << l;
        EXPECT_NE(l, "ShowSheet");
    }
}

TEST_F(GameScreenTest, TheWinAndGameOverCardsStayClickableOnEveryDevice) {
    party({"remote", "player"});
    for (const char* kind : {"dreamwin", "passivewin", "gameover"}) {
        SCOPED_TRACE(kind);
        zv::shout(ZV_MSG("ShowSpectateCard"), kind, -1);
        ASSERT_NE(card(), nullptr);
        EXPECT_TRUE(card()->cardClickable);
        EXPECT_NEAR(card()->scene->node("cardDropDown")->alpha(), 0.9, 1e-6);
        // The two win cards are clickable although spectate is set, so spectate alone does not
        // tell whether a card can be clicked. The game-over card is not marked as watched at all.
        EXPECT_EQ(card()->spectate, std::string(kind) != "gameover");
        hide();
    }
}

TEST_F(GameScreenTest, APayoffShownTwiceBuildsItsFaceTwiceABorrowCardOnce) {
    const CardFaces::Row rows[] = {
        {"payoffLoanCard", {&countEnter, &countExit, &countPress}},
        {"borrowCard", {&countEnter, &countExit, &countPress}},
    };
    // The end card has no row here, so entering and leaving it does not touch the counters.
    const CardFaces::Group faces("test", rows);
    seat();
    Player* p = human();
    show("endcard", p);
    show("payoff", nullptr, zv::Value("car"));
    // A second payoff can be for another loan, so its face is left and entered again: "car"
    // enters, then "home" exits and enters, giving 2 enters and 1 exit.
    show("payoff", nullptr, zv::Value("home"));
    EXPECT_EQ(counts.enters, 2);
    EXPECT_EQ(counts.exits, 1);
    EXPECT_EQ(card()->cardData.get("key"), zv::Value("home"));
    EXPECT_EQ(card()->lastCard, "endcard");
    // Reset while the payoff card is still up, so its exit falls into the second count.
    counts = Counts();
    show("borrow");
    show("borrow");
    EXPECT_EQ(counts.enters, 1);
    EXPECT_EQ(counts.exits, 1) << "only the payoff card was left";
}

TEST_F(GameScreenTest, TheDrawnCardLineIsWrittenOnceForALandingOnTheAnsweringDevice) {
    seat();
    Player* p = human();
    show("doodad", p);
    const std::string line = "LogAction " + p->playerName() + Vocab::copy("drew", "copy1") + "doodad" + Vocab::copy("drew", "copy2");
    EXPECT_EQ(rec->count(line), 1u);
    // A record as the target means the card is shown again, not landed on, so no second line is
    // written.
    show("doodad", nullptr, zv::Value(card()->cardData));  // shown again (after a loan card)
    EXPECT_EQ(rec->count(line), 1u);
    hide();
    show("doodad", player(2));  // another device's player: that device writes it
    EXPECT_EQ(rec->count(line), 1u);
}

TEST_F(GameScreenTest, HidingTheCardOrTheScreenReleasesTheDialogAndTheNextCardStartsAfresh) {
    seat();
    show("skip", bot());
    // This pointer is valid only until hide() releases the dialog, so later checks call card()
    // again.
    CardWidget* first = card();
    ASSERT_TRUE(first->spectate);
    hide();
    EXPECT_EQ(card(), nullptr);
    // Twice the one-second delay, so a decision that survived the dialog would have fired by now.
    advance(2000);
    EXPECT_EQ(rec->count("CardClick skip buyBtn"), 0u) << "the pending decision died with the dialog";
    show("baby", human());
    ASSERT_NE(card(), nullptr);
    // The bot's card had spectate set; the new dialog must not inherit it.
    EXPECT_FALSE(card()->spectate);
    EXPECT_EQ(card()->player(), human());
    flow->screen()->change(GameScreen::staticClass());  // hidden and shown again
    EXPECT_EQ(card(), nullptr);
}

TEST_F(GameScreenTest, ADeckWithNoCardToGiveShowsNothingAndKeepsTheCardUp) {
    seat();
    // An empty deck is the one case where even the draw limit leaves no last card to fall back on.
    zv::Globals::set("marketDeck", zv::Value(zv::Record{{"cards", zv::Value(zv::List())}}), &kTestData);
    show("market", human());
    EXPECT_EQ(card(), nullptr) << "a dialog made for it goes again";
    show("endcard", human());
    show("market");
    EXPECT_EQ(state(), "endCard");
    EXPECT_EQ(card()->displayedType, "endcard");
    EXPECT_EQ(card()->lastCard, "endcard");
}

namespace {
/// Another screen of the screen controller (a menu).
class MenuScreenForTests : public zvElement {
    ZV_CLASS(MenuScreenForTests, zvElement)
};
}  // namespace
// Registered as a screen and a singleton so that the screen controller can change to it in place
// of the game screen. It binds no methods, so it answers no messages itself.
ZV_REGISTER(MenuScreenForTests, "tests.widgets.game", zv::IGUIScreen | zv::ISingleton)
void MenuScreenForTests::bind(zv::Binder<MenuScreenForTests>&) {}

TEST_F(GameScreenTest, CardsOnlyReachTheDialogWhileTheGameScreenIsShown) {
    seat();
    // Changing the screen hides the game screen, although the party and the turn engine are still
    // there.
    flow->screen()->change(MenuScreenForTests::staticClass());
    logLines.clear();
    show("baby", human());
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(logged("while the game screen is not shown"));
    // Once the game screen is back, the same message opens a dialog, so the refusal depended on
    // the screen and not on the party or the card.
    flow->screen()->change(GameScreen::staticClass());
    show("baby", human());
    EXPECT_NE(card(), nullptr);
}
