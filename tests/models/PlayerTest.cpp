/*
 * Checks a player's money, debts, assets and record, one player kind or rule at a time. Figures
 * live in the record that blob() hands out, and setters, asset changes and direct edits of that
 * record all have to show up in totalExpenses() and passiveIncome(). Who works a figure out
 * depends on the kind of player and on whether this device has control, so tests pick local,
 * remote or bot players with care. Table-driven tests make a new player per row, except the two
 * that follow changes, where rows build on each other.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <set>

#include "directors/CreatePlayer.h"
#include "models/AIPlayer.h"
#include "models/Board.h"
#include "models/GameFixture.h"
#include "models/HumanPlayer.h"
#include "models/Investment.h"
#include "models/LocalHumanPlayer.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "zelvane/core/zvRandom.h"

class PlayerTest : public GameFixture {
protected:
    template <class T>
    T* make() { return zvApp::create<T>(); }
    // Sets the lot up before filing it, since filing goes by its type, key and count. The flux is
    // per share: 10 shares at 3 bring 30. A negative count is a sale, and that lot is not kept in
    // the list, so its returned pointer should be left alone.
    Stocks* lot(Player* p, const char* key, double cost, double count, double flux = 0) {
        auto* s = p->create<Stocks>();
        s->init(card({{"type", "stock"}, {"key", key}, {"cost", cost}, {"moneyflux", flux}}), count);
        p->AddFinancialAsset(s);
        return s;
    }
    // A quantity of 0 stands for a property sold off: it is still filed but earns nothing.
    Property* property(Player* p, const char* key, double flux, double quantity = 1) {
        auto* pr = p->create<Property>();
        pr->init(card({{"type", "property"}, {"key", key}, {"cost", 50000.0}, {"downpay", 5000.0}, {"moneyflux", flux}}),
                 quantity);
        p->AddFinancialAsset(pr);
        return pr;
    }
};

TEST_F(PlayerTest, EveryKindStartsFromItsCareer) {
    // The starting figures are the same for the three kinds; they part only in name and in who
    // works out the total expenses.
    Player* kinds[] = {make<LocalHumanPlayer>(), make<HumanPlayer>(), make<AIPlayer>()};
    for (Player* p : kinds) {
        SCOPED_TRACE(p->className());
        EXPECT_DOUBLE_EQ(p->cash(), 1640);
        EXPECT_EQ(p->career(), "Teacher");
        EXPECT_EQ(p->salary(), 3000);
        EXPECT_EQ(p->boardPosition(), 16u);
        EXPECT_EQ(p->dieCount(), 1);
        EXPECT_EQ(p->winPassiveIncome(), 10000);
        EXPECT_EQ(p->dreamCostMultiplier(), 1);
        EXPECT_TRUE(p->isFirstTurn());
        EXPECT_FALSE(p->creditCardHighlight() || p->boatHighlight() || p->loanHighlight());
        EXPECT_TRUE(p->stocks().empty() && p->realestate().empty() && p->investments().empty());
        EXPECT_FALSE(p->blob().has("loan")) << "set-up leaves the loan unwritten";
    }
    EXPECT_EQ(kinds[0]->playerName(), "");
    EXPECT_EQ(kinds[2]->playerName(), "Bot");
    EXPECT_EQ(kinds[0]->totalExpenses(), 1880);
    EXPECT_EQ(kinds[1]->totalExpenses(), 0) << "a remote human keeps the total it is sent";
    EXPECT_EQ(kinds[2]->totalExpenses(), 1880);
    EXPECT_TRUE(kinds[0]->isLocalPlayer() && !kinds[0]->isAIPlayer());
    EXPECT_TRUE(!kinds[1]->isLocalPlayer() && kinds[2]->isAIPlayer());
}

TEST_F(PlayerTest, CareersAreDrawnAtRandomAndMissingCareersAreLogged) {
    zv::List careers;
    for (const char* t : {"A", "B", "C"}) {
        zv::Record c = teacher();
        c.set("title", t);
        careers.push(zv::Value(c));
    }
    setData("careers", zv::Value(zv::Record{{"careerData", zv::Value(careers)}}));
    std::set<std::string> seen;
    // With three careers drawn evenly, 40 draws miss one of them about 3 times in ten million
    // runs, so the check is steady without a fixed seed.
    for (int i = 0; i < 40; ++i) seen.insert(make<AIPlayer>()->career());
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));

    // Without careers a player is still made: the figures that come from a career read 0, while
    // the board position does not depend on one.
    setData("careers", zv::Value());
    Player* p = make<LocalHumanPlayer>();
    EXPECT_TRUE(logged("[CreatePlayer] no careers loaded"));
    EXPECT_DOUBLE_EQ(p->cash(), 0);
    EXPECT_EQ(p->boardPosition(), 16u);
}

TEST_F(PlayerTest, LiabilitiesRescaleTheirPayments) {
    struct Case {
        const char* what;
        void (Player::*set)(double);
        int32_t (Player::*liability)() const;
        int32_t (Player::*payment)() const;
        // "from" is the starting liability and is asserted before the write, so a change in the
        // career data fails there and not in the payment check.
        double from, to;
        int32_t expectPayment;
    };
    // The new payment is the old one times new over old liability, cut toward zero. The car loan
    // goes from 100 to 100 * 4999.9 / 5000 = 99.998, which gives 99. From a liability of 0 there
    // is no ratio to apply, and the payment stays 0. The credit card is the exception and keeps
    // its 60.
    const Case cases[] = {
        {"mortgage halved", &Player::setMortgageLiability, &Player::mortgageLiability, &Player::mortgagePayment, 46000, 23000, 200},
        {"car halved", &Player::setCarLoanLiability, &Player::carLoanLiability, &Player::carLoanPayment, 5000, 2500, 50},
        {"retail halved", &Player::setRetailDebtLiability, &Player::retailDebtLiability, &Player::retailPayment, 1000, 500, 25},
        {"odd car loan cut", &Player::setCarLoanLiability, &Player::carLoanLiability, &Player::carLoanPayment, 5000, 4999.9, 99},
        {"school loan from 0", &Player::setSchoolLoanLiability, &Player::schoolLoanLiability, &Player::schoolLoanPayment, 0, 1000, 0},
        {"credit card keeps its payment", &Player::setCreditCardLiability, &Player::creditCardLiability, &Player::creditCardPayment, 2000, 1000, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player* p = make<LocalHumanPlayer>();
        ASSERT_EQ((p->*c.liability)(), c.from);
        (p->*c.set)(c.to);
        // The liability is read as a whole number too: 4999.9 reads back as 4999.
        EXPECT_EQ((p->*c.liability)(), static_cast<int32_t>(c.to));
        EXPECT_EQ((p->*c.payment)(), c.expectPayment);
    }
    Player* p = make<LocalHumanPlayer>();
    p->setCreditCardLiability(1000);
    EXPECT_TRUE(p->creditCardHighlight());
    p->setBoatLiability(5000);
    EXPECT_TRUE(p->boatHighlight());
    // The boat starts with no liability, so there is nothing to scale and a new debt brings no
    // payment by itself.
    EXPECT_EQ(p->boatPayment(), 0);
    p->setLoan(3000);
    EXPECT_TRUE(p->loanHighlight());
}

TEST_F(PlayerTest, WritesWithRules) {
    Player* p = make<LocalHumanPlayer>();
    // The rule looks at the stored count, not at the new one: 7 gets in over a low count, and from
    // then on even 2 is turned away.
    p->setCharityCount(7);
    EXPECT_EQ(p->charityCount(), 7) << "below 6 any value is stored";
    p->setCharityCount(2);
    EXPECT_EQ(p->charityCount(), 7) << "at 6 or more the write is ignored";

    p->setBankruptCount(3);
    EXPECT_FALSE(table->saw("PermanentlyBankruptPlayer"));
    // A write below 0 shouts again even when the count was negative already, so the two writes
    // give two messages.
    p->setBankruptCount(-1);
    p->setBankruptCount(-2);
    EXPECT_EQ(std::count(table->seen.begin(), table->seen.end(), "PermanentlyBankruptPlayer"), 2);

    int boards = 0;
    // The same dream is set twice to show that the second write does not register the player a
    // second time.
    for (int i = 0; i < 2; ++i) {
        p->setDreamId(1);
        boards = static_cast<int>(session()->board()->activeDreams.size());
    }
    EXPECT_EQ(p->dream(), "10");
    EXPECT_EQ(boards, 1) << "the board registered the player";
    // A refused index leaves both the position and the dream key as they were.
    p->setDreamId(3);
    EXPECT_TRUE(logged("[Player] dream index out of range"));
    EXPECT_EQ(p->dreamId(), 1);
    EXPECT_EQ(p->dream(), "10");

    // Unsigned figures saturate instead of wrapping.
    p->setTimerSkipCount(-1);
    EXPECT_EQ(p->timerSkipCount(), 0u);
    // The largest uint32_t, which a double holds exactly, must pass unchanged.
    p->setTimerSkipCount(4294967295.0);
    EXPECT_EQ(p->timerSkipCount(), 4294967295u);
    p->setId(2.9);
    EXPECT_EQ(p->id(), 2) << "cut toward zero";
    p->setChildren(std::nan(""));
    EXPECT_EQ(p->children(), 0);
    // Cash differs from the whole-number figures: a NaN is dropped with a log line and the old
    // amount stays, where children became 0.
    p->setCash(std::nan(""));
    EXPECT_DOUBLE_EQ(p->cash(), 1640);
    EXPECT_TRUE(logged("[Player] dropped a cash write that is not a number"));
    p->setBlob(zv::Record{{"cash", "lots"}});
    EXPECT_DOUBLE_EQ(p->cash(), 0) << "a figure that is not a number reads 0";
    p->playerBlob.remove("cash");
    EXPECT_DOUBLE_EQ(p->cash(), 0);
}

TEST_F(PlayerTest, PassiveIncomeByTrackAndKind) {
    Player* p = make<LocalHumanPlayer>();
    property(p, "ДОМ 3/2", 200);
    property(p, "PLEX", 900, 0);  // sold off: stays in the list, earns nothing
    lot(p, "ON2U", 5, 10, 3);
    auto* inv = p->create<Investment>();
    // The investment has quantity 0 and still pays its 8000; the quantity test applies to property
    // and stocks alone.
    inv->init(card({{"type", "investment"}, {"cost", 100000.0}, {"moneyflux", 8000.0}}), 0);
    p->AddFinancialAsset(inv);
    EXPECT_EQ(p->passiveIncome(), 200 + 30 + 8000);
    p->setFastTrack(true);
    // The fast track multiplies property and stock income by 100 and leaves investments as they
    // are: 200 * 100, 30 * 100 and 8000.
    EXPECT_EQ(p->passiveIncome(), 20000 + 3000 + 8000);
    EXPECT_EQ(p->realestate().size(), 2u);
    EXPECT_EQ(IFinancialAsset::of(zv::Value(p)), nullptr) << "a player is no asset";
    EXPECT_EQ(IFinancialAsset::of(zv::Value()), nullptr);

    Player* remote = make<HumanPlayer>();
    property(remote, "ДОМ 3/2", 200);
    remote->setPassiveIncome(1234);
    EXPECT_EQ(remote->passiveIncome(), 1234);

    Player* bot = make<AIPlayer>();
    property(bot, "ДОМ 3/2", 200);
    bot->setPassiveIncome(77);
    EXPECT_EQ(bot->passiveIncome(), 200) << "this device has control";
    // Written again because the ask above may have put the computed 200 back in the record.
    bot->setPassiveIncome(77);
    GameSession::onlineGameSession = true;
    EXPECT_EQ(bot->passiveIncome(), 77) << "online and not host: the value sent";
    EXPECT_EQ(bot->totalExpenses(), 1880) << "but expenses are computed";
}

// The sum of the expenses is kept while the record stands: every way the record changes, through
// the player or through the record it hands out, must give the new sum.
TEST_F(PlayerTest, TheExpensesFollowEveryChangeOfTheRecord) {
    // Adds the parts up afresh from the getters, apart from the kept sum. Starting with a double
    // keeps the whole addition in doubles, so large parts cannot overflow an int before the
    // conversion.
    const auto sumOf = [](const Player& p) {
        return zv::realToInt32(static_cast<double>(p.taxes()) + p.mortgagePayment() + p.schoolLoanPayment() +
                               p.carLoanPayment() + p.creditCardPayment() + p.retailPayment() + p.boatPayment() +
                               p.otherExpenses() + static_cast<double>(p.children()) * p.childPerExpense() +
                               p.loanPayment());
    };
    Player* bot = make<AIPlayer>();
    Player* other = make<AIPlayer>();
    EXPECT_EQ(bot->totalExpenses(), 1880);
    EXPECT_EQ(bot->totalExpenses(), 1880) << "asked again";
    // The rows run in order on the same bot. "a key removed" needs the 300 from the bank loan row
    // before it, or the removal would not move the sum.
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"a setter", [&] { bot->setTaxes(bot->taxes() + 100); }},
        {"the handed-out record", [&] { bot->blob().set("otherExpenses", zv::Value(bot->otherExpenses() + 7)); }},
        {"a child", [&] { bot->setChildren(1); }},
        {"a record copied in", [&] { bot->setBlob(zv::Record{{"children", 0}, {"taxes", 0}}); }},
        {"a bank loan", [&] { bot->setLoanPayment(300); }},
        {"a key removed", [&] { bot->blob().remove("loanPayment"); }},
        {"the other player's change", [&] { other->setTaxes(5000); }},
    };
    int32_t last = bot->totalExpenses();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.change();
        EXPECT_EQ(bot->totalExpenses(), sumOf(*bot));
        EXPECT_EQ(other->totalExpenses(), sumOf(*other));
        // The exception is found by the row's text, so the two strings must stay the same.
        EXPECT_TRUE(bot->totalExpenses() != last || std::string(r.what) == "the other player's change")
            << "each change of this player's record moves its sum";
        last = bot->totalExpenses();
    }
}

// The passive income is kept between asks (the header asks on every refresh of every badge):
// every way the assets or the record can change must give the sum worked out afresh.
TEST_F(PlayerTest, ThePassiveIncomeFollowsEveryChangeOfTheAssets) {
    // Works the income out from the assets as they stand. moneyFlux() is already the total of a
    // lot, so the quantity is only compared with 0 and not multiplied in. A released asset gives a
    // null from of() and is passed over.
    const auto sumOf = [](Player& p) {
        double sum = 0;
        const double scale = p.fastTrack() ? 100 : 1;
        for (const zv::List& l : {p.realestate(), p.stocks()})
            for (const zv::Value& v : l.items())
                if (auto* a = IFinancialAsset::of(v); a && a->quantity() != 0) sum += a->moneyFlux() * scale;
        for (const zv::Value& v : p.investments().items())
            if (auto* a = IFinancialAsset::of(v)) sum += a->moneyFlux();
        return zv::realToInt32(sum);
    };
    Player* p = make<LocalHumanPlayer>();
    Player* other = make<LocalHumanPlayer>();
    Property* house = property(p, "ДОМ 3/2", 200);
    Stocks* shares = lot(p, "ON2U", 5, 10, 3);
    // Filed under the other player, and later put into p's lists as well, to show that the sum
    // goes by what the list holds.
    Property* elsewhere = property(other, "PLEX", 900);
    EXPECT_EQ(p->passiveIncome(), 230);
    // The order matters, as each row starts from the state the last one left. After the fast track
    // row the house put back pays 250 * 100 = 25000, and the PLEX copied in then pays 900 * 100 =
    // 90000.
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"a property bought", [&] { property(p, "PLEX", 400); }},
        {"a quantity", [&] { shares->setQuantity(20); }},
        {"an income", [&] { house->setMoneyFlux(250); }},
        {"a lot set up again", [&] { shares->init(card({{"type", "stock"}, {"key", "ON2U"}, {"moneyflux", 4.0}}), 5); }},
        {"a list item replaced", [&] { p->realestate()[0] = zv::Value(static_cast<zvObject*>(elsewhere)); }},
        {"an asset released", [&] { shares->release(); }},
        {"the fast track", [&] { p->setFastTrack(true); }},
        {"a list emptied through the record", [&] { p->blob().get("realestate").asList().clear(); }},
        {"a list set in the record", [&] { p->blob().set("realestate", zv::Value(zv::List{zv::Value(static_cast<zvObject*>(house))})); }},
        {"a record copied in", [&] { p->setBlob(zv::Record{{"realestate", zv::Value(zv::List{zv::Value(static_cast<zvObject*>(elsewhere))})}}); }},
    };
    int32_t last = p->passiveIncome();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.change();
        EXPECT_EQ(p->passiveIncome(), sumOf(*p));
        EXPECT_NE(p->passiveIncome(), last) << "each row changes the sum";
        // This must come after the asks above: it is asking for the income that puts the new
        // figure in the record.
        EXPECT_EQ(p->blob().get("passiveIncome").toInt(), sumOf(*p)) << "and it stands in the record";
        last = p->passiveIncome();
    }
    // Cash has no part in the income, and a figure written by hand must not outlast the next ask.
    p->setCash(12345);
    p->setPassiveIncome(1);
    EXPECT_EQ(p->passiveIncome(), last) << "a written-over figure is worked out again";
    EXPECT_EQ(p->blob().get("passiveIncome").toInt(), last) << "and put back in the record";
}

TEST_F(PlayerTest, ShareSalesTakeTheCheapestLotsFirst) {
    struct Case {
        int32_t sell;
        int32_t dearLeft, cheapLeft;
    };
    // Selling 150 takes the 100 shares bought at 5 and then 50 of those bought at 20. Selling 500
    // of the 200 held empties both lots and drops the rest; no quantity goes below 0.
    for (const Case c : {Case{150, 50, 0}, Case{50, 100, 50}, Case{500, 0, 0}, Case{200, 0, 0}}) {
        SCOPED_TRACE(c.sell);
        Player* p = make<LocalHumanPlayer>();
        // The dear lot is filed first, so selling in list order would give the wrong result.
        Stocks* dear = lot(p, "ON2U", 20, 100);
        Stocks* cheap = lot(p, "ON2U", 5, 100);
        Stocks* other = lot(p, "OK4U", 1, 10);
        // The negative count makes this lot a sale of the shares already held under the same key.
        lot(p, "ON2U", 0, -c.sell);
        EXPECT_EQ(dear->quantity(), c.dearLeft);
        EXPECT_EQ(cheap->quantity(), c.cheapLeft);
        EXPECT_EQ(other->quantity(), 10);
        EXPECT_EQ(p->stocks().size(), 3u) << "emptied lots stay, the sale lot is not kept";
        EXPECT_EQ(p->StockAmount("ON2U"), c.dearLeft + c.cheapLeft);
    }
}

TEST_F(PlayerTest, AssetsAreFiledByType) {
    Player* p = make<LocalHumanPlayer>();
    auto* dream = p->create<Property>();
    dream->init(card({{"type", "dream"}, {"cost", 1000.0}}), 1);
    p->AddFinancialAsset(dream);
    EXPECT_TRUE(p->dreamWin());
    EXPECT_TRUE(p->realestate().empty());
    // An asset without a type falls to real estate, whereas the dream above sets dreamWin() and is
    // filed in no real estate list.
    auto* odd = p->create<Property>();
    odd->init(card({{"title", "no type"}}), 1);
    p->AddFinancialAsset(odd);
    EXPECT_EQ(p->realestate().size(), 1u);
    p->AddFinancialAsset(p);
    EXPECT_TRUE(logged("[Player] not an asset"));
}

TEST_F(PlayerTest, PayingOffDebts) {
    struct Case {
        const char* kind;
        double cash;
        double cashAfter;
        int32_t liabilityAfter;
    };
    // A debt is paid in full or not at all. Home costs its 46000, so 50000 leaves 4000; 999 does
    // not cover the 1000 of retail debt and nothing changes. Cash equal to the debt is enough.
    // Debts of 0 and the unknown "yacht" cost nothing.
    const Case cases[] = {{"home", 50000, 4000, 0},   {"car", 5000, 0, 0},       {"credit", 2000, 0, 0},
                          {"retail", 999, 999, 1000}, {"school", 10, 10, 0},     {"boat", 10, 10, 0},
                          {"yacht", 99999, 99999, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Player* p = make<LocalHumanPlayer>();
        p->setCash(c.cash);
        p->payOff(c.kind);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(p->payoffCost(c.kind), c.liabilityAfter);
    }
    Player* p = make<LocalHumanPlayer>();
    p->setCash(1e6);
    p->payOff("home");
    p->payOff("credit");
    EXPECT_EQ(p->mortgagePayment(), 0);
    // Writing the credit card liability alone would leave the payment at 60; paying off has to
    // clear it too.
    EXPECT_EQ(p->creditCardPayment(), 0);
    EXPECT_TRUE(p->creditCardHighlight());
    EXPECT_EQ(p->totalExpenses(), 1880 - 400 - 60);
}

TEST_F(PlayerTest, RepayingTheBankLoan) {
    struct Case {
        const char* what;
        double cash;
        int32_t pay;
        double cashAfter;
        uint32_t loanAfter, paymentAfter;
    };
    // The payment stays a tenth of what is owed: 3000 less 1000 leaves 2000 and a payment of 200.
    // An offer of 4000 is cut to the 3000 owed, so 5000 in cash drops to 2000. A negative amount,
    // if let through, would raise cash and loan together.
    const Case cases[] = {
        {"part of it", 5000, 1000, 4000, 2000, 200},
        {"more than owed is cut to the loan", 5000, 4000, 2000, 0, 0},
        {"more than the cash is refused", 500, 1000, 500, 3000, 300},
        {"below 0 is refused", 5000, -1000, 5000, 3000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player* p = make<LocalHumanPlayer>();
        p->setLoan(3000);
        p->setLoanPayment(300);
        p->setCash(c.cash);
        p->payBack(c.pay);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(p->loan(), c.loanAfter);
        EXPECT_EQ(p->loanPayment(), c.paymentAfter);
    }
}

TEST_F(PlayerTest, RecordCopiesAndDebtClearing) {
    // A remote human is used because it keeps the passive income it is sent; a local player would
    // work the 5 out again from its assets.
    Player* p = make<HumanPlayer>();
    p->setCash(777);
    zv::List lots;
    p->setBlob(zv::Record{{"name", "Ann"}, {"id", 3.0}, {"stocks", zv::Value(lots)}, {"passiveIncome", 5.0}});
    EXPECT_DOUBLE_EQ(p->cash(), 777) << "keys the record lacks keep their values";
    EXPECT_EQ(p->playerName(), "Ann");
    EXPECT_EQ(p->id(), 3);
    EXPECT_TRUE(p->stocks().sameAs(lots)) << "lists are taken as they are";
    EXPECT_EQ(p->passiveIncome(), 5);
    // blob() hands out the live record and no copy, which is why edits made through it count.
    EXPECT_TRUE(p->blob().sameAs(p->playerBlob));

    Player* l = make<LocalHumanPlayer>();
    // Children add to the expenses as well, so clearing has to bring down more than the loan
    // payments to reach 0.
    l->setChildren(2);
    l->setLoan(1000);
    l->setLoanPayment(100);
    l->clearDebts();
    EXPECT_EQ(l->totalExpenses(), 0);
    EXPECT_EQ(l->loan(), 1000u) << "liabilities and the loan stay";
    EXPECT_EQ(l->mortgageLiability(), 46000);
}

TEST_F(PlayerTest, EveryPlayerKindIsFoundAsAPlayerAndNothingElseIs) {
    Player* players[] = {make<Player>(), make<AIPlayer>(), make<HumanPlayer>(), make<LocalHumanPlayer>()};
    for (Player* p : players) {
        SCOPED_TRACE(p->classInfo().name());
        // The cast gives the address of the IPlayer part, which may differ from that of the Player
        // itself.
        EXPECT_EQ(IPlayer::of(p), static_cast<IPlayer*>(p));
    }
    // Being created by a player does not make an object count as one.
    EXPECT_EQ(IPlayer::of(players[0]->create<Stocks>()), nullptr);
    EXPECT_EQ(IPlayer::of(nullptr), nullptr);
}

TEST_F(PlayerTest, AccessorsAreCallableByName) {
    Player* p = make<LocalHumanPlayer>();
    p->call(ZV_SYM("setCash"), 12.5);
    EXPECT_DOUBLE_EQ(p->call(ZV_SYM("cash")).toNumber(), 12.5);
    p->call(ZV_SYM("setBoardPosition"), 7);
    EXPECT_EQ(p->call(ZV_SYM("boardPosition")).toUInt(), 7u);
    // A key without any lot gives 0 and no error.
    EXPECT_EQ(p->call(ZV_SYM("StockAmount"), "none").toInt(), 0);
    p->call(ZV_SYM("AssignFirstPlayer"));
    EXPECT_TRUE(p->isFirstPlayer());
}
