// Image-sequence nodes: showing frames, playing them on the manual frame clock (timing, loops,
// ends, reverse, durations), smoothing, pause and resume, replacement, release and the pools.
#include <algorithm>

#include "GpuNodesFixture.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/zvGpuAnimation.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"

namespace {

// Lists the 38 pictures of the "seq" atlas. The walk numbers are padded to two digits so that
// sorting by name gives the order of the frames, which a test below relies on.
std::vector<std::string> seqNames() {
    std::vector<std::string> all = {"up_0", "one_0"};
    for (const auto& more : {numbered("down_", 3), numbered("walk_", 12, 2),
                             numbered("five_", 5), numbered("four_", 4),
                             numbered("ten_", 10), numbered("tail_", 2)})
        all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Gives each test one node with eight animations, each named by its picture prefix without the
// underscore: the pictures "up_..." become "up". The counts differ from 1 to 12 frames, so tests
// can pick a length that suits their timing.
class ImageSequenceTest : public GpuNodesTest {
protected:
    void SetUp() override {
        GpuNodesTest::SetUp();
        atlas("seq", seqNames(), false);
        atlas("soft", {"glow_0", "glow_1"}, true);
        node = tool->createGpuAnimatedSpriteNode("piece");
        ASSERT_NE(node, nullptr);
        for (const char* p : {"up", "one", "down", "walk", "five", "four", "ten", "tail"})
            node->addAnimationUsingTexturesFromLibraryAtlas("seq", std::string(p) + "_", p);
    }
    /// Runs the frame clock at `fps` ticks a second, each tick landing on an exact millisecond when
    /// 1000 / fps is whole.
    void clockAt(int fps) {
        zvTime::setFps(fps);
        zvTime::start();
    }
    // The tick length is read at each call, so the clock moves by whole ticks at whatever rate
    // clockAt() has set.
    void ticks(int n) { zv::MainLoop::advance(clock, n * zvTime::tickDelayMs()); }
    // Meaningful only while a "seq" picture shows, because shown() compares nothing but the top
    // left corner of the region.
    std::string frame() const { return shown("seq", node->image()); }
    /// The frames shown after each of `n` ticks.
    std::vector<std::string> run(int n) {
        std::vector<std::string> seen;
        for (int i = 0; i < n; ++i) {
            ticks(1);
            seen.push_back(frame());
        }
        return seen;
    }
    // Drops adjacent repeats only, so a return to an earlier frame stays visible: a, a, b, b, a
    // becomes a, b, a.
    static std::vector<std::string> distinct(const std::vector<std::string>& v) {
        std::vector<std::string> d;
        for (const auto& s : v)
            if (d.empty() || d.back() != s) d.push_back(s);
        return d;
    }

    tnGpuAnimatedSpriteNode* node = nullptr;
};

TEST_F(ImageSequenceTest, ShowFrameShowsTheAskedFrameAndStops) {
    EXPECT_FLOAT_EQ(node->width(), 2) << "the blank texture until a frame is shown";
    node->showFrame("up");
    EXPECT_EQ(frame(), "up_0");
    EXPECT_FLOAT_EQ(node->width(), 8) << "the image takes the frame's size";
    EXPECT_FALSE(node->playing());

    // The same method, called by name as a script would. "down" has frames 0 to 2, so 7 is cut to
    // 2.
    node->call(ZV_SYM("showFrame"), "down", 7);
    EXPECT_EQ(frame(), "down_2") << "beyond the last frame: the last";
    EXPECT_EQ(node->currentFrame(), 2);
    EXPECT_EQ(node->call(ZV_SYM("currentFrame")), zv::Value(2));

    // Cleared first, so that the check below proves the unknown name is passed over without a
    // message.
    logLines.clear();
    node->showFrame("nope", 1);
    EXPECT_EQ(frame(), "down_2") << "an unknown name changes nothing";
    EXPECT_EQ(node->currentAnimation(), "down");
    EXPECT_TRUE(logLines.empty());

    // While a playback runs it stops on the asked frame.
    node->play("walk");
    ticks(3);
    ASSERT_TRUE(node->playing());
    node->showFrame("walk", 5);
    EXPECT_FALSE(node->playing());
    // Ten more ticks would move a playback that was still running away from frame 5.
    ticks(10);
    EXPECT_EQ(frame(), "walk_05");
    EXPECT_EQ(node->currentFrame(), 5);
}

TEST_F(ImageSequenceTest, FramesOfOnePageShareItsViewAndAnotherPageGetsItsOwn) {
    auto* other = tool->createGpuAnimatedSpriteNode("other");
    ASSERT_NE(other, nullptr);
    other->addAnimationUsingTexturesFromLibraryAtlas("seq", "walk_", "walk");
    other->addAnimationUsingTexturesFromLibraryAtlas("soft", "glow_", "glow");
    const auto seq = tnGpuTextureLibrary::getTextureAtlas("seq"), soft = tnGpuTextureLibrary::getTextureAtlas("soft");
    ASSERT_TRUE(seq && soft);
    const auto sizeOf = [](const auto& atlas) {
        return std::pair(atlas->all().front().pageWidth, atlas->all().front().pageHeight);
    };
    // The later checks tell the pages apart by size, so the sizes must differ. With 16 pictures of
    // 8 x 8 to a row, 38 pictures fill three rows, 128 x 24, and the two of "soft" fill one, 128 x
    // 8.
    ASSERT_NE(sizeOf(seq), sizeOf(soft));
    const auto pageSize = [](const tnGpuAnimatedSpriteNode* n) {
        return std::pair(n->image()->texture->width(), n->image()->texture->height());
    };
    node->showFrame("down", 1);
    other->showFrame("walk", 3);
    EXPECT_EQ(node->image()->texture, other->image()->texture) << "one view of the page";
    other->showFrame("glow", 1);
    EXPECT_NE(other->image()->texture, node->image()->texture);
    EXPECT_EQ(shown("soft", other->image()), "glow_1");
    EXPECT_EQ(pageSize(other), sizeOf(soft));
    // Going back to the first atlas must bring back the shared view, not make a second one of the
    // same page.
    other->showFrame("walk", 4);
    EXPECT_EQ(shown("seq", other->image()), "walk_04");
    EXPECT_EQ(pageSize(other), sizeOf(seq));
    EXPECT_EQ(other->image()->texture, node->image()->texture);
}

TEST_F(ImageSequenceTest, TwelveFramesAtTwentyFourLastHalfASecondAndEndOnce) {
    clockAt(30);
    node->play("walk", false);
    EXPECT_EQ(frame(), "walk_00");
    EXPECT_TRUE(node->playing());
    const double start = clock.nowMs();
    double endedAt = -1;
    std::vector<std::string> seen;
    // Forty ticks last about 1333 ms, well past the 500 ms of the pass, so a second end call would
    // be caught.
    for (int i = 0; i < 40; ++i) {
        ticks(1);
        seen.push_back(frame());
        if (endedAt < 0 && !owner->ends.empty()) endedAt = clock.nowMs() - start;
    }
    EXPECT_EQ(owner->ends, std::vector<std::string>{"walk"}) << "once";
    EXPECT_TRUE(owner->loops.empty());
    // Twelve frames at 24 a second take 500 ms. The end can be noticed only on a tick, so it may
    // come up to one tick late but never early; the 1e-6 absorbs rounding in the summed tick
    // times.
    EXPECT_GE(endedAt, 500 - 1e-6);
    EXPECT_LT(endedAt, 500 + zvTime::tickDelayMs() + 1e-6);
    EXPECT_EQ(frame(), "walk_11");
    EXPECT_FALSE(node->playing());
    const auto d = distinct(seen);
    EXPECT_EQ(d.front(), "walk_00");
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end())) << "forwards only";
    EXPECT_GE(d.size(), 10u) << "nearly every frame shows at 30 ticks a second";

    // Looping: one loop call per wrap, each wrap back to the first frame.
    node->play("walk", true);
    // Ninety ticks are about 3000 ms, or six passes of 500 ms. The check asks for five wraps
    // because the sixth may fall on the very last tick.
    seen = run(90);
    int wraps = 0;
    for (size_t i = 1; i < seen.size(); ++i) wraps += seen[i - 1] == "walk_11" && seen[i] == "walk_00";
    EXPECT_GE(wraps, 5);
    EXPECT_GE(owner->loops.size(), size_t(wraps));
    EXPECT_LE(owner->loops.size(), size_t(wraps) + 1) << "the last wrap may not have reached frame 0 yet";
    // The one end call is still that of the first playback: a looping one reports loops and no
    // end.
    EXPECT_EQ(owner->ends.size(), 1u);
}

TEST_F(ImageSequenceTest, ATickLandingExactlyOnTheEndWrapsOnce) {
    // 50 ms ticks and a pass of exactly 500 ms: every tenth tick lands on the end of a pass.
    clockAt(20);
    // Four frames in 500 ms make 8 a second, 125 ms for each frame.
    node->playForDuration("four", 500);
    EXPECT_DOUBLE_EQ(node->fps(), 8);
    std::vector<int> loopTicks;
    std::vector<std::string> seen;
    for (int t = 1; t <= 40; ++t) {
        const size_t before = owner->loops.size();
        ticks(1);
        seen.push_back(frame());
        // Notes the tick of every loop call, so two calls on one tick would show up as a repeated
        // number.
        for (size_t i = before; i < owner->loops.size(); ++i) loopTicks.push_back(t);
    }
    EXPECT_EQ(loopTicks, (std::vector<int>{10, 20, 30, 40}));
    // The tick at 200 ms still shows frame 1 and the one at 250 ms frame 2. At 500 ms the loop is
    // reported while frame 3 stays up, and the tick at 550 ms, 50 ms into the next pass, shows
    // frame 0.
    const std::vector<std::string> pass = {"four_0", "four_0", "four_1", "four_1", "four_2",
                                           "four_2", "four_2", "four_3", "four_3", "four_3"};
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 10), pass);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 10, seen.begin() + 20), pass) << "the next pass starts at frame 0";

    // Without loop the same tick ends it, once.
    node->playForDuration("four", 500, 0, false);
    // Thirty ticks cover three pass lengths, so an end reported again would be seen.
    run(30);
    EXPECT_EQ(owner->ends, std::vector<std::string>{"four"});
    EXPECT_EQ(frame(), "four_3");
}

TEST_F(ImageSequenceTest, ReversePlaybackRunsFromTheLastFrameDown) {
    clockAt(30);
    node->playReverse("five", false);
    EXPECT_EQ(frame(), "five_4");
    // A frame lasts about 42 ms and a tick about 33 ms, so no frame can be skipped and all five
    // are listed.
    EXPECT_EQ(distinct(run(20)), (std::vector<std::string>{"five_4", "five_3", "five_2", "five_1", "five_0"}));
    EXPECT_EQ(owner->ends, std::vector<std::string>{"five"});
    EXPECT_FALSE(node->playing());

    // In reverse the start is counted from the end: place 1 of five frames is picture 4 - 1 = 3.
    // currentFrame() reports that place in playing order, not the number of the picture.
    node->playReverseFrom("five", 1, false);
    EXPECT_EQ(frame(), "five_3") << "one place before the last";
    EXPECT_EQ(node->currentFrame(), 1);
    EXPECT_EQ(distinct(run(20)).back(), "five_0");

    node->call(ZV_SYM("playFrom"), "walk", 6, false);
    EXPECT_EQ(frame(), "walk_06");
    const auto d = distinct(run(20));
    EXPECT_EQ(d.front(), "walk_06") << "forwards from frame 6";
    EXPECT_EQ(d.back(), "walk_11");
}

TEST_F(ImageSequenceTest, PlayForDurationSetsTheRateForLaterPlaybacks) {
    clockAt(20);
    // The third argument is the start as a share of the pass: 0.5 of ten frames is frame 5. Ten
    // frames in 1000 ms set the rate to 10 a second.
    node->playForDuration("ten", 1000, 0.5);
    EXPECT_EQ(frame(), "ten_5");
    EXPECT_EQ(node->currentFrame(), 5);
    // The rate is kept in the animation itself, which is why the plain play() below uses it too.
    EXPECT_DOUBLE_EQ(node->animation("ten")->fps, 10);
    node->stop();

    node->play("ten", false);
    EXPECT_DOUBLE_EQ(node->fps(), 10);
    // Nineteen ticks of 50 ms are 950 ms, just short of the pass, and the twentieth completes it.
    // At the former 24 a second the end would have come after about 417 ms.
    ticks(19);
    EXPECT_TRUE(owner->ends.empty()) << "a pass is a second long now";
    ticks(1);
    EXPECT_EQ(owner->ends, std::vector<std::string>{"ten"});

    // The rate setter works on the current animation only.
    node->call(ZV_SYM("fps"), 5);
    EXPECT_DOUBLE_EQ(node->animation("ten")->fps, 5);
    EXPECT_DOUBLE_EQ(node->animation("walk")->fps, 24) << "animations start at the node's rate";
    logLines.clear();
    // No rate can give a pass of 0 ms, so the call is logged and starts nothing.
    node->playForDuration("ten", 0);
    EXPECT_TRUE(logged("[Tarnelle] animation ten cannot last 0 ms"));
    EXPECT_FALSE(node->playing());
}

TEST_F(ImageSequenceTest, SmoothingFollowsTheAtlasUntilTheNodeSetsIt) {
    node->addAnimationUsingTexturesFromLibraryAtlas("soft", "glow_");
    node->showFrame("glow_");
    EXPECT_EQ(node->image()->smoothing, "bilinear") << "from a smoothed atlas";
    node->showFrame("up");
    EXPECT_EQ(node->image()->smoothing, "none");

    // From this call on the node's own setting counts and that of the atlas no longer does, even
    // when the value set is false.
    node->smooth(false);
    node->showFrame("glow_");
    EXPECT_EQ(node->image()->smoothing, "none") << "the node's setting applies to every animation";
    // Acts on the image already showing, with no new frame needed.
    node->tempSmooth(true);
    EXPECT_EQ(node->image()->smoothing, "bilinear");
    node->call(ZV_SYM("tempSmooth"), false);
    EXPECT_EQ(node->image()->smoothing, "none");
    node->smooth(true);
    // "up" comes from the unsmoothed atlas, so "bilinear" here can only come from the node's
    // setting.
    node->play("up");
    EXPECT_EQ(node->image()->smoothing, "bilinear");
}

TEST_F(ImageSequenceTest, PauseAndResumeRestartOnlyAPausedPlayback) {
    clockAt(20);
    node->play("ten", false);
    // Four ticks are 200 ms, or 4.8 frames at 24 a second, so frame 4 shows. Four more after the
    // pause make 400 ms, still inside the pass of about 417 ms, so the playback has not ended by
    // itself.
    ticks(4);
    const int at = node->currentFrame();
    node->pause();
    EXPECT_FALSE(node->playing());
    ticks(10);
    EXPECT_EQ(node->currentFrame(), at) << "no ticks while paused";
    node->resume();
    EXPECT_TRUE(node->playing());
    ticks(4);
    EXPECT_GT(node->currentFrame(), at) << "goes on where it was";

    struct Case {
        const char* name;
        std::vector<const char*> steps;
        bool playing;
    } cases[] = {
        {"pause while stopped", {"stop", "pause", "resume"}, false},
        {"play pause resume", {"play", "pause", "resume"}, true},
        {"stopped after a resume", {"play", "pause", "resume", "stop", "pause", "resume"}, false},
        {"resume twice", {"play", "pause", "resume", "resume"}, true},
    };
    for (const Case& c : cases) {
        // Stops what the previous case may have left playing, so each case starts from a stopped
        // node.
        node->stop();
        for (const char* s : c.steps) {
            const std::string step = s;
            if (step == "play") node->play("walk");
            else if (step == "stop") node->stop();
            else if (step == "pause") node->pause();
            else node->resume();
        }
        EXPECT_EQ(node->playing(), c.playing) << c.name;
        const int before = node->currentFrame();
        // Three ticks are 150 ms, or 3.6 frames: enough to leave the current frame, too few to
        // come round to it again in a walk of 12.
        ticks(3);
        EXPECT_EQ(node->currentFrame() != before, c.playing) << c.name << ": ticks move it exactly while playing";
    }
}

TEST_F(ImageSequenceTest, AOneFrameAnimationStopsAfterItsFirstTick) {
    node->play("one");
    EXPECT_TRUE(node->playing());
    ticks(1);
    EXPECT_FALSE(node->playing());
    EXPECT_EQ(frame(), "one_0");
    // The stop belongs to the playback that ran out of frames; the node must take a longer
    // animation afterwards and run it.
    node->play("walk");
    ticks(4);
    EXPECT_TRUE(node->playing()) << "the longer one plays";
    EXPECT_NE(frame(), "walk_00");
}

TEST_F(ImageSequenceTest, AnimationsAreReplacedAndAppendedWithoutTouchingTheLibrary) {
    zvGpuAnimation* old = node->animation("walk");
    ASSERT_NE(old, nullptr);
    // The value holds the object in a way that yields null once it is released, so the release can
    // be checked without touching the old pointer.
    const zv::Value handle(static_cast<const zvObject*>(old));
    // The third argument is the name already in use, so these five frames take the place of the
    // twelve.
    zvGpuAnimation* fresh = node->addAnimationUsingTexturesFromLibraryAtlas("seq", "five_", "walk");
    EXPECT_EQ(handle.asObject(), nullptr) << "the old one was released";
    EXPECT_EQ(node->animation("walk"), fresh);
    EXPECT_EQ(fresh->numFrames(), 5);
    node->showFrame("walk", 9);
    EXPECT_EQ(frame(), "five_4") << "the name means the new frames";

    zvGpuAnimation* tail = node->call(ZV_SYM("appendAnimationUsingTexturesFromLibraryAtlas"), "seq", "five_", "tail")
                               .as<zvGpuAnimation>();
    ASSERT_EQ(tail, node->animation("tail"));
    // Two own frames plus five appended make seven, and index 6 is the last of the appended ones,
    // five_4.
    EXPECT_EQ(tail->numFrames(), 7);
    node->showFrame("tail", 6);
    EXPECT_EQ(frame(), "five_4");
    // The list in the library still has its two entries, so appending must have worked on the
    // animation's own list. Other users of that sequence would otherwise get the extra frames.
    EXPECT_EQ(tnGpuTextureLibrary::getAnimationSequence("seq", "tail_")->size(), 2u) << "the cache keeps its list";
    // Appending needs an existing animation: an unknown name gives null.
    EXPECT_EQ(node->appendAnimationUsingTexturesFromLibraryAtlas("seq", "five_", "absent"), nullptr);
    // The prefix names an animation made without a name.
    node->addAnimationUsingTexturesFromLibraryAtlas("seq", "down_");
    EXPECT_EQ(node->animation("down_")->numFrames(), 3);
}

TEST_F(ImageSequenceTest, ATickWithoutItsAnimationIsLoggedAndStops) {
    node->play("walk");
    // Takes the animation away while the node is playing it, so that the next tick finds nothing
    // under the name "walk".
    node->animation("walk")->release();
    ticks(1);
    EXPECT_TRUE(logged("animation system broke" + std::string(35, '!') + " false walk"));
    EXPECT_FALSE(node->playing());
}

TEST_F(ImageSequenceTest, AReleasedNodeTicksNoMoreAndComesBackFromThePoolFresh) {
    node->play("walk");
    ticks(2);
    std::vector<zvGpuAnimation*> anims;
    // Collected before the release, since the node no longer finds its animations by name
    // afterwards.
    for (const char* p : {"up", "one", "down", "walk", "five", "four", "ten", "tail"}) anims.push_back(node->animation(p));
    node->release();
    // A node still on the frame clock would give itself away during these ticks by a loop call or
    // by the message about a broken animation.
    ticks(40);
    EXPECT_TRUE(owner->loops.empty());
    EXPECT_FALSE(logged("animation system broke"));
    for (zvGpuAnimation* a : anims) EXPECT_TRUE(a->isReleased()) << "released with their node";

    tnGpuAnimatedSpriteNode* again = tool->createGpuAnimatedSpriteNode("again");
    // The same object comes back, so the checks that follow show that its rate, animations,
    // playback and smoothing were reset and not carried over.
    EXPECT_EQ(again, node) << "taken from the pool";
    EXPECT_DOUBLE_EQ(again->fps(), 24);
    EXPECT_EQ(again->animation("walk"), nullptr);
    EXPECT_EQ(again->currentAnimation(), "");
    EXPECT_FALSE(again->playing());
    ASSERT_NE(again->image(), nullptr);
    EXPECT_FLOAT_EQ(again->width(), 2) << "a fresh image of the blank texture";
    EXPECT_EQ(again->image()->smoothing, "none");
    zvGpuAnimation* reused = again->addAnimationUsingTexturesFromLibraryAtlas("seq", "five_");
    // Any of the eight released animations will do; the order in which the pool hands them out is
    // left open.
    EXPECT_NE(std::find(anims.begin(), anims.end(), reused), anims.end()) << "animations are pooled too";
    EXPECT_EQ(reused->numFrames(), 5);
    EXPECT_DOUBLE_EQ(reused->fps, 24);
}

TEST_F(ImageSequenceTest, OptimizeSetsTheBlendModeOnly) {
    node->optimize();
    EXPECT_EQ(node->sprite()->blend, zvp::g2d::Blend::None);
    // Checks that the sprite has not been flattened along with the change of blend mode.
    EXPECT_FALSE(node->sprite()->flattened());
}

}  // namespace
