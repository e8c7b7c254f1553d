#pragma once
// The 3D scene of the dice: a tree of objects (meshes of boxes, planes or loaded models with
// flat-colour materials), a camera and one light (directional or point), drawn with depth on the shared GL
// context. A frame runs the per-frame listeners, then clears, draws, runs the after-draw listeners
// and presents; a paused scene does none of it. `render` draws the scene once more into a frame
// that someone else is drawing (the 2D layer "3d"); while that happens every frame, the frame's own
// pass, which it would paint over, is left out.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/IRuntime.h"
#include "platform/gl3d/Math3D.h"

namespace zvp::gl3d {

/// Triangles with a position and a normal per vertex.
struct Geometry {
    std::vector<float> vertices;  // x y z nx ny nz per vertex
    std::vector<uint32_t> indices;
    size_t vertexCount() const { return vertices.size() / 6; }
    /// A box centred on the origin.
    static std::shared_ptr<Geometry> box(float width, float height, float depth);
    /// A plane in x-z facing up (+y), centred on the origin.
    static std::shared_ptr<Geometry> plane(float width, float depth);
};

struct Material {
    Vec3 color{1, 1, 1};
    float specular = 0;     // strength of the light's highlight (0: matte)
    float shininess = 32;   // the highlight's tightness
    static Material flat(uint32_t rgb);
};

class Object3D : public std::enable_shared_from_this<Object3D> {
public:
    virtual ~Object3D();
    std::string name;
    Mat4 transform;
    bool visible = true;

    void addChild(std::shared_ptr<Object3D> child);
    void removeChild(Object3D* child);
    void removeFromParent();
    Object3D* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Object3D>>& children() const { return children_; }
    Mat4 worldTransform() const;

    Vec3 position() const { return transform.translation(); }
    void setPosition(const Vec3& p);
    /// Takes another object's whole transform.
    void copyTransform(const Object3D& other) { transform = other.transform; }
    /// Scales the transform in place (about the object's own origin).
    void scale(const Vec3& s) { transform = transform * Mat4::scale(s); }

private:
    Object3D* parent_ = nullptr;
    std::vector<std::shared_ptr<Object3D>> children_;
};

class Mesh : public Object3D {
public:
    Mesh(std::shared_ptr<Geometry> g, Material m) : geometry(std::move(g)), material(m) {}
    std::shared_ptr<Geometry> geometry;
    Material material;
};

struct Camera {
    Vec3 position{0, 6, 10};
    Vec3 target{0, 0, 0};
    Vec3 up{0, 1, 0};
    float fovY = 0.7853982f;  // 45 degrees
    /// When above 0, the lens spans this many degrees across the viewport's width instead.
    float fovXDegrees = 0;
    float near = 0.1f, far = 1000.0f;
    /// Shows the world as a left-handed engine would: looking towards +z, +x is to the right. The
    /// picture is the mirror image of the right-handed one; geometry and rotations are unchanged.
    bool leftHanded = false;
    Mat4 view() const;
    /// The vertical field of view, in radians, on a viewport of this aspect (width / height).
    float verticalFov(float aspect) const;
};

struct Light {
    Vec3 direction{-0.4f, -1.0f, -0.3f};  // where a directional light travels
    bool point = false;                   // a point light shines from `position` instead
    Vec3 position{0, 10, 0};
    Vec3 color{1, 1, 1};
    float ambient = 0.35f;
};

struct Viewport3D {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport3D&) const = default;
};

class Scene3D {
public:
    using Listener = std::function<void()>;
    /// `runtime` may be null or without GL: the scene and its events run, nothing is drawn.
    explicit Scene3D(IRuntime* runtime);
    ~Scene3D();
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

    int addContextCreated(Listener l) { return add(contextCreated_, std::move(l)); }
    int addEnterFrame(Listener l) { return add(enterFrame_, std::move(l)); }
    int addAfterDraw(Listener l) { return add(afterDraw_, std::move(l)); }
    void removeListener(int id);

    /// Makes the GL resources (when there is a context) and raises the context-created event.
    void start();
    bool contextReady() const { return contextReady_; }
    bool drawsPixels() const { return program_ != 0; }

    Object3D& root() { return *root_; }
    Camera camera;
    Light light;
    Vec3 clearColor{1, 1, 1};
    /// Above 0, `render` smooths the edges: 1 with two samples a pixel, 2 or more with four.
    int antiAlias = 0;
    double frameRate = 30;
    bool autoResize = false;
    Viewport3D viewport() const { return viewport_; }
    void setViewport(const Viewport3D& v) { viewport_ = v; }

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }

    /// One frame on the runtime's per-frame event: `enterFrame`, then `drawFrame` unless a listener
    /// paused the scene.
    void frame();
    /// The per-frame listeners only (the dice physics steps there); false when paused.
    bool enterFrame();
    /// Clears, draws, runs the after-draw listeners and presents; nothing while paused.
    void drawFrame();
    /// What a frame would show: camera, light, clear colour, viewport and every visible object's
    /// place, geometry and material. Equal numbers mean the same picture (almost surely).
    uint64_t fingerprint() const;
    /// Draws the scene into the frame being drawn, without clearing its colour or presenting; with
    /// `antiAlias`, multisampled offscreen over the part it covers and laid over the frame.
    void render();
    int framesDrawn() const { return frames_; }
    int renders() const { return renders_; }

private:
    struct GpuMesh {
        std::weak_ptr<Geometry> geometry;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        Vec3 lo, hi;  // bounds of the geometry
    };
    /// A rectangle in GL window coordinates (origin bottom left).
    struct GlRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    /// The multisampled target of the smoothed pass: a colour texture whose samples the
    /// composite averages, and a depth buffer.
    struct SmoothTarget {
        unsigned msFbo = 0, msColor = 0, msDepth = 0, vao = 0;
        int w = 0, h = 0, samples = 0;
    };
    int add(std::vector<std::pair<int, Listener>>& list, Listener l);
    static void run(const std::vector<std::pair<int, Listener>>& list);
    void draw();
    void drawAt(const GlRect& r);
    GlRect sceneRect() const;
    Mat4 viewProjection(const GlRect& r) const;
    /// Grows the NDC box by the meshes' bounds; false when one reaches behind the camera.
    bool screenBounds(const Object3D& o, const Mat4& parent, const Mat4& viewProj, float box[4]);
    /// The scene drawn multisampled over the part of the frame it covers; false when it cannot be.
    bool renderSmoothed(unsigned target);
    bool smoothTarget(int w, int h);
    void freeSmoothTarget();
    void drawObject(const Object3D& o, const Mat4& parent, const Mat4& viewProj);
    GpuMesh* gpuMesh(const std::shared_ptr<Geometry>& g);
    void freeGpu();

    IRuntime* runtime_;
    std::shared_ptr<Object3D> root_;
    Viewport3D viewport_;
    bool contextReady_ = false;
    bool paused_ = false;
    int frames_ = 0, renders_ = 0;
    int nextId_ = 0;
    std::vector<std::pair<int, Listener>> contextCreated_, enterFrame_, afterDraw_;
    unsigned program_ = 0;
    int locMvp_ = -1, locModel_ = -1, locColor_ = -1, locLight_ = -1, locLightColor_ = -1, locAmbient_ = -1;
    int locPoint_ = -1, locEye_ = -1, locSpecular_ = -1, locShininess_ = -1;
    std::map<const Geometry*, GpuMesh> meshes_;
    SmoothTarget smooth_;
    unsigned composite_ = 0;
    int locCompositeOrigin_ = -1, locCompositeSamples_ = -1;
    bool smoothFailed_ = false;
    bool drawnAfter_ = false;  // the last frame's after-draw listeners drew the scene with `render`
};

}  // namespace zvp::gl3d
