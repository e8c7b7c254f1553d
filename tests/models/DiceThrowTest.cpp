/*
 * Tests one throw of the dice as a value and as a series of messages. A throw keeps three faces,
 * with 0 for a die that is not used, and is built either from given faces or from the seeded
 * random source. Reporting it sends the sum and the faces over the bus, where a small listener
 * writes each message down as text, so that one list comparison checks both the values and their
 * order.
 */
#include <gmock/gmock.h>

#include "models/DiceThrow.h"
#include "models/GameFixture.h"
#include "zelvane/core/zvRandom.h"

using ::testing::ElementsAre;

namespace {
/// Writes down the results of a throw in the order they arrive.
class ThrowWatch : public zvObject {
    ZV_CLASS(ThrowWatch, zvObject)
public:
    std::vector<std::string> seen;
    void onRollDie(int32_t sum) { seen.push_back("RollDie:" + std::to_string(sum)); }
    void onChanceRollResults(int32_t sum) { seen.push_back("ChanceRollResults:" + std::to_string(sum)); }
    void onRollResult(int32_t sum) { seen.push_back("RollResult:" + std::to_string(sum)); }
    // The faces are written without separators, so 3, 0 and 5 become "305" and an unused die stays
    // visible as a 0.
    void onShowRemoteRoll(int32_t a, int32_t b, int32_t c) {
        seen.push_back("ShowRemoteRoll:" + std::to_string(a) + std::to_string(b) + std::to_string(c));
    }
};
}  // namespace
ZV_REGISTER(ThrowWatch, "tests.models", zv::IListener)
void ThrowWatch::bind(zv::Binder<ThrowWatch>& b) {
    // The bus finds a handler by the text given here, so a name that differs from the message sent
    // would leave that message out of the list.
    b.method<&ThrowWatch::onRollDie>("onRollDie")
        .method<&ThrowWatch::onChanceRollResults>("onChanceRollResults")
        .method<&ThrowWatch::onRollResult>("onRollResult")
        .method<&ThrowWatch::onShowRemoteRoll>("onShowRemoteRoll");
}

class DiceThrowTest : public GameFixture {};

TEST_F(DiceThrowTest, FacesLieOnTheDiceTheCountUses) {
    struct Case {
        int32_t dice;
        std::vector<int32_t> given;
        std::array<int32_t, 3> faces;
    };
    const Case cases[] = {
        {1, {4}, {0, 4, 0}},          // the middle die alone
        {2, {3, 5}, {3, 0, 5}},       // the outer two
        {3, {1, 2, 6}, {1, 2, 6}},    // all three
        {2, {6, 6, 6}, {6, 0, 6}},    // faces beyond the count are not used
        {7, {1, 1, 1}, {1, 1, 1}},    // any other count throws all three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dice);
        const DiceThrow t = DiceThrow::of(c.dice, c.given);
        EXPECT_EQ(t.faces, c.faces);
        // The sum can take in all three faces because an unused die counts as 0: 3 + 0 + 5 is 8.
        EXPECT_EQ(t.sum(), c.faces[0] + c.faces[1] + c.faces[2]);
    }
}

TEST_F(DiceThrowTest, DrawnFacesAreDiceFacesThatReplayFromTheSeed) {
    std::vector<int32_t> first;
    int counts[7] = {};
    zv::Random::seed(9);
    for (int i = 0; i < 600; ++i) {
        const DiceThrow t = DiceThrow::draw(2);
        EXPECT_EQ(t.faces[1], 0);
        for (int32_t f : {t.faces[0], t.faces[2]}) {
            ASSERT_GE(f, 1);
            ASSERT_LE(f, 6);
            ++counts[f];
        }
        if (i < 5) first.push_back(t.sum());
    }
    // 600 throws of two dice give 1200 faces, about 200 for each number. The bound of 150 leaves
    // room for chance but catches a face that is clearly too rare.
    for (int f = 1; f <= 6; ++f) EXPECT_GT(counts[f], 150) << f;
    // Seeding again restarts the sequence, so the first five throws must give the sums kept from
    // the first run.
    zv::Random::seed(9);
    for (int32_t s : first) EXPECT_EQ(DiceThrow::draw(2).sum(), s);
    // One face is given for three dice. It takes the first place and the other two are drawn.
    const DiceThrow partly = DiceThrow::of(3, {5});
    EXPECT_EQ(partly.faces[0], 5) << "faces not given are drawn";
    EXPECT_GE(partly.faces[2], 1);
}

TEST_F(DiceThrowTest, TheResultGoesOutAsSumThenLogThenFaces) {
    auto* watch = zvApp::create<ThrowWatch>();
    DiceThrow::of(2, {3, 5}).report();
    // With true the sum goes out as ChanceRollResults instead of RollDie; the two messages after
    // it are the same.
    DiceThrow::of(1, {4}).report(true);
    EXPECT_THAT(watch->seen, ElementsAre("RollDie:8", "RollResult:8", "ShowRemoteRoll:305", "ChanceRollResults:4",
                                         "RollResult:4", "ShowRemoteRoll:040"));
}
