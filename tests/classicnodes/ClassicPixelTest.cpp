#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../tarnelle/SceneFixture.h"
#include "platform/Screenshot.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/ClassicDrawer.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/zvElement.h"

namespace {
const char* const kTemplate = R"(<template version="1">
  <name x="40" y="40" width="240" height="40" font="_sans" size="24" color="0x1A1A1A" selectable="true">ABC</name>
  <chat x="40" y="120" width="420" height="44" font="_sans" size="22" color="0x202830" selectable="true">Pay the bank 1,000 on Friday</chat>
</template>)";

struct Box {
    int x0, y0, x1, y1;
};
}  // namespace

// What the classic list draws beyond plain shapes, read back from a 512 x 256 offscreen stage.
class ClassicPixelTest : public SceneFixture {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        boot(512, 256, true);
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        owner = zv::create<zvElement>();
        owner->scene->createLayerNode("classic", 1);
        holder = owner->scene->createTransformNode("holder");
        holder->attach("classic");
        owner->scene->defaultTemplate = tnTemplate::parse(kTemplate);
        owner->scene->defaultTransform = zvSceneT::Parent::of(holder);
    }
    zvp::Renderer2D& renderer() { return *tnGpuScene::framework()->renderer(); }
    void draw() {
        zvp::Renderer2D& r = renderer();
        r.beginFrame(512, 256, runtime->screenFramebuffer());
        r.clear({255, 255, 255, 255});
        zvp::g2d::drawClassic(r, tnScene::stage(), 512, 256);
        r.endFrame();
    }
    /// Pixels inside a box that pass a test.
    int count(const Box& b, const std::function<bool(zvp::Rgba)>& test) {
        const std::vector<uint8_t> px = renderer().readPixels(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (test(zvp::Rgba{px[i], px[i + 1], px[i + 2], px[i + 3]})) ++n;
        return n;
    }
    static bool dark(zvp::Rgba c) { return c.r < 90 && c.g < 90 && c.b < 90; }
    /// A rounded input box under a field, as a screen would draw one.
    void inputBox(float x, float y, float w, float h) {
        tnShapeNode* s = owner->scene->createShapeNode();
        s->asRoundedRect(w, h, 10, 0xF7F4EC, 1, 1, 0x9A9186);
        s->setX(x)->setY(y)->attach(holder);
    }
    tnNativeTextNode* field(const char* id) {
        tnNativeTextNode* n = owner->scene->createNativeTextNode(id);
        n->fromTemplate();
        return n;
    }
    zvElement* owner = nullptr;
    tnTransformNode* holder = nullptr;
};

TEST_F(ClassicPixelTest, AFocusedFieldShowsItsTextCaretAndFocusRingInsideItsBox) {
    tnNativeTextNode* n = field("name");
    draw();
    const Box box{40, 40, 280, 80};
    const int textInk = count(box, dark);
    EXPECT_GT(textInk, 40) << "the text is drawn while the field is unfocused";
    EXPECT_EQ(count(box, [](zvp::Rgba c) { return c.b > 200 && c.r < 120; }), 0) << "no focus ring yet";
    EXPECT_EQ(count({0, 0, 512, 30}, dark) + count({300, 0, 512, 256}, dark), 0) << "nothing outside the box";

    n->field()->focus();
    draw();
    EXPECT_GT(count(box, [](zvp::Rgba c) { return c.b > 200 && c.r < 120; }), 200) << "the focus ring";
    // The caret stands right after "ABC": a dark column taller than the text's x-height.
    const std::vector<zvp::NativeTextField::Line> lines = n->field()->lines();
    ASSERT_EQ(lines.size(), 1u);
    const int caretX = 40 + static_cast<int>(std::lround(lines[0].x + n->field()->offsetIn(lines[0], 3)));
    EXPECT_GE(count({caretX, 44, caretX + 1, 76}, dark), 20) << "the caret";
    n->field()->visible = false;
    draw();
    EXPECT_EQ(count(box, dark), 0) << "a hidden field draws nothing";
}

TEST_F(ClassicPixelTest, ASelectionIsABandBehindTheSelectedText) {
    inputBox(34, 110, 432, 64);
    tnNativeTextNode* n = field("chat");
    zvp::NativeTextField* f = n->field();
    f->focus();
    f->setSelection(4, 12);  // "the bank"
    draw();
    ASSERT_TRUE(zvp::saveScreenshot(renderer(), "native_field_selection.png"));
    const std::vector<zvp::NativeTextField::Line> lines = f->lines();
    const int x0 = 40 + static_cast<int>(lines[0].x + f->offsetIn(lines[0], 4));
    const int x1 = 40 + static_cast<int>(lines[0].x + f->offsetIn(lines[0], 12));
    const auto band = [](zvp::Rgba c) { return c.b > c.r + 40; };
    EXPECT_GT(count({x0 + 1, 134, x1 - 1, 150}, band), (x1 - x0 - 2) * 8) << "the band covers the selection, behind the text";
    EXPECT_EQ(count({45, 124, x0 - 2, 160}, band), 0) << "and nothing before it";
}
