#pragma once
// Batched 2D drawing on OpenGL 3.3 core, in stage pixels (origin top-left, y down). One vertex
// format (position, uv, RGBA); consecutive draws with the same texture, blend mode, clip rectangle
// and target merge into one draw call, and plain colour (no texture) merges with the pictures drawn
// right before or after it. Textures hold premultiplied alpha.
#include <cstdint>
#include <string>
#include <vector>

namespace zvp {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    // 0xRRGGBB with a separate alpha 0..1.
    static Rgba fromHex(uint32_t rgb, float alpha = 1.0f);
    bool operator==(const Rgba&) const = default;
};

struct Vertex {
    float x = 0, y = 0;  // stage pixels
    float u = 0, v = 0;  // texture coordinates, (0, 0) top-left of the texture's picture
    Rgba color;          // straight (not premultiplied) tint and alpha
};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};

// Difference is drawn as an exclusion blend, src + dst - 2 src dst: exact where the source is black
// or white (as for white text over a picture), softer than true difference for mid tones.
enum class BlendMode : uint8_t { Normal, Add, Multiply, Screen, Erase, Difference };

struct TextureOptions {
    bool smooth = true;          // bilinear; false: nearest
    bool repeat = false;         // wrap texture coordinates outside 0..1
    bool mipmaps = false;        // built on create and on every update
    bool premultiplied = false;  // the pixels given already carry premultiplied alpha
    int rowPixels = 0;           // pixels from one row of the given data to the next (0: the width)
};

using TextureId = uint32_t;
constexpr TextureId kNoTexture = 0;  // draws with plain vertex colour
using RenderTargetId = uint32_t;

struct FrameStats {
    int batches = 0;  // draw calls
    int vertices = 0;
    int textureBinds = 0;  // texture changes between draw calls
};

class Renderer2D {
  public:
    Renderer2D() = default;
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    // Needs a current GL 3.3 context with the entry points loaded.
    bool init(std::string* error = nullptr);
    bool ready() const { return program_ != 0; }

    // Textures from RGBA pixels (rows top to bottom); null pixels give a transparent texture.
    TextureId createTexture(int width, int height, const uint8_t* rgba, const TextureOptions& options = {});
    bool updateTexture(TextureId id, int x, int y, int width, int height, const uint8_t* rgba);
    void setSmoothing(TextureId id, bool smooth);
    void setRepeat(TextureId id, bool repeat);
    void destroyTexture(TextureId id);
    bool isTexture(TextureId id) const;
    int textureWidth(TextureId id) const;
    int textureHeight(TextureId id) const;
    int liveTextures() const;
    // Bytes of pixels the live textures and render targets hold (mipmaps counted).
    uint64_t textureBytes() const;

    // Render to texture: a framebuffer with a colour texture (premultiplied, cleared transparent).
    RenderTargetId createRenderTarget(int width, int height, bool smooth = true);
    TextureId targetTexture(RenderTargetId id) const;
    void destroyRenderTarget(RenderTargetId id);

    // Starts a frame on the screen framebuffer (0 for a window) of the given size; resets the
    // counters and sets every GL state the renderer relies on.
    void beginFrame(int width, int height, unsigned screenFramebuffer = 0);
    FrameStats endFrame();
    const FrameStats& stats() const { return stats_; }
    // After someone else (the 3D renderer) drew on the context: set our GL state again. Leaves depth
    // test and depth writes off.
    void restoreState();

    void clear(Rgba color);
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode blendMode() const { return blend_; }
    // A colour added to what the draws that follow cover (the offsets of a colour transform; alpha
    // unused); black adds nothing.
    void setColorOffset(Rgba rgb) { offset_ = Rgba{rgb.r, rgb.g, rgb.b, 0}; }
    Rgba colorOffset() const { return offset_; }

    // Clip rectangles in current target pixels; each push intersects with the one below.
    void pushClip(const RectF& rect);
    void popClip();
    size_t clipDepth() const { return surface().clips.size(); }

    // Draws go to the target until popTarget; clip stack is per target.
    void pushTarget(RenderTargetId id);
    void popTarget();

    void drawTriangles(TextureId texture, const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                       size_t indexCount);
    // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    void drawQuad(TextureId texture, const Vertex corners[4]);
    void fillRect(const RectF& rect, Rgba color);
    void drawImage(TextureId texture, const RectF& rect, const RectF& uv = {0, 0, 1, 1}, Rgba tint = {});
    void flush();

    // Two-pass gaussian blur of a target's picture into another target of the same size.
    bool blur(RenderTargetId source, RenderTargetId destination, float radius);

    // Pixels of the current target, rows top to bottom in stage order, RGBA as stored.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height);
    // Size of the current target (the screen or a pushed render target).
    int surfaceWidth() const { return surface().width; }
    int surfaceHeight() const { return surface().height; }
    Rgba readPixel(int x, int y);

    // The fingerprint pass: a frame walked as usual with nothing sent to GL. Every draw, clear,
    // clip, target change and blur folds into one number instead, so two passes that would draw the
    // same picture give the same number and a changed picture (almost surely) another. Textures fold
    // by a serial that changes whenever their pixels do, and by their sampling. Textures and targets
    // may still be made during the pass (text caches fill as they are drawn).
    void beginFingerprint(int width, int height);
    uint64_t endFingerprint();
    bool fingerprinting() const { return fingerprinting_; }
    // For what a caller draws on its own during a frame (the 3D scene inside a layer).
    void fold(uint64_t value);
    void fold(const void* data, size_t bytes);

  private:
    struct Texture {
        unsigned gl = 0;
        int width = 0, height = 0;
        TextureOptions options;
        uint64_t serial = 0;  // new on every change of pixels
    };
    struct Target {
        unsigned fbo = 0;
        TextureId texture = kNoTexture;
        int width = 0, height = 0;
    };
    struct Surface {  // where draws go now
        unsigned fbo = 0;
        int width = 0, height = 0;
        bool flipped = false;  // render targets store stage row 0 at GL row 0
        std::vector<RectF> clips;
    };
    struct BatchKey {
        TextureId texture = kNoTexture;
        BlendMode blend = BlendMode::Normal;
        uint32_t offset = 0;  // 0xRRGGBB added colour
        bool clipped = false;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        bool operator==(const BatchKey&) const = default;
    };

    Surface& surface() { return targetStack_.empty() ? screen_ : targetStack_.back(); }
    const Surface& surface() const { return targetStack_.empty() ? screen_ : targetStack_.back(); }
    Texture* texture(TextureId id);
    const Texture* texture(TextureId id) const;
    void applyTextureParams(const Texture& t);
    void bindSurface();
    BatchKey currentKey(TextureId texture) const;
    void applyBlend(BlendMode mode);
    void applyScissor(const BatchKey& key);
    void bindTexture(unsigned glTexture);
    void projection(float out[16]) const;
    void drawRaw(unsigned glTexture, const Vertex* v, size_t vcount, const uint32_t* idx, size_t icount);

    unsigned program_ = 0, blurProgram_ = 0;
    int projLoc_ = -1, texLoc_ = -1, offsetLoc_ = -1;
    int blurProjLoc_ = -1, blurTexLoc_ = -1, blurStepLoc_ = -1, blurTapsLoc_ = -1, blurWeightsLoc_ = -1;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    TextureId white_ = kNoTexture;

    std::vector<Texture> textures_;  // index = id - 1; gl == 0 is a free slot
    std::vector<Target> targets_;    // index = id - 1

    Surface screen_;
    std::vector<Surface> targetStack_;

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    BatchKey pending_;
    bool hasPending_ = false;
    bool pendingPlain_ = false;  // the pending batch holds plain colour only

    BlendMode blend_ = BlendMode::Normal;
    Rgba offset_{0, 0, 0, 0};
    int appliedBlend_ = -1;
    unsigned boundTexture_ = 0;
    unsigned drawnTexture_ = 0;  // texture of the last draw call, for the bind counter
    int scissorOn_ = -1;
    FrameStats stats_;
    bool fingerprinting_ = false;
    uint64_t print_ = 0;
    uint64_t nextSerial_ = 0;
};

}  // namespace zvp
