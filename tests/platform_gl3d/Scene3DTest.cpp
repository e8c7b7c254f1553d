/*
 * Renders small scenes into a 64 x 48 offscreen GL context and judges them by reading pixels back.
 * The fixture builds runtime, reader and scene in that order; each test adds meshes, calls frame
 * or render, and then samples the screen framebuffer through px. frame runs the callbacks, clears,
 * draws and presents, while render only draws over what is already there. The last test needs no
 * GL: it covers the object tree, the model parser and a scene without a runtime.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/HeadlessRuntime.h"
#include "platform/Renderer2D.h"
#include "platform/gl3d/ModelLoader.h"
#include "platform/gl3d/Scene3D.h"

using namespace zvp;
using namespace zvp::gl3d;

namespace {

class Scene3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the camera on the z axis, pixel (32, 24) shows what lies at the world's origin.
        rt = std::make_unique<HeadlessRuntime>(HeadlessOptions{.width = 64, .height = 48, .gl = true});
        if (!rt->hasGl()) GTEST_SKIP() << "no offscreen GL context can be made here: " << rt->glError();
        ASSERT_TRUE(reader.init());
        scene = std::make_unique<Scene3D>(rt.get());
        scene->start();
        ASSERT_TRUE(scene->drawsPixels());
        scene->camera.position = {0, 0, 6};
        scene->light.direction = {0, 0, -1};  // straight from the camera: faces towards it are lit fully
        scene->light.ambient = 0.2f;
    }
    // The scene was given a plain pointer to the runtime, so it goes first, while the runtime and
    // its context still exist. After a skip it is null and the reset does nothing.
    void TearDown() override { scene.reset(); }
    // Opens a reader frame of its own for each pixel and clears nothing, so the picture stays as
    // the scene left it. Call it only once the scene has finished drawing.
    Rgba px(int x, int y) {
        reader.beginFrame(64, 48, rt->screenFramebuffer());
        const Rgba p = reader.readPixel(x, y);
        reader.endFrame();
        return p;
    }
    std::unique_ptr<HeadlessRuntime> rt;
    Renderer2D reader;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace

TEST_F(Scene3DTest, AFrameClearsDrawsAndPresentsInOrder) {
    auto box = std::make_shared<Mesh>(Geometry::box(2, 2, 2), Material::flat(0xFF0000));
    scene->root().addChild(box);
    std::vector<std::string> order;
    scene->addEnterFrame([&] { order.push_back("update"); });
    scene->addAfterDraw([&] { order.push_back("after draw presents=" + std::to_string(rt->presentCount())); });
    scene->frame();
    // Update callbacks run before the drawing and after-draw callbacks before the present, which
    // is why the count is still 0 there.
    EXPECT_EQ(order, (std::vector<std::string>{"update", "after draw presents=0"}));
    EXPECT_EQ(rt->presentCount(), 1);
    const Rgba centre = px(32, 24), corner = px(1, 1);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 30);
    EXPECT_EQ(corner, (Rgba{255, 255, 255, 255})) << "cleared to white";
}

TEST_F(Scene3DTest, PausedScenesDoNothingAndRenderKeepsTheFrame) {
    scene->pause();
    scene->frame();
    EXPECT_EQ(rt->presentCount(), 0);
    EXPECT_EQ(scene->framesDrawn(), 0);
    scene->resume();
    // Drawn into a frame someone else started: its colour stays, depth is the scene's own.
    reader.beginFrame(64, 48, rt->screenFramebuffer());
    reader.clear({0, 0, 255, 255});
    reader.endFrame();
    auto posed = std::make_shared<Mesh>(Geometry::box(1, 1, 1), Material::flat(0x00FF00));
    // The right-hand factor applies first: the box turns about its own centre and then moves 1.5
    // to the right. Swapped, the turn would swing it around the origin.
    posed->transform = Mat4::translate({1.5f, 0, 0}) * Mat4::rotate(0.5f, {0, 1, 0});
    scene->root().addChild(posed);
    // Unlike frame, this neither clears the colour nor presents, so the blue must survive and the
    // present count stay 0.
    scene->render();
    EXPECT_EQ(px(2, 2), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(rt->presentCount(), 0);
    // The box sits right of the centre.
    EXPECT_LT(px(32, 24).g, 50);
    int green = 0;
    for (int x = 36; x < 64; ++x) green += px(x, 24).g > 100;
    EXPECT_GT(green, 3);
}

TEST_F(Scene3DTest, DepthHidesTheFartherOfTwoMeshes) {
    // Both boxes cover the centre pixel, so without the depth test the far blue one, drawn last,
    // would paint over the red.
    auto farBox = std::make_shared<Mesh>(Geometry::box(2, 2, 2), Material::flat(0x0000FF));
    farBox->setPosition({0, 0, -3});
    auto nearBox = std::make_shared<Mesh>(Geometry::box(1, 1, 1), Material::flat(0xFF0000));
    scene->root().addChild(nearBox);  // drawn first, yet in front
    scene->root().addChild(farBox);
    scene->frame();
    EXPECT_GT(px(32, 24).r, 150);
    EXPECT_LT(px(32, 24).b, 60);
}

TEST_F(Scene3DTest, ALeftHandedCameraMirrorsThePictureAndALensCanSpanTheWidth) {
    auto box = std::make_shared<Mesh>(Geometry::box(1, 1, 1), Material::flat(0x00FF00));
    box->setPosition({1.5f, 0, 0});
    scene->root().addChild(box);
    // Counts green pixels along the middle row. The limit on red keeps out the white background,
    // whose green is high as well.
    auto greenIn = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x) n += px(x, 24).g > 100 && px(x, 24).r < 100;
        return n;
    };
    scene->frame();
    // The ranges leave out the middle columns 28 to 35, so a box edge near the centre cannot count
    // for either side.
    EXPECT_GT(greenIn(36, 64), 3);
    EXPECT_EQ(greenIn(0, 28), 0);
    scene->camera.leftHanded = true;  // looking towards -z, +x is now on the left
    scene->frame();
    EXPECT_EQ(greenIn(36, 64), 0);
    EXPECT_GT(greenIn(0, 28), 3);
    // 90 degrees across a 4:3 viewport is 2 atan(3/4) up and down.
    scene->camera.fovXDegrees = 90;
    // Half of 90 degrees has a tangent of 1; times 48 / 64 that is 0.75, so the full vertical
    // angle is about 73.7 degrees.
    EXPECT_NEAR(scene->camera.verticalFov(64.0f / 48), 2 * std::atan(0.75f), 1e-5);
    // 0 switches the horizontal lens off, and fovY counts again whatever the aspect ratio.
    scene->camera.fovXDegrees = 0;
    EXPECT_FLOAT_EQ(scene->camera.verticalFov(2), scene->camera.fovY);
}

TEST_F(Scene3DTest, APointLightFallsOffAcrossAFaceAndHighlightsShine) {
    // A wall facing the camera, lit from a point close to its left edge.
    auto wall = std::make_shared<Mesh>(Geometry::box(8, 6, 0.1f), Material::flat(0x808080));
    scene->root().addChild(wall);
    scene->light.point = true;
    scene->light.position = {-3, 0, 1};
    scene->frame();
    const Rgba left = px(8, 24), right = px(56, 24);
    EXPECT_GT(left.r, right.r + 20) << "nearer the light, the wall is lit more squarely";
    // A glossy material adds the light's highlight where it reflects towards the camera.
    wall->material.specular = 0.8f;
    wall->material.shininess = 8;
    scene->frame();
    // left still holds the reading from the matte frame, the brighter of the two taken there, so
    // the gain comes from the highlight and not from being near the light.
    EXPECT_GT(px(20, 24).r, left.r + 30);
    EXPECT_EQ(px(20, 24).r, px(20, 24).b) << "a white light's highlight stays grey on grey";
}

TEST_F(Scene3DTest, SmoothedRenderingBlendsTheEdgesIntoTheFrameAndLeavesTheRestAlone) {
    auto box = std::make_shared<Mesh>(Geometry::box(2, 2, 0.2f), Material::flat(0xFF0000));
    // Turned a little so that the edges cross the pixel grid at a slant; edges lying exactly on
    // pixel borders would leave nothing to blend.
    box->transform = Mat4::rotate(0.3f, {0, 0, 1});
    scene->root().addChild(box);
    scene->light.ambient = 1;  // one flat colour: every pixel is the box's, the frame's or a blend
    auto mixed = [&] {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgba p = px(x, y);
                // Pure red has no blue and pure blue no red, so a pixel with both in the middle
                // range must be a blend of box and frame.
                n += p.r > 40 && p.r < 215 && p.b > 40 && p.b < 215;
            }
        return n;
    };
    auto renderOver = [&](int antiAlias) {
        scene->antiAlias = antiAlias;
        // Each run starts from a fresh blue frame, so no edge pixel of an earlier run is counted
        // again.
        reader.beginFrame(64, 48, rt->screenFramebuffer());
        reader.clear({0, 0, 255, 255});
        reader.endFrame();
        scene->render();
    };
    renderOver(0);
    EXPECT_EQ(mixed(), 0) << "one sample a pixel: hard edges";
    EXPECT_EQ(px(32, 24), (Rgba{255, 0, 0, 255}));
    renderOver(2);
    EXPECT_GT(mixed(), 20) << "edge pixels take part of each colour";
    EXPECT_EQ(px(32, 24), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(px(1, 1), (Rgba{0, 0, 255, 255})) << "outside the box's part of the screen the frame stays";
    EXPECT_EQ(px(62, 46), (Rgba{0, 0, 255, 255}));
    // The box grows past the screen and turns: the offscreen target follows.
    box->transform = Mat4::rotate(0.9f, {0, 0, 1}) * Mat4::scale({3, 3, 1});
    renderOver(2);
    EXPECT_EQ(px(32, 24), (Rgba{255, 0, 0, 255}));
    EXPECT_GT(mixed(), 20);
}

TEST(Scene3DTree, ObjectsTransformsAndModels) {
    Object3D root;
    auto a = std::make_shared<Object3D>();
    a->setPosition({1, 2, 3});
    auto b = std::make_shared<Object3D>();
    b->setPosition({1, 0, 0});
    root.addChild(a);
    a->addChild(b);
    // The parent's offset adds to the child's own: (1, 2, 3) + (1, 0, 0).
    EXPECT_EQ(b->worldTransform().translation(), (Vec3{2, 2, 3}));
    // Copies the local transform only; b stays a child of a.
    b->copyTransform(*a);
    EXPECT_EQ(b->position(), (Vec3{1, 2, 3}));
    b->scale({2, 2, 2});
    EXPECT_FLOAT_EQ(b->transform.m[0], 2);
    // b still belongs to a here, so adding it elsewhere has to take it out of the old parent's
    // list.
    root.addChild(b);
    EXPECT_EQ(a->children().size(), 0u) << "a child has one parent";
    EXPECT_NEAR(Mat4::rotate(1.5707964f, {0, 0, 1}).transformDirection({1, 0, 0}).y, 1, 1e-6);

    Object3D model;
    std::string error;
    // Each o line starts a new mesh. Face corners are 1-based and may name a normal after two
    // slashes, and usemtl carries the colour itself, with specular and shininess as optional
    // numbers behind it.
    ASSERT_TRUE(parseModel("# die\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
                           "o face\nusemtl 0xFF0000\nf 1//1 2//1 3//1 4//1\no other\nf 1 2 3\n",
                           model, &error))
        << error;
    ASSERT_EQ(model.children().size(), 2u);
    auto* face = dynamic_cast<Mesh*>(model.children()[0].get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name, "face");
    EXPECT_EQ(face->geometry->indices.size(), 6u) << "a quad is two triangles";
    EXPECT_FLOAT_EQ(face->material.color.x, 1);
    EXPECT_FLOAT_EQ(face->material.specular, 0) << "matte unless the colour says otherwise";
    Object3D glossy;
    ASSERT_TRUE(parseModel("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl 0x00FF00 0.4 60\nf 1 2 3\n", glossy, &error));
    auto* shiny = dynamic_cast<Mesh*>(glossy.children()[0].get());
    EXPECT_FLOAT_EQ(shiny->material.specular, 0.4f);
    EXPECT_FLOAT_EQ(shiny->material.shininess, 60);
    auto* other = dynamic_cast<Mesh*>(model.children()[1].get());
    // The first vertex holds its position in floats 0 to 2 and its normal in 3 to 5, so index 5 is
    // the normal's z. The corners (0, 0, 0), (1, 0, 0), (1, 1, 0) run counterclockwise, which
    // gives +z.
    EXPECT_FLOAT_EQ(other->geometry->vertices[5], 1) << "the face normal when none is given";
    Object3D broken;
    // One vertex exists, but the face on the second line asks for 2 and 3 as well.
    EXPECT_FALSE(parseModel("v 0 0 0\nf 1 2 3\n", broken, &error));
    EXPECT_EQ(error, "line 2: vertex index out of range");
    EXPECT_FALSE(loadModel("/nonexistent/dice1.obj", &error));
    EXPECT_EQ(error, "cannot read /nonexistent/dice1.obj");
    // Without a context the scene runs its events and draws nothing.
    Scene3D headless(nullptr);
    int created = 0, after = 0;
    headless.addContextCreated([&] { ++created; });
    headless.addAfterDraw([&] { ++after; });
    headless.start();
    // A second start must not announce the context again, so created stays at 1.
    headless.start();
    headless.frame();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(headless.drawsPixels());
}
