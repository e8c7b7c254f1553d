// The deck stacks: every card once per shuffle, shuffles that replay from the seed.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <set>

#include "models/Board.h"
#include "models/Decks.h"
#include "models/Investment.h"
#include "models/TurnEngineFixture.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRandom.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The doodad deck of the fixture holds three cards with ids 0 to 2, so three draws use up exactly
// one shuffle and a card dealt twice would leave an id out of the set.
TEST_F(TurnEngineTest, DecksDealEveryCardOncePerShuffle) {
    std::set<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        const zv::Value r = zv::shout(ZV_MSG("GetCard"), "doodad").at(0);
        ids.insert(r["id"].toInt());
        EXPECT_TRUE(r["card"].asRecord().sameAs(deckCard("doodad", static_cast<size_t>(r["id"].toInt()))))
            << "the stored record itself";
        // This runs once, between the first and second draw. If asking for card 2 by index took it
        // off the stack, the remaining draws could no longer complete the set of ids.
        if (i == 0) {
            const std::vector<zv::Value> before = session()->decks()->doodadDeck.items();
            EXPECT_EQ(zv::shout(ZV_MSG("GetCard"), "doodad", 2).at(0)["id"].toInt(), 2);
            EXPECT_EQ(session()->decks()->doodadDeck.items(), before) << "a card asked by index is not drawn";
        }
    }
    EXPECT_EQ(ids, (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(session()->decks()->doodadDeck.empty());
    // An index of -1 asks for a draw like no index at all. The stack is empty here, so it is
    // refilled with three cards and one is taken, leaving two.
    zv::shout(ZV_MSG("GetCard"), "doodad", -1);
    EXPECT_EQ(session()->decks()->doodadDeck.size(), 2u) << "an empty stack is shuffled again";

    EXPECT_EQ(zv::shout(ZV_MSG("GetCard"), "market", "1").at(0)["id"].toInt(), 1) << "an index as text";
    struct Bad {
        const char* kind;
        zv::Value index;
        const char* log;
    };
    // The market deck has cards 0 and 1, so 2 is the first index past the end. A fraction and text
    // with a trailing letter are refused rather than cut down to 0 or 1.
    for (const Bad& b : {Bad{"lottery", zv::Value(), "[GameSession] unknown deck kind: lottery"},
                         Bad{"market", zv::Value(2), "[GameSession] card index out of range: market 2"},
                         Bad{"market", zv::Value(0.5), "[GameSession] card index out of range"},
                         Bad{"market", zv::Value("1x"), "[GameSession] card index out of range"}}) {
        SCOPED_TRACE(b.log);
        EXPECT_TRUE(zv::shout(ZV_MSG("GetCard"), b.kind, b.index).empty());
        EXPECT_TRUE(logged(b.log));
    }
}

TEST_F(TurnEngineTest, ShufflesArePermutationsThatReplayFromTheSeed) {
    zv::List cards;
    for (int i = 0; i < 10; ++i) cards.push(zv::Value(i));
    zv::Random::seed(7);
    const zv::List a = session()->buildDeck(cards);
    zv::Random::seed(7);
    const zv::List b = session()->buildDeck(cards);
    std::set<int32_t> seen;
    for (const zv::Value& v : a.items()) seen.insert(v.toInt());
    // Ten different numbers with 0 lowest and 9 highest can only be the cards 0 to 9, so none was
    // lost.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 9);
    EXPECT_EQ(a.items(), b.items());
    EXPECT_TRUE(session()->buildDeck(zv::List()).empty());
}
