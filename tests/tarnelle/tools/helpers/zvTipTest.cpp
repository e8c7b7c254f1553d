/*
 * Drives zvTip in two ways: through a clickable under a moving pointer, which covers the delay,
 * fade, following and removal, and by calling setup() directly, which covers placement and
 * drawing. Both place the box from the stage's current pointer position, so the pointer has to be
 * moved before a tip is set up. Time passes only when a test advances the fixture's clock through
 * the main loop.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "../../ClassicFixture.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "tarnelle/tools/helpers/zvTip.h"
#include "zelvane/tools/zvMouseT.h"

class TipTest : public ClassicFixture {
protected:
    // Puts a 100 x 40 button at (200, 300), so a pointer at (250, 320) is over its middle and one
    // at (700, 700) is far outside.
    zvClickable* button(const std::string& direction, double offset) {
        tnShapeNode* b = widget->scene->createShapeNode("btn");
        b->asRect(100, 40)->setX(200)->setY(300);
        b->attach("input");
        return widget->mouse()->add(b->content(), "btn")->tip("Hello", direction, offset);
    }
    // The unchecked cast relies on the tip's node having a container as its content; call it only
    // after setup() has made the node.
    static zvp::Container* box(zvTip* t) { return static_cast<zvp::Container*>(t->node()->content().get()); }
};

TEST_F(TipTest, HoverShowsTheTipAfterADelayFollowsThePointerAndRollOutRemovesIt) {
    zvClickable* c = button("down", 0);
    EXPECT_EQ(c->shownTip(), nullptr);
    tnScene::stage().mouseMove(250, 320);
    auto* tip = dynamic_cast<zvTip*>(c->shownTip());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->creator(), c);
    ASSERT_TRUE(tip->node());
    tnLayerNode* tips = tnScene::getLayer("tips");
    ASSERT_TRUE(tips);
    EXPECT_DOUBLE_EQ(tips->weight, 10000);
    EXPECT_EQ(tip->node()->content()->parent(), tips->content().get());
    // Above every interface layer (only the debug layers lie higher).
    const auto& order = tnScene::layerOrder();
    const auto at = std::find(order.begin(), order.end(), tips);
    ASSERT_NE(at, order.end());
    // Layer order runs from low to high weight. Strict comparisons on both sides also show that no
    // second layer shares the weight 10000.
    for (auto it = order.begin(); it != at; ++it) EXPECT_LT((*it)->weight, 10000);
    for (auto it = at + 1; it != order.end(); ++it) EXPECT_GT((*it)->weight, 10000);
    EXPECT_FLOAT_EQ(box(tip)->x, 250) << "offset 0: the box starts at the pointer";
    EXPECT_FLOAT_EQ(box(tip)->y, 350) << "down: 30 below the pointer";

    // The tip exists at once but stays invisible at 240 ms. The next step reaches 450 ms, which is
    // 200 ms into the fade, so the delay is 250 ms.
    zv::MainLoop::advance(clock, 240);
    EXPECT_FLOAT_EQ(box(tip)->alpha, 0);
    zv::MainLoop::advance(clock, 210);  // 200 ms into the fade
    // At 200 ms of a 1000 ms fade the progress is 0.2, giving 1 - 0.8^5 = 0.672. The tolerance of
    // 0.05 leaves room for frame stepping.
    EXPECT_NEAR(box(tip)->alpha, 1 - std::pow(0.8, 5), 0.05) << "a fifth-power ease-out";
    zv::MainLoop::advance(clock, 1000);
    EXPECT_FLOAT_EQ(box(tip)->alpha, 1);

    tnScene::stage().mouseMove(270, 330);
    EXPECT_FLOAT_EQ(box(tip)->x, 270);
    EXPECT_FLOAT_EQ(box(tip)->y, 360);
    // A zv::Value does not keep the object alive: asObject() turns null after release, so the test
    // can ask about the tip without touching the old pointer.
    zv::Value handle(static_cast<const zvObject*>(tip));
    tnScene::stage().mouseMove(700, 700);
    EXPECT_EQ(handle.asObject(), nullptr) << "released on roll out";
    EXPECT_EQ(c->shownTip(), nullptr);
    EXPECT_EQ(static_cast<zvp::Container*>(tips->content().get())->numChildren(), 0u);

    tnScene::stage().mouseMove(250, 320);
    ASSERT_TRUE(c->shownTip());
    zv::Value again(static_cast<const zvObject*>(c->shownTip()));
    // The pointer is still over the button here, so the tip goes because its clickable is released
    // and not because of a roll out.
    c->release();
    EXPECT_EQ(again.asObject(), nullptr) << "released with its clickable";
}

TEST_F(TipTest, PlacementByDirection) {
    // The expected formulas below repeat this position as the literals 400 and 300; change them
    // together.
    tnScene::stage().mouseMove(400, 300);
    // The lambdas capture nothing, which lets them convert to plain function pointers. For "up"
    // with offset 0.25, a node of 80 x 20 and distance 12, x is 400 - 40 - 20 = 340 and y is 300 -
    // 32 = 268.
    struct Case {
        const char* direction;
        double offset;
        // expected x and y from the pointer and the node's size
        double (*x)(double w, double d);
        double (*y)(double h, double d);
    } cases[] = {
        {"up", 0, [](double w, double) { return 400 - w / 2; }, [](double h, double d) { return 300 - (h + d); }},
        {"up", 0.25, [](double w, double) { return 400 - w / 2 - 0.25 * w; }, [](double h, double d) { return 300 - (h + d); }},
        {"down", -0.5, [](double, double) { return 400.0; }, [](double, double d) { return 300 + d; }},
        {"left", 0, [](double w, double d) { return 400 - w - d; }, [](double h, double) { return 300 - h / 2; }},
        {"right", 0, [](double, double d) { return 400 + d; }, [](double h, double) { return 300 - h / 2; }},
    };
    for (const Case& c : cases) {
        // 30 is the distance seen in the hover test; 12 shows that the fourth argument of setup()
        // replaces it.
        for (double d : {30.0, 12.0}) {
            SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(d));
            auto* tip = widget->create<zvTip>();
            tip->setup("Tip text", zv::Record{{"direction", c.direction}, {"offset", c.offset}}, true, d);
            // The size depends on the measured text, so it is read after setup() and not written
            // as a constant.
            const double w = tip->node()->width(), h = tip->node()->height();
            EXPECT_NEAR(box(tip)->x, c.x(w, d), 1e-3);
            EXPECT_NEAR(box(tip)->y, c.y(h, d), 1e-3);
            if (std::string(c.direction) == "up") {
                EXPECT_NEAR(box(tip)->y + h, 300 - d, 1e-3) << "the bottom, arrow included, d above the pointer";
            }
            tip->release();
        }
    }
    auto* odd = widget->create<zvTip>();
    odd->setup("x", zv::Record{{"direction", "sideways"}});
    EXPECT_FLOAT_EQ(box(odd)->x, 0) << "any other direction leaves the node where it is";
}

TEST_F(TipTest, TheBoxTextArrowAndShadow) {
    auto* tip = widget->create<zvTip>();
    tip->setup("Hello", zv::Record{{"direction", "down"}, {"offset", -0.5}});
    zvp::Container* b = box(tip);
    // The background must be the first child, or it would be drawn over the text.
    ASSERT_EQ(b->numChildren(), 2u);
    auto* back = dynamic_cast<zvp::Shape*>(b->children()[0].get());
    auto* text = dynamic_cast<zvp::TextField*>(b->children()[1].get());
    ASSERT_TRUE(back && text);
    EXPECT_EQ(text->text, "Hello");
    EXPECT_EQ(text->font, "_sans");
    EXPECT_FLOAT_EQ(text->size, 16);
    EXPECT_EQ(text->color, 0u);
    EXPECT_EQ(text->align, "center");
    EXPECT_FALSE(text->selectable);
    EXPECT_GT(text->width, 16);
    // The background is 1.1 times the text's width and the text starts at 0.05 of it, which leaves
    // equal margins: a text 40 wide sits at x = 2 in a box of 44.
    EXPECT_FLOAT_EQ(text->x, text->width * 0.05f);
    ASSERT_EQ(back->fills().size(), 2u);
    const auto& r = back->fills()[0];
    EXPECT_EQ(r.kind, zvp::Shape::Fill::RoundRect);
    EXPECT_FLOAT_EQ(r.w, text->width * 1.1f);
    EXPECT_FLOAT_EQ(r.h, text->height);
    EXPECT_FLOAT_EQ(r.radius, 2.5f);
    EXPECT_FLOAT_EQ(r.alpha, 0.8f);
    EXPECT_EQ(r.color, 0xFFFFFFu);
    // The base runs from -6 to 6, centred on the box's left edge, and the tip reaches 4.5 above
    // the top edge.
    const auto& arrow = back->fills()[1];
    ASSERT_EQ(arrow.points.size(), 3u);
    EXPECT_FLOAT_EQ(arrow.points[0].x, -6) << "offset -0.5: the arrow at the left end";
    EXPECT_FLOAT_EQ(arrow.points[1].x, 6);
    EXPECT_FLOAT_EQ(arrow.points[2].y, -4.5f) << "down: on the top edge, pointing up";
    ASSERT_EQ(b->filters.size(), 1u);
    EXPECT_EQ(b->filters[0].distance, 1);
    EXPECT_EQ(b->filters[0].angle, 90);
    EXPECT_EQ(b->filters[0].quality, 15);

    for (const char* dir : {"left", "right"}) {
        auto* t = widget->create<zvTip>();
        t->setup("x", zv::Record{{"direction", dir}});
        auto* s = dynamic_cast<zvp::Shape*>(box(t)->children()[0].get());
        EXPECT_EQ(s->fills().size(), 1u) << dir << " has no arrow";
        t->release();
    }
    auto* plain = widget->create<zvTip>();
    // "up" has an arrow by default, so the single fill here comes from the false passed as third
    // argument.
    plain->setup("x", zv::Record{{"direction", "up"}}, false);
    EXPECT_EQ(dynamic_cast<zvp::Shape*>(box(plain)->children()[0].get())->fills().size(), 1u);
}
