// The first card of a turn: dream choice, queued cards, skipped turns, the fast-track entry, the
// start card.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/Decks.h"
#include "models/GameSessionOnline.h"
#include "models/TurnsFixture.h"
#include "platform/Uuid.h"
#include "zelvane/core/zvRuntime.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Seats a human, a bot and a human, and starts turns by asking the session for one. The results
// are then read from what the table and the connector recorded: cards shown, messages seen, log
// lines and reports.
class StartOfTurnTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        seatHumanBotHuman();
    }
    // Nothing is returned here. The cards and messages that follow from the request are already
    // recorded when the call comes back, so a test can check them on the next line.
    void begin() { session()->requestBeginTurn(); }
};

TEST_F(StartOfTurnTest, FirstTurnPicksTheDreamThenStartsTheTurnProper) {
    Player* p = player(0);
    p->setIsFirstTurn(true);
    p->cardQueue().push(zv::Value("smalldeal_1"));  // any-stock card: applies to everyone
    // Answers the dream card from inside the callback that announces it, so one begin() runs
    // through to the queued card. Other kinds stay unanswered, which is why the queued card is
    // still open afterwards.
    table->onCard = [&](const std::string& kind, zv::Value) {
        if (kind == "startgame") click("startgame", "buyBtn");
    };
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("startgame", "cardQueue:smalldeal_1"))
        << "the queued card waits for the dream choice";
    EXPECT_FALSE(p->isFirstTurn());
    // Still set, because the queued card has been shown but not answered.
    EXPECT_TRUE(p->inQueue());
    EXPECT_THAT(table->seen, Contains("DreamUpdated:true"));
    EXPECT_THAT(table->seen, Contains("ShowQueueTop"));
    EXPECT_TRUE(logged("P1 is picking a dream"));
    EXPECT_TRUE(logged("User Selected the dream with a button click - Begin Turn"));
    // An assertion that stops the test, since the lines below index the first report.
    ASSERT_EQ(table->reports.size(), 1u);
    EXPECT_EQ(table->reports[0].first, Report::SCHEMA_GAME_STARTED);
    EXPECT_EQ(table->reports[0].second.get("name").text(), "P1");
    EXPECT_EQ(table->reports[0].second.get("dream").text(), "2");

    // The queued card's outcome ends in the check, which starts the turn again.
    forget();
    // Passing answers the queued card. P1 is no longer on a first turn and the queue is now empty,
    // so the restarted turn reaches the plain start card.
    click("smalldeal", "passBtn", zv::Value(deckCard("smalldeal", 1)));
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    // The order shows that the outcome of the queued card is written before the new turn is
    // announced.
    EXPECT_THAT(table->logLines, ElementsAre("P1 passed on the deal.", "P1's turn"));
    EXPECT_TRUE(logged("In Queue end turn - Begin Turn"));
    EXPECT_THAT(table->seen, Contains("PlaySound:next_player"));
}

// Runs two games in one launch. The user ID comes from the launch parameters and stays the same,
// while the game ID has to be a new UUID after each BeginGame.
TEST_F(StartOfTurnTest, ReportsNameTheLaunchUserAndTheGame) {
    zv::runtime().launchParams["userID"] = "u-42";
    zvApp::create<Vocab>();
    std::vector<std::string> games;
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        // Without this the second round would read the first game's report at index 0.
        table->reports.clear();
        zv::shout(ZV_MSG("BeginGame"), false);
        EXPECT_TRUE(zvp::isUuid(Report::gameSessionID)) << Report::gameSessionID;
        games.push_back(Report::gameSessionID);
        // Picking the dream is what sends the report, so the click has to come after BeginGame and
        // before the reports are read.
        click("startgame", "buyBtn");
        ASSERT_FALSE(table->reports.empty());
        const zv::Record r = table->reports[0].second;
        EXPECT_EQ(r.get("id").text(), "u-42");
        EXPECT_EQ(r.get("game").text(), Report::gameSessionID);
    }
    EXPECT_NE(games[0], games[1]) << "every game on this device is a game of its own";
    // The launch parameters live in the global runtime, not in the fixture, so the entry is taken
    // out again for the tests that follow.
    zv::runtime().launchParams.erase("userID");
}

// A table of starting states with the one card that each must produce. Together the cases fix the
// precedence: leaving the rat race comes before the dream choice and before sitting out, and
// sitting out comes before the start card.
TEST_F(StartOfTurnTest, OrderOfTheFirstCard) {
    struct Case {
        const char* what;
        // Runs after the first-turn flag has been cleared, so a case that wants a first turn has
        // to set it again.
        std::function<void(Player*)> setup;
        std::vector<std::string> cards;
        std::vector<std::string> lines;
    };
    const zv::Record house = deckCard("smalldeal", 2);
    const Case cases[] = {
        {"the start-turn card", [](Player*) {}, {"startturn"}, {"P1's turn"}},
        {"passive income equal to the expenses stays on the rat race",
         [&](Player* p) { hold(p, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 1880.0}})); },
         {"startturn"},
         {"P1's turn"}},
        {"one more leaves the rat race, with no other card",
         [&](Player* p) {
             // The expenses are 1,880, and the income has to exceed them: 1,880 stays, 1,881
             // leaves. The amount in the log line is a hundred times the income, 1,881 x 100 =
             // 188,100.
             hold(p, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 1881.0}}));
             // Two turns of downsizing and a first turn are added to show that the fast-track card
             // wins over both the skip card and the dream card.
             p->setDownsizeCount(2);
             p->setIsFirstTurn(true);
         },
         {"fasttrack"},
         {"P1 escaped with $188,100"}},
        {"downsized, with the queue emptied",
         [](Player* p) {
             p->setDownsizeCount(1);
             // This entry would apply to P1 on a normal turn. The skipped turn discards it and
             // does not keep it for later.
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
        // Each case gets a fresh game. Assets, counters and queue entries of the case before would
        // otherwise change which card comes first.
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        party({"player", "bot", "player"});
        Player* p = player(0);
        // Cleared so that the dream card does not take the place of the card under test.
        p->setIsFirstTurn(false);
        c.setup(p);
        // Drops what seating and setup recorded, because the cards and lines below are compared as
        // whole lists.
        forget();
        begin();
        EXPECT_EQ(table->cards(), c.cards);
        EXPECT_EQ(table->logLines, c.lines);
        // Holds for skipped turns too: a player who sits out still counts as taking the turn while
        // the skip card is up.
        EXPECT_TRUE(p->isTakingTurn());
        EXPECT_TRUE(p->cardQueue().empty());
    }
}

TEST_F(StartOfTurnTest, FastTrackEntrySetsCashGoalAndPosition) {
    Player* p = player(0);
    // 1,500 is below the expenses of 1,880. The direct call below moves the player anyway; the
    // comparison of income and expenses belongs to the start of a turn.
    hold(p, card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"moneyflux", 1500.0}}));
    // The three values start above zero so that the resets checked below can be seen.
    p->setCharityCount(2);
    p->setDownsizeCount(1);
    p->setMostRecentPayday(900);
    session()->moveActivePlayerToFastTrack();
    EXPECT_TRUE(p->fastTrack());
    // A hundred times the passive income: 1,500 x 100.
    EXPECT_DOUBLE_EQ(p->cash(), 150000);
    // The goal lies 50,000 above the new cash of 150,000.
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
    GameSession::onlineGameSession = true;
    // The party was rebuilt, so the player is fetched again; p belongs to the game that was
    // cleaned up.
    Player* q = player(0);
    q->setIsFirstTurn(false);
    hold(q, card({{"type", "property"}, {"key", "x"}, {"moneyflux", 2000.0}}));
    forget();
    // Accepting the fast-track card at once lets a single begin() go on to the start card that
    // follows it.
    table->onCard = [&](const std::string& kind, zv::Value) {
        if (kind == "fasttrack") click("fasttrack", "buyBtn");
    };
    begin();
    // The stats go out before the exit message. Their first number is again the income times a
    // hundred, 2,000 x 100.
    EXPECT_THAT(connector->seen, ElementsAre("UpdateActivePlayerStats:200000:1880:0:0", "PlayerExitRatRace"));
    EXPECT_THAT(table->cards(), ElementsAre("fasttrack", "startturn"));
    EXPECT_THAT(table->seen, Contains("StartSkipTimer"));
    EXPECT_TRUE(logged("User Entered the Fast Track - Begin Turn"));
}

// One skipped turn lowers one counter, and bankruptcy has to reach 0 before downsizing starts to
// fall. The skip card's text uses the opposite order and names downsizing first.
TEST_F(StartOfTurnTest, SkippedTurnsCountDownBankruptcyFirst) {
    Player* p = player(0);
    p->setDownsizeCount(2);
    p->setBankruptCount(3);
    // The skip hands the turn to the bot, whose start card waits; then P1's turn comes again.
    table->onCard = [&](const std::string& kind, zv::Value) {
        if (kind == "skip") click("skip", "buyBtn");
    };
    std::vector<std::pair<int32_t, int32_t>> counts;
    // Three bankrupt turns and two downsized ones make five. The sixth shows that the counters
    // stop at 0.
    for (int turn = 0; turn < 6; ++turn) {
        // Answering the skip passes the turn on, so P1 has to be made active again for every
        // round.
        makeActive(0);
        begin();
        counts.emplace_back(p->bankruptCount(), p->downsizeCount());
    }
    EXPECT_THAT(counts, ElementsAre(std::pair(2, 2), std::pair(1, 2), std::pair(0, 2), std::pair(0, 1),
                                    std::pair(0, 0), std::pair(0, 0)));
}

// A negative bankrupt count means the player is out, in contrast to a positive one, which counts
// turns to sit out. The turn moves on without a card for that player.
TEST_F(StartOfTurnTest, PlayersWhoAreOutGetNoCard) {
    for (int32_t out : {-1, -2}) {
        SCOPED_TRACE(out);
        // The first round leaves the turn with the bot, so the second has to hand it back.
        makeActive(0);
        player(0)->setBankruptCount(out);
        // An entry that would apply to a player still in the game, to show that being out empties
        // the queue as well.
        player(0)->cardQueue().push(zv::Value("smalldeal_1"));
        forget();
        begin();
        EXPECT_TRUE(player(0)->cardQueue().empty());
        EXPECT_THAT(connector->seen, Contains("RequestNextPlayer"));
        EXPECT_EQ(session()->activePlayerIndex, 1) << "the turn passed on at once";
        EXPECT_EQ(table->cards().size(), 1u) << "only the bot's start card";
        EXPECT_EQ(table->cards().at(0), "startturn");
    }
}

TEST_F(StartOfTurnTest, QueueFilterStopsAtTheFirstApplicableEntry) {
    Player* p = player(0);
    hold(p, deckCard("smalldeal", 0), 10);  // ON2U shares
    // Market 0 wants a house that P1 lacks; share entry 0 applies; the last entry waits.
    for (const char* e : {"market_0", "lottery_3", "smalldeal_0", "market_0"}) p->cardQueue().push(zv::Value(e));
    begin();
    // Entries are taken from the front. The first market entry and the lottery entry are dropped,
    // smalldeal_0 fits the shares held, and the filter stops there without looking at the last
    // entry.
    EXPECT_THAT(table->cards(), ElementsAre("cardQueue:smalldeal_0"));
    // The market entry that was dropped is kept here; the refused lottery entry is not.
    EXPECT_THAT(p->lastCardQueue().items(), ElementsAre(zv::Value("market_0")));
    EXPECT_THAT(p->cardQueue().items(), ElementsAre(zv::Value("market_0")));
    EXPECT_TRUE(logged("market card removed for not being applicable"));
    EXPECT_TRUE(logged("got a queue card that we should not have lottery 3"));
    EXPECT_THAT(table->seen, Not(Contains("UpdateStatementSheet"))) << "not while a queued card is dealt with";

    forget();
    click("smalldeal", "passBtn", zv::Value(deckCard("smalldeal", 0)));
    // The restarted turn runs the filter again. P1 still has no house, so the remaining market
    // entry goes too and the start card follows.
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_EQ(p->lastCardQueue().size(), 2u);
    EXPECT_TRUE(p->cardQueue().empty());
    EXPECT_FALSE(p->inQueue());

    // A held quantity of 0 does not count; "anystock" always does; on the fast track all go.
    forget();
    p->lastCardQueue().clear();
    // The holding stays in the list with quantity 0, so the filter has to look at the quantity and
    // not just at the key.
    IFinancialAsset::of(p->stocks()[0])->setQuantity(0);
    p->cardQueue().push(zv::Value("smalldeal_0"));
    p->cardQueue().push(zv::Value("smalldeal_1"));
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("cardQueue:smalldeal_1"));
    EXPECT_TRUE(logged("stock card removed for not being applicable"));
    forget();
    // The card from the last begin() was left unanswered, so the flag is taken back by hand before
    // the next turn.
    p->setInQueue(false);
    // On the fast track even an "anystock" entry, which applied a moment ago, is dropped.
    p->setFastTrack(true);
    p->cardQueue().push(zv::Value("smalldeal_1"));
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_TRUE(p->cardQueue().empty());
}

TEST_F(StartOfTurnTest, TheStartClearsHighlightsAndOnlyTheDecidingDeviceDeals) {
    Player* p = player(0);
    IFinancialAsset* lot = hold(p, deckCard("smalldeal", 0), 5);
    IFinancialAsset* house = hold(p, deckCard("smalldeal", 2));
    p->setLoan(1000);
    p->setCreditCardLiability(100);
    begin();
    EXPECT_FALSE(lot->highlight());
    EXPECT_FALSE(house->highlight());
    EXPECT_FALSE(p->loanHighlight());
    EXPECT_FALSE(p->creditCardHighlight());
    // With no queued card in the way the sheet is refreshed, unlike in the queue test.
    EXPECT_THAT(table->seen, Contains("UpdateStatementSheet"));

    // The bot on a device without control: only the common steps.
    GameSession::onlineGameSession = true;
    // Online, a bot's turn is decided by the host, so this device may not deal for it.
    GameSession::isGameHost = false;
    makeActive(1);
    forget();
    begin();
    EXPECT_TRUE(table->cards().empty());
    // The whole list in order: these steps run on a device whether or not it decides for the
    // active player.
    EXPECT_THAT(table->seen,
                ElementsAre("AttachPlayer", "HideQueueTop", "HideSkipCard", "StopSkipTimer", "RefreshHeader"));
    // The same bot turn with the host flag back on now deals the card.
    GameSession::isGameHost = true;
    forget();
    begin();
    EXPECT_THAT(table->cards(), ElementsAre("startturn"));
    EXPECT_THAT(table->seen, Not(Contains("PlaySound:next_player"))) << "no sound for a bot";
}
