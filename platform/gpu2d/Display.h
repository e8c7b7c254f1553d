#pragma once
// The display tree of the GPU 2D framework: containers, quads with per-corner colour and alpha,
// textured images with a tint, text fields that measure the drawn text, and custom-draw objects.
// Positions are in GPU stage units; rotation in radians about the pivot; alpha and blend modes pass
// down the tree; a container may clip its children to a rectangle and an object may carry a blur.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Renderer2D.h"
#include "platform/TextLayout.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Painter.h"
#include "platform/gpu2d/RendererRegistry.h"

namespace zvp::g2d {

class Container;

/// "auto" takes the parent's mode; "none" draws without blending (as normal for opaque content).
enum class Blend : uint8_t { Auto, None, Normal, Add, Multiply, Screen, Erase };
Blend blendFromName(const std::string& name);

struct BlurFilter {
    float radius = 4;  // in stage units
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;  // radians
    float pivotX = 0, pivotY = 0;
    float alpha = 1;
    bool visible = true;
    bool touchable = true;
    Blend blend = Blend::Auto;
    std::optional<BlurFilter> filter;

    Container* parent() const { return parent_; }
    void removeFromParent(bool dispose = false);
    Matrix localMatrix() const;
    /// Own content rectangle, children aside (local units).
    virtual RectF ownBounds() const { return {}; }
    /// Bounds of the whole subtree in its own space.
    virtual RectF localBounds() const;
    /// Bounds in the parent's space: width and height are what a parent sees.
    RectF bounds() const;
    float width() const { return bounds().width; }
    float height() const { return bounds().height; }
    /// Scales so that the bounds in the parent become that wide (high); nothing for an empty object.
    void setWidth(float w);
    void setHeight(float h);
    /// Flattened objects are drawn as one batch; ours batch anyway, so this is a flag.
    void flatten() { flattened_ = true; }
    void unflatten() { flattened_ = false; }
    bool flattened() const { return flattened_; }
    /// Frees GPU resources (text caches, render targets); the object stays usable.
    virtual void dispose();

    /// Draws the object and its children under the parent's transform and alpha.
    void render(Painter& p, const Matrix& parent, float parentAlpha, BlendMode parentBlend);

    /// Live objects of the framework (for leak checks in tests).
    static int liveCount();

    /// What the object is, for the casts below: the scene asks this on every text, colour and
    /// parent change, where the language's cast is a search through the class tree.
    enum Kind : uint8_t { kContainer = 1, kQuad = 2, kTextField = 4 };
    bool is(Kind k) const { return (kinds_ & k) != 0; }

protected:
    friend class Container;
    uint8_t kinds_ = 0;  // set by the constructors of the kinds above (and kept by their subclasses)
    virtual void drawSelf(Painter&, const Matrix&, float, BlendMode) {}
    virtual void drawChildren(Painter&, const Matrix&, float, BlendMode) {}
    Container* parent_ = nullptr;

private:
    void renderFiltered(Painter& p, const Matrix& m, float a, BlendMode b);
    bool flattened_ = false;
    RenderTargetId targetA_ = 0, targetB_ = 0;
    RendererRef targetOwner_;
    int targetW_ = 0, targetH_ = 0;
};

class Container : public Node {
public:
    Container() { kinds_ |= kContainer; }
    ~Container() override;
    void addChild(std::shared_ptr<Node> child);
    void addChildAt(std::shared_ptr<Node> child, size_t index);
    void removeChild(Node* child, bool dispose = false);
    void removeChildren(bool dispose = false);
    /// Makes `children` the children in that order: others lose this parent, the new ones leave
    /// theirs. Children already in their place are left as they are.
    void setChildren(const std::vector<std::shared_ptr<Node>>& children);
    size_t numChildren() const { return children_.size(); }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    std::shared_ptr<Node> childAt(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    size_t indexOf(const Node* child) const;
    RectF localBounds() const override;
    void dispose() override;

    /// Children are drawn only inside this rectangle (local units), when set.
    std::optional<RectF> clipRect;

protected:
    void drawChildren(Painter& p, const Matrix& m, float a, BlendMode b) override;

private:
    std::vector<std::shared_ptr<Node>> children_;
};

/// A rectangle with a colour and an alpha per corner (0 TL, 1 TR, 2 BL, 3 BR).
class Quad : public Node {
public:
    Quad(float w = 100, float h = 100, uint32_t color = 0xFFFFFF);
    float quadWidth = 100, quadHeight = 100;
    uint32_t colors[4];
    float alphas[4] = {1, 1, 1, 1};
    void setColor(uint32_t c);
    uint32_t color() const { return colors[0]; }
    RectF ownBounds() const override { return {0, 0, quadWidth, quadHeight}; }

protected:
    void drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) override;
};

/// A texture held by the renderer that made it (none headless: size only).
class Texture {
public:
    static std::shared_ptr<Texture> fromPixels(Renderer2D* renderer, int w, int h, const uint8_t* rgba,
                                               bool smooth = true);
    /// A texture someone else made and frees (an atlas page of the texture library): drawn, never
    /// destroyed from here. Its sampling is set on every draw, as other views share it.
    static std::shared_ptr<Texture> view(Renderer2D* renderer, TextureId id, int w, int h);
    ~Texture();
    int width() const { return w_; }
    int height() const { return h_; }
    TextureId id() const { return id_; }
    Renderer2D* renderer() const { return renderer_.get(); }
    void setSmoothing(bool smooth);
    void setRepeat(bool repeat);

private:
    RendererRef renderer_;
    int smooth_ = -1, repeat_ = -1;
    bool owned_ = true;
    TextureId id_ = kNoTexture;
    int w_ = 0, h_ = 0;
};

/// One picture: a region of a texture (a sub-texture of a page, or all of it), its size in stage
/// units and where a trimmed picture sits inside its untrimmed frame. Headless: no texture, sizes only.
struct Picture {
    std::shared_ptr<Texture> texture;
    RectF region{0, 0, 1, 1};
    float width = 0, height = 0;
    float offsetX = 0, offsetY = 0;
};

/// A textured rectangle of the texture's size, tinted by its colour.
class Image : public Node {
public:
    explicit Image(std::shared_ptr<Texture> texture);
    /// Shows the picture; with `resize` the image also takes its size and offset.
    void show(const Picture& picture, bool resize = true);
    std::shared_ptr<Texture> texture;
    uint32_t color = 0xFFFFFF;
    std::string smoothing = "bilinear";  // or "none"
    bool repeat = false;
    Point texCoords[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    /// The part of the texture the picture is (a sub-texture of a page); texCoords run inside it.
    RectF region{0, 0, 1, 1};
    float imageWidth = 0, imageHeight = 0;
    RectF ownBounds() const override { return {0, 0, imageWidth, imageHeight}; }

protected:
    void drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) override;
};

/// Text in one font inside a fixed box, wrapped at its width and aligned in it.
class TextField : public Node {
public:
    TextField(float w, float h, std::string text = "", std::string fontName = "_sans", float fontSize = 12,
              uint32_t color = 0, bool bold = false);
    float fieldWidth, fieldHeight;
    std::string text;
    std::string fontName;
    float fontSize;
    uint32_t color;
    bool bold;
    std::string hAlign = "center";  // "left", "center", "right"
    std::string vAlign = "center";  // "top", "center", "bottom"
    RectF ownBounds() const override { return {0, 0, fieldWidth, fieldHeight}; }
    /// The area the drawn text covers, in the field's units.
    RectF textBounds() const;
    void dispose() override;

protected:
    void drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) override;

private:
    TextStyle style(float k) const;
    /// The layout at a pixel size, kept until something that shapes it changes.
    const TextLayout& layoutFor(Font& font, int px, float k) const;
    RectF measure() const;
    /// What textBounds() measured last, and from what: the same field is measured again and
    /// again with nothing changed (a card's layout each time it shows).
    struct Measured {
        uint64_t fontsGeneration;
        float fieldWidth, fieldHeight, fontSize;
        bool bold;
        std::string text, fontName, hAlign, vAlign;
        RectF bounds;
    };
    mutable std::unique_ptr<Measured> measured_;
    mutable std::unique_ptr<TextLayout> layout_;
    mutable std::string layoutKey_;
    mutable const Font* layoutFont_ = nullptr;
};

/// Calls back with the painter when drawn (the 3D scene inside a layer draws this way).
class CustomDraw : public Node {
public:
    std::function<void(Painter&, const Matrix&, float alpha)> onDraw;
    RectF area;  // what it reports as its bounds
    RectF ownBounds() const override { return area; }

protected:
    void drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) override;
};

/// The object as a container, a quad or a text field; null for anything else (or null).
inline Container* asContainer(Node* n) { return n && n->is(Node::kContainer) ? static_cast<Container*>(n) : nullptr; }
inline Quad* asQuad(Node* n) { return n && n->is(Node::kQuad) ? static_cast<Quad*>(n) : nullptr; }
inline TextField* asTextField(Node* n) { return n && n->is(Node::kTextField) ? static_cast<TextField*>(n) : nullptr; }

}  // namespace zvp::g2d
