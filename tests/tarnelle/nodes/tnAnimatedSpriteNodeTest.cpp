// Further node kinds: frame-label animation on the manual clock, clips, text nodes and wireframes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/SceneFixture.h"
#include "platform/display/MovieClip.h"
#include "tarnelle/nodes/tnAnimatedSpriteNode.h"
#include "tarnelle/nodes/tnClipNode.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnTextNode.h"
#include "tarnelle/nodes/tnTextNode2.h"
#include "tarnelle/nodes/tnWireframeNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/zvMouseT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "tarnelle/tools/zvWireframeT.h"

using testing::ElementsAre;

/// Owns the nodes and records the animation callbacks.
class AnimHost : public zvElement {
    ZV_CLASS(AnimHost, zvElement)
public:
    // The bound names match what the animated node calls: these three receive the animation's
    // name, while a trigger label such as stomp_trigger runs the method called stomp. Renaming one
    // here without its binding and labels breaks the tests.
    void onAnimationEnd(const std::string& n) { calls.push_back("end " + n); }
    void onAnimationLoop(const std::string& n) { calls.push_back("loop " + n); }
    void onAnimationOut(const std::string& n) { calls.push_back("out " + n); }
    void stomp() { calls.push_back("stomp"); }
    // Kept in call order and compared as a whole list, so a surplus or repeated callback fails a
    // test just as a missing one does.
    std::vector<std::string> calls;
};
ZV_REGISTER(AnimHost, "", 0)
void AnimHost::bind(zv::Binder<AnimHost>& b) {
    b.ZV_METHOD(AnimHost, onAnimationEnd)
        .ZV_METHOD(AnimHost, onAnimationLoop)
        .ZV_METHOD(AnimHost, onAnimationOut)
        .ZV_METHOD(AnimHost, stomp);
}

namespace {

// Frame numbers count from 1. Tests keep their own shared pointer to the clip, so they can inspect
// it after the node has been released.
std::shared_ptr<zvp::MovieClip> clipWith(int frames, std::initializer_list<std::pair<const char*, int>> labels) {
    auto c = std::make_shared<zvp::MovieClip>(frames);
    for (const auto& [n, f] : labels) c->addLabel(n, f);
    return c;
}

class NodeKindsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        host = zv::create<AnimHost>();
    }
    /// One frame-clock tick of the given length.
    void tick(double ms) {
        // The clock has to move before the loop runs, because the pass measures the time gone by
        // since the last one; swapped, each recorded frame would lag a tick.
        clock.advance(ms);
        zv::MainLoop::runOnce();
    }
    /// Runs ticks of ms each and records the clip's frame after each.
    std::vector<int> frames(zvp::MovieClip& c, int ticks, double ms) {
        std::vector<int> out;
        for (int i = 0; i < ticks; ++i) {
            tick(ms);
            // Sampled once the tick is over, so a frame that is entered and left within the same
            // tick never shows up in the list.
            out.push_back(c.currentFrame());
        }
        return out;
    }
    // At the default 10 frames per second, a tick of 100 ms is exactly one frame, which is what
    // makes the expected lists below easy to count.
    tnAnimatedSpriteNode* walker(std::shared_ptr<zvp::MovieClip> c, int fps = 10) {
        return host->scene->createAnimatedSpriteNode("walker")->usingClip(std::move(c), fps);
    }
    AnimHost* host = nullptr;
};

// ---- frame labels

TEST_F(NodeKindsTest, ReadsLabelsIntoAnimationsTriggersAndPoses) {
    // A label is a name and a role joined by an underscore. The roles lead, begin, end and out
    // together describe one animation, while trigger and pose labels go into maps of their own.
    auto c = clipWith(20, {{"walk_lead", 1}, {"walk_begin", 3}, {"walk_end", 10}, {"walk_out", 14}, {"stomp_trigger", 5},
                           {"idle_pose", 18}});
    tnAnimatedSpriteNode* n = walker(c);
    ASSERT_TRUE(n->animated());
    const auto& walk = n->animations().at("walk");
    EXPECT_EQ(walk.lead, 1);
    EXPECT_EQ(walk.begin, 3);
    EXPECT_EQ(walk.end, 10);
    EXPECT_EQ(walk.out, 14);
    EXPECT_EQ(n->triggers().at("stomp"), 5);
    EXPECT_EQ(n->poses().at("idle"), 18);
    // Only the frames where something must happen get an action: the body end, the outro end and
    // the trigger. The lead, begin and pose frames are merely jumped to, hence three actions for
    // six labels.
    for (int f : {10, 14, 5}) EXPECT_TRUE(c->hasFrameAction(f)) << f;
    EXPECT_EQ(c->frameActionCount(), 3u);
    // The clip was made animated by usingClip with 10, so this later call keeps that rate and
    // ignores 99.
    EXPECT_EQ(n->animate(99)->fps(), 10) << "animate works once";
}

TEST_F(NodeKindsTest, AnEndBeforeItsBeginStopsTheReading) {
    // In frame order run_end comes first, with no run_begin ahead of it. Reading gives up there,
    // so even the well-formed walk pair after it is not registered and no frame action is
    // installed.
    auto c = clipWith(20, {{"run_end", 2}, {"walk_begin", 4}, {"walk_end", 8}});
    tnAnimatedSpriteNode* n = walker(c);
    EXPECT_TRUE(logged("animation run has no begins fix it"));
    EXPECT_TRUE(n->animations().empty());
    EXPECT_EQ(c->frameActionCount(), 0u);
}

TEST_F(NodeKindsTest, WithoutLoopTheBodyThenTheOutroPlayThenEndOnce) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}, {"walk_out", 14}});
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk");
    // play jumps to the begin frame at once, without waiting for a tick.
    EXPECT_EQ(c->currentFrame(), 1);
    // The end frame's action moves the playhead on as soon as frame 10 is reached: into the outro.
    EXPECT_THAT(frames(*c, 16, 100), ElementsAre(2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 14, 14, 14, 14));
    // The callback comes when the outro is finished, not at the body end, and the four further
    // ticks resting on frame 14 do not repeat it.
    EXPECT_THAT(host->calls, ElementsAre("end walk"));
    EXPECT_FALSE(n->isPlaying());
}

TEST_F(NodeKindsTest, LoopingRepeatsTheBodyAndNeverPlaysTheOutro) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}, {"walk_out", 14}});
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk", true);
    // One round takes nine ticks: eight to get from 1 to 9, and the ninth touches 10 and lands on
    // 1. Thirty ticks therefore hold three full rounds, the three loop callbacks expected below,
    // plus three frames.
    const std::vector<int> seen = frames(*c, 30, 100);
    // Reaching frame 10 runs the body end, which goes back to frame 1 at once.
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 9);
    EXPECT_THAT(std::vector<int>(seen.begin(), seen.begin() + 10), ElementsAre(2, 3, 4, 5, 6, 7, 8, 9, 1, 2));
    EXPECT_THAT(host->calls, ElementsAre("loop walk", "loop walk", "loop walk"));
    EXPECT_TRUE(n->isPlaying());
}

// With a lead label, play starts at the lead frame instead of the begin frame. Frames 1 to 3 are
// seen once, then the seventh tick reaches 8 and returns to 4, giving rounds of four frames.
TEST_F(NodeKindsTest, ALeadInPlaysOnce) {
    auto c = clipWith(12, {{"walk_lead", 1}, {"walk_begin", 4}, {"walk_end", 8}});
    walker(c, 10)->play("walk", true);
    const std::vector<int> seen = frames(*c, 14, 100);
    EXPECT_THAT(seen, ElementsAre(2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7)) << "the loop restarts at the begin frame";
}

TEST_F(NodeKindsTest, PlayOutroQueuesBehindTheOutroOfTheOnePlaying) {
    auto c = clipWith(30, {{"walk_begin", 1}, {"walk_end", 5}, {"walk_out", 7}, {"run_begin", 20}, {"run_end", 25}});
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk", true);
    frames(*c, 2, 100);
    // The third argument asks for a polite change: run is queued and walk stays current until its
    // outro is done, even though walk was started as a loop.
    n->play("run", false, true);
    EXPECT_EQ(n->currentAnimation(), "walk");
    const std::vector<int> seen = frames(*c, 8, 100);
    // Body end at 5 starts the outro (6, 7); its end at 7 starts run, which plays once.
    EXPECT_THAT(seen, ElementsAre(4, 6, 20, 21, 22, 23, 24, 25));
    // A body left through its outro for a queued animation reports out, neither loop nor end. run
    // has no outro label, so it ends on its own end frame, 25.
    EXPECT_THAT(host->calls, ElementsAre("out walk", "end run"));
    EXPECT_FALSE(n->isPlaying());
}

TEST_F(NodeKindsTest, ALongTickStepsEveryFrameAndRunsTheirActions) {
    // At 12 frames per second, 250 ms are worth three frames, so one tick goes from 1 through 2
    // and 3 to 4. Jumping straight to 4 would skip the trigger on 2 and the action on 3.
    auto c = clipWith(24, {{"walk_begin", 1}, {"stomp_trigger", 2}, {"walk_end", 24}});
    // Shared by both lambdas, so the counter lives as long as the clip holds either of them.
    auto counting = std::make_shared<int>(0);
    c->setFrameAction(3, [counting] { ++*counting; });
    c->setFrameAction(4, [counting] { ++*counting; });
    walker(c, 12)->play("walk");
    tick(250);
    // Checked first, because the frame count below means something only if the whole 250 ms
    // reached the node as a single step.
    ASSERT_EQ(zvTime::deltaT(), 250);
    EXPECT_EQ(c->currentFrame(), 4) << "three frames in one tick";
    EXPECT_THAT(host->calls, ElementsAre("stomp"));
    EXPECT_EQ(*counting, 2);
}

// stop freezes the playhead but leaves the animation current, so isPlaying stays true. The two
// ticks spent stopped are not made up later: after resuming, the next tick shows frame 3, not 5.
TEST_F(NodeKindsTest, StopKeepsPlayingAndResumeGoesOnFromTheSameTime) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}});
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk");
    tick(100);
    n->stop();
    const double at = n->elapsedTime();
    tick(100);
    tick(100);
    EXPECT_TRUE(n->isPlaying());
    EXPECT_EQ(c->currentFrame(), 2);
    EXPECT_EQ(n->elapsedTime(), at);
    n->resumeAnimation();
    tick(100);
    EXPECT_EQ(c->currentFrame(), 3);
}

TEST_F(NodeKindsTest, PoseShowsAStillFrame) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}, {"sit_pose", 15}});
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk");
    tick(100);
    n->pose("sit");
    // The extra tick shows that the walk which was running no longer moves the playhead. While a
    // pose is held, its name is reported as the current animation.
    tick(100);
    EXPECT_EQ(c->currentFrame(), 15);
    EXPECT_EQ(n->currentAnimation(), "sit");
}

TEST_F(NodeKindsTest, BadCallsLogAndChangeNothing) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}});
    // This node never receives a clip, so it has no animations to look in; play and pose must both
    // survive that. The second node has a clip but lacks the name asked for.
    tnAnimatedSpriteNode* plain = host->scene->createAnimatedSpriteNode("plain");
    plain->play("walk");
    plain->pose("walk");
    EXPECT_TRUE(logged("not made animated"));
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("fly");
    EXPECT_TRUE(logged("animation fly not found"));
    EXPECT_FALSE(n->isPlaying());
}

TEST_F(NodeKindsTest, AReleasedNodeLeavesNoActionOnItsClip) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}, {"walk_out", 12}, {"stomp_trigger", 4}});
    // Frame 19 carries none of the node's labels, so this action must outlive the node. Release
    // takes off the node's own three, on 4, 10 and 12, and leaves a count of one.
    c->setFrameAction(19, [] {});  // not the node's
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk");
    n->release();
    EXPECT_EQ(c->frameActionCount(), 1u);
    EXPECT_FALSE(c->isPlaying());
    // Still on frame 1 after a tick: a released node no longer drives the clip from the main loop.
    tick(100);
    EXPECT_EQ(c->currentFrame(), 1);
}

TEST_F(NodeKindsTest, PauseAndResumeLeaveAndEnterPlay) {
    auto c = clipWith(20, {{"walk_begin", 1}, {"walk_end", 10}});
    tnAnimatedSpriteNode* n = walker(c, 10);
    n->play("walk");
    // Time that passes between onPause and onResume is dropped, so the first tick after resuming
    // shows frame 2 rather than 3.
    n->onPause();
    tick(100);
    EXPECT_EQ(c->currentFrame(), 1);
    n->onResume();
    tick(100);
    EXPECT_EQ(c->currentFrame(), 2);
}

// ---- timeline clip

TEST(MovieClipTest, LabelsActionsAndTimeline) {
    // No node and no clock here: each advance call moves a playing clip by one frame.
    zvp::MovieClip c(5);
    c.addLabel("b", 3);
    c.addLabel("a", 1);
    // Labels are kept in frame order, not in the order they were added.
    EXPECT_EQ(c.labels().front().name, "a");
    std::vector<int> ran;
    for (int f = 1; f <= 5; ++f) c.setFrameAction(f, [&ran, f] { ran.push_back(f); });
    c.play();
    for (int i = 0; i < 6; ++i) c.advance();
    // play does not run the action of the frame it starts on, so the record opens with 2. The
    // fifth advance wraps from 5 to 1 and runs that frame's action as well.
    EXPECT_THAT(ran, ElementsAre(2, 3, 4, 5, 1, 2));
    // The current label is the nearest one at or before the playhead: frame 2 belongs to the label
    // on 1, and frame 4 further down to the one on 3.
    EXPECT_EQ(c.currentLabel(), "a");
    c.gotoAndStop(4);
    EXPECT_EQ(c.currentLabel(), "b");
    c.advance();
    EXPECT_EQ(c.currentFrame(), 4) << "stopped";
    // A null action clears the frame. Stepping onto 5 then adds nothing, so the last entry is
    // still the 4 recorded on landing there.
    c.setFrameAction(5, nullptr);
    c.nextFrame();
    EXPECT_EQ(ran.back(), 4);
    // nextFrame holds on the last frame, unlike advance, which wraps while the clip plays.
    c.nextFrame();
    EXPECT_EQ(c.currentFrame(), 5) << "no wrap";
}

TEST_F(NodeKindsTest, ClipNodeIsPaintedFlatAndStopsWithNestedClipsOnRelease) {
    // The node asks for a clip by type name, and the function registered here builds it, so
    // registration has to come before usingClip.
    zvp::MovieClip::registerType("Spinner", [] { return std::make_shared<zvp::MovieClip>(8); });
    tnClipNode* n = host->scene->createClipNode("clip")->usingClip("Spinner");
    auto c = n->clip();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalFrames(), 8);
    auto nested = std::make_shared<zvp::MovieClip>(3);
    c->addChild(nested);
    // Flat paint means that the clip's own colours are multiplied away and the wanted ones added:
    // 0x336699 splits into offsets 0x33, 0x66 and 0x99. The alpha multiplier stays 1, so the
    // artwork keeps its outline.
    n->setColor(0x336699);
    EXPECT_EQ(c->colorTransform.redMultiplier, 0);
    EXPECT_EQ(c->colorTransform.redOffset, 0x33);
    EXPECT_EQ(c->colorTransform.greenOffset, 0x66);
    EXPECT_EQ(c->colorTransform.blueOffset, 0x99);
    EXPECT_EQ(c->colorTransform.alphaMultiplier, 1);
    host->scene->createClipNode("none")->usingClip("Nothing");
    EXPECT_TRUE(logged("no clip type Nothing"));
    n->release();
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(nested->isPlaying());
}

// ---- text nodes

TEST_F(NodeKindsTest, TextNodeDefaultsOptionsAndUnknownSettings) {
    // The first record is the text format, the second the field settings. An unknown key in either
    // is logged and the remaining keys still apply; each record has its own message.
    tnTextNode* t = host->scene->createTextNode("t")->usingText(
        "Hello", zv::Record{{"size", zv::Value(20)}, {"glow", zv::Value(true)}},
        zv::Record{{"selectable", zv::Value(true)}, {"sparkle", zv::Value(1)}});
    auto f = t->field();
    EXPECT_EQ(f->font, "_sans");
    EXPECT_EQ(f->size, 20);
    EXPECT_EQ(f->color, 0u);
    EXPECT_TRUE(f->selectable);
    EXPECT_TRUE(f->multiline);
    EXPECT_TRUE(f->wordWrap);
    EXPECT_TRUE(t->autoSize());
    EXPECT_EQ(t->antiAliasType(), "advanced");
    EXPECT_FALSE(t->embedFonts());
    EXPECT_TRUE(logged("zvTextNode does not have a sparkle setting"));
    EXPECT_TRUE(logged("zvTextNode format does not have a glow setting"));
    // The gutter grows with the font size, two units for each 12 of size, so size 20 gives about
    // 3.33.
    EXPECT_DOUBLE_EQ(t->gutter(), 2 * 20 / 12.0);
    EXPECT_GT(t->textWidth(), 0);
    EXPECT_GT(t->metrics().ascent, 0);
    EXPECT_DOUBLE_EQ(t->lineWidth(), t->textWidth());
    // Tags are dropped, entities decoded and a br becomes a newline before text() returns the
    // plain string.
    t->setHtmlText("<b>A</b> &amp; B<br>C");
    EXPECT_EQ(t->text(), "A & B\nC");
    t->antiAliasForReadability(50, -20);
    EXPECT_EQ(t->sharpness(), 50);
    // A null format keeps the default one. Giving a width switches automatic sizing off, since the
    // two would contradict each other.
    tnTextNode* fixed = host->scene->createTextNode("f")->usingText("x", nullptr, zv::Record{{"width", zv::Value(300)}});
    EXPECT_FALSE(fixed->autoSize());
    EXPECT_EQ(fixed->field()->width, 300);
}

TEST_F(NodeKindsTest, ACentredTextNodeIsCentredOnItsText) {
    tnTextNode* t = host->scene->createTextNode("t")->usingText("Centred words", nullptr, zv::Record{{"width", zv::Value(400)}});
    t->center();
    t->setX(100);
    const double w = t->textWidth();
    ASSERT_GT(w, 0);
    // The text must be narrower than its field, or centring on the text could not be told from
    // centring on the 400 wide field, which would put x at -100.
    EXPECT_LT(w, 400);
    EXPECT_NEAR(t->content()->x, 100 - w / 2, 0.01);
}

TEST_F(NodeKindsTest, TextNodeFromTheTemplate) {
    // The template has to be in place before fromTemplateAs looks up an element by name.
    host->scene->defaultTemplate = tnTemplate::parse(
        R"(<template version="1"><label x="10" y="20" font="_sans" size="18" color="0xFF0000" align="center" width="200" height="40" wordWrap="true">Hi</label><bare x="0" y="0">B</bare></template>)",
        "t");
    tnTextNode* t = host->scene->createTextNode("label")->fromTemplateAs("label");
    auto f = t->field();
    EXPECT_EQ(f->text, "Hi");
    EXPECT_EQ(f->size, 18);
    EXPECT_EQ(f->color, 0xFF0000u);
    EXPECT_EQ(f->align, "center");
    EXPECT_EQ(f->width, 200);
    EXPECT_TRUE(f->wordWrap);
    // The label element does not mention multiline, so it is false here, whereas usingText turns
    // it on by default.
    EXPECT_FALSE(f->multiline);
    EXPECT_DOUBLE_EQ(t->x(), 10);
    tnTextNode* b = host->scene->createTextNode("bare")->fromTemplateAs("bare");
    EXPECT_EQ(b->field()->size, 0) << "a missing attribute overrides the default";
    EXPECT_EQ(b->field()->width, 0);
}

TEST_F(NodeKindsTest, TextNode2ShowsOnlyTheFirstLine) {
    tnTextNode2* t = host->scene->createTextNode2("t2")->usingText("one two three four five six seven eight", 60);
    // The node keeps the full string in textElement, while textBlock holds just the part that
    // fitted the width of 60 and was made into the line.
    EXPECT_EQ(t->textElement, "one two three four five six seven eight");
    EXPECT_FALSE(t->textBlock.empty());
    EXPECT_LT(t->textBlock.size(), t->textElement.size());
    EXPECT_EQ(t->line()->text, t->textBlock);
    t->setText("other");
    t->setColor(0xFF0000);
    EXPECT_EQ(t->line()->text, t->textBlock);
    // The line that was built keeps its colour 0 after setColor.
    EXPECT_EQ(t->line()->color, 0u);
}

// ---- wireframes

TEST(WireframeGreyTest, Levels) {
    // The level is scaled to 255, cut down to a whole number and repeated in all three channels:
    // 0.1 gives 25.5, so 25 or 0x19, and 0.9 gives 229.5, so 229 or 0xE5.
    EXPECT_EQ(tnWireframeNode::greyHex(0.2), 0x333333u);
    EXPECT_EQ(tnWireframeNode::greyHex(0.1), 0x191919u);
    EXPECT_EQ(tnWireframeNode::greyHex(0.9), 0xE5E5E5u);
    EXPECT_EQ(tnWireframeNode::greyHex(0), 0u);
    EXPECT_EQ(tnWireframeNode::greyHex(1), 0xFFFFFFu);
}

TEST_F(NodeKindsTest, WireframeToolMakesItsLayersAndNodes) {
    auto* wire = host->tool<zvWireframeT>("wire", zvWireframeT::kWeight);
    // The weights rise by a tenth, which fixes the stacking order while keeping the four layers
    // next to each other.
    for (const auto& [id, w] : {std::pair{"wire_area", 10000.1}, {"wire_text", 10000.2}, {"wire_button", 10000.3},
                                {"wire_signal", 10000.4}}) {
        tnLayerNode* l = tnScene::getLayer(id);
        ASSERT_NE(l, nullptr) << id;
        EXPECT_EQ(l->weight, w);
        EXPECT_TRUE(l->centered());
        // Only the button layer takes input, so the other wireframe layers do not catch the mouse.
        // The id is wrapped in a string to compare characters rather than pointers.
        EXPECT_EQ(l->inputEnabled(), std::string(id) == "wire_button") << id;
    }
    // Arguments are fractions of a 1024 by 768 stage, and the result is measured from its centre:
    // x is 0.25 x 1024 - 512 = -256, y is 0.5 x 768 - 384 = 0.
    const zvp::Rect p = wire->prect(0.25, 0.5, 0.5, 0.25);
    EXPECT_FLOAT_EQ(p.x, -256);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_FLOAT_EQ(p.width, 512);
    EXPECT_FLOAT_EQ(p.height, 192);
    tnWireframeNode* a = wire->area();
    // Without arguments the area covers the stage from its left edge and takes its id and label
    // from the host's class name. That is why a second such call collides with the first.
    EXPECT_EQ(a->nid(), "AnimHost_area");
    EXPECT_EQ(a->label()->text, "AnimHost_area");
    EXPECT_FLOAT_EQ(a->rect().x, -512);
    EXPECT_EQ(a->fillColor(), 0x333333u);
    EXPECT_EQ(a->secondaryColor(), 0xE5E5E5u);
    EXPECT_EQ(a->label()->color, 0xE5E5E5u);
    // The secondary colour is chosen to contrast with the fill: a dark fill of level 0.2 goes with
    // 0.9, and a light one of 0.8 with 0.1. The label is drawn in it.
    a->setStyle(0.8);
    EXPECT_EQ(a->fillColor(), 0xCCCCCCu);
    EXPECT_EQ(a->secondaryColor(), 0x191919u);
    wire->area();
    EXPECT_TRUE(logged("AnimHost_area")) << "the second area finds the id taken";
    tnWireframeNode* b = wire->button(10, 20, "go");
    // The button is also registered with the host's mouse tool under its own id.
    EXPECT_NE(host->mouse()->get("go"), nullptr);
    EXPECT_EQ(b->parent(), tnScene::getLayer("wire_button")->content().get());
    tnWireframeNode* t = wire->text("Words", 5, 6);
    EXPECT_EQ(t->label()->text, "Words");
}

TEST_F(NodeKindsTest, SignalGeometry) {
    auto* wire = host->tool<zvWireframeT>("wire", zvWireframeT::kWeight);
    tnWireframeNode* s = wire->signal(zvWireframeT::RED, 0, 0);
    const auto& fills = s->shape()->fills();
    // Asserted, because the indexed reads below need all three fills. They are listed outermost
    // first, so the coloured disc is drawn last, on top.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].kind, zvp::Shape::Fill::Ellipse);
    EXPECT_FLOAT_EQ(fills[0].w, 20) << "outer radius 10";
    EXPECT_FLOAT_EQ(fills[2].w, 12) << "inner radius 6";
    EXPECT_EQ(fills[2].color, zvWireframeT::RED);
    // The label starts 2.5 beyond the outer radius of 10, and is raised by half its height to sit
    // level with the disc.
    EXPECT_FLOAT_EQ(s->label()->x, 12.5f);
    EXPECT_FLOAT_EQ(s->label()->y, -s->label()->height / 2);
    tnWireframeNode* b = wire->button(0, 0, "b");
    const auto& bf = b->shape()->fills();
    ASSERT_FALSE(bf.empty());
    EXPECT_EQ(bf[0].kind, zvp::Shape::Fill::RoundRect);
    // The box leaves 5 on either side of the label, hence a start at -5 and 10 more in width.
    EXPECT_FLOAT_EQ(bf[0].w, b->label()->width + 10);
    EXPECT_FLOAT_EQ(bf[0].x, -5);
    // Taken before the release, so the shape can still be asked for its parent afterwards.
    const auto shape = s->shape();
    s->release();
    EXPECT_EQ(shape->parent(), nullptr) << "the shape leaves the container";
}

}  // namespace

#include <pugixml.hpp>

#include "tarnelle/externals/gpu/tnGpuParticleEffectLibrary.h"

namespace {
TEST_F(NodeKindsTest, ParticleEffectsParseOnceAndUnload) {
    using L = tnGpuParticleEffectLibrary;
    // The library is used through static calls, so its state carries over from one step to the
    // next and the order of these steps matters.
    EXPECT_EQ(L::getEffect("spark"), nullptr);
    EXPECT_FALSE(L::loadEffect("spark"));
    EXPECT_TRUE(logged("no particle effect spark"));
    L::addEffect("<particleEmitterConfig><duration value='2'/></particleEmitterConfig>", "spark");
    EXPECT_EQ(L::getEffect("spark"), nullptr) << "not parsed before it is loaded";
    ASSERT_TRUE(L::loadEffect("spark"));
    const pugi::xml_document* doc = L::getEffect("spark");
    ASSERT_NE(doc, nullptr);
    // Loading again succeeds without parsing; the same pointer below shows that earlier holders of
    // the document stay valid.
    EXPECT_TRUE(L::loadEffect("spark"));
    EXPECT_EQ(L::getEffect("spark"), doc) << "parsed once";
    EXPECT_STREQ(doc->child("particleEmitterConfig").child("duration").attribute("value").value(), "2");
    // Adding under a known name discards the parsed document, so doc must not be read from here
    // on. Malformed text is noticed only at loading, which then returns false.
    L::addEffect("<broken", "spark");
    EXPECT_EQ(L::getEffect("spark"), nullptr) << "a new description replaces the parsed one";
    EXPECT_FALSE(L::loadEffect("spark"));
    EXPECT_TRUE(logged("particle effect spark is not readable"));
    L::addEffect("<a/>", "other");
    L::loadEffect("other");
    L::unloadEffect("other");
    EXPECT_EQ(L::getEffect("other"), nullptr);
}
}  // namespace

#include <numbers>

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuMotionPathSpriteNode.h"

namespace {
// Frame indexes count from 0, so a duration of 12 ends at index 11. Rotations are given in degrees
// here, but the displayed content reports radians.
const char* const kSpin = R"(<motion><info duration="12"/><frames><frame index="0" rotation="0"/>
  <frame index="3" rotation="90"/><frame index="11" rotation="180"/></frames></motion>)";

TEST_F(NodeKindsTest, MotionTurnsByFrameAndWrapsWhenLooping) {
    auto* n = host->scene->createGpuMotionPathSpriteNode("spin");
    ASSERT_TRUE(n->usingMotion(kSpin, "spin"));
    n->play("spin");
    EXPECT_EQ(n->totalFrames(), 12);
    std::vector<int> seen;
    for (int i = 0; i < 11; ++i) {
        clock.advance(100);
        zv::MainLoop::runOnce();
        seen.push_back(n->currentFrame());
        if (n->currentFrame() == 3) {
            // At 300 ms the position is 3.6, yet the angle is exactly that of the key on frame 3:
            // rotation follows the whole frame number.
            EXPECT_NEAR(n->gpuContent()->rotation, std::numbers::pi / 2, 1e-6);
        }
    }
    // 12 frames at 12 per second: frame = elapsed x 12 / 1000; at one second it wraps.
    EXPECT_THAT(seen, ElementsAre(1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 1));
    n->play("spin", false);
    // Three seconds run well past the one second motion, to show that the last frame is held and
    // that playing stays true until stop is called, which also puts the rotation back to 0.
    for (int i = 0; i < 30; ++i) {
        clock.advance(100);
        zv::MainLoop::runOnce();
    }
    EXPECT_EQ(n->currentFrame(), 11) << "not looping, it holds the last frame";
    EXPECT_TRUE(n->playing());
    EXPECT_NEAR(n->gpuContent()->rotation, std::numbers::pi, 1e-6);
    n->stop();
    EXPECT_FALSE(n->playing());
    EXPECT_EQ(n->gpuContent()->rotation, 0);
}

TEST_F(NodeKindsTest, MotionPausesResumesAndComesBackFromThePoolLikeNew) {
    auto* n = host->scene->createGpuMotionPathSpriteNode("spin");
    n->usingMotion(kSpin, "spin");
    n->play("spin");
    n->onPause();
    // This half second would be worth six frames if the pause did not hold the motion at frame 0.
    clock.advance(500);
    zv::MainLoop::runOnce();
    EXPECT_EQ(n->currentFrame(), 0);
    n->onResume();
    EXPECT_TRUE(n->playing());
    EXPECT_FALSE(n->usingMotion("<broken", "bad"));
    n->release();
    // Collecting after the release lets the next creation reuse the node, so the checks below
    // catch motions or playback left over from its first life. Frame -1 means that nothing has
    // been played, as opposed to 0, the first frame.
    zvFactory::collectGarbage();
    auto* again = host->scene->createGpuMotionPathSpriteNode("spin2");
    EXPECT_EQ(again->motionCount(), 0u);
    EXPECT_FALSE(again->playing());
    EXPECT_EQ(again->currentFrame(), -1);
    ASSERT_NE(again->gpuContent(), nullptr);
}
}  // namespace
