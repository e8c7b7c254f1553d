/*
 * Plays whole games between bots on the shipped content and checks that they end with sound
 * figures. A listener inspects each player at each change of turn and collects what is wrong,
 * while the test moves the manual clock on until the dialog reports an ending or the turn cap is
 * reached. The second half plays one game as the host device, records the commands it relays, and
 * feeds them to a newly set-up device that only watches. Both must then show the same final state.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "models/Board.h"
#include "support/BotDialog.h"
#include "support/ShippedContent.h"
#include "models/GameFixture.h"
#include "models/GameSessionOnline.h"
#include "models/TestRelay.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRandom.h"

namespace {
const int kContentOwner = 0;

/// Checks every player at every change of turn.
class TurnCheck : public zvObject {
    ZV_CLASS(TurnCheck, zvObject)
public:
    int32_t turns = 0;
    std::vector<std::string> faults;
    void onNextPlayer() {
        // The count goes up before the checks, so a fault names the turn that is starting, and the
        // games use the same count for their cap.
        ++turns;
        PlayerFactory* f = PlayerFactory::current();
        for (size_t i = 0; f && i < f->count(); ++i) {
            Player* p = f->playerAt(i);
            if (!p) continue;
            const std::string who = p->playerName() + " turn " + std::to_string(turns) + ": ";
            // A cash value that is not a number would pass a plain comparison with 0, so
            // finiteness is tested first.
            if (!std::isfinite(p->cash()) || p->cash() < 0) faults.push_back(who + "cash " + zv::numberToString(p->cash()));
            // A 32-bit integer that went below zero reads as a figure above 0x7fffffff: -1000
            // turns into 4294966296. One comparison thus catches any payment beyond the debt.
            if (p->loan() > 0x7fffffffu || p->loanPayment() > 0x7fffffffu) faults.push_back(who + "wrapped loan");
            // Positions count from 0, so 23 is the last space of the rat race and 47 the last of
            // the fast track.
            if (p->boardPosition() >= (p->fastTrack() ? 48u : 24u))
                faults.push_back(who + "off the board at " + std::to_string(p->boardPosition()));
            if (p->dreamCostMultiplier() < 1 || p->dreamCostMultiplier() > 9) faults.push_back(who + "dream price");
        }
    }
};
}  // namespace
ZV_REGISTER(TurnCheck, "tests.models", zv::IListener)
void TurnCheck::bind(zv::Binder<TurnCheck>& b) { b.method<&TurnCheck::onNextPlayer>("onNextPlayer"); }

class BotGamesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The base set-up has already put its small data into the globals, so the shipped content
        // has to come after it to take effect. If it cannot be loaded, the fatal check ends the
        // set-up and the test body does not run.
        ASSERT_TRUE(shipped::loadContent(&kContentOwner));
        table->zeroWaits = true;
        dialog = zvApp::create<BotDialog>();
        dialog->waitMS = 0;
        check = zvApp::create<TurnCheck>();
    }
    /// A fresh game of bots; returns once it ends or hits the cap.
    void play(uint64_t seed, size_t bots, int32_t cap) {
        // Seeding comes before the clean-up and the new party, so whatever they draw also follows
        // from the seed and a failing game can be replayed by its number.
        zv::Random::seed(seed);
        zv::shout("CleanupGame");
        // The table, dialog and listener live on from game to game. An ending left over from the
        // last game would stop the loop before the first turn. The faults are kept, since the soak
        // test stops at the first one anyway.
        table->seen.clear();
        table->logLines.clear();
        dialog->gameEnd.clear();
        check->turns = 0;
        table->populate();
        // Here the connector hears PartySet, which sets the game going; the loop then only has to
        // move the clock.
        party(std::vector<std::string>(bots, "bot"), true);
        while (dialog->gameEnd.empty() && check->turns < cap) advance(10000);
    }
    BotDialog* dialog = nullptr;
    TurnCheck* check = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kGames = 100;  // the sanitizer build runs a fifth of them
#else
constexpr uint64_t kGames = 500;
#endif

TEST_F(BotGamesTest, FiveHundredSeededGamesEndUnderTheCap) {
    constexpr int32_t kCap = 3000;
    std::vector<int32_t> lengths;
    std::map<std::string, int> endings;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        // The seed also picks the size of the party, from 2 to 6 bots: seed 1 gives 3, seed 4
        // gives 6 and seed 5 gives 2.
        const size_t bots = 2 + seed % 5;
        play(seed, bots, kCap);
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The loop in play also stops at the cap, so a count below it shows that the game ended by
        // itself.
        ASSERT_LT(check->turns, kCap) << bots << " bots hit the turn cap";
        ASSERT_THAT(check->faults, ::testing::IsEmpty());
        lengths.push_back(check->turns);
        ++endings[dialog->gameEnd];
    }
    // The figures below are read by position, which needs sorted lengths: of 500 games the median
    // is entry 250 and the 90th percentile entry 450.
    std::sort(lengths.begin(), lengths.end());
    std::cout << "[soak] turns per game: min " << lengths.front() << ", median " << lengths[lengths.size() / 2]
              << ", 90th " << lengths[lengths.size() * 9 / 10] << ", max " << lengths.back() << "; endings:";
    for (const auto& [k, n] : endings) std::cout << " " << k << " " << n;
    std::cout << "\n";
}

namespace {
// The final state that two devices must agree on, compared member by member. Cash and loans are
// not part of it.
struct Snapshot {
    struct Seat {
        uint32_t position;
        bool fastTrack;
        int32_t passive, expenses, multiplier, dreamId, bankrupt;
        bool operator==(const Seat&) const = default;
    };
    std::vector<Seat> seats;
    std::vector<int32_t> investments;
    std::string ending;
    int32_t winner = 0;
    bool operator==(const Snapshot&) const = default;
};

// Lets a failed comparison print both states in readable form. It has to stay in the namespace of
// Snapshot for the test library to find it.
std::ostream& operator<<(std::ostream& o, const Snapshot& s) {
    for (const auto& p : s.seats)
        o << "[pos " << p.position << (p.fastTrack ? " ft" : "") << " pi " << p.passive << " te " << p.expenses
          << " x" << p.multiplier << " dream " << p.dreamId << " b " << p.bankrupt << "] ";
    return o << s.ending << " by " << s.winner;
}
}  // namespace

class MirroredGameTest : public BotGamesTest {
protected:
    /// What a device shows; on the deciding device the expenses are those it computes, on a
    /// watching one the last ones it was sent.
    Snapshot snapshot(bool deciding) {
        Snapshot s;
        for (size_t i = 0; i < factory()->count(); ++i) {
            Player* p = player(i);
            const int32_t expenses = deciding ? p->totalExpenses() : p->blob().get("totalExpenses").toInt();
            s.seats.push_back({p->boardPosition(), p->fastTrack(), p->passiveIncome(), expenses,
                               p->dreamCostMultiplier(), p->dreamId(), p->bankruptCount()});
        }
        s.investments = session()->board()->purchasedInvestments;
        s.ending = dialog->gameEnd;
        // The game ends during the winner's own turn, so the active player is taken as the winner;
        // 0 stands for none.
        if (Player* w = session()->activePlayer()) s.winner = w->id();
        return s;
    }
};

TEST_F(MirroredGameTest, AWatchingDeviceFedTheStreamEndsTheSame) {
    // The deciding device: user 1, host of four bots.
    session()->online()->localUserId = 1;
    ASSERT_TRUE(zv::shout("RemoteCommand", GameSessionOnline::kServerSender, "notifyHostSelected",
                          zv::Value(zv::Record{{"hostId", zv::Value(1)}}))[0]
                    .toBool());
    zv::Random::seed(7);
    party({"bot", "bot", "bot", "bot"});
    connector->stopListening();  // online, turns pass through the relay's announcement
    // All four bots belong to user 1, so this device decides each turn and the watching one
    // accepts turn messages from user 1 alone.
    for (size_t i = 0; i < factory()->count(); ++i) player(i)->setRemoteId(1);
    // The seats were the host's own; the connector announces the game to the room.
    auto* relay = zvApp::create<TestRelay>();
    relay->userId = 1;
    relay->onPartyCreated(factory()->players);
    while (dialog->gameEnd.empty() && check->turns < 3000) advance(10000);
    ASSERT_FALSE(dialog->gameEnd.empty());
    // The state and the stream are copied out now, because the next step takes down the root they
    // are read from.
    const Snapshot decided = snapshot(true);
    const std::vector<RelayedCommand> stream = relay->sent;
    ASSERT_FALSE(stream.empty());

    // The watching device: user 2, fed the same stream with its senders.
    TearDown();
    // A second full set-up gives new players, table and dialog, so the only knowledge the watching
    // device can have of the game is what the stream brings. The test library's own tear-down
    // later closes this one.
    SetUp();
    connector->stopListening();
    auto* mine = zvApp::create<TestRelay>();
    mine->userId = 2;
    session()->online()->localUserId = 2;
    zv::shout("RemoteCommand", GameSessionOnline::kServerSender, "notifyHostSelected",
              zv::Value(zv::Record{{"hostId", zv::Value(1)}}));
    EXPECT_FALSE(GameSession::isGameHost);
    size_t dropped = 0;
    for (const RelayedCommand& c : stream) {
        // A stranger's copy of each message comes first and must change nothing.
        RelayedCommand forged = c;
        forged.sender = 3;
        // The forged copy comes before the real one. Had it been applied, the real message would
        // apply a second time and the final states would differ.
        EXPECT_FALSE(TestRelay::deliver(forged)) << c.command;
        if (!TestRelay::deliver(c)) ++dropped;
        // Moves the clock between messages, so that what one command started can run before the
        // next arrives.
        advance(100);
    }
    EXPECT_EQ(dropped, 0u);
    EXPECT_TRUE(logged("not the deciding device"));
    EXPECT_TRUE(mine->sent.empty()) << "a watching device sends nothing of the turns";
    EXPECT_EQ(snapshot(false), decided);
}
