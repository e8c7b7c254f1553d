// The cards of what happens to a player on a space, played through their buttons at their on-screen
// places on the manual clock: cash lost, charity, a baby, downsizing and the doodads, two of them on
// credit; and a payday, which shows no card.
#include <gtest/gtest.h>

#include "app/Vocab.h"
#include "directors/ProcessCardClick.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "widgets/game/CardPlay.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "zelvane/utils/zvNumbers.h"

namespace {
// The title tells the boat apart: the credit test compares it with ProcessCardClick::BOAT_TITLE,
// so it has to match that text letter for letter. On a loan, 1,000 of the 18,000 is paid down and
// 17,000 stays as debt at 340 a month.
const zv::Record kBoat{{"title", "НОВАЯ ЛОДКА"},
                       {"cost", 18000.0},
                       {"payment", 340.0},
                       {"copy", "A new boat. Pay cash, or take a boat loan: $1,000 down and $340 a month."}};
// On credit the whole 4,000 becomes card debt at 120 a month, with nothing paid down.
const zv::Record kTelevision{{"title", "КУПИТЕ ТЕЛЕВИЗОР С БОЛЬШИМ ЭКРАНОМ"},
                             {"cost", 4000.0},
                             {"payment", 120.0},
                             {"copy", "A huge new television."}};
}  // namespace

// Puts the player who has the turn in front of one card at a time. PlayTable carries out what a
// click on the card means for the player, while the recorder notes the messages sent, so a test
// can check the card, the player and the messages side by side.
class LifeCardsTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        play = zv::create<PlayRecorder>();
        table = zv::create<PlayTable>();
        table->dice = false;
        party({"player", "remote"});  // the first seat takes the turn
    }
    Player* me() { return player(0); }
    // Takes away the card of the case before, then shows the new one. The recorder is emptied
    // last, so what it holds afterwards comes from the clicks and not from the card's appearance.
    void show(const std::string& kind, zv::Value target = zv::Value()) {
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("ShowCard"), kind, zv::Value(static_cast<const zvObject*>(me())), target);
        rec->clear();
    }
    std::string words(const std::string& id) { return card()->text(id)->text(); }
    std::string iconShown() { return card()->icon()->currentAnimation(); }
    // Lists the live buttons in the fixed order buy, sell, pass; expected lists have to be written
    // in that order.
    std::vector<std::string> pressable() {
        std::vector<std::string> out;
        for (const char* b : {"buyBtn", "sellBtn", "passBtn"})
            if (card()->pressable(b)) out.emplace_back(b);
        return out;
    }
    void setIncome(int32_t salary, int32_t passive) {
        me()->setSalary(salary);
        me()->setPassiveIncome(passive);
    }

    PlayRecorder* play = nullptr;
    PlayTable* table = nullptr;
};

TEST_F(LifeCardsTest, CashIsLostToAnAuditALawsuitOrADivorce) {
    struct Case {
        const char* kind;
        const char* icon;
        const char* description;
        double cash, after;
        const char* log;
    };
    // An audit and a lawsuit take half of the cash, a divorce all of it. The 5,001 shows that the
    // half is not rounded: 2,500.5 is left. The kind "tax" goes with the icon "audit", and the
    // divorce has a description of its own.
    const Case cases[] = {
        {"tax", "audit", "copy1", 5001, 2500.5, "wasaudited"},
        {"lawsuit", "lawsuit", "copy1", 800, 400, "wassued"},
        {"divorce", "divorce", "copy2", 12000, 0, "wasdivorced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        me()->setCash(c.cash);
        zv::shout(ZV_MSG("HideCard"));
        // Written out instead of calling show(), which empties the recorder after the card appears
        // and would lose the landing sound checked below.
        rec->clear();
        zv::shout(ZV_MSG("ShowCard"), c.kind, zv::Value(static_cast<const zvObject*>(me())), zv::Value());
        ASSERT_EQ(state(), "loseCashCard");
        EXPECT_TRUE(rec->saw(std::string("PlaySound ") + c.kind + "_land"));
        EXPECT_EQ(words("cardTitle"), Vocab::copy("losecashCard", c.kind));
        EXPECT_EQ(words("cardDescription"), Vocab::copy("losecashCard", c.description));
        EXPECT_EQ(words("cardInformation"), "");
        EXPECT_EQ(iconShown(), c.icon);
        EXPECT_EQ(words("buyText"), Vocab::copy("ok"));
        EXPECT_EQ(pressable(), std::vector<std::string>{"buyBtn"});
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_TRUE(rec->saw(std::string("CardClick ") + c.kind + " buyBtn"));
        EXPECT_DOUBLE_EQ(me()->cash(), c.after);
        // Name and wording are joined without a space, so any gap between them has to be part of
        // the vocabulary text.
        EXPECT_TRUE(rec->saw("LogAction " + me()->playerName() + Vocab::copy(c.log)));
    }
}

TEST_F(LifeCardsTest, CharityIsOfferedExactlyWhenTheCashCoversTheGift) {
    struct Case {
        const char* name;
        bool fastTrack;
        int32_t salary, passive;
        double cash;
        bool offered;
        std::string information;
        double cashAfter;  // after pressing donate (or pass when not offered)
        int charityAfter;
    };
    const std::string yours = Vocab::copy("charityCard", "copy4");
    const std::string short_ = Vocab::copy("charityCard", "copy5");
    const std::string need = Vocab::copy("charityCard", "copy2");
    // In the rat race the gift is a tenth of the income, 400 of 4,000, and 1 when there is no
    // income; on the fast track it is a flat 100,000. Cash equal to the gift is enough, one dollar
    // less is not. A gift brings a charity count of 3, or 5 on the fast track.
    const Case cases[] = {
        {"no income: a gift of 1, cash exactly 1", false, 0, 0, 1, true, yours + "1", 0, 3},
        {"no income, no cash", false, 0, 0, 0, false, short_, 0, 0},
        {"10% of the income", false, 4000, 0, 400, true, yours + "400", 0, 3},
        {"a dollar short of the gift", false, 4000, 0, 399, false, short_, 399, 0},
        {"fast track, 99,999", true, 0, 0, 99999, false, need, 99999, 0},
        {"fast track, 100,000", true, 0, 0, 100000, true, need, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        me()->setFastTrack(c.fastTrack);
        setIncome(c.salary, c.passive);
        me()->setCash(c.cash);
        // The same player serves all rows. Without this reset, a count won by an earlier gift
        // would still stand in the rows that expect 0.
        me()->setCharityCount(0);
        show("charity");
        ASSERT_EQ(state(), "charityCard");
        EXPECT_EQ(words("cardTitle"), Vocab::copy("charityCard", "title"));
        EXPECT_EQ(words("cardDescription"), Vocab::copy("charityCard", c.fastTrack ? "copy1" : "copy3"));
        // In the rat race the text differs between a gift that is covered and one that is not; on
        // the fast track it stays the same and only the buttons tell.
        EXPECT_EQ(words("cardInformation"), c.information);
        EXPECT_EQ(iconShown(), "charity");
        EXPECT_EQ(words("passText"), Vocab::copy("pass"));
        if (c.offered) {
            EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn", "passBtn"}));
            EXPECT_EQ(words("buyText"), Vocab::copy("donate"));
            ASSERT_TRUE(clickNode("buyBtn"));
            EXPECT_TRUE(rec->saw("CardClick charity buyBtn"));
        } else {
            EXPECT_EQ(pressable(), std::vector<std::string>{"passBtn"});
            // A click on a button that is not live is refused and must leave the player as he was,
            // which the checks after this branch confirm.
            EXPECT_FALSE(clickNode("buyBtn"));
            ASSERT_TRUE(clickNode("passBtn"));
            EXPECT_TRUE(rec->saw("LogAction " + me()->playerName() + Vocab::copy("passcharity")));
        }
        EXPECT_DOUBLE_EQ(me()->cash(), c.cashAfter) << "the turn engine takes what the card offered";
        EXPECT_EQ(me()->charityCount(), c.charityAfter);
    }
}

TEST_F(LifeCardsTest, AViewedCharityCardLeavesOutTheGiftButSaysWhenItIsShort) {
    // Replaces the party from SetUp: the remote player now has the first seat, and this device
    // only watches.
    party({"remote", "player"});
    Player* watched = player(0);
    watched->setSalary(2000);
    watched->setPassiveIncome(0);
    for (double cash : {5000.0, 10.0}) {
        SCOPED_TRACE(cash);
        watched->setCash(cash);
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("ShowSpectateCard"), "charity", -1);
        ASSERT_EQ(state(), "charityCard");
        EXPECT_TRUE(card()->spectate);
        // The gift would be a tenth of 2,000, that is 200. With 5,000 the watcher sees no amount,
        // with 10 the words for too little cash.
        EXPECT_EQ(words("cardInformation"), cash > 200 ? "" : Vocab::copy("charityCard", "copy5"));
        EXPECT_TRUE(pressable().empty());
    }
}

TEST_F(LifeCardsTest, BabiesArriveUpToThreeThenTheFamilyIsFull) {
    me()->setChildren(0);
    // The player's children are not set again inside the loop; each click adds one, which keeps
    // the count in step with the loop variable. The fourth round starts with three children and
    // has to end with three.
    for (int children = 0; children <= 3; ++children) {
        SCOPED_TRACE(children);
        show("baby");
        ASSERT_EQ(state(), "babyCard");
        EXPECT_EQ(iconShown(), "baby");
        EXPECT_EQ(pressable(), std::vector<std::string>{"buyBtn"});
        EXPECT_EQ(words("buyText"), Vocab::copy("ok"));
        if (children < 3) {
            EXPECT_EQ(words("cardTitle"), Vocab::copy("babyCard", "title2"));
            EXPECT_EQ(words("cardDescription"), Vocab::copy("babyCard", "copy2"));
            // The expense per child in plain digits.
            EXPECT_EQ(words("cardInformation"), Vocab::copy("babyCard", "copy3") + std::to_string(me()->childPerExpense()));
        } else {
            EXPECT_EQ(words("cardTitle"), Vocab::copy("babyCard", "title1"));
            EXPECT_EQ(words("cardDescription"), Vocab::copy("babyCard", "copy1"));
            EXPECT_EQ(words("cardInformation"), "");
        }
        // Has to stop the test on failure, because a missed birth would put the later rounds one
        // child behind.
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(me()->children(), std::min(children + 1, 3));
        EXPECT_TRUE(rec->saw("LogAction " + me()->playerName() + Vocab::copy(children < 3 ? "hadbaby" : "familylimit")));
    }
}

TEST_F(LifeCardsTest, DownsizingChargesOneMonthsExpensesAndSitsOutTwoTurnsOrOffersALoan) {
    Player* p = me();
    const int32_t expenses = p->totalExpenses();
    // Expenses of 0 would make the payment invisible and the later "one dollar short" cash
    // negative.
    ASSERT_GT(expenses, 0);
    // Cash equal to the expenses is the smallest amount that still pays, and it leaves exactly 0.
    p->setCash(expenses);
    p->setCharityCount(2);
    show("downsize");
    ASSERT_EQ(state(), "downsizeCard");
    EXPECT_EQ(words("cardTitle"), Vocab::copy("downsizeCard", "title"));
    EXPECT_EQ(words("cardInformation"), Vocab::copy("downsizeCard", "copy1") + zvNumbers::formatNumber(expenses));
    EXPECT_EQ(words("cardDescription"), Vocab::copy("downsizeCard", "copy2"));
    EXPECT_EQ(iconShown(), "downsize");
    EXPECT_EQ(words("buyText"), Vocab::copy("pay"));
    EXPECT_EQ(pressable(), std::vector<std::string>{"buyBtn"});
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 0);
    EXPECT_EQ(p->downsizeCount(), 2);
    EXPECT_EQ(p->charityCount(), 0) << "downsizing ends the charity turns";

    // Short of the expenses: the loan card comes up over the downsizing card.
    p->setDownsizeCount(0);
    // One dollar short, the click on pay must not charge anything or set the count yet. It opens
    // the loan card, which keeps "downsize" in lastCard as the card it came from.
    p->setCash(expenses - 1);
    show("downsize");
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_EQ(state(), "loanCard");
    EXPECT_EQ(card()->lastCard, "downsize");
    EXPECT_EQ(p->downsizeCount(), 0);
    EXPECT_DOUBLE_EQ(p->cash(), expenses - 1);
}

TEST_F(LifeCardsTest, ADoodadIsPaidAndOneForChildrenOnlyByParents) {
    struct Case {
        const char* name;
        zv::Record doodad;
        int children;
        std::vector<std::string> buttons;
        const char* press;
        double paid;
    };
    // The "child" entry sets the rule: without it anyone pays, "has" asks only parents to pay, and
    // "per" is charged once at its plain cost, 200 with two children and not 400.
    const zv::Record clubs{{"title", "New golf clubs"}, {"cost", 300.0}};
    const zv::Record braces{{"title", "Braces for a child"}, {"cost", 1500.0}, {"child", "has"}};
    const zv::Record perChild{{"title", "School trip"}, {"cost", 200.0}, {"child", "per"}};
    const Case cases[] = {
        {"a plain doodad", clubs, 0, {"buyBtn"}, "buyBtn", 300},
        {"for children, without any", braces, 0, {"passBtn"}, "passBtn", 0},
        {"for children, with two", braces, 2, {"buyBtn"}, "buyBtn", 1500},
        {"per child, its plain cost", perChild, 2, {"buyBtn"}, "buyBtn", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        me()->setChildren(c.children);
        me()->setCash(10000);
        show("doodad", zv::Value(c.doodad));
        ASSERT_EQ(state(), "doodadCard");
        EXPECT_EQ(card()->displayedType, "doodad");
        EXPECT_EQ(words("cardTitle"), c.doodad.get("title").text());
        EXPECT_EQ(words("cardDescription"),
                  Vocab::copy("doodadCard", "copy1") + zvNumbers::formatNumber(c.doodad.get("cost").toNumber()));
        // The type is tested first because an ordinary doodad has no "child" entry, and its text
        // should not be asked for.
        const bool forChildren = c.doodad.get("child").isText() && c.doodad.get("child").text() == "has";
        EXPECT_EQ(words("cardInformation"), forChildren ? Vocab::copy("doodadCard", "copy2") : "");
        EXPECT_EQ(iconShown(), "doodad");
        EXPECT_EQ(pressable(), c.buttons);
        // The press is turned into a std::string because == on two const char pointers would
        // compare addresses, not letters.
        EXPECT_EQ(words(std::string(c.press) == "buyBtn" ? "buyText" : "passText"),
                  Vocab::copy(std::string(c.press) == "buyBtn" ? "pay" : "pass"));
        ASSERT_TRUE(clickNode(c.press));
        EXPECT_TRUE(rec->saw(std::string("CardClick doodad ") + c.press));
        // The cash is set to 10,000 before each card, so braces leave 8,500, and the parentless
        // case, which can only pass, leaves all of it.
        EXPECT_DOUBLE_EQ(me()->cash(), 10000 - c.paid);
    }
}

TEST_F(LifeCardsTest, TheBoatAndTheTelevisionArePaidInCashOnlyWithMoreThanThePriceElseOnCredit) {
    struct Case {
        const char* name;
        zv::Record doodad;
        double cash;
        bool cashOffered;
        const char* press;
        double cashAfter;
        double boatDebt, boatPayment, cardDebt, cardPayment, loan;
    };
    // Cash is offered only above the price: 18,000 is not enough for the boat, 18,001 is and
    // leaves 1. On the boat loan 18,000 becomes 17,000 with 17,000 owed. With just 300 in hand the
    // full 1,000 is borrowed, not the missing 700, and paid down at once: 300 + 1,000 - 1,000 =
    // 300. The television on credit leaves the cash untouched.
    const Case cases[] = {
        {"the boat with exactly its price", kBoat, 18000, false, "passBtn", 17000, 17000, 340, 0, 0, 0},
        {"the boat with a dollar more", kBoat, 18001, true, "buyBtn", 1, 0, 0, 0, 0, 0},
        {"the boat on a loan from a dollar more", kBoat, 18001, true, "passBtn", 17001, 17000, 340, 0, 0, 0},
        {"the boat with no down payment", kBoat, 300, false, "passBtn", 300, 17000, 340, 0, 0, 1000},
        {"the television with exactly its price", kTelevision, 4000, false, "passBtn", 4000, 0, 0, 4000, 120, 0},
        {"the television in cash", kTelevision, 4500, true, "buyBtn", 500, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* p = me();
        p->setCash(c.cash);
        // Clears the debts of the row before, since one player goes through all of them and each
        // row states the whole debt it expects.
        p->setBoatLiability(0);
        p->setBoatPayment(0);
        p->setCreditCardLiability(0);
        p->setCreditCardPayment(0);
        p->setLoan(0);
        const double loanBefore = p->loan();
        show("doodad", zv::Value(c.doodad));
        ASSERT_EQ(state(), "specialDoodadCard");
        EXPECT_EQ(card()->displayedType, "specialDoodadCard");
        const bool boat = c.doodad.get("title").text() == ProcessCardClick::BOAT_TITLE;
        EXPECT_EQ(words("cardTitle"), Vocab::copy("specialDoodadCard", boat ? "boat" : "tv"));
        EXPECT_EQ(words("cardInformation"), c.doodad.get("copy").text());
        EXPECT_EQ(words("passText"), Vocab::copy(boat ? "loan" : "credit"));
        EXPECT_EQ(iconShown(), "doodad");
        // The pass button stays live in every row, because on these cards it means buying on
        // credit; there is no way to decline.
        EXPECT_EQ(pressable(), c.cashOffered ? (std::vector<std::string>{"buyBtn", "passBtn"})
                                             : (std::vector<std::string>{"passBtn"}));
        ASSERT_TRUE(clickNode(c.press));
        EXPECT_TRUE(rec->saw(std::string("CardClick specialDoodadCard ") + c.press));
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(p->boatLiability(), c.boatDebt);
        EXPECT_EQ(p->boatPayment(), c.boatPayment);
        EXPECT_EQ(p->creditCardLiability(), c.cardDebt);
        EXPECT_EQ(p->creditCardPayment(), c.cardPayment);
        // Compared as growth over the loan held before the card, so only borrowing caused by this
        // purchase counts.
        EXPECT_EQ(p->loan() - loanBefore, c.loan) << "the down payment borrowed first when the cash is short";
    }
}

TEST_F(LifeCardsTest, APaydayPaysThroughTheTurnEngineAndShowsNoCard) {
    Player* p = me();
    p->setCash(100);
    // Salary and passive income less all expenses. Starting from a double keeps the whole sum in
    // floating point.
    const double flow = static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses();
    ASSERT_GT(flow, 0);
    zv::shout(ZV_MSG("ShowCard"), "payday", zv::Value(static_cast<const zvObject*>(p)), zv::Value());
    // The message is shouted without HideCard, as no card has been shown in this test; a null card
    // here means that none was created.
    EXPECT_EQ(card(), nullptr) << "a payday draws no card";
    EXPECT_TRUE(rec->saw("ShowPayday false"));
    EXPECT_DOUBLE_EQ(p->cash(), 100 + flow);
    rec->clear();
    p->setFastTrack(true);
    p->setCash(50);
    zv::shout(ZV_MSG("ShowCard"), "moneyfluxday", zv::Value(static_cast<const zvObject*>(p)), zv::Value());
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(rec->saw("ShowPayday true"));
    // On the fast track only the passive income is paid; salary and expenses no longer count. The
    // flag sent with ShowPayday changes to true with it.
    EXPECT_DOUBLE_EQ(p->cash(), 50 + p->passiveIncome());
}
