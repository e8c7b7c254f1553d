/*
 * Checks that a text node laid out in design units keeps a native text field in step with it on
 * the real stage. Placed tests go through a helper that boots a stage of a given size, builds the
 * scene and loads the node from a template, after which position, width and font size are compared
 * with scaled values. The remaining tests create nodes directly on the fixture's widget, without
 * placing them, to check options, typing rules and calls made before a field exists. User input is
 * simulated on the field, and its effect is read back from the node or from the events the widget
 * heard.
 */
#include <gmock/gmock.h>

#include "../ClassicFixture.h"
#include "app/Scene.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tnTemplate.h"

using ::testing::ElementsAre;

namespace {
// A node made under the name of an element here is filled from it by fromTemplate. The numbers are
// design units, for a stage of 1024 by 768.
const char* const kTemplate = R"(<template version="1">
  <name x="100" y="50" width="200" height="40" font="_sans" size="18" color="0x336699" selectable="true" align="center">Player</name>
  <notes x="0" y="0" width="100" height="100" multiline="true">a</notes>
</template>)";
}

class NativeTextTest : public ClassicFixture {
protected:
    /// The game's layers fitted to the stage; the widget places on the input layer.
    tnNativeTextNode* placed(int w, int h) {
        // The stage size comes first, since the layers are fitted to it. The template and the
        // parent layer are both set before the node is created, so that fromTemplate finds its
        // element and the place to put it.
        reboot(w, h);
        zv::create<Scene>();
        prepare();
        widget->scene->defaultTemplate = tnTemplate::parse(kTemplate);
        widget->scene->defaultTransform = zvSceneT::Parent::of(inputs);
        tnNativeTextNode* n = widget->scene->createNativeTextNode("name");
        n->fromTemplate();
        return n;
    }
    static void expectRect(const zvp::Rect& r, float x, float y, float w, float h) {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
};

TEST_F(NativeTextTest, ATemplateFieldAtHalfFitTakesTypedText) {
    tnNativeTextNode* n = placed(512, 384);
    zvp::NativeTextField* f = n->field();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->stage(), &tnScene::stage());
    // 512 by 384 is half the design size, so 100, 50, 200, 40 becomes 50, 25, 100, 20 and the font
    // goes from 18 to 9.
    expectRect(f->viewPort, 50, 25, 100, 20);
    EXPECT_DOUBLE_EQ(n->sizeScale(), 0.5);
    EXPECT_DOUBLE_EQ(f->fontSize, 9);
    EXPECT_DOUBLE_EQ(n->size(), 18) << "the size stays in design units";
    EXPECT_EQ(f->text, "Player");
    EXPECT_EQ(f->fontFamily, "_sans");
    EXPECT_EQ(f->color, 0x336699u);
    EXPECT_TRUE(f->editable);
    EXPECT_EQ(f->textAlign, "center");
    EXPECT_FALSE(f->multiline());
    EXPECT_FLOAT_EQ(n->content()->alpha, 0) << "the rectangle is invisible";
    EXPECT_DOUBLE_EQ(n->width(), 200) << "but keeps the node's size";

    // These calls switch on the reporting of each kind of event and raise none themselves. Asking
    // twice does not double the reports: the list below has a single focusIn.
    n->change();
    n->change();  // once is enough
    n->focusIn();
    n->focusIn();
    n->focusOut();
    f->focus();
    // The typed string arrives as one change, giving Players!, and the key after it removes the
    // last character, giving a second change.
    f->typeText("s!");
    f->keyDown(8);
    f->blur();
    EXPECT_EQ(n->text(), "Players");
    EXPECT_THAT(widget->heard,
                ElementsAre("focusIn name", "change name Players!", "change name Players", "focusOut name"));
}

TEST_F(NativeTextTest, TheFieldIsOnTheStageOnlyWhileAttached) {
    tnNativeTextNode* n = placed(1024, 768);
    // The field goes with its node: detaching takes it off the stage but does not destroy it, and
    // attaching again restores the same viewport.
    n->detach();
    EXPECT_EQ(n->field()->stage(), nullptr);
    n->attach();
    EXPECT_EQ(n->field()->stage(), &tnScene::stage());
    expectRect(n->field()->viewPort, 100, 50, 200, 40);
    n->release();
    EXPECT_TRUE(n->isReleased());
}

TEST_F(NativeTextTest, PositionSizeAndOffsetMoveTheViewport) {
    tnNativeTextNode* n = placed(512, 384);
    n->setX(200);
    expectRect(n->field()->viewPort, 100, 25, 100, 20);
    n->setWidth(100);
    expectRect(n->field()->viewPort, 100, 25, 50, 20);
    // The offset is static, so it is shared by all these nodes, and it counts in design units: 10
    // at scale 0.5 lowers the field by 5, from 25 to 30.
    tnNativeTextNode::brokenOffset = 10;
    n->setText("x");
    expectRect(n->field()->viewPort, 100, 30, 50, 20);
    n->setSize(30);
    EXPECT_DOUBLE_EQ(n->field()->fontSize, 15);
}

TEST_F(NativeTextTest, AStageResizeRefitsTheFieldAtOnce) {
    tnNativeTextNode* n = placed(512, 384);
    // No loop pass follows, so the refit has to happen within the resize itself. At full size the
    // viewport equals the template's numbers.
    tnScene::stage().resize(1024, 768);
    expectRect(n->field()->viewPort, 100, 50, 200, 40);
    EXPECT_DOUBLE_EQ(n->field()->fontSize, 18);
}

TEST_F(NativeTextTest, OptionsAreSetByNameAndUnknownOnesLogged) {
    // The node is not placed on a layer, so no stage scale applies and size 20 reaches the field
    // unchanged.
    tnNativeTextNode* n = widget->scene->createNativeTextNode("t");
    n->usingText("hi", zv::Record{{"multiline", true}, {"font", "Helvetica"}, {"size", 20}, {"maxChars", 4},
                                  {"sparkle", true}, {"color", 0xFF0000u}});
    zvp::NativeTextField* f = n->field();
    EXPECT_TRUE(f->multiline());
    EXPECT_EQ(f->fontFamily, "Helvetica");
    EXPECT_DOUBLE_EQ(f->fontSize, 20);
    EXPECT_EQ(f->maxChars, 4);
    EXPECT_EQ(f->color, 0xFF0000u);
    EXPECT_EQ(f->text, "hi");
    EXPECT_TRUE(logged("the native text node has no such setting: sparkle"));
    EXPECT_EQ(f->stage(), nullptr) << "not attached";
}

TEST_F(NativeTextTest, RestrictionsAndLimitsShapeWhatIsTyped) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*setup)(tnNativeTextNode*);
        const char* typed;
        const char* result;
    } cases[] = {
        {"numbers", [](tnNativeTextNode* n) { n->onlyNumbers(); }, "a1b2 3", "123"},
        {"letters fold to upper case", [](tnNativeTextNode* n) { n->onlyLetters(); }, "ab1C", "ABC"},
        {"range", [](tnNativeTextNode* n) { n->restrictRange("a", "c"); }, "abcdA", "abca"},
        {"exclusion", [](tnNativeTextNode* n) { n->restrict("^0-9"); }, "a1b2", "ab"},
        {"limit", [](tnNativeTextNode* n) { n->maxChars(3); }, "hello", "hel"},
        {"disabled", [](tnNativeTextNode* n) { n->disableInput(); }, "hello", ""},
        {"enabled again", [](tnNativeTextNode* n) { n->disableInput()->enableInput(); }, "ok", "ok"},
        {"utf-8 counts characters", [](tnNativeTextNode* n) { n->maxChars(2); }, "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
        {"single line drops returns", [](tnNativeTextNode*) {}, "a\nb", "ab"},
    };
    // Letters outside the allowed case are folded before being refused: with the range a to c,
    // abcdA loses the d and its A becomes a, giving abca. The character limit counts whole
    // characters, so two of the two-byte ones pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, so no restriction leaks into the next. usingText has to
        // precede the setup, because it creates the field that the rules apply to.
        tnNativeTextNode* n = widget->scene->createNativeTextNode();
        n->usingText("");
        c.setup(n);
        n->field()->typeText(c.typed);
        EXPECT_EQ(n->text(), c.result);
    }
    tnNativeTextNode* n = widget->scene->createNativeTextNode();
    n->usingText("")->onlyNumbers();
    EXPECT_EQ(n->field()->softKeyboardType, "number");
}

TEST_F(NativeTextTest, WithoutAFieldNothingBreaks) {
    // Neither usingText nor fromTemplate is called, so there is no field. The setters still return
    // the node for chaining, but their values are not kept: text() is empty even after setText.
    tnNativeTextNode* n = widget->scene->createNativeTextNode("t");
    n->setText("x")->restrict("0-9")->maxChars(2)->enableInput();
    n->change();
    n->attach("input");
    EXPECT_EQ(n->text(), "");
    EXPECT_EQ(n->field(), nullptr);
    EXPECT_DOUBLE_EQ(n->size(), 0);
}
