#pragma once
// A GPU image node: one picture (a sub-texture of a held atlas, a held single texture or a bitmap)
// inside the node's container. Flips, the quarter turn and tiling only rewrite the image's texture
// coordinates. Pooled: widgets build these afresh each time they are shown.
#include <memory>
#include <string>

#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

namespace zvp {
struct Image;
namespace g2d {
class Image;
}
}  // namespace zvp

class tnGpuSpriteNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuSpriteNode, tnGpuSceneNode)
public:
    void onCreate();
    void onRelease();
    void onRecycle();

    /// The container.
    std::shared_ptr<zvp::g2d::Container> sprite() const;
    /// The picture, or null before a using operation; callers tint it through its colour.
    zvp::g2d::Image* image() const { return image_.get(); }

    /// The named sub-texture of a held atlas; smoothing follows the atlas, whatever `smoothing` says.
    tnGpuSpriteNode* usingTextureFromLibraryAtlas(const std::string& atlasID, const std::string& name,
                                                  const std::string& smoothing = "bilinear");
    /// A held single texture; smoothing follows the texture's registration.
    tnGpuSpriteNode* usingTextureFromLibrary(const std::string& textureID, const std::string& smoothing = "bilinear");
    /// "bilinear" smooths, "none" does not, any other text keeps the framework's default.
    tnGpuSpriteNode* usingBitmap(const zvp::Image& bitmap, const std::string& smoothing = "bilinear");

    void smooth(bool on = true);
    /// True: smoothed for now; false: back to what `smooth` last set.
    void tempSmooth(bool on = true);
    bool isSmooth() const;

    void tile(double x, double y);
    void rotate90();
    void flipHorizontal(bool on = true);
    void flipVertical(bool on = true);

private:
    tnGpuSpriteNode* useImage(std::shared_ptr<zvp::g2d::Image> image);
    void setCorners(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
    void forgetImage();

    std::shared_ptr<zvp::g2d::Image> image_;
    bool smoothSave_ = false;
};
