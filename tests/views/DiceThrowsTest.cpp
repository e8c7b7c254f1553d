// A thousand seeded physical throws each of one, two and three dice, through the bus and the 3D
// frame step: every throw comes to rest by the rest rule inside the floor's area, every die shows a
// face from 1 to 6, and no face is favoured.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "views/DiceFixture.h"

namespace {

class DiceThrowsTest : public DiceFixture {};

}  // namespace

TEST_F(DiceThrowsTest, AThousandThrowsOfOneTwoAndThreeDiceRestOnTheFloorWithFairFaces) {
    constexpr int kThrows = 1000;
    std::array<int, 7> counts{};
    int faces = 0;
    double longest = 0;
    for (int32_t n = 1; n <= 3; ++n) {
        for (int t = 0; t < kThrows; ++t) {
            SCOPED_TRACE(std::to_string(n) + " dice, throw " + std::to_string(t));
            rec->seen.clear();
            zv::shout("RollDie3D", n);
            const double took = untilReported();
            ASSERT_EQ(rec->results(), 3u);
            ASSERT_LT(took, DiceScene::kThrowLimitMs)
                << "asleep by the rest rule, not read at the time limit";
            longest = std::max(longest, took);
            int32_t sum = 0;
            for (int i = 0; i < 3; ++i) {
                const int32_t f = rec->faces[i];
                const bool used = n == 3 || (n == 1 && i == 1) || (n == 2 && i != 1);
                if (!used) {
                    ASSERT_EQ(f, 0);
                    continue;
                }
                ASSERT_TRUE(f >= 1 && f <= 6) << f;
                ++counts[f];
                ++faces;
                sum += f;
                const Dice& d = die(i);
                ASSERT_LE(std::abs(d.x()), DiceScene::kFloorHalf);
                ASSERT_LE(std::abs(d.z()), DiceScene::kFloorHalf);
                ASSERT_GT(d.y(), 0) << "above the floor";
            }
            ASSERT_EQ(rec->seen[1].what, "RollDie:" + std::to_string(sum));
        }
    }
    // Chi-square with 5 degrees of freedom: above 20.515 a fair die is that uneven with p < 0.001.
    const double expected = faces / 6.0;
    double chi2 = 0;
    for (int f = 1; f <= 6; ++f) chi2 += (counts[f] - expected) * (counts[f] - expected) / expected;
    EXPECT_LT(chi2, 20.515) << "faces 1..6: " << counts[1] << " " << counts[2] << " " << counts[3] << " "
                            << counts[4] << " " << counts[5] << " " << counts[6];
    RecordProperty("chi2", std::to_string(chi2));
    RecordProperty("longestThrowMs", std::to_string(longest));
    std::printf("faces %d %d %d %d %d %d, chi2 %.2f, longest throw %.0f ms\n", counts[1], counts[2],
                counts[3], counts[4], counts[5], counts[6], chi2, longest);
}
