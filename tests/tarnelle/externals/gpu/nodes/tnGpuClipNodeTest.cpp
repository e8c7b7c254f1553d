// GPU clip and particle nodes on the framework's animation clock, which the frame clock drives,
// and the motion-path node as an image node.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GpuNodesFixture.h"
#include "platform/gpu2d/Clip.h"
#include "platform/gpu2d/Particles.h"
#include "tarnelle/externals/gpu/nodes/tnGpuClipNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuMotionPathSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuParticleNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuPictures.h"
#include "tarnelle/externals/gpu/tnGpuParticleEffectLibrary.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"

namespace {

// Ten a second, each living half a second.
const char* const kSpark = R"(<effect><maxParticles value="5"/><lifespan value="0.5"/><speed value="40"/>
    <startRotation value="10"/><endRotation value="30"/></effect>)";

// The fixture adds running time to GpuNodesTest: zvTime runs at 30 frames a second, and a test
// moves on only through seconds(), so each check sits at a known moment. The tool, the clock, the
// owner that records particle ends and the atlas helper are inherited.
class ClipParticleTest : public GpuNodesTest {
protected:
    void SetUp() override {
        GpuNodesTest::SetUp();
        zvTime::setFps(30);
        zvTime::start();
    }
    // The main loop counts in milliseconds, so seconds(0.15) advances it by 150.
    void seconds(double s) { zv::MainLoop::advance(clock, s * 1000); }
    // Clips and particle systems join this clock while they run, so the tests use contains() and
    // size() to prove that a node put its content on and took it off again.
    zvp::g2d::AnimationClock& animation() { return *tnGpuScene::animationClock(); }
};

TEST_F(ClipParticleTest, AClipNodePlaysOnTheFrameClockAndTintsItsPictures) {
    atlas("seq", {"a", "b", "c"});
    // The factory captures nothing and looks the atlas up when it runs, so "seq" must still be in
    // the library whenever a clip of type "abc" is made. The 10 passed to the clip is its rate:
    // each picture shows for 0.1 s.
    zvp::g2d::Clip::registerType("abc", [] {
        const auto seq = tnGpuTextureLibrary::getTextureAtlas("seq");
        std::vector<zvp::g2d::Picture> frames;
        for (const char* n : {"a", "b", "c"}) frames.push_back(tn::pictureOf(*seq->find(n)));
        return std::make_shared<zvp::g2d::Clip>(frames, 10);
    });
    auto* n = tool->createGpuClipNode("clip");
    ASSERT_EQ(n->call(ZV_SYM("usingClip"), "abc").asObject(), n);
    // This copy keeps the first clip alive after the node has replaced it, which lets the later
    // checks read its parent and ask the clock about it.
    const auto c = n->clip();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(n->gpuContent(), c);
    EXPECT_TRUE(animation().contains(c.get()));
    EXPECT_EQ(shown("seq", c.get()), "a");
    // At 0.1 s a picture, "b" shows from 0.1 to 0.2 s. Stopping in the middle leaves room for the
    // 30 a second steps, which do not divide 0.15 s evenly.
    seconds(0.15);
    EXPECT_EQ(shown("seq", c.get()), "b") << "ten frames a second on the frame clock";
    n->call(ZV_SYM("setColor"), 0x336699);
    EXPECT_EQ(c->color, 0x336699u);

    // A second clip takes the first one's place, in the tree and on the clock.
    auto holder = std::make_shared<zvp::g2d::Container>();
    // The quad takes index 0, so the node's clip comes in at index 1 and a replacement inserted at
    // the front would be noticed.
    holder->addChild(std::make_shared<zvp::g2d::Quad>());
    n->attachTo(*holder);
    zvp::g2d::Container* parent = c->parent();
    ASSERT_EQ(parent, holder.get());
    n->usingClip("abc");
    EXPECT_FALSE(animation().contains(c.get()));
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(n->clip()->parent(), parent);
    EXPECT_EQ(holder->indexOf(n->clip().get()), 1u) << "at the first one's place";

    // Replacing takes the old clip off its parent and off the clock, as checked above. Handing the
    // node its own clip must not go down that path, or it would end up detached and stopped.
    n->usingClip(n->clip());
    EXPECT_EQ(n->clip()->parent(), parent) << "the clip it holds already stays as it is";
    EXPECT_TRUE(animation().contains(n->clip().get()));

    n->usingClip("nothing");
    EXPECT_TRUE(logged("[Tarnelle] no GPU clip type nothing"));
    const auto last = n->clip();
    n->release();
    EXPECT_FALSE(animation().contains(last.get()));
    // Clip types are registered through static calls and outlive the fixture, so "abc" is removed
    // before another test runs.
    zvp::g2d::Clip::clearTypes();
}

// Emission lasts 0.3 s and a particle lives 0.5 s, so the last one is gone by about 0.8 s. The
// checks fall at 0.2 s (emitting), 0.7 s (emission over, particles still out) and 1.2 s (all gone,
// owner told, node released).
TEST_F(ClipParticleTest, ATimedEffectTellsTheElementAndReleasesItsNode) {
    atlas("particles", {"dot"});
    tnGpuParticleEffectLibrary::addEffect(kSpark, "spark");
    ASSERT_TRUE(tnGpuParticleEffectLibrary::loadEffect("spark"));
    auto* n = tool->createGpuParticleNode("sparks");
    n->usingEffectFromLibrary("spark", "dot");
    ASSERT_NE(n->system(), nullptr);
    // Only a weak reference is kept, so the test does not hold the system alive and can see it
    // destroyed later.
    std::weak_ptr<zvp::g2d::Node> system = n->system()->shared_from_this();
    EXPECT_EQ(n->system()->parent(), n->gpuContent().get()) << "the system goes into the container";
    // Nothing else is on the clock, so a size of 0 at the end proves that this system left it.
    EXPECT_EQ(animation().size(), 1u);
    const zv::Value handle(static_cast<const zvObject*>(n));  // reads null once the node is released
    n->start(0.3);
    seconds(0.2);
    EXPECT_GT(n->system()->numParticles(), 0);
    seconds(0.5);
    EXPECT_TRUE(owner->particleEnds.empty()) << "particles still out after the emission ended";
    seconds(0.5);
    ASSERT_EQ(owner->particleEnds.size(), 1u);
    // The node has released itself by now, so n serves only as an address to compare.
    EXPECT_EQ(owner->particleEnds[0], n);
    EXPECT_EQ(handle.asObject(), nullptr) << "the node released itself";
    EXPECT_TRUE(system.expired());
    EXPECT_EQ(animation().size(), 0u);
    zvFactory::collectGarbage();
}

// No "particles" atlas is made here, so the picture lookup fails and is logged, yet the system is
// still created and runs with plain particles.
TEST_F(ClipParticleTest, AnEndlessEffectStartsAgainAndStopsWhenReleased) {
    tnGpuParticleEffectLibrary::addEffect(kSpark, "spark");
    tnGpuParticleEffectLibrary::loadEffect("spark");
    auto* n = tool->createGpuParticleNode("sparks");
    n->call(ZV_SYM("usingEffectFromLibrary"), "spark", "dot");
    EXPECT_TRUE(logged("[Tarnelle] no picture dot in atlas particles; plain particles"));
    ASSERT_NE(n->system(), nullptr);
    // Without a duration the run is endless, stored as the largest double. Three seconds is six
    // particle lifetimes, enough to show that emission does not run out.
    n->call(ZV_SYM("start"));
    EXPECT_EQ(n->desiredDuration, std::numeric_limits<double>::max());
    seconds(3);
    EXPECT_TRUE(n->system()->isEmitting());
    n->system()->stop();
    // An endless run does not reach its end by itself within the test, so the system is stopped
    // and the completion step called by hand. It must restart the emission instead of telling the
    // owner and releasing the node, as a timed run does.
    n->onEffectOver();  // what completion does for an endless run
    EXPECT_FALSE(n->isReleased());
    EXPECT_TRUE(n->system()->isEmitting()) << "started again, endless";
    EXPECT_TRUE(owner->particleEnds.empty());
    n->release();
    EXPECT_EQ(animation().size(), 0u);
    EXPECT_EQ(n->system(), nullptr);
}

TEST_F(ClipParticleTest, GlobalMovesTheEmitterAndTheEmitAngleTurnsTheParticles) {
    tnGpuParticleEffectLibrary::addEffect(kSpark, "spark");
    tnGpuParticleEffectLibrary::loadEffect("spark");
    // If the node added this offset, the container would stand at 57 instead of 50.
    tool->setNodeOffsetX(7);
    auto* n = tool->createGpuParticleNode("sparks");
    n->usingEffectFromLibrary("spark", "dot");
    // The same system stays in use when global() is called, so this pointer serves for the whole
    // first half of the test.
    zvp::g2d::ParticleSystem* ps = n->system();
    n->setX(50);
    n->setY(20);
    EXPECT_EQ(n->gpuContent()->x, 50) << "the container moves, without the tool's offsets";
    EXPECT_EQ(ps->emitterX, 0);
    // The position moves from the container to the emitter: the container returns to (0, 0) and
    // the emitter takes (50, 20). From then on setX changes the emitter alone.
    n->global();
    EXPECT_EQ(n->gpuContent()->x, 0);
    EXPECT_EQ(n->gpuContent()->y, 0);
    EXPECT_EQ(ps->emitterX, 50) << "the node's place is now the emitter's";
    EXPECT_EQ(ps->emitterY, 20);
    n->setX(30);
    EXPECT_EQ(ps->emitterX, 30);
    EXPECT_EQ(n->gpuContent()->x, 0);

    // The checks compare against the values as loaded, so they don't depend on the unit the effect
    // file uses. Adding the same 0.5 to start and end turns the particles and keeps the spread
    // between the two.
    const float start = ps->startRotation, end = ps->endRotation;
    const double angle = n->emitAngle();
    n->call(ZV_SYM("emitAngle"), angle + 0.5);
    EXPECT_NEAR(n->emitAngle(), angle + 0.5, 1e-6);
    EXPECT_NEAR(ps->startRotation, start + 0.5, 1e-6);
    EXPECT_NEAR(ps->endRotation, end + 0.5, 1e-6);

    auto* none = tool->createGpuParticleNode("none");
    none->usingEffectFromLibrary("nope", "dot");
    EXPECT_TRUE(logged("[Tarnelle] particle effect nope is not loaded"));
    EXPECT_EQ(none->system(), nullptr);
    // A node whose effect was not found has no system, and start and stop must accept that without
    // failing.
    none->start(1);
    none->stop();
}

TEST_F(ClipParticleTest, TheMotionNodeIsAnImageNodeAndLeavesItsPictureInThePool) {
    atlas("ui", {"a"});
    auto* n = tool->createGpuMotionPathSpriteNode("m");
    n->usingTextureFromLibraryAtlas("ui", "a");
    ASSERT_NE(n->image(), nullptr);
    EXPECT_EQ(n->image()->parent(), n->gpuContent().get());
    // The only frame has index 0, so its 90 degrees apply as soon as the motion plays. The clock
    // is not advanced, and the container already reads pi / 2.
    n->usingMotion(R"(<m duration="4"><frame index="0" rotation="90"/></m>)", "turn");
    n->play("turn");
    EXPECT_NEAR(n->gpuContent()->rotation, M_PI / 2, 1e-6) << "the picture's container turns";
    n->release();
    zvFactory::collectGarbage();
    // Whether this is the same object as n is not checked, only that a node made after the release
    // carries neither the old picture nor a running motion.
    auto* again = tool->createGpuMotionPathSpriteNode("m2");
    EXPECT_EQ(again->image(), nullptr) << "the image node's recycle step ran";
    EXPECT_FALSE(again->playing());
}

}  // namespace
