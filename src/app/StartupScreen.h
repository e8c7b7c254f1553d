#pragma once
// What the game shows while it starts: its name, and how far the data and the three texture
// groups ("initial_assets", "menu", "game") have come, then what the loaded content holds.
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class tnGpuTransformNode;
class tnSceneNode;

class StartupScreen : public zvElement {
    ZV_CLASS(StartupScreen, zvElement)
public:
    void onCreate();
    void onDataLoaded();
    void onDataLoadFailed(const std::string& file, const std::string& reason);
    void onTextureCreationConfirmed(const std::string& report);
    void onSceneResize();
    /// The status lines shown, in order.
    const std::vector<std::string>& lines() const { return lines_; }
    bool ready() const { return dataLoaded_ && gameTextures_ && !failed_; }
    /// Whether a data file or the texture pipeline could not be loaded.
    bool failed() const { return failed_; }

private:
    void say(const std::string& line);
    void announceReady();
    void showPieces();
    static std::string textureMemory();
    void centre();
    void redraw();
    std::vector<std::string> lines_;
    bool dataLoaded_ = false, gameTextures_ = false, announced_ = false, failed_ = false;
    tnGpuTransformNode* status_ = nullptr;
    std::vector<std::pair<tnSceneNode*, double>> centred_;  // node, x in the design
};
