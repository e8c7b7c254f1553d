#pragma once
// Loads one single texture for the texture library: the picture, decoded on arrival, then hands it
// over and releases itself.
#include <memory>
#include <string>

#include "platform/Image.h"
#include "zelvane/zvObject.h"

class zvTextureLoader : public zvObject {
    ZV_CLASS(zvTextureLoader, zvObject)
public:
    ~zvTextureLoader() override;

    /// Starts reading `path` + "." + extension.
    void setup(const std::string& id, const std::string& path, const std::string& extension);

    std::string textureID;
    bool compressed = false;
    zvp::Image bitmap;
    std::string path;
    std::string failure;

protected:
    void _release() override;

private:
    bool handedOver_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
