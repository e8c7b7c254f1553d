#define GL_GLEXT_PROTOTYPES 1
#include "platform/gl3d/Scene3D.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdio>

namespace zvp::gl3d {
namespace {

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = mat3(uModel) * aNormal;
}
)";

const char* const kFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec3 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
out vec4 frag;
void main() {
    float d = max(dot(normalize(vNormal), -normalize(uLightDir)), 0.0);
    frag = vec4(uColor * (uAmbient + (1.0 - uAmbient) * d * uLightColor), 1.0);
}
)";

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

void face(Geometry& g, Vec3 n, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const auto base = static_cast<uint32_t>(g.vertexCount());
    for (const Vec3& p : {a, b, c, d}) g.vertices.insert(g.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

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

std::shared_ptr<Geometry> Geometry::plane(float w, float d) {
    auto g = std::make_shared<Geometry>();
    const float x = w / 2, z = d / 2;
    face(*g, {0, 1, 0}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z});
    return g;
}

Material Material::flat(uint32_t rgb) {
    return {{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
             static_cast<float>(rgb & 0xFF) / 255.0f}};
}

// ---- Object3D

Object3D::~Object3D() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void Object3D::addChild(std::shared_ptr<Object3D> child) {
    if (!child || child.get() == this) return;
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Object3D::removeChild(Object3D* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            child->parent_ = nullptr;
            children_.erase(it);
            return;
        }
}

void Object3D::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

Mat4 Object3D::worldTransform() const { return parent_ ? parent_->worldTransform() * transform : transform; }

void Object3D::setPosition(const Vec3& p) {
    transform.m[12] = p.x;
    transform.m[13] = p.y;
    transform.m[14] = p.z;
}

// ---- Scene3D

Scene3D::Scene3D(IRuntime* runtime) : runtime_(runtime), root_(std::make_shared<Object3D>()) {
    if (runtime_) {
        const Size s = runtime_->stageSize();
        viewport_ = {0, 0, s.width, s.height};
    }
}

Scene3D::~Scene3D() { freeGpu(); }

int Scene3D::add(std::vector<std::pair<int, Listener>>& list, Listener l) {
    list.emplace_back(++nextId_, std::move(l));
    return nextId_;
}

void Scene3D::removeListener(int id) {
    for (auto* list : {&contextCreated_, &enterFrame_, &afterDraw_})
        std::erase_if(*list, [id](const auto& p) { return p.first == id; });
}

void Scene3D::run(const std::vector<std::pair<int, Listener>>& list) {
    const auto copy = list;  // listeners may come and go while they run
    for (const auto& [id, fn] : copy) fn();
}

void Scene3D::start() {
    if (contextReady_) return;
    if (runtime_ && runtime_->hasGl()) {
        const unsigned vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
        if (vs && fs) {
            program_ = glCreateProgram();
            glAttachShader(program_, vs);
            glAttachShader(program_, fs);
            glLinkProgram(program_);
            GLint ok = 0;
            glGetProgramiv(program_, GL_LINK_STATUS, &ok);
            if (!ok) {
                glDeleteProgram(program_);
                program_ = 0;
            }
        }
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (program_) {
            locMvp_ = glGetUniformLocation(program_, "uMvp");
            locModel_ = glGetUniformLocation(program_, "uModel");
            locColor_ = glGetUniformLocation(program_, "uColor");
            locLight_ = glGetUniformLocation(program_, "uLightDir");
            locLightColor_ = glGetUniformLocation(program_, "uLightColor");
            locAmbient_ = glGetUniformLocation(program_, "uAmbient");
        }
    }
    contextReady_ = true;
    run(contextCreated_);
}

void Scene3D::frame() {
    if (enterFrame()) drawFrame();
}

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
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColor.x, clearColor.y, clearColor.z, 1.0f);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
    }
    run(afterDraw_);
    if (program_) runtime_->present();
}

namespace {
struct Print {
    uint64_t h = 0xCBF29CE484222325ull;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    }
    template <class T>
    void add(const T& v) {
        add(&v, sizeof v);
    }
};

void printObject(Print& p, const Object3D& o) {
    if (!o.visible) return;
    p.add(o.transform.m.data(), o.transform.m.size() * sizeof(float));
    if (const auto* mesh = dynamic_cast<const Mesh*>(&o)) {
        p.add(static_cast<const void*>(mesh->geometry.get()));
        if (mesh->geometry) p.add(mesh->geometry->indices.size());
        p.add(mesh->material.color);
    }
    p.add(o.children().size());
    for (const auto& c : o.children()) printObject(p, *c);
}
}  // namespace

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
    ++renders_;
    if (!program_) return;
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);  // the colour of the frame stays; depth starts afresh for this pass
    draw();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
    glViewport(vp[0], vp[1], vp[2], vp[3]);
}

void Scene3D::draw() {
    const int stageH = runtime_ ? runtime_->stageSize().height : viewport_.height;
    glViewport(viewport_.x, stageH - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    const Vec3 l = light.direction.normalized();
    glUniform3f(locLight_, l.x, l.y, l.z);
    glUniform3f(locLightColor_, light.color.x, light.color.y, light.color.z);
    glUniform1f(locAmbient_, light.ambient);
    const float aspect = viewport_.height > 0 ? static_cast<float>(viewport_.width) / viewport_.height : 1.0f;
    const Mat4 viewProj = Mat4::perspective(camera.fovY, aspect, camera.near, camera.far) * camera.view();
    drawObject(*root_, Mat4{}, viewProj);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (auto it = meshes_.begin(); it != meshes_.end();) {  // buffers of geometry nobody holds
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

void Scene3D::drawObject(const Object3D& o, const Mat4& parent, const Mat4& viewProj) {
    if (!o.visible) return;
    const Mat4 world = parent * o.transform;
    if (auto* mesh = dynamic_cast<const Mesh*>(&o); mesh && mesh->geometry && !mesh->geometry->indices.empty()) {
        if (GpuMesh* g = gpuMesh(mesh->geometry)) {
            const Mat4 mvp = viewProj * world;
            glUniformMatrix4fv(locMvp_, 1, GL_FALSE, mvp.m.data());
            glUniformMatrix4fv(locModel_, 1, GL_FALSE, world.m.data());
            glUniform3f(locColor_, mesh->material.color.x, mesh->material.color.y, mesh->material.color.z);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        }
    }
    for (const auto& c : o.children()) drawObject(*c, world, viewProj);
}

Scene3D::GpuMesh* Scene3D::gpuMesh(const std::shared_ptr<Geometry>& g) {
    auto it = meshes_.find(g.get());
    if (it != meshes_.end() && !it->second.geometry.expired() && it->second.count == static_cast<int>(g->indices.size()))
        return &it->second;
    GpuMesh m;
    if (it != meshes_.end()) {
        m = it->second;
    } else {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    m.geometry = g;
    m.count = static_cast<int>(g->indices.size());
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
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    meshes_[g.get()] = m;
    return &meshes_[g.get()];
}

void Scene3D::freeGpu() {
    if (!program_) return;
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    glDeleteProgram(program_);
    program_ = 0;
}

}  // namespace zvp::gl3d
