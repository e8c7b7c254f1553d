#pragma once
// Starts the texture library at start-up: reads the texture pipeline file, registers the embedded
// library for the platform that fits the device's input and asks for the first report.
#include <memory>
#include <string>

#include "zelvane/zvElement.h"

namespace pugi {
class xml_document;
}

class TextureLoader : public zvElement {
    ZV_CLASS(TextureLoader, zvElement)
public:
    ~TextureLoader() override;

    /// The texture library XML, embedded: the atlases, the kinds they allow and their groups.
    static const char* const texturesXML;
    /// The data path (`path` of the game data loader), put in front of every texture path.
    static std::string dataPath;
    /// Whether the pipeline file of the last start could not be read: no texture group exists then.
    static bool pipelineFailed;

    void onCreate();
    void onXMLLoad(const pugi::xml_document& pipeline);
    void loadLibrary(const pugi::xml_document& pipeline);

protected:
    void _release() override;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
