#pragma once
// Loads one atlas for the texture library: the page (a PNG decoded on arrival, or a compressed
// texture file kept as bytes) and its description, then hands both over and releases itself.
#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "zelvane/zvObject.h"

class zvTextureAtlasLoader : public zvObject {
    ZV_CLASS(zvTextureAtlasLoader, zvObject)
public:
    ~zvTextureAtlasLoader() override;

    /// Starts reading `path` + "." + extension and `path` + ".xml".
    void setup(const std::string& id, const std::string& path, const std::string& extension);

    std::string textureID;
    bool compressed = false;
    int64_t bytes = 0;          // size of the compressed file
    zvp::Image bitmap;          // the decoded page; empty when none was loaded
    std::vector<uint8_t> atf;   // the compressed file
    std::string xml;            // the atlas description
    std::string path;           // without extension, for log lines
    /// Why the load failed (empty when both parts arrived sound).
    std::string failure;

protected:
    void _release() override;

private:
    void finishIfDone();
    bool imagePartArrived_ = false;
    bool xmlPartArrived_ = false;
    bool handedOver_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
