// Whole games through the bus on the manual clock: the stand-in table moves the pieces and throws
// seeded dice, a scripted card dialog presses the buttons, and every turn is checked.
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>

#include "support/CardScript.h"
#include "support/ScriptedContent.h"
#include "support/ShippedContent.h"
#include "models/TurnsFixture.h"
#include "zelvane/core/zvRandom.h"

using ::testing::Contains;


// Plays complete games unattended: each card the table shows goes to the script, which answers it,
// while play() seats a party, begins the game and steps the clock until an ending, a failure or
// the turn cap. After each step check() inspects every player, then collect() turns the table's
// messages into path counts and empties them. Those counts live in the fixture and add up over the
// games of one test, whereas an Outcome belongs to a single game. A test that plays several games
// shouts CleanupGame and populates the table before each.
class ScriptedGameTest : public TurnsFixture {
protected:
    void SetUp() override {
        TurnsFixture::SetUp();
        scripted::loadContent(this);
        // The hook captures the fixture, not the script itself, so play() can put a fresh
        // CardScript in place for each game and the hook still reaches it.
        table->onCard = [this](const std::string& kind, zv::Value target) { script.show(kind, target); };
    }

    // An empty ending together with an empty failure means that the turn cap stopped the game,
    // which is why the tests look at both.
    struct Outcome {
        std::string ending;
        int32_t turns = 0;
        std::string failure;  // the first broken invariant, or a stall
    };

    /// Plays the game that the seats make to its end, checking the invariants at every step.
    Outcome play(const std::vector<std::string>& seats, uint64_t seed, bool online = false,
                 const std::function<void()>& before = nullptr, const std::function<void()>& started = nullptr) {
        zv::Random::seed(seed);
        script = CardScript();
        script.seed = seed;
        table->seen.clear();
        table->logLines.clear();
        party(seats, false);
        // Runs once the players are seated but before the game begins, in time to set loans or the
        // host flag; started runs just after BeginGame, for events that need a game under way.
        if (before) before();
        zv::shout(ZV_MSG("BeginGame"), online);
        if (started) started();
        Outcome out;
        std::map<Player*, double> cash;
        size_t logged = 0;
        int32_t lastCards = -1;
        int idle = 0;
        while (script.ending.empty() && script.turns < kTurnCap && out.failure.empty()) {
            advance(500);
            out.failure = check(cash, logged);
            if (script.cards == lastCards) {
                // A game counts as alive while new cards keep coming. The 41st step in a row
                // without one, 20.5 seconds on the manual clock, is a stall, and the last card
                // shown tells where it stuck.
                if (++idle > 40) out.failure = "stalled after " + (table->cards().empty() ? "" : table->cards().back());
            } else {
                idle = 0;
                lastCards = script.cards;
            }
            collect();
        }
        out.ending = script.ending;
        out.turns = script.turns;
        return out;
    }

    /// Every figure sane; cash moved only where the game log says so.
    std::string check(std::map<Player*, double>& cash, size_t& logged) {
        const std::vector<std::string>& lines = table->logLines;
        for (const zv::Value& v : factory()->players.items()) {
            auto* p = v.as<Player>();
            if (!p) return "a released player in the list";
            const std::string who = p->playerName();
            // Comes before the test for a cash below 0, because a NaN is not less than anything
            // and would slip through that one.
            if (!std::isfinite(p->cash())) return who + " has a cash that is not a number";
            if (p->cash() < 0) return who + " has a cash below 0: " + zv::numberToString(p->cash());
            // A 32-bit unsigned loan of 0 reduced by 1000 would read 4294966296, not a negative
            // figure, so an upper limit is what reveals it.
            if (p->loan() > 100000000u || p->loanPayment() > 10000000u) return who + " has a wrapped loan";
            if (p->boardPosition() >= (p->fastTrack() ? 48u : 24u)) return who + " is off the board";
            if (p->children() < 0 || p->children() > 3) return who + " has a wrong number of children";
            if (p->passiveIncome() < 0 || p->totalExpenses() < 0) return who + " has a wrapped figure";
            const auto it = cash.find(p);
            if (it != cash.end() && it->second != p->cash()) {
                bool said = false;
                for (size_t i = logged; i < lines.size() && !said; ++i) said = lines[i].find(who) != std::string::npos;
                if (!said) return who + "'s cash changed without a log line";
            }
            cash[p] = p->cash();
        }
        logged = lines.size();
        return {};
    }

    /// Counts the paths the games took, then forgets what the table saw.
    void collect() {
        for (const std::string& l : table->logLines)
            for (const char* path : {" borrowed $", " paid $", " gave $", " gave to charity.", " already has three children.",
                                     " was downsized", " came through bankruptcy.", " is out of the game.",
                                     " escaped with $", " put a", " repaid $", "start-ups earn more"})
                if (l.find(path) != std::string::npos) ++paths[path];
        for (const std::string& s : table->seen) {
            // The payday and the move after it may fall into different steps, so the flag is a
            // member and outlives the call. ShowPayday followed by MoveActivePlayer counts as the
            // rest of a roll; a Roll in between clears the flag, since that move belongs to a new
            // throw.
            if (s.rfind("ShowPayday:", 0) == 0) paydayPending = true;
            else if (s.rfind("Roll:", 0) == 0) paydayPending = false;
            else if (s.rfind("MoveActivePlayer", 0) == 0 && paydayPending) ++paths["rest of a roll after a payday"], paydayPending = false;
            if (s == "ShowCard:startgame") ++paths["dream choice"];
            if (s == "ShowCard:fasttrack") ++paths["fast-track entry"];
            if (s.rfind("ShowCard:cardQueue", 0) == 0) ++paths["queued card"];
            if (s == "RollDie3D:2" || s == "RollDie3D:3" || s == "MathRollDie:3") ++paths["charity dice"];
            if (s == "ShowCard:skip") ++paths["skipped turn"];
        }
        table->seen.clear();
        table->logLines.clear();
    }

    static constexpr int32_t kTurnCap = 600;
    CardScript script;
    std::map<std::string, int> paths;
    bool paydayPending = false;
};

TEST_F(ScriptedGameTest, SeededGamesReachEveryPathToTheirEnd) {
    std::map<std::string, int> endings;
    const std::vector<std::vector<std::string>> parties = {
        {"player", "player"}, {"player", "bot", "player"}, {"bot", "player", "bot", "player"}};
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        // The remainder by 3 shares the seeds out evenly: 1, 4, 7 and 10 play the second party, 2,
        // 5, 8 and 11 the third, the others the first.
        const Outcome o = play(parties[seed % parties.size()], seed);
        EXPECT_EQ(o.failure, "");
        EXPECT_NE(o.ending, "") << "ended after " << o.turns << " turns";
        ++endings[o.ending];
    }
    EXPECT_GT(endings["dreamwin"], 0);
    EXPECT_GT(endings["passivewin"], 0);
    for (const char* path : {"dream choice", "rest of a roll after a payday", " borrowed $", " paid $", " gave $",
                             "charity dice", " already has three children.", " was downsized", "skipped turn",
                             "fast-track entry", "queued card", " escaped with $", "start-ups earn more"})
        EXPECT_GT(paths[path], 0) << path;
}

TEST_F(ScriptedGameTest, BankruptcySurvivedAndLost) {
    // P1 is under water by car and retail payments, which the last chance halves; P2 owes the
    // bank, which it does not, and loses.
    const Outcome o = play({"player", "player", "bot"}, 7, false, [&] {
        player(0)->setCarLoanLiability(20000);   // payment 400
        // Halving payments of 400 and 1000 frees 700, which would lift a flow of -130 to 570.
        player(0)->setRetailDebtLiability(20000);  // payment 1000: monthly flow -130
        player(1)->setLoan(30000);
        player(1)->setLoanPayment(3000);
    });
    EXPECT_EQ(o.failure, "");
    EXPECT_NE(o.ending, "") << o.turns;
    EXPECT_GT(paths[" came through bankruptcy."], 0);
    EXPECT_GT(paths[" is out of the game."], 0);
    EXPECT_GE(paths["skipped turn"], 3) << "the survivor sits out three turns";
    EXPECT_EQ(player(1)->bankruptCount(), -2);
}

TEST_F(ScriptedGameTest, EveryHumanOutEndsTheGameThoughABotPlaysOn) {
    const Outcome o = play({"player", "bot"}, 3, false, [&] {
        player(0)->setLoan(30000);
        player(0)->setLoanPayment(3000);
    });
    EXPECT_EQ(o.failure, "");
    EXPECT_EQ(o.ending, "gameover");
    EXPECT_EQ(player(0)->bankruptCount(), -2);
    // The bot's count of 0 shows that it was still solvent, so the game ended for want of a human
    // and not because the last player fell.
    EXPECT_EQ(player(1)->bankruptCount(), 0);
}

TEST_F(ScriptedGameTest, APlayerWhoLeavesIsSkippedToTheEnd) {
    // The leaver is given by id, not by seat: in both rows the remote player's id is 100 plus the
    // index of its seat.
    struct Case {
        const char* what;
        std::vector<std::string> seats;
        int32_t leaver;
    };
    // The second: the first remaining player is a bot, so the host passes the departed turns.
    for (const Case& c : {Case{"a remote human leaves", {"player", "remote", "bot"}, 101},
                          Case{"the first seat leaves, a bot follows", {"remote", "bot", "player"}, 100}}) {
        SCOPED_TRACE(c.what);
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        const Outcome o = play(
            c.seats, 5, true, [] { GameSession::isGameHost = true; },
            [&] { zv::shout(ZV_MSG("PlayerLeave"), c.leaver); });
        EXPECT_EQ(o.failure, "");
        EXPECT_NE(o.ending, "");
        EXPECT_NE(o.ending, "gameover");
    }
}

TEST_F(ScriptedGameTest, SixHumansOnTheShippedContent) {
    // The shipped decks hold share events: bought or sold as deals, their negative price would
    // turn cash into debt.
    ASSERT_TRUE(shipped::loadContent(this));
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        const Outcome o = play(std::vector<std::string>(6, "player"), seed);
        ASSERT_EQ(o.failure, "");
        ASSERT_NE(o.ending, "") << "hit the cap of " << kTurnCap << " turns";
    }
}

TEST_F(ScriptedGameTest, SoakOfSeededGames) {
    std::map<std::string, int> endings;
    int32_t longest = 0;
    for (uint64_t seed = 100; seed < 300; ++seed) {
        // Two to six seats, humans and bots mixed by the seed, at least one human.
        std::vector<std::string> seats;
        const size_t n = 2 + seed % 5;
        // Seed 120 gives two seats, and as 120 and 60 are both multiples of 3, both would be bots;
        // the next line then makes seat 120 % 2 = 0 a player. The party follows from the seed
        // alone, so a failing seed can be replayed.
        for (size_t i = 0; i < n; ++i) seats.push_back((seed >> i) % 3 == 0 ? "bot" : "player");
        seats[seed % n] = "player";
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        const Outcome o = play(seats, seed);
        ASSERT_EQ(o.failure, "") << "seed " << seed;
        ASSERT_NE(o.ending, "") << "seed " << seed << " hit the cap of " << kTurnCap << " turns";
        ++endings[o.ending];
        longest = std::max(longest, o.turns);
    }
    EXPECT_GT(endings["dreamwin"] + endings["passivewin"], 100);
    // Stricter than asking for an ending: a game that ends in the very step in which its turns
    // reach 600 passes that check but not this one.
    EXPECT_LT(longest, kTurnCap);
}
