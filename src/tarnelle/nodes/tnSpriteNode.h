#pragma once
// A classic node that shows a clip, a bitmap or a picture loaded from a URL.
#include <memory>
#include <string>

#include "platform/Image.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "tarnelle/tnSceneNode.h"
#include "zelvane/tools/helpers/zvURLLoader.h"

class tnSpriteNode final : public tnSceneNode, private zvURLLoader::Client {
    ZV_CLASS(tnSpriteNode, tnSceneNode)
public:
    using Bitmap = zvp::Bitmap;
    /// The runtime's picture loader: an empty container until its picture arrives.
    class ImageLoader : public zvp::Container {
    public:
        std::string url;
        void unload() { removeChildren(); }
    };

    /// The clip becomes the content; the node takes the clip's own position.
    tnSpriteNode* usingClip(const std::shared_ptr<zvp::DisplayObject>& clip);
    /// The bitmap becomes the content; its position is not taken.
    tnSpriteNode* usingBitmap(const std::shared_ptr<zvp::DisplayObject>& bmp);
    /// A loader becomes the content at once and fills in when the picture arrives.
    tnSpriteNode* usingImageURL(const std::string& url);
    void onRelease();

private:
    void loaderDone(zvURLLoader* loader, const std::string& bytes) override;
    void loaderFailed(zvURLLoader* loader, const std::string& message) override;
    void stopLoading();
    zv::Value loader_;
};
