/*
 * Drives a board-game turn from its first card to the hand-over to the next player, and checks the
 * cards shown, log lines, cash, reports and messages to other devices. Tests seat players with
 * party(), act through begin(), click(), outcome() or a shouted message, and read the effects from
 * table and connector. Many checks compare a whole recorded list, so forget() has to run after the
 * setup and before the action; it leaves table->reports alone. GameSession::onlineGameSession and
 * isGameHost are static, and tests that need them set them again after CleanupGame.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/TurnsFixture.h"
#include "platform/Uuid.h"
#include "zelvane/core/zvRuntime.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {
// Reads entry i of a deck kept as a runtime global: "smalldeal" with 1 gives cards[1] of
// "smalldealDeck". The queue entry "smalldeal_1" names the same card, so a test can queue the name
// and later pass the matching record to click(). The index must exist in the deck.
zv::Record deckCard(const char* deck, size_t i) {
    return zv::Globals::get(std::string(deck) + "Deck")["cards"][i].asRecord();
}
}  // namespace

// Seats 0 and 2 are humans and seat 1 is a bot, so a turn passed on from P1 lands on the bot.
class StartOfTurnTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        party({"player", "bot", "player"});
        // With the first-turn flag down, begin() goes past the dream choice. A test that wants the
        // choice raises the flag again itself.
        for (size_t i = 0; i < 3; ++i) player(i)->setIsFirstTurn(false);
        // Dropped here so that the exact-list checks see the effects of begin() and not those of
        // seating the party.
        forget();
    }
    // Starts the turn of whoever is active; call makeActive() first when that should not be the
    // current player.
    void begin() { session()->requestBeginTurn(); }
};

TEST_F(StartOfTurnTest, FirstTurnPicksTheDreamThenStartsTheTurnProper) {
    Player* p = player(0);
    p->setIsFirstTurn(true);
    p->cardQueue().push(zv::Value("smalldeal_1"));  // any-stock card: applies to everyone
    // The click happens while the card is being shown, so the dream is chosen inside begin(). That
    // is why both cards are already in the list when begin() returns.
    table->onCard = [&](const std::string& kind, zv::Value) {
        if (kind == "startgame") click("startgame", "buyBtn");
    };
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("startgame", "cardQueue:smalldeal_1"))
        << "the queued card waits for the dream choice";
    EXPECT_FALSE(p->isFirstTurn());
    EXPECT_TRUE(p->inQueue());
    EXPECT_THAT(table->seen, Contains("DreamUpdated:true"));
    EXPECT_THAT(table->seen, Contains("ShowQueueTop"));
    EXPECT_TRUE(logged("P1 is picking a dream"));
    EXPECT_TRUE(logged("User Selected the dream with a button click - Begin Turn"));
    // An ASSERT, because the lines below index reports[0] and must not run on an empty list.
    ASSERT_EQ(table->reports.size(), 1u);
    EXPECT_EQ(table->reports[0].first, Report::SCHEMA_GAME_STARTED);
    EXPECT_EQ(table->reports[0].second.get("name").text(), "P1");
    EXPECT_EQ(table->reports[0].second.get("dream").text(), "2");

    // The queued card's outcome ends in the check, which starts the turn again.
    forget();
    // Answers the queued card with the record its entry names. With the queue used up, P1's
    // ordinary start card follows, although begin() is not called a second time.
    click("smalldeal", "passBtn", zv::Value(deckCard("smalldeal", 1)));
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_THAT(table->logLines, ElementsAre("P1 passed on the deal.", "P1's turn"));
    EXPECT_TRUE(logged("In Queue end turn - Begin Turn"));
    EXPECT_THAT(table->seen, Contains("PlaySound:next_player"));
}

TEST_F(StartOfTurnTest, ReportsNameTheLaunchUserAndTheGame) {
    // The id has to be in place before the games begin, since each report is expected to carry it.
    zv::runtime().launchParams["userID"] = "u-42";
    zvApp::create<Vocab>();
    std::vector<std::string> games;
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        // Cleared by hand because reports pile up over games; reports[0] below must belong to the
        // game of this round.
        table->reports.clear();
        zv::shout(ZV_MSG("BeginGame"), false);
        EXPECT_TRUE(zvp::isUuid(Report::gameSessionID)) << Report::gameSessionID;
        // Kept for the comparison after the loop, because the next BeginGame overwrites the static
        // id.
        games.push_back(Report::gameSessionID);
        click("startgame", "buyBtn");
        ASSERT_FALSE(table->reports.empty());
        const zv::Record r = table->reports[0].second;
        EXPECT_EQ(r.get("id").text(), "u-42");
        EXPECT_EQ(r.get("game").text(), Report::gameSessionID);
    }
    EXPECT_NE(games[0], games[1]) << "every game on this device is a game of its own";
    // The launch parameters belong to the runtime and not to this fixture, so the entry is taken
    // out again.
    zv::runtime().launchParams.erase("userID");
}

TEST_F(StartOfTurnTest, OrderOfTheFirstCard) {
    // setup changes a freshly seated P1; cards and lines are the complete expected lists, so an
    // extra card or log line fails the case too.
    struct Case {
        const char* what;
        std::function<void(Player*)> setup;
        std::vector<std::string> cards;
        std::vector<std::string> lines;
    };
    const zv::Record house = deckCard("smalldeal", 2);
    // The cases fix the order of the checks. P1's expenses are 1,880: passive income of 1,880 is
    // not enough, while 1,881 escapes with 1,881 x 100 = 188,100 in cash. The escaping player also
    // has a downsizing and the first-turn flag set and still sees one card, so the escape is
    // tested before both. Downsizing is tested before bankruptcy when the skip is worded.
    const Case cases[] = {
        {"the start-turn card", [](Player*) {}, {"startturn"}, {"P1's turn"}},
        {"passive income equal to the expenses stays on the rat race",
         [&](Player* p) { hold(p, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 1880.0}})); },
         {"startturn"},
         {"P1's turn"}},
        {"one more leaves the rat race, with no other card",
         [&](Player* p) {
             hold(p, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 1881.0}}));
             p->setDownsizeCount(2);
             p->setIsFirstTurn(true);
         },
         {"fasttrack"},
         {"P1 escaped with $188,100"}},
        {"downsized, with the queue emptied",
         [](Player* p) {
             p->setDownsizeCount(1);
             p->cardQueue().push(zv::Value("smalldeal_1"));
         },
         {"skip"},
         {"P1 is downsized and sits out this turn."}},
        {"bankrupt", [](Player* p) { p->setBankruptCount(2); }, {"skip"}, {"P1 is bankrupt and sits out this turn."}},
        {"downsizing is named first", [](Player* p) { p->setDownsizeCount(1), p->setBankruptCount(2); },
         {"skip"}, {"P1 is downsized and sits out this turn."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, as holdings, counters and queue entries of the previous one
        // would change which card comes first. The table is populated again before players are
        // seated.
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        party({"player", "bot", "player"});
        Player* p = player(0);
        p->setIsFirstTurn(false);
        c.setup(p);
        // Comes after setup, so that whatever the setters and hold() record stays out of the
        // compared lists.
        forget();
        begin();
        EXPECT_EQ(table->cards(), c.cards);
        EXPECT_EQ(table->logLines, c.lines);
        EXPECT_TRUE(p->isTakingTurn());
        // Holds in every case, but it tells most in the downsized one, which queued a card: the
        // entry is discarded and not kept for the next turn.
        EXPECT_TRUE(p->cardQueue().empty());
    }
}

// Cash on entry is the passive income times 100, here 1,500 x 100 = 150,000, and the goal lies
// 50,000 above that. Charity, downsizing and the last payday from the rat race are wiped.
TEST_F(StartOfTurnTest, FastTrackEntrySetsCashGoalAndPosition) {
    Player* p = player(0);
    hold(p, card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"moneyflux", 1500.0}}));
    p->setCharityCount(2);
    p->setDownsizeCount(1);
    p->setMostRecentPayday(900);
    // Called directly, which skips the comparison with the expenses: 1,500 is below 1,880, so
    // begin() would have left P1 on the rat race.
    session()->moveActivePlayerToFastTrack();
    EXPECT_TRUE(p->fastTrack());
    EXPECT_DOUBLE_EQ(p->cash(), 150000);
    EXPECT_EQ(p->winPassiveIncome(), 200000);
    EXPECT_EQ(p->boardPosition(), 42u);
    EXPECT_EQ(p->charityCount(), 0);
    EXPECT_EQ(p->downsizeCount(), 0);
    EXPECT_EQ(p->mostRecentPayday(), 0);
    EXPECT_THAT(table->logLines, ElementsAre("P1 escaped with $150,000"));

    // Online the others hear of it; the card's outcome starts the fast-track turn.
    zv::shout(ZV_MSG("CleanupGame"));
    table->populate();
    party({"player", "bot"});
    // Set after CleanupGame and before the turn begins, so that the entry is sent to the
    // connector.
    GameSession::onlineGameSession = true;
    Player* q = player(0);
    q->setIsFirstTurn(false);
    hold(q, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 2000.0}}));
    forget();
    // Answers the entry card as soon as it appears; the start card that follows is left open,
    // which ends the chain.
    table->onCard = [&](const std::string& kind, zv::Value) {
        if (kind == "fasttrack") click("fasttrack", "buyBtn");
    };
    begin();
    // The figures go out before the exit message, and they already hold the value after entry:
    // 2,000 x 100 = 200,000.
    EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:200000:1880:0:0", "PlayerExitRatRace"));
    EXPECT_THAT(table->cards(), ElementsAre("fasttrack", "startturn"));
    EXPECT_THAT(table->seen, Contains("StartSkipTimer"));
    EXPECT_TRUE(logged("User Entered the Fast Track - Begin Turn"));
}

// Each skipped turn lowers one counter. From bankruptcy 3 and downsizing 2, the first three turns
// use up the bankruptcy, the next two the downsizing, and the sixth is an ordinary turn that
// changes neither. The wording on the skip card goes the other way and names downsizing first.
TEST_F(StartOfTurnTest, SkippedTurnsCountDownBankruptcyFirst) {
    Player* p = player(0);
    p->setDownsizeCount(2);
    p->setBankruptCount(3);
    // The skip hands the turn to the bot, whose start card waits; then P1's turn comes again.
    table->onCard = [&](const std::string& kind, zv::Value) {
        if (kind == "skip") click("skip", "buyBtn");
    };
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (int turn = 0; turn < 6; ++turn) {
        // Needed in each round, because answering the skip card has passed the turn to the bot.
        makeActive(0);
        begin();
        counts.emplace_back(p->bankruptCount(), p->downsizeCount());
    }
    EXPECT_THAT(counts, ElementsAre(std::pair(2, 2), std::pair(1, 2), std::pair(0, 2), std::pair(0, 1),
                                    std::pair(0, 0), std::pair(0, 0)));
}

TEST_F(StartOfTurnTest, PlayersWhoAreOutGetNoCard) {
    // Negative counts mean out for good, not turns to sit out: -1 is what a leaver gets and -2
    // what a loser gets.
    for (int32_t out : {-1, -2}) {
        SCOPED_TRACE(out);
        // The previous round ended with the bot active, so P1 has to be put back.
        makeActive(0);
        player(0)->setBankruptCount(out);
        player(0)->cardQueue().push(zv::Value("smalldeal_1"));
        forget();
        begin();
        EXPECT_TRUE(player(0)->cardQueue().empty());
        EXPECT_THAT(connector->seen, Contains("RequestNextPlayer"));
        EXPECT_EQ(session()->activePlayerIndex, 1) << "the turn passed on at once";
        // Two cards would mean that P1 was shown one before the turn moved on.
        EXPECT_EQ(table->cards().size(), 1u) << "only the bot's start card";
        EXPECT_EQ(table->cards().at(0), "startturn");
    }
}

TEST_F(StartOfTurnTest, QueueFilterStopsAtTheFirstApplicableEntry) {
    Player* p = player(0);
    // Ten shares make the entry smalldeal_0 apply to P1; without them the filter would go on to
    // the last entry.
    hold(p, deckCard("smalldeal", 0), 10);  // ON2U shares
    // Market 0 wants a house that P1 lacks; share entry 0 applies; the last entry waits.
    for (const char* e : {"market_0", "lottery_3", "smalldeal_0", "market_0"}) p->cardQueue().push(zv::Value(e));
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("cardQueue:smalldeal_0"));
    // The dropped market entry is remembered here, while the lottery entry is not.
    EXPECT_THAT(p->lastCardQueue().items(), ElementsAre(zv::Value("market_0")));
    EXPECT_THAT(p->cardQueue().items(), ElementsAre(zv::Value("market_0")));
    EXPECT_TRUE(logged("market card removed for not being applicable"));
    EXPECT_TRUE(logged("got a queue card that we should not have lottery 3"));
    EXPECT_THAT(table->seen, Not(Contains("UpdateStatementSheet"))) << "not while a queued card is dealt with";

    forget();
    // Answering the shown card resumes the filter. The second market_0 is dropped as well, which
    // makes two remembered entries, and the empty queue lets the start card through.
    click("smalldeal", "passBtn", zv::Value(deckCard("smalldeal", 0)));
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_EQ(p->lastCardQueue().size(), 2u);
    EXPECT_TRUE(p->cardQueue().empty());
    EXPECT_FALSE(p->inQueue());

    // A held quantity of 0 does not count; "anystock" always does; on the fast track all go.
    forget();
    p->lastCardQueue().clear();
    // The lot stays in the stock list with nothing in it, so the filter has to look at the
    // quantity and not just at whether an entry exists.
    IFinancialAsset::of(p->stocks()[0])->setQuantity(0);
    p->cardQueue().push(zv::Value("smalldeal_0"));
    p->cardQueue().push(zv::Value("smalldeal_1"));
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("cardQueue:smalldeal_1"));
    EXPECT_TRUE(logged("stock card removed for not being applicable"));
    forget();
    // The card shown above was never answered, so the flag is lowered by hand before the next
    // start.
    p->setInQueue(false);
    p->setFastTrack(true);
    p->cardQueue().push(zv::Value("smalldeal_1"));
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_TRUE(p->cardQueue().empty());
}

TEST_F(StartOfTurnTest, TheStartClearsHighlightsAndOnlyTheDecidingDeviceDeals) {
    Player* p = player(0);
    // Shares, a property, the loan and the card debt each have a highlight of their own, and the
    // start has to clear all four.
    IFinancialAsset* lot = hold(p, deckCard("smalldeal", 0), 5);
    IFinancialAsset* house = hold(p, deckCard("smalldeal", 2));
    p->setLoan(1000);
    p->setCreditCardLiability(100);
    begin();
    EXPECT_FALSE(lot->highlight());
    EXPECT_FALSE(house->highlight());
    EXPECT_FALSE(p->loanHighlight());
    EXPECT_FALSE(p->creditCardHighlight());
    EXPECT_THAT(table->seen, Contains("UpdateStatementSheet"));

    // The bot on a device without control: only the common steps.
    GameSession::onlineGameSession = true;
    // Online and without control, this device must not deal for the bot, or the card would be
    // dealt on two devices.
    GameSession::isGameHost = false;
    makeActive(1);
    forget();
    begin();
    EXPECT_TRUE(table->cards().empty());
    // The exact list matters: a sound, a timer start or a statement update here would mean that
    // this device went on past the common steps.
    EXPECT_THAT(table->seen,
                ElementsAre("AttachPlayer", "HideQueueTop", "HideSkipCard", "StopSkipTimer", "RefreshHeader"));
    GameSession::isGameHost = true;
    forget();
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_THAT(table->seen, Not(Contains("PlaySound:next_player"))) << "no sound for a bot";
}

// Covers what a clicked button does to the player. P1 is active and past the first turn, and stays
// the same object within a test unless the game is cleaned up.
class CardOutcomeTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        party({"player", "bot", "player"});
        p = player(0);
        p->setIsFirstTurn(false);
        forget();
    }
    // Asks the session for the outcome directly and returns its answer, which click() does not
    // hand to the test. The card may be left out for kinds that need no figures.
    bool outcome(const std::string& kind, const std::string& button, const zv::Value& card = zv::Value()) {
        return session()->request(ProcessCardClickClass(), kind, button, card).toBool();
    }
    // Looks the request class up by its registered name, so the tests need no header for it. The
    // class must be registered before the first call, as the result is dereferenced.
    static const zv::ClassInfo& ProcessCardClickClass() {
        return *zv::ClassRegistry::byQualifiedName("directors::ProcessCardClick");
    }
    Player* p = nullptr;
};

TEST_F(CardOutcomeTest, SimpleOutcomesAndTheirAnswers) {
    // The answer is checked apart from the money, since the two are independent: passing on a deal
    // changes nothing and answers true, while a paid debt answers false.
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
    // Divorce takes all the cash, and audit and lawsuit take half without rounding, so 11 becomes
    // 5.5. A cost that is text and not a number counts as 0. Payday adds salary less expenses: 10
    // + 3,000 - 1,880 = 1,130. The MONEYFLUX day adds nothing here, because P1 holds nothing that
    // earns.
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
        // One player serves all rows, so cash is set for each of them. Other state carries over,
        // such as the downsizing checked after the loop.
        p->setCash(c.cashBefore);
        forget();
        EXPECT_EQ(outcome(c.kind, c.button, c.card), c.answer);
        EXPECT_DOUBLE_EQ(p->cash(), c.cashAfter);
        EXPECT_EQ(table->logLines, c.lines);
    }
    // Set by the paid downsize row; the outcomes that follow it do not count it down.
    EXPECT_EQ(p->downsizeCount(), 2);
}

TEST_F(CardOutcomeTest, ShortfallsOfferALoanAndApplyNothing) {
    p->setCash(500);
    p->setCharityCount(2);
    EXPECT_FALSE(outcome("downsize", "buyBtn", zv::Value(zv::Record{{"cost", 1880.0}})));
    EXPECT_FALSE(outcome("doodad", "buyBtn", zv::Value(zv::Record{{"cost", 1600.0}})));
    // The offer is the shortfall rounded up to whole thousands: 1,880 - 500 = 1,380 and 1,600 -
    // 500 = 1,100 both give 2,000. The purchase itself is not carried out, so cash and counters
    // stay as they were.
    EXPECT_THAT(table->cards(), ElementsAre("loan:2000", "loan:2000"));
    EXPECT_DOUBLE_EQ(p->cash(), 500);
    EXPECT_EQ(p->downsizeCount(), 0);
    EXPECT_EQ(p->charityCount(), 2);
    EXPECT_TRUE(table->logLines.empty());
}

TEST_F(CardOutcomeTest, PayingOffTheLoanAndOtherDebts) {
    p->setCash(10000);
    p->setLoan(2000);
    p->setLoanPayment(200);
    // The bank loan is told from the other debts by its key, which also picks the wording of the
    // log line.
    EXPECT_FALSE(outcome("payoff", "buyBtn", zv::Value(zv::Record{{"key", "loan"}, {"cost", 2000.0}})));
    EXPECT_EQ(p->loan(), 0u);
    EXPECT_FALSE(outcome("payoff", "buyBtn", zv::Value(zv::Record{{"key", "car"}, {"cost", 5000.0}})));
    EXPECT_EQ(p->carLoanLiability(), 0);
    // 10,000 less 2,000 for the loan and 5,000 for the car.
    EXPECT_DOUBLE_EQ(p->cash(), 3000);
    EXPECT_THAT(table->logLines, ElementsAre("P1 repaid $2,000.", "P1 paid off a debt of $5,000."));
}

TEST_F(CardOutcomeTest, DieCountFollowsTrackCharityAndButton) {
    struct Case {
        bool fastTrack;
        int32_t charity;
        const char* button;
        int32_t dice;
        int32_t charityAfter;
    };
    // Without charity turns the track decides: one die on the rat race, two on the fast track.
    // With charity turns left the button decides, buyBtn for one, sellBtn for two and passBtn for
    // three, and the roll uses up one turn. So a fast-track player with charity may roll a single
    // die, and a count of 0 never drops below 0.
    for (const Case& c : {Case{false, 0, "buyBtn", 1, 0}, Case{true, 0, "buyBtn", 2, 0}, Case{true, 1, "buyBtn", 1, 0},
                          Case{false, 3, "sellBtn", 2, 2}, Case{true, 5, "passBtn", 3, 4},
                          Case{false, 0, "oddBtn", 1, 0}}) {
        SCOPED_TRACE(std::string(c.button) + (c.fastTrack ? " fast track " : " rat race ") + std::to_string(c.charity));
        p->setFastTrack(c.fastTrack);
        p->setCharityCount(c.charity);
        forget();
        EXPECT_FALSE(outcome("startturn", c.button));
        EXPECT_EQ(p->dieCount(), c.dice);
        EXPECT_EQ(p->charityCount(), c.charityAfter);
        EXPECT_THAT(table->seen, Contains("RollDie3D:" + std::to_string(c.dice)));
    }
}

TEST_F(CardOutcomeTest, CharityBabiesAndTheFastTrackDonation) {
    p->setCash(1000);
    hold(p, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 250.0}}));
    EXPECT_TRUE(outcome("charity", "buyBtn"));
    // The gift is a tenth of the whole income, passive income included: (3,000 + 250) / 10 = 325.
    EXPECT_DOUBLE_EQ(p->cash(), 675);
    EXPECT_EQ(p->charityCount(), 3);
    EXPECT_TRUE(outcome("charity", "passBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 675);

    p->setFastTrack(true);
    p->setCharityCount(0);
    // One short of the 100,000 that the fast-track donation costs. The click is then treated as a
    // pass: no loan is offered, and the log says so.
    p->setCash(99999);
    EXPECT_TRUE(outcome("charity", "buyBtn")) << "too little cash for the donation";
    EXPECT_EQ(p->charityCount(), 0);
    p->setCash(150000);
    EXPECT_TRUE(outcome("charity", "buyBtn"));
    EXPECT_EQ(p->charityCount(), 5);
    EXPECT_DOUBLE_EQ(p->cash(), 50000) << "the donation takes its sum";
    EXPECT_THAT(table->logLines, ElementsAre("P1 gave $325 to charity.", "P1 passed on charity.",
                                             "P1 passed on charity.", "P1 gave to charity."));

    // A tiny income still gives 1.
    zv::shout(ZV_MSG("CleanupGame"));
    table->populate();
    party({"player"});
    Player* q = player(0);
    // A tenth of 4 is less than 1, so the minimum gift applies and cash goes from 10 to 9.
    q->playerBlob.set("salary", zv::Value(4));
    q->setCash(10);
    EXPECT_TRUE(outcome("charity", "buyBtn"));
    EXPECT_DOUBLE_EQ(q->cash(), 9);

    forget();
    // The fourth baby is refused with a log line of its own, but the outcome still answers true.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(outcome("baby", "buyBtn"));
    EXPECT_EQ(q->children(), 3);
    EXPECT_THAT(table->logLines, ElementsAre("P1 had a baby.", "P1 had a baby.", "P1 had a baby.",
                                             "P1 already has three children."));
}

TEST_F(CardOutcomeTest, MarketCardsThatApplyAtOnce) {
    // Two start-ups that differ in key alone, so the checks below can show whether a card picks by
    // key or takes both.
    auto startup = [](const char* key) {
        return card({{"type", "startup"}, {"key", key}, {"cost", 5000.0}, {"downpay", 5000.0}, {"moneyflux", 0.0}});
    };
    IFinancialAsset* a = hold(p, startup("widget"));
    IFinancialAsset* b = hold(p, startup("software"));
    // For a raise, the key holds the amount and not a name, and the card carries no cost. It
    // reaches both start-ups, with one log line for each.
    const zv::Record raise = card({{"type", "startup"}, {"key", "400"}});
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(raise)));
    EXPECT_EQ(a->moneyFlux(), 400);
    EXPECT_EQ(b->moneyFlux(), 400);
    EXPECT_THAT(table->logLines, ElementsAre("P1's start-ups earn more: $400.", "P1's start-ups earn more: $400."));

    forget();
    // Here the key names a start-up and the cost is the selling price, so only the software one
    // goes.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "startup"}, {"key", "software"}, {"cost", 30000.0}}))));
    // A sold asset is still read through its pointer: a sale is expected to empty the quantity,
    // not to remove the object.
    EXPECT_EQ(b->quantity(), 0);
    EXPECT_DOUBLE_EQ(p->cash(), 1640 + 30000);
    EXPECT_THAT(table->logLines, ElementsAre("P1 sold a start-up for $30,000."));

    forget();
    IFinancialAsset* condo = hold(p, card({{"type", "property"}, {"key", "KBAPT.2/1"}, {"cost", 40000.0}}));
    // The cost is a factor on what the asset cost: 2 x 40,000 = 80,000.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "sellmultiply"}, {"key", "KBAPT.2/1"}, {"cost", 2.0}}))));
    EXPECT_EQ(condo->quantity(), 0);
    EXPECT_DOUBLE_EQ(p->cash(), 1640 + 30000 + 80000);
    // Losing a property empties it like a sale, but its log line names no sum.
    IFinancialAsset* lost = hold(p, card({{"type", "property"}, {"key", "PLEX"}}));
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "lose"}, {"key", "PLEX"}}))));
    EXPECT_EQ(lost->quantity(), 0);
    EXPECT_THAT(table->logLines, ElementsAre("P1 sold a property for $80,000.", "Bad news: P1 lost a property."));
}

TEST_F(CardOutcomeTest, FeesArePaidOnceForTheFirstConcernedProperty) {
    hold(p, card({{"type", "startup"}, {"key", "widget"}}));
    // Held with quantity 0, so it must not count as the property that the fee falls on.
    hold(p, card({{"type", "property"}, {"key", "ДОМ 3/2"}}), 0);
    hold(p, card({{"type", "property"}, {"key", "KBAPT.2/1"}}));
    hold(p, card({{"type", "property"}, {"key", "PLEX"}, {"units", 8.0}}));
    const zv::Record rental = card({{"type", "fee"}, {"key", "rental"}, {"cost", 1000.0}});
    // P1 owns two properties that could be charged and pays once: 1,640 - 1,000 = 640.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(rental)));
    EXPECT_DOUBLE_EQ(p->cash(), 640);
    // The 8 in the key matches the units of the held building; 640 - 500 leaves 140.
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "fee"}, {"key", "8PLEX"}, {"cost", 500.0}}))));
    EXPECT_DOUBLE_EQ(p->cash(), 140);
    EXPECT_THAT(table->logLines,
                ElementsAre("P1 paid a fee of $1,000 for rental property.", "P1 paid a fee of $500 for an 8-unit building."));

    forget();
    // The same fee cannot be paid from 140. The missing 860 is rounded up to a loan offer of
    // 1,000, and nothing is charged or logged.
    EXPECT_FALSE(outcome("marketmust", "buyBtn", zv::Value(rental)));
    EXPECT_THAT(table->cards(), ElementsAre("loan:1000"));
    EXPECT_DOUBLE_EQ(p->cash(), 140);
    EXPECT_TRUE(table->logLines.empty());

    // A fee for an 8-unit building shows its cost in plain digits.
    forget();
    // The fee of 500 above reads the same with or without a thousands separator, so a larger one
    // is needed to show the format.
    p->setCash(5000);
    EXPECT_TRUE(outcome("marketmust", "buyBtn", zv::Value(card({{"type", "fee"}, {"key", "8PLEX"}, {"cost", 2500.0}}))));
    EXPECT_THAT(table->logLines, ElementsAre("P1 paid a fee of $2500 for an 8-unit building."));
}

TEST_F(CardOutcomeTest, SpecialDoodadsInCashOrOnCredit) {
    const zv::Record boat = card({{"title", "НОВАЯ ЛОДКА"}, {"cost", 17000.0}, {"payment", 340.0}});
    const zv::Record tv = card({{"title", "TV"}, {"cost", 3000.0}, {"payment", 90.0}});
    // Too little for the boat's down payment of 1,000. A loan is taken at once and not offered:
    // 500 + 1,000 - 1,000 leaves 500, and the boat debt is 17,000 - 1,000 = 16,000.
    p->setCash(500);
    EXPECT_TRUE(outcome("specialDoodadCard", "passBtn", zv::Value(boat)));
    EXPECT_EQ(p->loan(), 1000u);
    EXPECT_DOUBLE_EQ(p->cash(), 500);
    EXPECT_EQ(p->boatLiability(), 16000);
    EXPECT_EQ(p->boatPayment(), 340);
    EXPECT_TRUE(outcome("specialDoodadCard", "passBtn", zv::Value(tv)));
    // Card purchases add to the debt and the payment that P1 starts with, 2,000 and 60. Cash is
    // not touched.
    EXPECT_EQ(p->creditCardLiability(), 2000 + 3000);
    EXPECT_EQ(p->creditCardPayment(), 60 + 90);
    p->setCash(4000);
    EXPECT_TRUE(outcome("specialDoodadCard", "buyBtn", zv::Value(tv)));
    EXPECT_DOUBLE_EQ(p->cash(), 1000);
    // A button this card does not handle answers false and adds no log line, as the complete list
    // below shows.
    EXPECT_FALSE(outcome("specialDoodadCard", "sellBtn", zv::Value(tv)));
    EXPECT_THAT(table->logLines,
                ElementsAre("P1 borrowed $1,000 from the bank", "P1 bought a boat on a loan.", "P1 paid $17,000 for a doodad.",
                            "P1 put a TV on the card.", "P1 paid $3,000 for a doodad.", "P1 paid $3,000 for a doodad."));
}

TEST_F(CardOutcomeTest, PaydayCardBelowZeroBankrupts) {
    // Without a salary the payday comes to 100 - 1,880 = -1,780. Cash is then set to 0 and not
    // left negative, and the count of 3 starts the bankruptcy.
    p->playerBlob.set("salary", zv::Value(0));
    p->setCash(100);
    EXPECT_FALSE(outcome("payday", "buyBtn"));
    EXPECT_DOUBLE_EQ(p->cash(), 0);
    EXPECT_EQ(p->bankruptCount(), 3);
    EXPECT_THAT(table->cards(), ElementsAre("bankrupt"));
    EXPECT_THAT(table->logLines, ElementsAre("P1 went bankrupt"));
}

TEST_F(CardOutcomeTest, QuitCardLeavesOnlyOnYes) {
    zv::shout(ZV_MSG("QuitClicked"));
    EXPECT_THAT(table->cards(), ElementsAre("quit"));
    EXPECT_FALSE(outcome("quit", "passBtn"));
    EXPECT_THAT(table->seen, Not(Contains("FlowAlert:exitGame")));
    EXPECT_FALSE(outcome("quit", "buyBtn"));
    EXPECT_THAT(table->seen, Contains("FlowAlert:exitGame"));
    // The quit card is tied to the active player, so the same message brings up nothing while the
    // bot is active.
    makeActive(1);
    forget();
    zv::shout(ZV_MSG("QuitClicked"));
    EXPECT_TRUE(table->cards().empty()) << "not for a bot";
}

// Same seats as for the start of a turn, but the tests here send messages and do not call the
// session's turn methods.
class EndOfTurnTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        party({"player", "bot", "player"});
        for (size_t i = 0; i < 3; ++i) player(i)->setIsFirstTurn(false);
        forget();
    }
};

TEST_F(EndOfTurnTest, WinningOnTheFastTrack) {
    // The passive figure is in plain units and is not multiplied by 100, because the fast-track
    // flag is set directly and not through the entry.
    struct Case {
        const char* what;
        int32_t passive;
        bool dream;
        bool online;
        const char* card;
    };
    // The goal counts as reached when the income equals it: 60,000 wins and 59,999 does not. A
    // dream wins whatever the income is, here 100.
    for (const Case& c : {Case{"one short of the goal", 59999, false, false, "endcard"},
                          Case{"the goal exactly", 60000, false, false, "passivewin"},
                          Case{"the dream", 100, true, true, "dreamwin"}}) {
        SCOPED_TRACE(c.what);
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        party({"player", "bot"});
        // The previous case may have left a win report, which would spoil the count of one below.
        table->reports.clear();
        GameSession::onlineGameSession = c.online;
        Player* p = player(0);
        p->setFastTrack(true);
        p->setWinPassiveIncome(60000);
        hold(p, card({{"type", "investment"}, {"key", "i"}, {"moneyflux", static_cast<double>(c.passive)}}));
        p->setDreamWin(c.dream);
        forget();
        zv::shout(ZV_MSG("OfferEndTurn"));
        EXPECT_THAT(table->cards(), ElementsAre(c.card));
        const bool won = std::string(c.card) != "endcard";
        EXPECT_EQ(session()->gameWin, won);
        EXPECT_EQ(table->saw("Winner:P1"), won);
        EXPECT_EQ(table->saw("DeactivateTimer"), won);
        EXPECT_EQ(table->reports.size(), won ? 1u : 0u);
        if (won) {
            EXPECT_EQ(table->reports[0].first, Report::SCHEMA_WIN);
            EXPECT_EQ(table->reports[0].second.get("dream").toBool(), c.dream);
            // The report carries the income at the moment of winning, next to the goal.
            EXPECT_EQ(table->reports[0].second.get("qz").toNumber(), p->passiveIncome());
            EXPECT_EQ(table->reports[0].second.get("goal").toNumber(), 60000);
            EXPECT_THAT(table->logLines, Contains("P1 won the game!"));
        }
        // Online, the winner's final figures go out before the win itself.
        EXPECT_EQ(connector->seen.size(), c.online ? 2u : 0u);
        // The first figure is the passive income of 100, and the order is fixed.
        if (c.online) {
            EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:100:1880:0:0", "BroadcastGameOver:dream"));
        }
    }
}

TEST_F(EndOfTurnTest, ABotsWinIsNotReported) {
    // The same steps as for a human with the dream; the difference is that a bot's win adds
    // neither a report nor a log line.
    makeActive(1);
    Player* bot = player(1);
    bot->setFastTrack(true);
    bot->setDreamWin(true);
    zv::shout(ZV_MSG("OfferEndTurn"));
    EXPECT_THAT(table->cards(), ElementsAre("dreamwin"));
    EXPECT_TRUE(table->reports.empty());
    EXPECT_TRUE(table->logLines.empty());
}

TEST_F(EndOfTurnTest, EndTurnHandsOverAndNextPlayerWraps) {
    // The last of three seats, so that the next index has to wrap round to 0.
    makeActive(2);
    // Left over from an earlier turn; the incoming player's list has to be emptied before his turn
    // begins.
    player(0)->lastCardQueue().push(zv::Value("market_0"));
    player(2)->setIsTakingTurn(true);
    zv::shout(ZV_MSG("EndTurn"));
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_FALSE(player(2)->isTakingTurn());
    EXPECT_TRUE(player(0)->isTakingTurn());
    EXPECT_TRUE(player(0)->lastCardQueue().empty());
    // The figures are those of the player who is leaving the turn, so they must go out before the
    // next one is asked for.
    EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:0:1880:0:0", "RequestNextPlayer"));
    EXPECT_THAT(table->seen, Contains("TurnComplete"));
    EXPECT_THAT(table->seen, Contains("ActivateStatement"));
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_TRUE(logged("Next Player - Begin Turn"));

    forget();
    zv::shout(ZV_MSG("NextPlayer"));
    EXPECT_EQ(session()->activePlayerIndex, 1);
    EXPECT_THAT(table->seen, Contains("DeactivateStatement")) << "a bot's turn closes the statement";
}

TEST_F(EndOfTurnTest, BankruptcySurvivedLastChanceAndLoss) {
    Player* p = player(0);
    // An odd amount, to show that halving is in whole numbers: 7 becomes 3.
    p->setCarLoanLiability(7);
    p->setCreditCardLiability(4);
    p->setRetailDebtLiability(1000);
    // Kept before the halving, because the card payment is expected to stay as it is even though
    // the card debt drops from 4 to 2.
    const int32_t cardPayment = p->creditCardPayment();
    zv::shout(ZV_MSG("PlayerLastChance"));
    EXPECT_EQ(p->carLoanLiability(), 3);
    EXPECT_EQ(p->creditCardLiability(), 2);
    EXPECT_EQ(p->retailDebtLiability(), 500);
    EXPECT_EQ(p->retailPayment(), 25) << "the retail payment follows its debt";
    EXPECT_EQ(p->creditCardPayment(), cardPayment);

    // shout() returns the replies of the receivers, and the first one holds the answer. It turns
    // true with a property, not with shares.
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool());
    hold(p, deckCard("smalldeal", 0), 10);
    EXPECT_FALSE(zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool()) << "shares do not count";
    hold(p, deckCard("smalldeal", 2));
    EXPECT_TRUE(zv::shout(ZV_MSG("PlayerHasAssets")).at(0).toBool());

    // Surviving ends this turn: the remaining steps are dropped and the end card is shown.
    p->setBankruptCount(3);
    p->setRollRemaining(4);
    zv::shout(ZV_MSG("ExitBankrupt"));
    EXPECT_EQ(p->rollRemaining(), 0);
    EXPECT_EQ(p->bankruptCount(), 3) << "the survivor sits out three turns";
    EXPECT_THAT(table->cards(), ElementsAre("endcard"));
    EXPECT_THAT(table->logLines, ElementsAre("P1 came through bankruptcy."));

    // The loss with another human still in: the turn passes on.
    forget();
    zv::shout(ZV_MSG("GameOver"));
    // Marks P1 as having lost, which differs from the -1 of a player who left.
    EXPECT_EQ(p->bankruptCount(), -2);
    EXPECT_THAT(table->seen, Contains("PermanentlyBankruptPlayer"));
    EXPECT_EQ(session()->activePlayerIndex, 1);
    EXPECT_THAT(table->logLines, Contains("P1 is out of the game."));
    // The last human's loss ends the game, though a bot plays on.
    makeActive(2);
    forget();
    zv::shout(ZV_MSG("GameOver"));
    EXPECT_THAT(table->cards(), ElementsAre("gameover"));
    EXPECT_EQ(session()->activePlayerIndex, 2);
    // Both losses are counted, since forget() does not touch the reports; the second is P3's.
    ASSERT_EQ(table->reports.size(), 2u);
    EXPECT_EQ(table->reports[1].first, Report::SCHEMA_LOSE);
    EXPECT_EQ(table->reports[1].second.get("name").text(), "P3");
}

TEST_F(EndOfTurnTest, TimerSkipsCountSatOutTurns) {
    Player* p = player(0);
    p->setDownsizeCount(2);
    p->setBankruptCount(1);
    std::vector<bool> replies;
    // Each skip uses up one turn to be sat out. With 2 + 1 turns owed, the third skip brings both
    // counters to 0 and is the first to reply true.
    for (int i = 0; i < 3; ++i) replies.push_back(zv::shout(ZV_MSG("AddTimerSkip")).at(0).toBool());
    EXPECT_THAT(replies, ElementsAre(false, false, true));
    EXPECT_EQ(p->timerSkipCount(), 3u);
    EXPECT_EQ(p->downsizeCount(), 0);
    EXPECT_EQ(p->bankruptCount(), 0);
}

// Each test sees an online game from one device: "player" is the human on it, and "remote" is one
// who plays elsewhere.
class LeavingTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        GameSession::onlineGameSession = true;
    }
    /// A party of one device's view: seats given, user ids 100, 101, ...
    void seats(const std::vector<std::string>& s) {
        // The first-turn flags are lowered here as well, so that a turn passed to a seat opens
        // with the start card and not the dream choice.
        party(s);
        for (size_t i = 0; i < s.size(); ++i) player(i)->setIsFirstTurn(false);
        forget();
    }
};

TEST_F(LeavingTest, ALeaverIsSkippedByTheFirstRemainingPlayersDevice) {
    seats({"player", "remote", "remote"});
    makeActive(0);
    player(0)->setIsTakingTurn(true);
    // The id may come inside a record, as here, or as a bare number, as further down; 101 is the
    // second seat.
    zv::shout(ZV_MSG("PlayerLeave"), zv::Value(zv::Record{{"id", 101}}));
    EXPECT_EQ(player(1)->bankruptCount(), -1);
    EXPECT_TRUE(player(1)->leftGame());
    EXPECT_THAT(table->seen, Contains("PermanentlyBankruptPlayer"));
    EXPECT_THAT(table->seen, Not(Contains("DeactivateTimer"))) << "two humans remain";
    EXPECT_EQ(session()->activePlayerIndex, 0) << "not his turn: nothing passes yet";

    // His turn comes: this device holds the first remaining player, so it passes it on.
    forget();
    // The turn goes from seat 0 to seat 1, who has left, and straight on to seat 2. Passing over
    // the leaver is what needs the extra request to the connector.
    zv::shout(ZV_MSG("NextPlayer"));
    EXPECT_EQ(session()->activePlayerIndex, 2);
    EXPECT_THAT(connector->seen, Contains("RequestNextPlayer"));

    // The other remote leaves during his own turn: passed at once; the timer goes off.
    forget();
    // The leaver has to be the one taking his turn, or the turn would stay with him until the next
    // hand-over.
    player(2)->setIsTakingTurn(true);
    zv::shout(ZV_MSG("PlayerLeave"), 102);
    EXPECT_THAT(table->seen, Contains("HideSkipCard"));
    EXPECT_THAT(table->seen, Contains("DeactivateTimer"));
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
}

TEST_F(LeavingTest, TheDeviceOfTheFirstRemainingPlayerAloneHandsOn) {
    struct Case {
        const char* what;
        std::vector<std::string> seats;
        bool host;
        bool passes;
    };
    // Exactly one device may pass the turn on, or it would move more than once. A remote human's
    // own device does it for him; for a bot it is the device in control. The last two cases have
    // the same seats and differ in the host flag alone.
    for (const Case& c : {Case{"first remaining is a remote human", {"remote", "remote", "player"}, false, false},
                          Case{"first remaining is a bot, this device has control", {"remote", "bot", "player"}, true, true},
                          Case{"first remaining is a bot, another device has control", {"remote", "bot", "player"}, false, false}}) {
        SCOPED_TRACE(c.what);
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        GameSession::onlineGameSession = true;
        // Has to follow CleanupGame, which resets the flag to false.
        GameSession::isGameHost = c.host;
        seats(c.seats);
        makeActive(0);
        player(0)->setIsTakingTurn(true);
        zv::shout(ZV_MSG("PlayerLeave"), 100);
        // Passing on takes exactly two messages, so a count of two stands for the hand-over. The
        // -1 in the figures is the leaver's bankruptcy count.
        EXPECT_EQ(connector->seen.size() == 2, c.passes);
        if (c.passes) EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:0:0:-1:0", "RequestNextPlayer"));
        else EXPECT_THAT(connector->seen, IsEmpty());
    }
}

TEST_F(LeavingTest, NothingPassesOnceTheGameIsWonOrWhenEveryHumanIsOut) {
    seats({"player", "remote"});
    makeActive(1);
    player(1)->setIsTakingTurn(true);
    // With the game already won, even the leaver whose turn it is causes no hand-over.
    session()->gameWin = true;
    zv::shout(ZV_MSG("PlayerLeave"), 101);
    EXPECT_THAT(connector->seen, IsEmpty());
    session()->gameWin = false;

    // No seat has this id, as the two players are 100 and 101.
    zv::shout(ZV_MSG("PlayerLeave"), 999);
    zv::shout(ZV_MSG("PlayerLeave"), "nobody");
    EXPECT_TRUE(logged("[GameSession] a departed user without an id"));

    // P1 now counts as lost and P2 has left, so no human remains. The search for the next player
    // must end in the game-over card and not go round forever.
    player(0)->setBankruptCount(-2);
    forget();
    zv::shout(ZV_MSG("NextPlayer"));  // to P1, who lost, and so on to P2, who left
    EXPECT_THAT(table->cards(), ElementsAre("gameover"));
}

TEST_F(LeavingTest, CleanupLeavesNothingOfTheOldGame) {
    seats({"player", "bot"});
    GameSession::isGameHost = true;
    player(0)->cardQueue().push(zv::Value("market_0"));
    zv::shout(ZV_MSG("ShowPayday"), false);  // a pending end of the payday
    zv::shout(ZV_MSG("CleanupGame"));
    EXPECT_FALSE(GameSession::isGameHost);
    EXPECT_EQ(factory()->count(), 0u) << "the queued cards went with the players";
    forget();
    // Long enough for the payday step left pending above. If cleanup had not cancelled it, a card
    // could turn up here, in a game that no longer exists.
    advance(3000);
    EXPECT_TRUE(table->cards().empty());
    EXPECT_EQ(session()->activePlayerIndex, 0);
    EXPECT_FALSE(session()->gameWin);
}
