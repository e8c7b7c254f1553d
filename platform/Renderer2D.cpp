/*
 * Draws textured triangles with OpenGL 3.3 and merges neighbouring draw calls into batches. Each
 * call captures the blend mode, colour offset and clip in a key, joins the pending batch if the
 * keys agree, and otherwise flushes it first. Anything that would change how pending geometry
 * looks, such as a texture edit or a switch of target, must also flush beforehand. Blending works
 * on premultiplied colours. A frame runs from beginFrame to endFrame; between beginFingerprint and
 * endFingerprint drawing calls are hashed instead of drawn.
 */
#include "platform/Renderer2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/GlApi.h"

namespace zvp {

using namespace gl;

namespace {

// Attribute locations 0, 1 and 2 must agree with the pointers set in init. Vertex colours arrive
// with straight alpha and are premultiplied here, so a white tint at alpha 0.5 becomes 0.5 in all
// four channels and scales a premultiplied texel evenly.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// The texture is sampled before the plain-colour test because a fetch inside a varying branch
// would have undefined derivatives. The test uses -60000, not the exact marker -65536, which
// leaves room for interpolation error. The final min keeps each colour no larger than its alpha,
// as premultiplied blending expects.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec3 uOffset;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    // Plain colour (see kPlainUv): the vertex colour alone, whatever texture the batch holds.
    if (vUv.x < -60000.0) t = vec4(1.0);
    oColor = t * vColor;
    // A colour offset adds to every covered pixel, kept premultiplied and within its alpha.
    oColor.rgb = min(oColor.rgb + uOffset * oColor.a, vec3(oColor.a));
}
)";

// Must equal the length of uWeights in the blur shader, since the whole array is uploaded.
constexpr int kMaxBlurTaps = 32;

// Texture coordinates that mark a plain colour vertex: such a quad draws its colour alone, so it
// can share the draw call of the pictures before or after it instead of breaking the batch.
constexpr float kPlainUv = -65536.0f;

// One axis of a separable blur: uStep is one texel across or down, and each weight past the centre
// serves two texels, one on either side.
const char* kBlurFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec2 uStep;
uniform int uTaps;
uniform float uWeights[32];
out vec4 oColor;
void main() {
    vec4 sum = texture(uTex, vUv) * uWeights[0];
    for (int i = 1; i < uTaps; ++i) {
        vec2 off = uStep * float(i);
        sum += (texture(uTex, vUv + off) + texture(uTex, vUv - off)) * uWeights[i];
    }
    oColor = sum * vColor;
}
)";

unsigned compile(GLenum kind, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned link(const char* vs, const char* fs, std::string* error) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program, so the
    // handles need not be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A packed copy of width x height pixels taken from rows `rowPixels` apart, alpha premultiplied.
std::vector<uint8_t> premultiply(const uint8_t* rgba, int width, int height, int rowPixels) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> out(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[y * row], rgba + static_cast<size_t>(y) * static_cast<size_t>(rowPixels) * 4, row);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Adding 127 before the division rounds to nearest: a channel of 200 at alpha 128 gives (25600
    // + 127) / 255 = 100. Alpha 255 leaves the channel unchanged.
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &out[i * 4];
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
    return out;
}

}  // namespace

Rgba Rgba::fromHex(uint32_t rgb, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
            static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>(std::lround(a * 255.0f))};
}

// Needs the GL context to be current. A zero program_ means init kept no GL objects, so nothing is
// freed. white_ lives in textures_ and goes with the rest.
Renderer2D::~Renderer2D() {
    if (!program_ || !gl::loaded()) return;
    for (Target& t : targets_) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    }
    for (Texture& t : textures_) {
        if (t.gl) glDeleteTextures(1, &t.gl);
    }
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    if (blurProgram_) glDeleteProgram(blurProgram_);
}

// After a success, further calls return true at once. If either program fails, program_ ends at 0,
// so createTexture and drawTriangles do nothing and init may be tried again.
bool Renderer2D::init(std::string* error) {
    if (program_) return true;
    if (!gl::loaded()) {
        if (error) *error = "no GL context";
        return false;
    }
    program_ = link(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    blurProgram_ = link(kVertexShader, kBlurFragmentShader, error);
    if (!blurProgram_) {
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    projLoc_ = glGetUniformLocation(program_, "uProj");
    texLoc_ = glGetUniformLocation(program_, "uTex");
    offsetLoc_ = glGetUniformLocation(program_, "uOffset");
    blurProjLoc_ = glGetUniformLocation(blurProgram_, "uProj");
    blurTexLoc_ = glGetUniformLocation(blurProgram_, "uTex");
    blurStepLoc_ = glGetUniformLocation(blurProgram_, "uStep");
    blurTapsLoc_ = glGetUniformLocation(blurProgram_, "uTaps");
    blurWeightsLoc_ = glGetUniformLocation(blurProgram_, "uWeights");

    glGenVertexArrays(1, &vao_);
    // The vertex array records the attribute layout and the element buffer binding, so it must be
    // bound before either is set; drawRaw relies on that layout.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);

    // This comes last because createTexture refuses to work while program_ is 0. Plain-colour
    // drawing uses this pixel as its texture.
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = createTexture(1, 1, white, {false, false, false, true});
    return true;
}

// ---- textures

Renderer2D::Texture* Renderer2D::texture(TextureId id) {
    // An id is the slot index plus one, and a slot whose gl is 0 is free. The pointer may dangle
    // once textures_ grows, so look it up again after createTexture.
    if (id == kNoTexture || id > textures_.size() || textures_[id - 1].gl == 0) return nullptr;
    return &textures_[id - 1];
}

const Renderer2D::Texture* Renderer2D::texture(TextureId id) const {
    return const_cast<Renderer2D*>(this)->texture(id);
}

void Renderer2D::applyTextureParams(const Texture& t) {
    const bool mip = t.options.mipmaps;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.options.smooth ? (mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                                     : (mip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.options.smooth ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t.options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Skips the GL call when the cached name matches, so code that binds textures without this method
// must be followed by restoreState.
void Renderer2D::bindTexture(unsigned glTexture) {
    if (boundTexture_ == glTexture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    boundTexture_ = glTexture;
}

// Returns kNoTexture before a successful init or when a side is not positive. Null pixels give a
// fully transparent texture. Rows lie rowPixels apart if that exceeds width, otherwise they are
// tightly packed.
TextureId Renderer2D::createTexture(int width, int height, const uint8_t* rgba,
                                    const TextureOptions& options) {
    if (!program_ || width <= 0 || height <= 0) return kNoTexture;
    flush();
    Texture t;
    t.width = width;
    t.height = height;
    t.options = options;
    // Creation and update both take a fresh serial, so a fingerprint can tell new pixels from old
    // ones under the same id.
    t.serial = ++nextSerial_;
    glGenTextures(1, &t.gl);
    bindTexture(t.gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> data;
    const uint8_t* pixels = rgba;
    const int rowPixels = options.rowPixels > width ? options.rowPixels : width;
    if (rgba && !options.premultiplied) {
        data = premultiply(rgba, width, height, rowPixels);
        pixels = data.data();
    } else if (rgba && rowPixels != width) {
        // Premultiplied input needs no copy, so GL gets the source stride instead. It returns to 0
        // after the upload because updateTexture sends packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    } else if (!rgba) {
        data.assign(static_cast<size_t>(width) * height * 4, 0);
        pixels = data.data();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    applyTextureParams(t);
    if (options.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // The first free slot is reused, so the id of a destroyed texture may later name another one;
    // holders must drop it.
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].gl == 0) {
            textures_[i] = t;
            return static_cast<TextureId>(i + 1);
        }
    }
    textures_.push_back(t);
    return static_cast<TextureId>(textures_.size());
}

// The rectangle must lie wholly inside the texture, or nothing changes and the result is false.
// The rows are tightly packed, with alpha straight or premultiplied as declared at creation.
bool Renderer2D::updateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* rgba) {
    Texture* t = texture(id);
    if (!t || !rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > t->width ||
        y + height > t->height) {
        return false;
    }
    // Pending triangles were meant to show the old pixels, so they are drawn before the upload.
    flush();
    bindTexture(t->gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> data;
    const uint8_t* pixels = rgba;
    if (!t->options.premultiplied) {
        data = premultiply(rgba, width, height, width);
        pixels = data.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (t->options.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    t->serial = ++nextSerial_;
    return true;
}

void Renderer2D::setSmoothing(TextureId id, bool smooth) {
    Texture* t = texture(id);
    if (!t || t->options.smooth == smooth) return;
    // Filtering belongs to the texture and not to a draw call, so pending triangles go out with
    // the old setting first.
    flush();
    t->options.smooth = smooth;
    bindTexture(t->gl);
    applyTextureParams(*t);
}

void Renderer2D::setRepeat(TextureId id, bool repeat) {
    Texture* t = texture(id);
    if (!t || t->options.repeat == repeat) return;
    flush();
    t->options.repeat = repeat;
    bindTexture(t->gl);
    applyTextureParams(*t);
}

// white_ is refused because plain-colour drawing depends on it. The slot is emptied, not erased,
// so other ids keep their meaning.
void Renderer2D::destroyTexture(TextureId id) {
    Texture* t = texture(id);
    if (!t || id == white_) return;
    flush();
    // GL unbinds a deleted texture and may hand out its name again; a stale cache entry would then
    // skip a needed bind.
    if (boundTexture_ == t->gl) boundTexture_ = 0;
    glDeleteTextures(1, &t->gl);
    *t = Texture{};
}

bool Renderer2D::isTexture(TextureId id) const {
    return texture(id) != nullptr;
}
int Renderer2D::textureWidth(TextureId id) const {
    return texture(id) ? texture(id)->width : 0;
}
int Renderer2D::textureHeight(TextureId id) const {
    return texture(id) ? texture(id)->height : 0;
}

uint64_t Renderer2D::textureBytes() const {
    uint64_t bytes = 0;
    for (const Texture& t : textures_) {
        if (!t.gl) continue;
        const uint64_t level = static_cast<uint64_t>(t.width) * static_cast<uint64_t>(t.height) * 4;
        // A full mipmap chain adds about a third: 256 x 256 takes 262144 bytes, or 349525 with
        // mipmaps.
        bytes += t.options.mipmaps ? level * 4 / 3 : level;
    }
    return bytes;
}

int Renderer2D::liveTextures() const {
    int n = 0;
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].gl && static_cast<TextureId>(i + 1) != white_) ++n;
    }
    return n;
}

// ---- render targets

RenderTargetId Renderer2D::createRenderTarget(int width, int height, bool smooth) {
    const TextureId tex = createTexture(width, height, nullptr, {smooth, false, false, true});
    if (tex == kNoTexture) return 0;
    Target target;
    target.texture = tex;
    target.width = width;
    target.height = height;
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture(tex)->gl, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The completeness check needed the new framebuffer bound; later drawing must go to the
    // current surface again.
    bindSurface();
    if (!complete) {
        glDeleteFramebuffers(1, &target.fbo);
        destroyTexture(tex);
        return 0;
    }
    for (size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i].fbo == 0) {
            targets_[i] = target;
            return static_cast<RenderTargetId>(i + 1);
        }
    }
    targets_.push_back(target);
    return static_cast<RenderTargetId>(targets_.size());
}

TextureId Renderer2D::targetTexture(RenderTargetId id) const {
    if (id == 0 || id > targets_.size()) return kNoTexture;
    return targets_[id - 1].texture;
}

// A target on the stack survives this call, so pop it first. The texture is destroyed too, which
// ends the use of the id from targetTexture.
void Renderer2D::destroyRenderTarget(RenderTargetId id) {
    if (id == 0 || id > targets_.size() || targets_[id - 1].fbo == 0) return;
    flush();
    Target& t = targets_[id - 1];
    for (const Surface& s : targetStack_) {
        if (s.fbo == t.fbo) return;  // still drawn into: keep it
    }
    glDeleteFramebuffers(1, &t.fbo);
    destroyTexture(t.texture);
    t = Target{};
}

// ---- frame and state

void Renderer2D::beginFrame(int width, int height, unsigned screenFramebuffer) {
    // Sides are at least 1 because projection divides by them. Targets and geometry left over from
    // earlier are dropped, not drawn.
    screen_ = Surface{};
    screen_.fbo = screenFramebuffer;
    screen_.width = std::max(width, 1);
    screen_.height = std::max(height, 1);
    targetStack_.clear();
    vertices_.clear();
    indices_.clear();
    hasPending_ = false;
    stats_ = {};
    offset_ = Rgba{0, 0, 0, 0};
    restoreState();
}

FrameStats Renderer2D::endFrame() {
    flush();
    return stats_;
}

// Puts GL into the state the renderer assumes and resets its caches to match; needed after other
// code has used the context. Blend -1 matches no mode, so the next draw sets blending afresh.
void Renderer2D::restoreState() {
    if (fingerprinting_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    appliedBlend_ = -1;
    scissorOn_ = 0;
    boundTexture_ = 0;
    drawnTexture_ = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    bindSurface();
}

void Renderer2D::bindSurface() {
    if (fingerprinting_) return;
    const Surface& s = surface();
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, s.width, s.height);
}

// Column-major matrix from pixels, y down, to clip space. At 800 x 600 on the screen, (0, 0) lands
// at (-1, 1) and (800, 600) at (1, -1). A flipped surface sends y 0 to the row GL stores first, so
// a target's texture reads top row first, like an uploaded picture.
void Renderer2D::projection(float m[16]) const {
    const Surface& s = surface();
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / static_cast<float>(s.width);
    m[5] = (s.flipped ? 2.0f : -2.0f) / static_cast<float>(s.height);
    m[10] = -1.0f;
    m[12] = -1.0f;
    m[13] = s.flipped ? -1.0f : 1.0f;
    m[15] = 1.0f;
}

void Renderer2D::clear(Rgba c) {
    if (fingerprinting_) {
        fold(0xC1EA5ull);
        fold(&c, sizeof c);
        fold(targetStack_.size());
        return;
    }
    flush();
    // glClear obeys the scissor box, so it is switched off to clear the whole surface; the next
    // flush sets it again from its key.
    if (scissorOn_ != 0) {
        glDisable(GL_SCISSOR_TEST);
        scissorOn_ = 0;
    }
    const float a = c.a / 255.0f;
    glClearColor(c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
    // Render targets have only a colour attachment, so depth and stencil are cleared just for the
    // screen.
    glClear(GL_COLOR_BUFFER_BIT | (surface().flipped ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

// With s and d the source and destination colours and a the source alpha, Normal is s + d * (1 -
// a). Except for Erase, the modes combine alpha in that same way and differ in colour alone.
void Renderer2D::applyBlend(BlendMode mode) {
    if (appliedBlend_ == static_cast<int>(mode)) return;
    appliedBlend_ = static_cast<int>(mode);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    switch (mode) {
        case BlendMode::Normal:
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Add:
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Multiply:
            // s * d + d * (1 - a): an opaque source multiplies, a fully transparent one leaves d
            // as it is.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Screen:
            // s + d * (1 - s): black leaves d unchanged and white gives white.
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Erase:
            glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Difference:
            // s * (1 - d) + d * (1 - s): white over white gives black, white over black gives
            // white.
            glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

// ---- clipping

void Renderer2D::pushClip(const RectF& rect) {
    // Clips belong to the surface, so a newly pushed target starts without any and popping it
    // discards its own.
    Surface& s = surface();
    RectF r = rect;
    if (r.width < 0) r.width = 0;
    if (r.height < 0) r.height = 0;
    // Each entry is stored already cut by the one below, so drawing needs only the top. A clip
    // from 50 to 150 inside one from 0 to 120 becomes 50 to 120; disjoint clips get zero size and
    // hide everything.
    if (!s.clips.empty()) {
        const RectF& top = s.clips.back();
        const float x0 = std::max(r.x, top.x), y0 = std::max(r.y, top.y);
        const float x1 = std::min(r.x + r.width, top.x + top.width);
        const float y1 = std::min(r.y + r.height, top.y + top.height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    s.clips.push_back(r);
}

void Renderer2D::popClip() {
    Surface& s = surface();
    if (!s.clips.empty()) s.clips.pop_back();
}

// Captures the state at the time of the draw call, which is why pushClip and popClip need no
// flush.
Renderer2D::BatchKey Renderer2D::currentKey(TextureId tex) const {
    BatchKey key;
    key.texture = tex;
    key.blend = blend_;
    key.offset = static_cast<uint32_t>(offset_.r) << 16 | static_cast<uint32_t>(offset_.g) << 8 | offset_.b;
    const Surface& s = surface();
    if (!s.clips.empty()) {
        const RectF& c = s.clips.back();
        key.clipped = true;
        // Edges round outwards to keep partly covered pixels: 10.4 to 30.4 becomes 10 to 31, 21
        // pixels wide.
        int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
        int x1 = static_cast<int>(std::ceil(c.x + c.width)), y1 = static_cast<int>(std::ceil(c.y + c.height));
        x0 = std::clamp(x0, 0, s.width);
        x1 = std::clamp(x1, 0, s.width);
        y0 = std::clamp(y0, 0, s.height);
        y1 = std::clamp(y1, 0, s.height);
        key.sx = x0;
        key.sw = std::max(0, x1 - x0);
        key.sh = std::max(0, y1 - y0);
        // On a screen 600 high, a clip from 50 to 150 starts at GL row 450.
        key.sy = s.flipped ? y0 : s.height - y1;  // GL rows count from the bottom
    }
    return key;
}

void Renderer2D::applyScissor(const BatchKey& key) {
    if (!key.clipped) {
        if (scissorOn_ != 0) glDisable(GL_SCISSOR_TEST);
        scissorOn_ = 0;
        return;
    }
    if (scissorOn_ != 1) glEnable(GL_SCISSOR_TEST);
    scissorOn_ = 1;
    glScissor(key.sx, key.sy, key.sw, key.sh);
}

// ---- targets

void Renderer2D::pushTarget(RenderTargetId id) {
    // An unknown or destroyed id pushes nothing, so its popTarget would remove an outer target
    // instead.
    if (id == 0 || id > targets_.size() || targets_[id - 1].fbo == 0) return;
    if (fingerprinting_) fold((uint64_t{0x7A56E7} << 32) | id);
    // flush takes its projection from the current surface, so pending geometry must go out before
    // the stack changes.
    flush();
    const Target& t = targets_[id - 1];
    Surface s;
    s.fbo = t.fbo;
    s.width = t.width;
    s.height = t.height;
    s.flipped = true;
    targetStack_.push_back(s);
    bindSurface();
}

void Renderer2D::popTarget() {
    if (targetStack_.empty()) return;
    if (fingerprinting_) fold(0x909ull);
    flush();
    targetStack_.pop_back();
    bindSurface();
}

// ---- drawing

void Renderer2D::drawTriangles(TextureId tex, const Vertex* vertices, size_t vertexCount,
                               const uint32_t* indices, size_t indexCount) {
    if (!program_ || !vertices || vertexCount == 0 || !indices || indexCount == 0) return;
    if (tex != kNoTexture && !texture(tex)) return;
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) return;  // a bad index would read outside the batch
    }
    const BatchKey key = currentKey(tex == kNoTexture ? white_ : tex);
    if (key.clipped && (key.sw == 0 || key.sh == 0)) return;  // fully clipped away
    if (fingerprinting_) {
        // The serial goes in instead of the id, so an update of the texture's pixels changes the
        // print.
        const Texture& t = *texture(key.texture);
        const int64_t k[9] = {static_cast<int64_t>(t.serial), t.options.smooth * 2 + t.options.repeat,
                              static_cast<int64_t>(key.blend), key.clipped, key.sx, key.sy, key.sw, key.sh,
                              static_cast<int64_t>(targetStack_.size())};
        fold(k, sizeof k);
        fold(vertices, vertexCount * sizeof(Vertex));
        fold(indices, indexCount * sizeof(uint32_t));
        return;
    }
    const bool plain = tex == kNoTexture;
    BatchKey joined = key;
    if (hasPending_ && !(key == pending_)) {
        // Plain colour joins any texture's batch, and a picture takes over a batch of plain colour
        // alone; everything else about the batch must match.
        BatchKey other = pending_;
        other.texture = key.texture;
        // A rectangle, picture A and another rectangle share one batch, which takes A's texture at
        // the second step; a different picture B after that forces a flush.
        if (other == key && (plain || pendingPlain_)) {
            joined = plain ? pending_ : key;
        } else {
            flush();
        }
    }
    // True while the batch holds nothing but plain colour. It must be worked out before
    // hasPending_ is set, because an empty batch starts as plain.
    pendingPlain_ = (hasPending_ ? pendingPlain_ : true) && plain;
    pending_ = joined;
    hasPending_ = true;
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    if (plain)
        for (size_t i = base; i < vertices_.size(); ++i) vertices_[i].u = vertices_[i].v = kPlainUv;
    // Indices count from the call's own vertices: with 4 already in the batch, 0 1 2 1 3 2 becomes
    // 4 5 6 5 7 6.
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
    stats_.vertices += static_cast<int>(vertexCount);
}

void Renderer2D::drawQuad(TextureId tex, const Vertex corners[4]) {
    // Corners run top left, top right, bottom left, bottom right; the two triangles share the edge
    // between corners 1 and 2.
    static const uint32_t kQuad[6] = {0, 1, 2, 1, 3, 2};
    drawTriangles(tex, corners, 4, kQuad, 6);
}

void Renderer2D::fillRect(const RectF& r, Rgba color) {
    drawImage(kNoTexture, r, {0, 0, 1, 1}, color);
}

void Renderer2D::drawImage(TextureId tex, const RectF& r, const RectF& uv, Rgba tint) {
    const Vertex q[4] = {
        {r.x, r.y, uv.x, uv.y, tint},
        {r.x + r.width, r.y, uv.x + uv.width, uv.y, tint},
        {r.x, r.y + r.height, uv.x, uv.y + uv.height, tint},
        {r.x + r.width, r.y + r.height, uv.x + uv.width, uv.y + uv.height, tint},
    };
    drawQuad(tex, q);
}

void Renderer2D::drawRaw(unsigned glTexture, const Vertex* v, size_t vcount, const uint32_t* idx,
                         size_t icount) {
    // The vertex array goes first because the element buffer binding is part of it. Program,
    // uniforms, blend and scissor are the caller's to set.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vcount * sizeof(Vertex)), v, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(icount * sizeof(uint32_t)), idx,
                 GL_STREAM_DRAW);
    // Compared with the last texture drawn, not the last one bound, so binds made for uploads stay
    // out of the count.
    if (drawnTexture_ != glTexture) ++stats_.textureBinds;
    drawnTexture_ = glTexture;
    bindTexture(glTexture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(icount), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats_.batches;
}

void Renderer2D::flush() {
    if (fingerprinting_ || !hasPending_ || indices_.empty()) {
        hasPending_ = false;
        vertices_.clear();
        indices_.clear();
        return;
    }
    // destroyTexture flushes before it frees, so a pending batch still finds its texture here.
    const Texture* t = texture(pending_.texture);
    applyBlend(pending_.blend);
    applyScissor(pending_);
    glUseProgram(program_);
    float proj[16];
    projection(proj);
    glUniformMatrix4fv(projLoc_, 1, GL_FALSE, proj);
    glUniform1i(texLoc_, 0);
    glUniform3f(offsetLoc_, static_cast<float>((pending_.offset >> 16) & 0xFF) / 255.0f,
                static_cast<float>((pending_.offset >> 8) & 0xFF) / 255.0f,
                static_cast<float>(pending_.offset & 0xFF) / 255.0f);
    drawRaw(t ? t->gl : 0, vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
    vertices_.clear();
    indices_.clear();
    hasPending_ = false;
}

// Blurs source into destination through a temporary target, replacing what destination held. Both
// must be live, distinct and equal in size, or the result is false.
bool Renderer2D::blur(RenderTargetId source, RenderTargetId destination, float radius) {
    if (source == 0 || source > targets_.size() || destination == 0 || destination > targets_.size())
        return false;
    // Copies, not references: createRenderTarget below may grow targets_ and move its elements.
    const Target src = targets_[source - 1];
    const Target dst = targets_[destination - 1];
    if (!src.fbo || !dst.fbo || src.width != dst.width || src.height != dst.height || source == destination) {
        return false;
    }
    if (fingerprinting_) {
        const uint64_t k[4] = {0xB1D5ull, source, destination, 0};
        fold(k, sizeof k);
        fold(&radius, sizeof radius);
        return true;
    }
    flush();
    const RenderTargetId temp = createRenderTarget(src.width, src.height, true);
    if (!temp) return false;

    // Radius 4 gives sigma 2 and 5 taps: the centre and 4 texels each way. Radius 0 leaves one
    // tap, a plain copy. Above 31 the taps stay at 32 while sigma keeps growing, so the curve is
    // cut at 31 texels.
    const float sigma = std::max(radius * 0.5f, 0.5f);
    const int taps = std::clamp(static_cast<int>(std::ceil(radius)) + 1, 1, kMaxBlurTaps);
    float weights[kMaxBlurTaps] = {};
    float total = 0;
    for (int i = 0; i < taps; ++i) {
        weights[i] = std::exp(-0.5f * (i * i) / (sigma * sigma));
        // The shader applies each side weight twice, so it counts twice here; dividing by the
        // total then preserves brightness.
        total += i == 0 ? weights[i] : 2 * weights[i];
    }
    for (int i = 0; i < taps; ++i) weights[i] /= total;

    auto pass = [&](TextureId from, RenderTargetId to, float stepX, float stepY) {
        pushTarget(to);
        clear({0, 0, 0, 0});
        // drawRaw bypasses flush, so blend, scissor and program are set by hand; the default key
        // means no scissor.
        applyBlend(BlendMode::Normal);
        applyScissor({});
        glUseProgram(blurProgram_);
        float proj[16];
        projection(proj);
        glUniformMatrix4fv(blurProjLoc_, 1, GL_FALSE, proj);
        glUniform1i(blurTexLoc_, 0);
        glUniform2f(blurStepLoc_, stepX, stepY);
        glUniform1i(blurTapsLoc_, taps);
        glUniform1fv(blurWeightsLoc_, kMaxBlurTaps, weights);
        const float w = static_cast<float>(src.width), h = static_cast<float>(src.height);
        const Vertex q[4] = {{0, 0, 0, 0, {}}, {w, 0, 1, 0, {}}, {0, h, 0, 1, {}}, {w, h, 1, 1, {}}};
        const uint32_t idx[6] = {0, 1, 2, 1, 3, 2};
        stats_.vertices += 4;
        drawRaw(texture(from)->gl, q, 4, idx, 6);
        popTarget();
    };
    // Across into temp, then down into destination: with 5 taps that is 9 + 9 fetches per pixel
    // instead of 81.
    pass(src.texture, temp, 1.0f / src.width, 0);
    pass(targets_[temp - 1].texture, destination, 0, 1.0f / src.height);
    destroyRenderTarget(temp);
    return true;
}

// Reads the current surface, top row first, with colours premultiplied as stored. While
// fingerprinting the result is zeros of the requested size, so callers can index it as usual.
std::vector<uint8_t> Renderer2D::readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0) return out;
    if (fingerprinting_) return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0);
    flush();
    const Surface& s = surface();
    out.assign(static_cast<size_t>(width) * height * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // On a screen 600 high, 20 rows from y 10 start at GL row 570.
    const int glY = s.flipped ? y : s.height - (y + height);
    glReadPixels(x, glY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (!s.flipped) {  // GL rows run bottom-up on the screen
        const size_t row = static_cast<size_t>(width) * 4;
        for (int r = 0; r < height / 2; ++r) {
            std::swap_ranges(out.begin() + r * row, out.begin() + (r + 1) * row,
                             out.begin() + (height - 1 - r) * row);
        }
    }
    return out;
}

// ---- fingerprint

void Renderer2D::beginFingerprint(int width, int height) {
    // Must come before the flag is set: while fingerprinting, flush discards pending geometry
    // instead of drawing it.
    flush();
    screen_ = Surface{};
    screen_.width = std::max(width, 1);
    screen_.height = std::max(height, 1);
    targetStack_.clear();
    fingerprinting_ = true;
    print_ = 0x9E3779B97F4A7C15ull;
    const int64_t size[2] = {screen_.width, screen_.height};
    fold(size, sizeof size);
}

// Real drawing afterwards needs beginFrame, which sets up the screen surface that beginFingerprint
// replaced.
uint64_t Renderer2D::endFingerprint() {
    fingerprinting_ = false;
    targetStack_.clear();
    return print_;
}

void Renderer2D::fold(uint64_t v) {
    // A multiply-rotate mix: cheap per word and good enough to tell two frames apart.
    print_ ^= v + 0x9E3779B97F4A7C15ull + (print_ << 6) + (print_ >> 2);
    print_ *= 0xFF51AFD7ED558CCDull;
    print_ ^= print_ >> 29;
}

void Renderer2D::fold(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (bytes >= 8) {
        uint64_t w;
        // Copied because p need not be aligned for a 64-bit read.
        std::memcpy(&w, p, 8);
        fold(w);
        p += 8;
        bytes -= 8;
    }
    if (bytes) {
        // The last 1 to 7 bytes are padded with zeros, so their count is mixed in as well;
        // otherwise 3 bytes and the same 3 followed by a zero would look alike.
        uint64_t w = 0;
        std::memcpy(&w, p, bytes);
        fold(w ^ (uint64_t{bytes} << 56));
    }
}

Rgba Renderer2D::readPixel(int x, int y) {
    // A 1 x 1 read gives exactly four bytes, so the indexing below holds while fingerprinting too.
    const std::vector<uint8_t> p = readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace zvp
