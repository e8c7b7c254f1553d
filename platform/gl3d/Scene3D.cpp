// Draws a tree of meshes with OpenGL, straight into the frame or through a multisampled offscreen
// pass. start() builds the program once; then frame() runs the per-frame listeners, draws, runs
// the after-draw listeners and presents. Those listeners may call render() for another pass over
// the frame. drawAt() walks the tree, multiplying transforms from the root down, and gpuMesh()
// uploads geometry on first use into a cache keyed by its address. While program_ is 0, listeners
// and counters still work but nothing is drawn. The GL calls need a current context.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gl3d/Scene3D.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zvp::gl3d {
namespace {

// Normals and positions are also handed on in world space, where the light and the eye are given.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = mat3(uModel) * aNormal;
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
}
)";

// Here l points from the surface towards the light, hence the minus for a directional one. Ambient
// and direct light share a total of 1: with ambient 0.3 and white light, a surface turned away
// gets 0.3 of its colour and one facing the light gets 0.3 + 0.7. The highlight is left out where
// the light does not reach.
const char* const kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec3 uColor;
uniform vec3 uLightDir;    // a directional light's travel, or a point light's position
uniform int uPoint;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uEye;
uniform float uSpecular;
uniform float uShininess;
out vec4 frag;
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = uPoint != 0 ? normalize(uLightDir - vWorld) : -normalize(uLightDir);
    float d = max(dot(n, l), 0.0);
    vec3 rgb = uColor * (uAmbient + (1.0 - uAmbient) * d * uLightColor);
    if (uSpecular > 0.0 && d > 0.0) {
        vec3 h = normalize(l + normalize(uEye - vWorld));
        rgb += uLightColor * uSpecular * pow(max(dot(n, h), 0.0), uShininess);
    }
    frag = vec4(min(rgb, vec3(1.0)), 1.0);
}
)";

// Lays the smoothed pass over the frame: each pixel the mean of its samples.
const char* const kCompositeVertex = R"(#version 330 core
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCompositeFragment = R"(#version 330 core
uniform sampler2DMS uPicture;
uniform ivec2 uOrigin;
uniform int uSamples;
out vec4 frag;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < uSamples; ++i) sum += texelFetch(uPicture, p, i);
    frag = sum / float(uSamples);
}
)";

// Returns 0 on failure, after printing the log, which is cut to what the buffer holds.
unsigned compile(GLenum type, const char* src) {
    const unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "[gl3d] shader: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Adds a quad as two triangles that share the corners a and c. The corners must run in order
// around the quad. Each call adds its own four vertices, because neighbouring faces need different
// normals at the same position.
void face(Geometry& g, Vec3 n, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const auto base = static_cast<uint32_t>(g.vertexCount());
    for (const Vec3& p : {a, b, c, d}) g.vertices.insert(g.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

// Centred on the origin, with 24 vertices and 36 indices. The corners of each side run
// counterclockwise seen from outside.
std::shared_ptr<Geometry> Geometry::box(float w, float h, float d) {
    auto g = std::make_shared<Geometry>();
    const float x = w / 2, y = h / 2, z = d / 2;
    face(*g, {0, 0, 1}, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z});
    face(*g, {0, 0, -1}, {x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z});
    face(*g, {1, 0, 0}, {x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z});
    face(*g, {-1, 0, 0}, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z});
    face(*g, {0, 1, 0}, {-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z});
    face(*g, {0, -1, 0}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z});
    return g;
}

// Lies at y = 0, centred on the origin and facing up.
std::shared_ptr<Geometry> Geometry::plane(float w, float d) {
    auto g = std::make_shared<Geometry>();
    const float x = w / 2, z = d / 2;
    face(*g, {0, 1, 0}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z});
    return g;
}

// Takes 0xRRGGBB and ignores the top byte: 0xFF8000 becomes about (1, 0.5, 0).
Material Material::flat(uint32_t rgb) {
    Material m;
    m.color = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(rgb & 0xFF) / 255.0f};
    return m;
}

// ---- Camera

Mat4 Camera::view() const {
    const Mat4 v = Mat4::lookAt(position, target, up);
    // The mirroring stands on the left, so it acts after the view and flips x in camera space. It
    // also reverses the winding of triangles, which drawAt() tolerates because it culls none.
    return leftHanded ? Mat4::scale({-1, 1, 1}) * v : v;
}

float Camera::verticalFov(float aspect) const {
    // Without a positive horizontal angle, fovY is used as it is, in radians.
    if (!(fovXDegrees > 0)) return fovY;
    // Dividing by 360 rather than 180 gives half the angle in radians. For 90 degrees at aspect 2,
    // halfX is 1 and the result is 2 * atan(0.5), about 0.93 radians or 53 degrees.
    const float halfX = std::tan(fovXDegrees * 3.14159265f / 360.0f);
    return 2.0f * std::atan(halfX / (aspect > 0 ? aspect : 1.0f));
}

// ---- Object3D

Object3D::~Object3D() {
    // Children may be held elsewhere and outlive this node, so their raw parent pointers must not
    // be left behind.
    for (auto& c : children_) c->parent_ = nullptr;
}

// Moves the child here from any earlier parent, so it sits in one list of children at a time. The
// by-value pointer keeps it alive while the old parent lets go. Null and the node itself are
// ignored; an ancestor must not be passed, since walks through the tree would then never end.
void Object3D::addChild(std::shared_ptr<Object3D> child) {
    if (!child || child.get() == this) return;
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Object3D::removeChild(Object3D* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            // Comes before the erase, which may destroy the child if the list held the last
            // reference.
            child->parent_ = nullptr;
            children_.erase(it);
            return;
        }
}

void Object3D::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

// Parents multiply from the left: a point passes through this node's transform first and the
// root's last.
Mat4 Object3D::worldTransform() const { return parent_ ? parent_->worldTransform() * transform : transform; }

// Replaces only the translation; rotation and scale stay.
void Object3D::setPosition(const Vec3& p) {
    transform.m[12] = p.x;
    transform.m[13] = p.y;
    transform.m[14] = p.z;
}

// ---- Scene3D

Scene3D::Scene3D(IRuntime* runtime) : runtime_(runtime), root_(std::make_shared<Object3D>()) {
    // A scene without a runtime is allowed; its viewport then keeps the default.
    if (runtime_) {
        const Size s = runtime_->stageSize();
        viewport_ = {0, 0, s.width, s.height};
    }
}

Scene3D::~Scene3D() { freeGpu(); }

// All three lists draw on one counter, so an id is unique across them and removeListener() needs
// no hint of the list.
int Scene3D::add(std::vector<std::pair<int, Listener>>& list, Listener l) {
    list.emplace_back(++nextId_, std::move(l));
    return nextId_;
}

void Scene3D::removeListener(int id) {
    for (auto* list : {&contextCreated_, &enterFrame_, &afterDraw_})
        std::erase_if(*list, [id](const auto& p) { return p.first == id; });
}

void Scene3D::run(const std::vector<std::pair<int, Listener>>& list) {
    // A listener removed during the run is therefore still called this time, and one added waits
    // for the next run.
    const auto copy = list;  // listeners may come and go while they run
    for (const auto& [id, fn] : copy) fn();
}

namespace {
// Returns 0 if either shader or the link fails.
unsigned link(const char* vertex, const char* fragment) {
    const unsigned vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    unsigned program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting a shader that is attached only marks it; GL keeps it until the program goes.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}
}  // namespace

// Works once. If there is no GL or the program does not link, the scene still counts as ready and
// the listeners run.
void Scene3D::start() {
    if (contextReady_) return;
    if (runtime_ && runtime_->hasGl()) {
        program_ = link(kVertex, kFragment);
        if (program_) {
            locMvp_ = glGetUniformLocation(program_, "uMvp");
            locModel_ = glGetUniformLocation(program_, "uModel");
            locColor_ = glGetUniformLocation(program_, "uColor");
            locLight_ = glGetUniformLocation(program_, "uLightDir");
            locLightColor_ = glGetUniformLocation(program_, "uLightColor");
            locAmbient_ = glGetUniformLocation(program_, "uAmbient");
            locPoint_ = glGetUniformLocation(program_, "uPoint");
            locEye_ = glGetUniformLocation(program_, "uEye");
            locSpecular_ = glGetUniformLocation(program_, "uSpecular");
            locShininess_ = glGetUniformLocation(program_, "uShininess");
        }
    }
    // Set before the listeners run, so one that calls start() again returns at once.
    contextReady_ = true;
    run(contextCreated_);
}

void Scene3D::frame() {
    if (enterFrame()) drawFrame();
}

// Returns whether the frame should be drawn, so a caller can do other work between this step and
// drawFrame().
bool Scene3D::enterFrame() {
    if (paused_) return false;
    run(enterFrame_);
    return !paused_;  // paused by a per-frame listener: this frame is not drawn
}

void Scene3D::drawFrame() {
    if (paused_) return;
    ++frames_;
    if (program_) {
        glBindFramebuffer(GL_FRAMEBUFFER, runtime_->screenFramebuffer());
        // A scissor left on would confine the clear to its rectangle.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColor.x, clearColor.y, clearColor.z, 1.0f);
        // glClear obeys the depth mask, and drawAt() leaves it off.
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // When the after-draw frame drew the scene again last time, it paints this pass over at the
        // very same pixels: the pass is left out.
        if (!drawnAfter_) draw();
    }
    // A changed count shows that a listener called render(). If it goes from 7 to 8, the next
    // frame leaves out its own draw() and relies on that listener to paint the scene.
    const int before = renders_;
    run(afterDraw_);
    drawnAfter_ = renders_ != before;
    if (program_) runtime_->present();
}

namespace {
// A running hash: each byte is mixed in by xor and then a multiplication, so the order of the
// values counts too.
struct Print {
    uint64_t h = 0xCBF29CE484222325ull;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    }
    // Hashes the raw bytes of the value. Use it with types free of padding, whose bytes could
    // differ between equal values.
    template <class T>
    void add(const T& v) {
        add(&v, sizeof v);
    }
};

void printObject(Print& p, const Object3D& o) {
    // A hidden node contributes nothing, nor do its children, just as neither is drawn.
    if (!o.visible) return;
    p.add(o.transform.m.data(), o.transform.m.size() * sizeof(float));
    if (const auto* mesh = dynamic_cast<const Mesh*>(&o)) {
        // Geometry counts by its address and number of indices; the vertices are not read.
        p.add(static_cast<const void*>(mesh->geometry.get()));
        if (mesh->geometry) p.add(mesh->geometry->indices.size());
        p.add(mesh->material.color);
    }
    // The count marks where a list of children ends, so the same nodes nested differently feed
    // different bytes.
    p.add(o.children().size());
    for (const auto& c : o.children()) printObject(p, *c);
}
}  // namespace

// Reads only the scene's own values, so it works without GL. Since addresses take part, results
// are comparable only within one run of the program.
uint64_t Scene3D::fingerprint() const {
    Print p;
    p.add(paused_);
    p.add(camera.position);
    p.add(camera.target);
    p.add(camera.up);
    p.add(camera.fovY);
    p.add(camera.near);
    p.add(camera.far);
    p.add(light.direction);
    p.add(light.color);
    p.add(light.ambient);
    p.add(clearColor);
    p.add(viewport_);
    printObject(p, *root_);
    return p.h;
}

void Scene3D::render() {
    // Counted even when nothing can be drawn, as drawFrame() compares this number around the
    // after-draw listeners.
    ++renders_;
    if (!program_) return;
    // The caller's framebuffer and viewport are noted here and put back at the end, because both
    // drawing paths change them.
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    glDisable(GL_SCISSOR_TEST);
    // Draws directly when smoothing is off or renderSmoothed() declines the pass.
    if (antiAlias <= 0 || !renderSmoothed(static_cast<unsigned>(fbo))) {
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);  // the colour of the frame stays; depth starts afresh for this pass
        draw();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
    glViewport(vp[0], vp[1], vp[2], vp[3]);
}

// Turns the viewport, measured from the top, into GL's rectangle measured from the bottom. On a
// stage 600 high, a viewport at y 50 with height 200 starts at 600 - 50 - 200 = 350.
Scene3D::GlRect Scene3D::sceneRect() const {
    const int stageH = runtime_ ? runtime_->stageSize().height : viewport_.height;
    return {viewport_.x, stageH - viewport_.y - viewport_.height, viewport_.width, viewport_.height};
}

Mat4 Scene3D::viewProjection(const GlRect& r) const {
    // An empty height gives aspect 1 instead of a division by zero.
    const float aspect = r.h > 0 ? static_cast<float>(r.w) / static_cast<float>(r.h) : 1.0f;
    return Mat4::perspective(camera.verticalFov(aspect), aspect, camera.near, camera.far) * camera.view();
}

// Widens box (least x and y, then greatest x and y) to hold the visible meshes, in coordinates
// from -1 to 1 across the view. The caller starts it inside out. False means no bounds could be
// found, and box must then not be used.
bool Scene3D::screenBounds(const Object3D& o, const Mat4& parent, const Mat4& viewProj, float box[4]) {
    if (!o.visible) return true;
    const Mat4 world = parent * o.transform;
    if (auto* mesh = dynamic_cast<const Mesh*>(&o); mesh && mesh->geometry && !mesh->geometry->indices.empty()) {
        const GpuMesh* g = gpuMesh(mesh->geometry);
        if (!g) return false;
        const Mat4 m = viewProj * world;
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose low or high for each axis: 5 gives the high x, the low y
            // and the high z.
            const Vec3 p{i & 1 ? g->hi.x : g->lo.x, i & 2 ? g->hi.y : g->lo.y, i & 4 ? g->hi.z : g->lo.z};
            // With this projection w is the distance in front of the camera, so a value near or
            // below zero would make the divisions meaningless.
            const float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
            if (w <= camera.near * 0.5f) return false;  // reaches behind the lens: no bounds on screen
            const float x = (m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3)) / w;
            const float y = (m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3)) / w;
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    }
    for (const auto& c : o.children())
        if (!screenBounds(*c, world, viewProj, box)) return false;
    return true;
}

// True means the pass is settled, even if there was nothing to show; false tells render() to draw
// directly.
bool Scene3D::renderSmoothed(unsigned target) {
    if (smoothFailed_) return false;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 1) return false;  // the frame is multisampled already: drawn straight into it
    const GlRect full = sceneRect();
    if (full.w <= 0 || full.h <= 0) return true;
    // Only the part of the screen the meshes cover is drawn offscreen, a pixel of margin around it.
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    // Stays the whole scene rectangle when the bounds are unknown.
    GlRect r = full;
    if (screenBounds(*root_, Mat4{}, viewProjection(full), box)) {
        // The box is still inside out, so no visible mesh was met.
        if (box[0] > box[2]) return true;  // nothing to draw
        // Maps -1..1 to pixels and cuts the result to the scene. With full.x 0 and full.w 800, a
        // box from -0.5 to 0.5 covers 200 to 600, so x0 is 198, x1 is 602 and the pass is 404
        // wide.
        const int x0 = std::max(full.x, static_cast<int>(std::floor(full.x + (box[0] + 1) * 0.5f * full.w)) - 2);
        const int y0 = std::max(full.y, static_cast<int>(std::floor(full.y + (box[1] + 1) * 0.5f * full.h)) - 2);
        const int x1 = std::min(full.x + full.w, static_cast<int>(std::ceil(full.x + (box[2] + 1) * 0.5f * full.w)) + 2);
        const int y1 = std::min(full.y + full.h, static_cast<int>(std::ceil(full.y + (box[3] + 1) * 0.5f * full.h)) + 2);
        // The meshes lie wholly outside the scene rectangle.
        if (x1 <= x0 || y1 <= y0) return true;
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    if (!smoothTarget(r.w, r.h)) {
        // Remembered, so later passes go straight to direct drawing instead of trying again.
        smoothFailed_ = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, smooth_.msFbo);
    glViewport(0, 0, r.w, r.h);
    // Alpha 0 marks samples that no mesh covers.
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Keeps the full scene size, so the projection is unchanged, and shifts it until r lies at the
    // target's origin. With full.x 0 and r.x 198 the viewport starts at -198.
    drawAt({full.x - r.x, full.y - r.y, full.w, full.h});
    // The samples hold colour where the dice are and nothing elsewhere: their mean is colour times
    // coverage, which goes over the frame premultiplied.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(r.x, r.y, r.w, r.h);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The colour is already scaled by coverage, hence GL_ONE. Where 2 of 4 samples are covered,
    // alpha is 0.5 and half of the frame's colour remains beneath.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(composite_);
    glUniform2i(locCompositeOrigin_, r.x, r.y);
    glUniform1i(locCompositeSamples_, smooth_.samples);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, smooth_.msColor);
    // The corners come from gl_VertexID, but a core profile needs a vertex array bound even when
    // it has no attributes.
    glBindVertexArray(smooth_.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glUseProgram(0);
    return true;
}

// Makes sure a multisampled target of at least w x h exists. The compositing program is built on
// the first call and kept through later changes of size.
bool Scene3D::smoothTarget(int w, int h) {
    if (!composite_) {
        composite_ = link(kCompositeVertex, kCompositeFragment);
        if (!composite_) return false;
        locCompositeOrigin_ = glGetUniformLocation(composite_, "uOrigin");
        locCompositeSamples_ = glGetUniformLocation(composite_, "uSamples");
        glUseProgram(composite_);
        glUniform1i(glGetUniformLocation(composite_, "uPicture"), 0);
        glUseProgram(0);
        glGenVertexArrays(1, &smooth_.vao);
    }
    // A larger target will do, since the pass uses only its lower left corner.
    if (smooth_.msFbo && w <= smooth_.w && h <= smooth_.h) return true;
    // Grown in steps, never shrunk: the dice's corner of the screen changes size as they roll.
    const int cw = std::max(smooth_.w, (w + 63) / 64 * 64), ch = std::max(smooth_.h, (h + 63) / 64 * 64);
    // Sets the stored sizes to zero, so cw and ch had to be worked out beforehand. A width of 404
    // asks for 448, the next multiple of 64.
    freeSmoothTarget();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &maxSamples);
    GLint maxDepth = 0;
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &maxDepth);
    // Asks for 2 samples at level 1 and 4 from level 2, within both limits, because colour and
    // depth must have the same number.
    const int samples = std::min({antiAlias >= 2 ? 4 : 2, static_cast<int>(maxSamples), static_cast<int>(maxDepth)});
    if (samples < 2) return false;
    smooth_.w = cw;
    smooth_.h = ch;
    smooth_.samples = samples;
    glGenTextures(1, &smooth_.msColor);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, smooth_.msColor);
    // The last argument fixes the sample positions, which GL requires when a texture and a
    // renderbuffer share a framebuffer.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, cw, ch, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glGenRenderbuffers(1, &smooth_.msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, smooth_.msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, cw, ch);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &smooth_.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, smooth_.msFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, smooth_.msColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, smooth_.msDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) freeSmoothTarget();
    return ok;
}

// Leaves the vertex array and the compositing program alone. The names are set to 0, so calling it
// again does nothing.
void Scene3D::freeSmoothTarget() {
    if (smooth_.msFbo) glDeleteFramebuffers(1, &smooth_.msFbo);
    if (smooth_.msColor) glDeleteTextures(1, &smooth_.msColor);
    if (smooth_.msDepth) glDeleteRenderbuffers(1, &smooth_.msDepth);
    smooth_.msFbo = smooth_.msColor = smooth_.msDepth = 0;
    smooth_.w = smooth_.h = smooth_.samples = 0;
}

void Scene3D::draw() { drawAt(sceneRect()); }

// The rectangle sets both the viewport and the aspect ratio, so it must be the whole scene's even
// when only a part lands in the target. Depth testing and depth writes are off and blending is on
// when it returns.
void Scene3D::drawAt(const GlRect& r) {
    glViewport(r.x, r.y, r.w, r.h);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    // One uniform carries either value, and uPoint tells the shader which. Only the direction is
    // normalized, as a position must keep its length.
    const Vec3 l = light.point ? light.position : light.direction.normalized();
    glUniform3f(locLight_, l.x, l.y, l.z);
    glUniform1i(locPoint_, light.point ? 1 : 0);
    glUniform3f(locEye_, camera.position.x, camera.position.y, camera.position.z);
    glUniform3f(locLightColor_, light.color.x, light.color.y, light.color.z);
    glUniform1f(locAmbient_, light.ambient);
    drawObject(*root_, Mat4{}, viewProjection(r));
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (auto it = meshes_.begin(); it != meshes_.end();) {  // buffers of geometry nobody holds
        // The cache holds geometry weakly, so an entry expires with the last mesh using it. The
        // buffers are freed here, while the context is in use.
        if (it->second.geometry.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Expects program_ to be in use. A hidden node hides everything beneath it.
void Scene3D::drawObject(const Object3D& o, const Mat4& parent, const Mat4& viewProj) {
    if (!o.visible) return;
    const Mat4 world = parent * o.transform;
    if (auto* mesh = dynamic_cast<const Mesh*>(&o); mesh && mesh->geometry && !mesh->geometry->indices.empty()) {
        if (GpuMesh* g = gpuMesh(mesh->geometry)) {
            const Mat4 mvp = viewProj * world;
            // GL_FALSE means no transposing, because Mat4 is stored by columns already.
            glUniformMatrix4fv(locMvp_, 1, GL_FALSE, mvp.m.data());
            glUniformMatrix4fv(locModel_, 1, GL_FALSE, world.m.data());
            glUniform3f(locColor_, mesh->material.color.x, mesh->material.color.y, mesh->material.color.z);
            glUniform1f(locSpecular_, mesh->material.specular);
            glUniform1f(locShininess_, mesh->material.shininess);
            glBindVertexArray(g->vao);
            // The null pointer is an offset of 0 into the index buffer recorded in the vertex
            // array.
            glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        }
    }
    for (const auto& c : o.children()) drawObject(*c, world, viewProj);
}

// Returns the buffers of a geometry, uploading it when it is new or its number of indices has
// changed.
Scene3D::GpuMesh* Scene3D::gpuMesh(const std::shared_ptr<Geometry>& g) {
    auto it = meshes_.find(g.get());
    // An expired entry may carry the address of a new geometry that took the old one's place in
    // memory, so a match of address is not enough.
    if (it != meshes_.end() && !it->second.geometry.expired() && it->second.count == static_cast<int>(g->indices.size()))
        return &it->second;
    GpuMesh m;
    if (it != meshes_.end()) {
        // The existing GL names are used again, so a new upload leaks none.
        m = it->second;
    } else {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    m.geometry = g;
    m.count = static_cast<int>(g->indices.size());
    // Starts inside out, so the first vertex sets both corners of the bounding box that
    // screenBounds() uses.
    m.lo = {1e30f, 1e30f, 1e30f};
    m.hi = {-1e30f, -1e30f, -1e30f};
    // Each vertex takes six floats: the position, then the normal.
    for (size_t i = 0; i + 2 < g->vertices.size(); i += 6) {
        const Vec3 p{g->vertices[i], g->vertices[i + 1], g->vertices[i + 2]};
        m.lo = {std::min(m.lo.x, p.x), std::min(m.lo.y, p.y), std::min(m.lo.z, p.z)};
        m.hi = {std::max(m.hi.x, p.x), std::max(m.hi.y, p.y), std::max(m.hi.z, p.z)};
    }
    // Bound first because the vertex array records the index buffer and the attribute layout set
    // below.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g->vertices.size() * sizeof(float)), g->vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g->indices.size() * sizeof(uint32_t)),
                 g->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // The normal begins 12 bytes into each 24-byte vertex.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    meshes_[g.get()] = m;
    return &meshes_[g.get()];
}

void Scene3D::freeGpu() {
    // Nothing is drawn without program_, so when it is 0 no other GL objects have been made.
    if (!program_) return;
    freeSmoothTarget();
    if (smooth_.vao) glDeleteVertexArrays(1, &smooth_.vao);
    smooth_.vao = 0;
    if (composite_) glDeleteProgram(composite_);
    composite_ = 0;
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // The names have just been deleted, so the entries must not be found again.
    meshes_.clear();
    glDeleteProgram(program_);
    program_ = 0;
}

}  // namespace zvp::gl3d
