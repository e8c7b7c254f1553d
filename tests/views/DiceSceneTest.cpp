/*
 * Drives the dice scene without drawing, through the messages the game sends it, and checks what
 * comes back and where the dice end up. Physical throws need frames before they report, numeric
 * ones report inside the shout, and posed ones only show faces. The tests shout a throw, run
 * frames on the manual clock and compare the recorder's messages and the dice's places. Several of
 * them make many throws in one scene, so they clear the recorder between parts and also show that
 * one throw leaves nothing behind for the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/gl3d/ModelLoader.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "views/DiceFixture.h"

using ::testing::ElementsAre;
using zvp::gl3d::Mat4;
using zvp::gl3d::Vec3;

namespace {

class DiceSceneTest : public DiceFixture {};

/// Pips of a model on the face that a pose turns up: discs of the "pips" part whose triangles lie
/// on top, counted as groups of triangles that share corners.
int pipsOnTop(const zvp::gl3d::Object3D& model, const Mat4& pose) {
    const zvp::gl3d::Mesh* pips = nullptr;
    for (const auto& c : model.children())
        if (c->name == "pips") pips = dynamic_cast<const zvp::gl3d::Mesh*>(c.get());
    // A model without a mesh named "pips" gives -1, which no face can equal, so it is not confused
    // with zero pips.
    if (!pips) return -1;
    const auto& v = pips->geometry->vertices;
    const auto& idx = pips->geometry->indices;
    // Each vertex takes six floats and the position is the first three, so vertex i starts at i *
    // 6.
    auto at = [&](uint32_t i) { return pose.transformPoint({v[i * 6], v[i * 6 + 1], v[i * 6 + 2]}); };
    std::vector<std::array<Vec3, 3>> top;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const std::array<Vec3, 3> tri{at(idx[t]), at(idx[t + 1]), at(idx[t + 2])};
        // All three corners must be above the limit, so a triangle that only reaches up there with
        // one corner is not counted. The limit is in the model's own units, which is why the
        // caller takes the die's scale out of the pose first.
        if (tri[0].y > 0.45f && tri[1].y > 0.45f && tri[2].y > 0.45f) top.push_back(tri);
    }
    // Each triangle begins as a group of its own. Groups are joined by pointing one at another,
    // and the triangle that points at itself stands for its group.
    std::vector<int> group(top.size());
    for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int>(i);
    auto root = [&](int i) {
        while (group[i] != i) i = group[i];
        return i;
    };
    // Every pair of top triangles is compared corner by corner, with a small tolerance because
    // turned positions are rounded. On a match the two groups are joined through their roots, so
    // triangles that only touch through others still end up together. Joining a group to itself
    // changes nothing.
    for (size_t i = 0; i < top.size(); ++i)
        for (size_t j = i + 1; j < top.size(); ++j)
            for (const Vec3& a : top[i])
                for (const Vec3& b : top[j])
                    if ((a - b).length() < 1e-5f)
                        group[root(static_cast<int>(j))] = root(static_cast<int>(i));
    int discs = 0;
    // One triangle per group points at itself, so counting those counts discs. With triangles 0
    // and 1 touching and 2 apart, the links are 0, 0, 2 and the result is 2.
    for (size_t i = 0; i < group.size(); ++i) discs += root(static_cast<int>(i)) == static_cast<int>(i);
    return discs;
}

}  // namespace

TEST_F(DiceSceneTest, EachFaceOfTheTableIsPosedAndReadBackAndTheModelsShowItsPips) {
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("die d" + std::to_string(i + 1));
        Dice& d = die(i);
        ASSERT_EQ(d.model()->children().size(), 2u) << "the model of the build's data folder: body and pips";
        for (int32_t face = 1; face <= 6; ++face) {
            SCOPED_TRACE("face " + std::to_string(face));
            // Each face starts from a reset die, since the round before ended with a roll that
            // would make result() give a face.
            d.reset();
            d.fake(face);
            EXPECT_EQ(d.shownFace(), face);
            EXPECT_EQ(d.result(), 0) << "a posed die was not thrown";
            // The same turn on the body is read back by the face reading of a thrown die.
            const Mat4 turn = d.box()->transform;
            // result() only reads a face from a die that was thrown, so the die is rolled first
            // and then given the known turn in place of its own.
            d.roll();
            d.body()->setOrientation(turn);
            EXPECT_EQ(d.result(), face);
            // Scaling by 1 / SIZE brings the model back to its own units, so the height limit in
            // pipsOnTop holds whatever SIZE is.
            const Mat4 unscaled =
                Mat4::scale({1.0f / Dice::SIZE, 1.0f / Dice::SIZE, 1.0f / Dice::SIZE}) * d.model()->transform;
            Mat4 rotation = unscaled;
            // These three elements hold the translation. Clearing them leaves the turn alone, so
            // the die's height in the scene does not lift side pips over the limit.
            rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
            EXPECT_EQ(pipsOnTop(*d.model(), rotation), face) << "the model shows that many pips on top";
        }
    }
}

TEST_F(DiceSceneTest, TiesGoToTheEarlierAxisInTheOrderUpDownRightLeftForwardBackward) {
    // At 45 degrees two axes have the same height, the square root of 0.5, or about 0.707, which
    // makes an exact tie.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Vec3 right, up, forward;
        int32_t face;
    };
    // Only the y of each axis decides the face. Up shows 2, down 5, right 6, left 1, forward 3 and
    // backward 4, so opposite faces add up to 7. In "down and right tie" right.y is h and up.y is
    // -h: right and down are equally high, and down wins because it comes earlier, giving 5.
    const Case cases[] = {
        {"upright", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2},
        {"up and right tie", {h, h, 0}, {-h, h, 0}, {0, 0, 1}, 2},
        {"down and left tie", {-h, -h, 0}, {h, -h, 0}, {0, 0, 1}, 5},
        {"down and right tie", {h, h, 0}, {h, -h, 0}, {0, 0, 1}, 5},
        {"right and forward tie", {h, h, 0}, {0, 0, 1}, {-h, h, 0}, 6},
        {"left and backward tie", {-h, -h, 0}, {0, 0, 1}, {-h, -h, 0}, 1},
        {"forward alone", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 3},
        {"backward alone", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 4},
        {"a corner up: up, right and forward tie",
         {0.816497f, 0.57735f, 0},
         {-0.408248f, 0.57735f, 0.707107f},
         {-0.408248f, 0.57735f, -0.707107f},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dice::faceUp(c.right, c.up, c.forward), c.face);
    }
}

TEST_F(DiceSceneTest, APhysicalThrowReportsOnceEveryDieSleepsAndLinesUp) {
    struct Case {
        int32_t dice;
        std::array<bool, 3> used;
        std::array<double, 3> rowX;
        const char* sound;
        double soundMs;
    };
    // One die uses the middle one, two use the outer pair, which is drawn in to x = -8 and 8, and
    // three use all at -15, 0 and 15. The rowX of an unused die is not compared.
    const Case cases[] = {
        {1, {false, true, false}, {-15, 0, 15}, "PlaySound:dice_roll_single", 600},
        {2, {true, false, true}, {-8, 0, 8}, "PlaySound:dice_roll", 900},
        {3, {true, true, true}, {-15, 0, 15}, "PlaySound:dice_roll", 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dice) + " dice");
        rec->seen.clear();
        const double began = clock.nowMs();
        zv::shout("RollDie3D", c.dice);
        EXPECT_FALSE(dice->done());
        int firstAsleep = 0;  // the first frame step to begin with every die asleep
        while (rec->results() == 0 && clock.nowMs() - began < 12000) {
            // If a die is awake at frame 10, this call runs its 3D step as frame 11, where the
            // dice may fall asleep. The next call is then the first to begin with all asleep, and
            // its 3D step is frame 12, hence the 2.
            if (anyAwake()) firstAsleep = rec->frame + 2;
            frame();
        }
        ASSERT_EQ(rec->results(), 3u);
        const auto& seen = rec->seen;
        // The sound came first, at its time; the three results in one frame step, in order.
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen[0].what, c.sound);
        EXPECT_NEAR(seen[0].ms - began, c.soundMs, 1000.0 / 30);
        // Together with the line above this allows only lateness, of one frame at most: a sound
        // due at 600 ms must come between 600 and about 633 ms.
        EXPECT_GE(seen[0].ms - began, c.soundMs);
        EXPECT_EQ(seen[1].frame, firstAsleep)
            << "reported in the first frame step that found every die asleep";
        EXPECT_EQ(seen[3].frame, seen[1].frame);
        const std::vector<int32_t> f = rec->faces;
        // Unused dice report 0, so the sum over all three is the sum of the dice thrown.
        const int32_t sum = f[0] + f[1] + f[2];
        EXPECT_EQ(seen[1].what, "RollDie:" + std::to_string(sum));
        EXPECT_EQ(seen[2].what, "RollResult:" + std::to_string(sum));
        for (int i = 0; i < 3; ++i) {
            if (c.used[i]) {
                EXPECT_GE(f[i], 1);
                EXPECT_LE(f[i], 6);
                EXPECT_EQ(f[i], die(i).result());
            } else {
                EXPECT_EQ(f[i], 0) << "a die not used reports 0";
            }
        }
        EXPECT_TRUE(dice->done());
        // Lined up along the row after half a second; the unused die still hangs out of view.
        const std::array<double, 3> landed = {die(0).y(), die(1).y(), die(2).y()};
        // Eighteen frames are 600 ms, just past the half second of the line-up.
        for (int i = 0; i < 18; ++i) frame();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("d" + std::to_string(i + 1));
            if (c.used[i]) {
                EXPECT_NEAR(die(i).x(), c.rowX[i], 1e-3);
                EXPECT_NEAR(die(i).z(), DiceScene::OFFSET, 1e-3);
                EXPECT_NEAR(die(i).y(), landed[i], 1e-3) << "its height stays where it landed";
                EXPECT_LT(die(i).y(), 20);
            } else {
                EXPECT_EQ(die(i).y(), DiceScene::HEIGHT);
                EXPECT_EQ(die(i).x(), Dice::restX(i));
            }
            EXPECT_FALSE(die(i).active());
        }
        EXPECT_EQ(rec->results(), 3u) << "nothing more until the next throw";
    }
}

TEST_F(DiceSceneTest, AThrowThatANewOneOrTheEndOfTheGameAbandonsNeverReports) {
    zv::shout("RollDie3D", 2);
    // Five frames are about 167 ms, well before the sound of this throw is due at 900 ms, so both
    // its sound and its results are still to come.
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_TRUE(anyAwake());
    zv::shout("RollDie3D", 1);
    untilReported();
    // Two more seconds give the abandoned throw time to show itself, if any part of it were still
    // running.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_THAT(rec->messages(),
                ElementsAre("PlaySound:dice_roll_single", "RollDie:" + std::to_string(rec->faces[1]),
                            "RollResult:" + std::to_string(rec->faces[1]),
                            "ShowRemoteRoll:0" + std::to_string(rec->faces[1]) + "0"))
        << "only the newer throw reports, and only its sound plays";

    // A throw during the line-up of the last one: the dice it leaves stay at rest, not dragged on.
    rec->seen.clear();
    zv::shout("RollDie3D", 2);
    untilReported();
    frame();
    // One frame into the line-up the new throw takes only the middle die, so d1 and d3 must go
    // back to rest. The 20 frames after it outlast the old line-up, which would have pulled them
    // away by then.
    zv::shout("RollDie3D", 1);
    for (int i = 0; i < 20; ++i) frame();
    for (int i : {0, 2}) {
        EXPECT_EQ(die(i).x(), Dice::restX(i));
        EXPECT_EQ(die(i).y(), DiceScene::HEIGHT);
    }
    // This throw is run to its end so that the next part starts with none under way.
    untilReported();

    // A throw begun by a handler of the results is not lined up with the last one, and reports.
    rec->seen.clear();
    // The new throw starts inside the handler of RollDie, before the old throw has sent its other
    // two results.
    rec->onRoll = [this] {
        rec->onRoll = nullptr;
        zv::shout("RollDie3D", 3);
    };
    zv::shout("RollDie3D", 1);
    untilReported();
    // All three results of the first throw still arrive, although the second has already begun;
    // the count of 6 below adds those of the second.
    ASSERT_EQ(rec->results(), 3u);
    EXPECT_TRUE(anyAwake()) << "the new throw rolls on";
    untilReported();
    ASSERT_EQ(rec->results(), 6u);
    const std::vector<int32_t> f = rec->faces;
    EXPECT_TRUE(f[0] >= 1 && f[1] >= 1 && f[2] >= 1) << "all three dice of the new throw report a face";

    // The end of the game during a chance throw: nothing ever comes of it, not even its sound.
    rec->seen.clear();
    zv::shout("RollDie3DChance");
    frame();
    zv::shout("CleanupGame");
    EXPECT_FALSE(anyAwake());
    // Twelve seconds go past the ten-second limit too, so a throw still running would have been
    // read by force and reported by now.
    for (int i = 0; i < 12 * 30; ++i) frame();
    EXPECT_TRUE(rec->seen.empty());
    EXPECT_EQ(die(1).y(), DiceScene::HEIGHT);
    // The next game's first throw is an ordinary one.
    zv::shout("RollDie3D", 1);
    untilReported();
    // Entry 0 is the sound, so the first result is entry 1. It would be ChanceRollResults if the
    // abandoned chance throw had left its mark.
    EXPECT_EQ(rec->messages().at(1), "RollDie:" + std::to_string(rec->faces[1]));
}

TEST_F(DiceSceneTest, AChanceThrowSendsChanceRollResultsAndTheNextThrowRollDieAgain) {
    zv::shout("RollDie3DChance");
    EXPECT_TRUE(dice->chance());
    untilReported();
    const int32_t face = rec->faces[1];
    EXPECT_THAT(
        rec->messages(),
        ElementsAre("PlaySound:dice_roll_single", "ChanceRollResults:" + std::to_string(face),
                    "RollResult:" + std::to_string(face), "ShowRemoteRoll:0" + std::to_string(face) + "0"));
    EXPECT_FALSE(dice->chance());
    rec->seen.clear();
    zv::shout("RollDie3D", 1);
    untilReported();
    EXPECT_EQ(rec->messages().at(1), "RollDie:" + std::to_string(rec->faces[1]));

    // The numeric chance throw reports at once, and the numeric throw after it is ordinary.
    rec->seen.clear();
    zv::shout("RollMathChance");
    // No frame has run since the shout, so the results were sent inside it, and with no sound
    // before them the first is entry 0.
    ASSERT_EQ(rec->results(), 3u);
    EXPECT_EQ(rec->messages()[0], "ChanceRollResults:" + std::to_string(rec->faces[1]));
    zv::shout("MathRollDie", 1);
    // Entries 0 to 2 belong to the chance throw, so 3 is the first result of the ordinary one.
    EXPECT_EQ(rec->messages()[3], "RollDie:" + std::to_string(rec->faces[1]));
}

TEST_F(DiceSceneTest, MathRollDieReportsBeforeItsHandlerReturnsAndPosesTheDiceItReports) {
    zv::shout("MathRollDie", 2);
    ASSERT_EQ(rec->results(), 3u) << "RollDie, RollResult and ShowRemoteRoll inside the handler";
    // The faces are copied now so that the poses and the messages are compared with what was
    // reported, whatever comes later.
    const std::vector<int32_t> f = rec->faces;
    EXPECT_THAT(
        rec->messages(),
        ElementsAre("RollDie:" + std::to_string(f[0] + f[2]), "RollResult:" + std::to_string(f[0] + f[2]),
                    "ShowRemoteRoll:" + std::to_string(f[0]) + "0" + std::to_string(f[2])));
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(die(0).shownFace(), f[0]);
    EXPECT_EQ(die(2).shownFace(), f[2]);
    // They drop into view at x = -15 and 15 (a posed pair is not drawn together) and send nothing more.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_NEAR(die(0).x(), -15, 1e-3);
    EXPECT_NEAR(die(2).x(), 15, 1e-3);
    EXPECT_NEAR(die(0).y(), 0, 1e-3);
    EXPECT_NEAR(die(0).z(), DiceScene::OFFSET, 1e-3);
    EXPECT_EQ(die(1).y(), DiceScene::HEIGHT) << "the middle die stays at rest";
    // The results came at once but the sound follows on the clock, so it is the last message.
    EXPECT_EQ(rec->messages().back(), "PlaySound:dice_roll");
    EXPECT_EQ(rec->results(), 3u);
    EXPECT_TRUE(dice->done());
    EXPECT_FALSE(dice->faked());
}

TEST_F(DiceSceneTest, APosedThrowFromAnotherDeviceOnlyShowsItsFacesAndBadFacesAreNotUsed) {
    zv::shout("FakeRollDie3D", 0, 4, 0);
    EXPECT_EQ(dice->count(), 1);
    EXPECT_EQ(die(1).shownFace(), 4);
    for (int i = 0; i < 17; ++i) frame();  // 567 ms
    EXPECT_TRUE(rec->seen.empty());
    // This brings the total to about 607 ms, just past the 600 ms at which the single-die sound is
    // due.
    frame(40);
    EXPECT_THAT(rec->messages(), ElementsAre("PlaySound:dice_roll_single"));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(rec->messages().size(), 1u) << "a posed throw sends no results";

    // Faces outside 1 to 6 are logged and their die is not used.
    rec->seen.clear();
    zv::shout("FakeRollDie3D", 9, 0, 3);
    EXPECT_TRUE(logged("[Dice] posed face out of 1 to 6, die not used: d1 9"));
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(die(0).y(), DiceScene::HEIGHT);
    EXPECT_EQ(die(2).shownFace(), 3);
    EXPECT_NEAR(die(2).y(), 0, 1e-3);
    // None of the three is a usable face: one is negative, one is text and one is not a whole
    // number. So no die is posed and all return to rest.
    zv::shout("FakeRollDie3D", -2, zv::Value("x"), 7.5);
    for (int i = 0; i < 40; ++i) frame();
    // The recorder was last cleared before the pose with d3, so its one sound is the only entry
    // expected.
    EXPECT_TRUE(rec->seen.size() == 1 && rec->results() == 0)
        << "one sound for the pose of d3; none for no die";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(die(i).y(), DiceScene::HEIGHT);
}

TEST_F(DiceSceneTest, ADieThatNeverSettlesIsReadAsItLiesAfterTenSeconds) {
    zv::shout("RollDie3D", 2);
    // Gravity is taken away after the throw has begun, so the dice never land and fall asleep, and
    // only the time limit can end the throw.
    dice->world().setGravity({0, 0, 0});  // the dice drift for ever
    // The wait is longer than the ten-second limit, so it is the scene that ends this and not the
    // fixture's own timeout.
    const double took = untilReported(20000);
    EXPECT_GE(took, DiceScene::kThrowLimitMs);
    // The limit is checked once a frame, so the report may come a little late; 100 ms allows for
    // three frames.
    EXPECT_LT(took, DiceScene::kThrowLimitMs + 100);
    EXPECT_TRUE(logged("[Dice] a die did not settle; read as the dice lie after ms: 10000"));
    ASSERT_EQ(rec->results(), 3u);
    EXPECT_GE(rec->faces[0], 1);
    EXPECT_GE(rec->faces[2], 1);
    // Reading the dice by force must also stop them, or they would go on drifting.
    EXPECT_FALSE(anyAwake());
}

TEST_F(DiceSceneTest, AMissingModelIsNotDrawnAndTheDiceStillRoll) {
    dice->release();
    // The path has to change before the new scene is created, since that is when the models are
    // loaded. start() sets it again for the next test.
    DataLoader::path = "/nonexistent/";
    dice = zv::create<DiceScene>();
    EXPECT_TRUE(logged("[Dice] model not loaded, the die is not drawn:"));
    EXPECT_TRUE(die(0).model()->children().empty());
    zv::shout("RollDie3D", 3);
    untilReported();
    EXPECT_EQ(rec->results(), 3u);
    // Released, the dice leave the 3D scene and the physics world.
    const size_t nodes = tn3DScene::scene()->root().children().size();
    zvp::physics::PhysicsWorld* w = &dice->world();
    EXPECT_EQ(w->bodyCount(), 4u);
    dice->release();
    EXPECT_EQ(tn3DScene::scene()->root().children().size(), nodes - 3);
}
