// The GPU framework's animation clock, clips and particle systems, without a context (the tree and
// the numbers), plus one drawn frame of particles when an offscreen context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <pugixml.hpp>

#include "platform/HeadlessRuntime.h"
#include "platform/gpu2d/AnimationClock.h"
#include "platform/gpu2d/Clip.h"
#include "platform/gpu2d/Framework.h"
#include "platform/gpu2d/Particles.h"

using namespace zvp::g2d;

namespace {

// Records what the clock passes on. The hook runs after the totals are updated, so a hook that
// changes the clock does not disturb this call's own count.
struct Counter : IAnimatable {
    std::function<void()> onAdvance;
    double total = 0;
    int calls = 0;
    void advanceTime(double s) override {
        total += s;
        ++calls;
        if (onAdvance) onAdvance();
    }
};

TEST(AnimationClockTest, MembersChangedDuringAnAdvanceWaitForTheNextOne) {
    AnimationClock clock;
    auto a = std::make_shared<Counter>(), b = std::make_shared<Counter>(), late = std::make_shared<Counter>();
    clock.add(a);
    clock.add(a);
    clock.add(b);
    EXPECT_EQ(clock.size(), 2u);
    // The first member's call takes out one that is still waiting and puts in a new one, so the
    // pass has to cope with its list changing under it.
    a->onAdvance = [&] {
        clock.remove(b.get());
        clock.add(late);
    };
    clock.advanceTime(0.5);
    EXPECT_EQ(a->calls, 1) << "added twice, advanced once";
    EXPECT_EQ(b->calls, 0) << "removed during the pass before its turn";
    EXPECT_EQ(late->calls, 0) << "added during the pass";
    // Without this the second pass would run the hook again and change the membership once more.
    a->onAdvance = nullptr;
    clock.advanceTime(0.25);
    EXPECT_EQ(late->calls, 1);
    EXPECT_DOUBLE_EQ(a->total, 0.75);
    EXPECT_DOUBLE_EQ(clock.elapsedTime(), 0.75);
    // Zero, negative and NaN steps must all leave the counts as they were; a NaN let through would
    // also spoil each later sum.
    clock.advanceTime(0);
    clock.advanceTime(-1);
    clock.advanceTime(std::nan(""));
    EXPECT_EQ(a->calls, 2) << "no time passed, nobody called";
}

TEST(AnimationClockTest, HoldsWeaklyAndKeepsAMemberAliveDuringItsCall) {
    AnimationClock clock;
    auto gone = std::make_shared<Counter>();
    clock.add(gone);
    gone.reset();
    EXPECT_EQ(clock.size(), 0u) << "a member that went away left by itself";
    auto self = std::make_shared<Counter>();
    std::weak_ptr<Counter> watch = self;
    // The hook empties self, so it needs another way to reach the object. This pointer stays good
    // inside the hook only because the clock holds its own reference for the length of the call.
    Counter* raw = self.get();
    raw->onAdvance = [&] {
        self.reset();  // the last owner lets go in the middle of its own call
        EXPECT_FALSE(watch.expired());
        raw->total += 1;
    };
    clock.add(self);
    clock.advanceTime(0.1);
    // Once the pass is over that temporary reference is gone too, and the object with it.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(clock.size(), 0u);
}

// The height is half the width, so one number both names a frame and tells which picture the clip
// has taken its size from.
Picture frame(float w) {
    Picture p;
    p.width = w;
    p.height = w / 2;
    return p;
}

TEST(ClipTest, StepsFramesAtItsRateAndLoops) {
    // Ten frames a second makes each frame last 0.1 s and the whole clip 0.3 s.
    Clip clip({frame(10), frame(20), frame(30)}, 10);
    EXPECT_FLOAT_EQ(clip.imageWidth, 10) << "shows its first frame";
    int laps = 0;
    clip.onComplete = [&] { ++laps; };
    clip.advanceTime(0.05);
    EXPECT_EQ(clip.currentFrame(), 0);
    // The time adds up to 0.11 s, just past the first frame's 0.1 s. The 0.05 s left from the call
    // before has to be kept for this to work.
    clip.advanceTime(0.06);
    EXPECT_EQ(clip.currentFrame(), 1);
    EXPECT_FLOAT_EQ(clip.imageWidth, 20);
    EXPECT_FLOAT_EQ(clip.imageHeight, 10);
    clip.advanceTime(0.2);  // two frames in one step: 2, then back to 0
    EXPECT_EQ(clip.currentFrame(), 0);
    EXPECT_EQ(laps, 1);
    clip.pause();
    // A full second would be ten frames if the clip were still running.
    clip.advanceTime(1);
    EXPECT_EQ(clip.currentFrame(), 0);
    clip.play();
    clip.setCurrentFrame(7);
    EXPECT_EQ(clip.currentFrame(), 2) << "held to the frames there are";
    clip.stop();
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(clip.currentFrame(), 0);
    // Neither zero nor NaN can be a rate, so both are refused and the old one stays: three frames
    // at ten a second still give 0.3 s.
    clip.setFps(0);
    clip.setFps(std::nan(""));
    EXPECT_DOUBLE_EQ(clip.fps(), 10);
    EXPECT_DOUBLE_EQ(clip.totalTime(), 0.3);
}

TEST(ClipTest, WithoutLoopItHoldsTheLastFrameAndCompletesOnce) {
    Clip clip({frame(1), frame(2)}, 4);
    clip.loop = false;
    int done = 0;
    clip.onComplete = [&] { ++done; };
    // Ten steps cover 2.5 s of a clip that lasts 0.5 s, so most of them come after the end and
    // must not complete it again.
    for (int i = 0; i < 10; ++i) clip.advanceTime(0.25);
    EXPECT_EQ(clip.currentFrame(), 1);
    EXPECT_TRUE(clip.isComplete());
    EXPECT_EQ(done, 1);
    // With no frames there is no last frame to reach, so the index rests at 0 and the clip never
    // counts as complete.
    Clip empty;
    empty.advanceTime(1);
    EXPECT_EQ(empty.currentFrame(), 0);
    EXPECT_FALSE(empty.isComplete());
}

TEST(ClipTest, KindsAreMadeByName) {
    Clip::registerType("blink", [] { return std::make_shared<Clip>(std::vector<Picture>{frame(4)}, 2); });
    auto c = Clip::createType("blink");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numFrames(), 1);
    EXPECT_EQ(Clip::createType("nothing"), nullptr);
    // The registry is static and shared by the whole process; emptying it keeps this entry from
    // reaching other tests.
    Clip::clearTypes();
    EXPECT_EQ(Clip::createType("blink"), nullptr);
}

// Uses EXPECT because a fatal ASSERT can only stand in a function that returns void. The document
// is destroyed on return, so callers read the effect after its source has gone.
ParticleEffect effectOf(const char* xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    return ParticleEffect::read(doc);
}

TEST(ParticleEffectTest, ReadsSettingsAnywhereAndHoldsBadOnesToTheirRange) {
    const ParticleEffect e = effectOf(R"(<effect><settings>
        <maxParticles value="50000"/><lifespan value="-3" variance="0.5"/>
        <emitAngle value="90" variance="10"/><gravity x="0" y="100"/>
        <startSize value="8"/><endColor r="0.5" g="nan" b="0" a="1"/><blend value="add"/><unknown value="1"/>
        </settings></effect>)");
    // Values out of range are moved to the nearest limit and not replaced by the default: 50000
    // becomes 10000, and a lifespan of -3 becomes 0.001. The variance beside it is kept as given.
    EXPECT_EQ(e.maxParticles, 10000);
    EXPECT_FLOAT_EQ(e.lifespan.value, 0.001f);
    EXPECT_FLOAT_EQ(e.lifespan.variance, 0.5f);
    EXPECT_FLOAT_EQ(e.emitAngle.value, 90);
    EXPECT_FLOAT_EQ(e.gravityY, 100);
    EXPECT_FLOAT_EQ(e.startSize.value, 8);
    EXPECT_FLOAT_EQ(e.endSize.value, 16) << "missing: the default";
    EXPECT_FLOAT_EQ(e.endColor.r, 0.5f);
    EXPECT_FLOAT_EQ(e.endColor.g, 1) << "not a number: the default";
    EXPECT_EQ(e.blend, Blend::Add);
    const ParticleEffect none = effectOf("<empty/>");
    EXPECT_EQ(none.maxParticles, 100);
    EXPECT_EQ(none.blend, Blend::Normal);
}

// Ten a second for a second, straight right at 100 a second, growing from 10 to 20, turning by a
// quarter and fading out.
const char* const kSteady = R"(<e><maxParticles value="10"/><lifespan value="1"/><emitAngle value="0"/>
    <speed value="100"/><startSize value="10"/><endSize value="20"/><startRotation value="0"/>
    <endRotation value="90"/><startColor r="1" g="0" b="0" a="1"/><endColor r="0" g="0" b="1" a="0"/></e>)";

TEST(ParticleSystemTest, EmitsAtItsRateUpToItsCapacityAndParticlesChangeOverTheirLife) {
    ParticleSystem ps(effectOf(kSteady), {});
    ps.emitterX = 5;
    ps.start();
    EXPECT_TRUE(ps.isEmitting());
    // Ten particles over a life of one second make one birth each 0.1 s, so 0.35 s gives three and
    // leaves 0.05 s towards the next.
    ps.advanceTime(0.35);
    EXPECT_EQ(ps.numParticles(), 3);
    const auto& first = ps.particles().front();
    EXPECT_FLOAT_EQ(first.x, 5) << "a newborn sits on the emitter";
    // Half of the one-second life passes, so each value is halfway: x is 5 + 100 * 0.5 = 55, size
    // goes from 10 to 15, and rotation is 45 of the 90 degrees, or pi / 4.
    ps.advanceTime(0.5);
    const auto& older = ps.particles().front();
    EXPECT_NEAR(older.x, 55, 1e-3);
    EXPECT_NEAR(older.size, 15, 1e-3);
    EXPECT_NEAR(older.rotation, std::numbers::pi / 4, 1e-4);
    EXPECT_NEAR(older.color.r, 0.5, 1e-4);
    EXPECT_NEAR(older.color.a, 0.5, 1e-4);
    for (int i = 0; i < 40; ++i) ps.advanceTime(0.1);
    EXPECT_LE(ps.numParticles(), ps.capacity());
    // Births and deaths balance at about ten; nine is allowed for a moment when one has died and
    // its successor is not yet born.
    EXPECT_GE(ps.numParticles(), 9);
    const zvp::RectF b = ps.ownBounds();
    // Births 0.1 s apart at speed 100 lie ten units apart, so nine or more particles stretch over
    // at least 80 units before their own size is added.
    EXPECT_GT(b.width, 80) << "the particles spread over the way they went";
    ps.stop();
    EXPECT_FALSE(ps.isEmitting());
    // 1.1 s is longer than the one-second life, so even the particle born last has to be gone.
    for (int i = 0; i < 11; ++i) ps.advanceTime(0.1);
    EXPECT_EQ(ps.numParticles(), 0) << "stopped, the live ones die out";
}

TEST(ParticleSystemTest, OnlyATimedRunCompletesAndOnlyOnceItsLastParticleHasGone) {
    ParticleSystem ps(effectOf(kSteady), {});
    int done = 0;
    ps.onComplete = [&] { ++done; };
    ps.start(0.5);
    // These steps use up the 0.5 s run, but particles born in it live for a second each, so
    // completion has to wait for the loop after.
    for (int i = 0; i < 5; ++i) ps.advanceTime(0.1);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_EQ(done, 0) << "its particles are still out";
    for (int i = 0; i < 20; ++i) ps.advanceTime(0.1);
    EXPECT_EQ(done, 1);
    ps.start();
    for (int i = 0; i < 50; ++i) ps.advanceTime(0.1);
    EXPECT_EQ(done, 1) << "an endless run never ends by itself";
    // With true the live particles are dropped at once, where a plain stop lets them live out
    // their time.
    ps.stop(true);
    EXPECT_EQ(ps.numParticles(), 0);
    for (int i = 0; i < 5; ++i) ps.advanceTime(0.1);
    EXPECT_EQ(done, 1) << "a stopped run does not complete";
    // A NaN duration has no end that could be reached, so the run is not started at all.
    ps.start(std::nan(""));
    EXPECT_FALSE(ps.isEmitting());
}

TEST(ParticleSystemTest, RadialAndTangentialPullsAndTheEmitAngleSetTheWay) {
    ParticleSystem ps(effectOf(R"(<e><maxParticles value="1"/><lifespan value="10"/><emitAngle value="90"/>
        <speed value="10"/><tangentialAcceleration value="50"/></e>)"),
                      {});
    EXPECT_NEAR(ps.emitAngle, std::numbers::pi / 2, 1e-6) << "degrees in the description, radians here";
    ps.start();
    // One particle over a ten-second life makes a rate of 0.1 a second, so it takes the full ten
    // seconds for one to be born.
    ps.advanceTime(10.0);  // one born, straight down
    // The newborn sits on the emitter, where there is no offset to take a tangent from. The first
    // step carries it away and the second lets the pull act.
    ps.advanceTime(0.1);
    ps.advanceTime(0.1);
    ASSERT_EQ(ps.numParticles(), 1);
    const auto& p = ps.particles().front();
    EXPECT_GT(p.y, 0) << "90 degrees is down";
    EXPECT_LT(p.vx, 0) << "the tangential pull turns it sideways";
}

// One drawn frame: a red particle shows where it is.
TEST(ParticleSystemTest, DrawsItsParticlesWhenThereIsAContext) {
    zvp::HeadlessRuntime rt(zvp::HeadlessOptions{.width = 32, .height = 32, .gl = true});
    if (!rt.hasGl()) GTEST_SKIP() << "no offscreen GL context: " << rt.glError();
    // Declared after the runtime, so it is destroyed first, while the GL context still exists.
    Framework fw(nullptr, Viewport{0, 0, 32, 32}, &rt, false);
    fw.start();
    auto ps = std::make_shared<ParticleSystem>(
        effectOf(R"(<e><maxParticles value="1"/><lifespan value="10"/><speed value="0"/><startSize value="8"/>
            <endSize value="8"/><startColor r="1" g="0" b="0" a="1"/><endColor r="1" g="0" b="0" a="1"/></e>)"),
        Picture{});
    ps->emitterX = 16;
    ps->emitterY = 16;
    fw.root()->addChild(ps);
    // The tree only draws the system and the clock only gives it time; it needs a place in both to
    // be born and be seen.
    fw.animationClock().add(ps);
    ps->start();
    fw.animationClock().advanceTime(10.0);
    fw.nextFrame();
    // Size 8 around (16, 16) covers 12 to 20 both ways, so this pixel is in the middle and (2, 2)
    // is well outside.
    const zvp::Rgba c = fw.renderer()->readPixel(16, 16);
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.g, 50);
    const zvp::Rgba off = fw.renderer()->readPixel(2, 2);
    EXPECT_LT(off.r, 50);
}

}  // namespace
