#pragma once
// The screen flow: counts the three start-up load events (the game data, the texture groups
// "menu" and "game"), takes the loading picture away at the second and announces NextScreenReady
// at the third, hands every flow word to the NextScreen director, and is the app's one screen
// controller. A start-up load that fails stops the count and shows what failed, with a way out.
#include <map>
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class Flow : public zvElement {
    ZV_CLASS(Flow, zvElement)
public:
    void onDataLoaded();
    void onTextureCreationConfirmed(const std::string& group);
    /// One load event: the picture goes at 2, NextScreenReady at 3; later ones change nothing.
    void loadCheck();
    void onFlowAlert(const std::string& word);
    /// The app went to the background during network play: the mode screen, whatever is shown.
    void onConnectionLostBackground();
    void onDataLoadFailed(const std::string& file, const std::string& reason);
    void onTextureLoadFailed(const std::string& id, const std::string& path, const std::string& reason);

    /// Changes the current screen through this controller's screen tool; gives the new screen.
    zvElement* change(const zv::ClassInfo& screen);
    int32_t loadCount() const { return count_; }
    /// Whether a start-up load failed; the failures, one line each, in the order they came.
    bool startFailed() const { return !failures_.empty(); }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    void fail(const std::string& what);
    /// Every picture of the group held; else a failure for each that is not.
    bool groupLoaded(const std::string& group);
    int32_t count_ = 0;
    std::vector<std::string> failures_;
    std::map<std::string, std::string> textureReasons_;  // picture id -> why it did not load
};
