#pragma once
// A booted app on a headless runtime (with an offscreen GL context when asked) connected through a
// host, so that tests give runtime input events; the texture library reads from a fake reader the
// test delivers, holding small atlases with every picture the menus and the splash name; the
// shipped vocabulary and a short list of dreams in the globals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/FrameworkTest.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "tarnelle/tnHost.h"
#include "support/FakeReader.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/zvElement.h"

class Flow;
class tnSceneNode;

/// Records the bus messages the shell sends and answers, in one journal with the stand-in screens.
class ShellJournal : public zvElement {
    ZV_CLASS(ShellJournal, zvElement)
public:
    static std::vector<std::string>& lines();
    void onNextScreenReady() { lines().push_back("NextScreenReady"); }
    void onPlaySound(const std::string& name) { lines().push_back("PlaySound " + name); }
    void onFlowAlert(const std::string& word) { lines().push_back("FlowAlert " + word); }
    void onCleanupGame() { lines().push_back("CleanupGame"); }
    void onConnect() { lines().push_back("Connect"); }
    void onNewGame() { lines().push_back("NewGame"); }
    void onSetLocalHotseat(bool local) { lines().push_back(std::string("SetLocalHotseat ") + (local ? "true" : "false")); }
    void onPreStart(int32_t ready) { lines().push_back("PreStart " + std::to_string(ready)); }
    void onServerGameStart() { lines().push_back("ServerGameStart"); }
    /// The seats' statuses and names, "player:Ann bot:Bot empty:" and so on.
    void onPartySet(zv::List seats);
    void onPartyCreated(zv::List players) { lines().push_back("PartyCreated " + std::to_string(players.size())); }
    void onBeginGame(bool online) { lines().push_back(std::string("BeginGame ") + (online ? "true" : "false")); }
    void onUpdatePlayerName(const std::string& name, int32_t seat) {
        lines().push_back("UpdatePlayerName " + name + " " + std::to_string(seat));
    }
    size_t count(const std::string& line) const;
};

class ShellFixture : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Boots again on a stage of that size.
    void reboot(int width, int height, bool gl = false);
    /// Boots the game itself (its document class, its real loaders) from a game folder holding
    /// the data folder, on a stage of that size; the test's fake pictures play no part.
    void bootGame(const std::filesystem::path& gameFolder, const std::string& dataFolder, int width = 1024,
                  int height = 768, bool gl = false, const std::function<void()>& beforeBoot = nullptr);
    /// The build folder, which holds the shipped data folder "data".
    static std::filesystem::path buildFolder() { return ZV_BUILD_DIR; }
    /// Runs the manual clock in frame ticks, with real time between them for the loads' workers,
    /// until `done` or `ms` of the clock passed; gives `done()`.
    bool runUntil(const std::function<bool()>& done, double ms = 20000);

    /// Registers the small atlases (the first two load with the library, the others in their groups).
    void registerPictures();
    /// Scene and Flow, the two atlases of the library's start, then its first report: the flow
    /// shows the splash and starts the group "menu", whose files wait for the test.
    Flow* startFlow();
    /// The same run on to the tappable splash: the data, then both groups.
    Flow* readyFlow();
    /// The live instance of a singleton class, or null.
    template <class T>
    static T* live() {
        return dynamic_cast<T*>(zvFactory::singletonOf(T::staticClass()));
    }
    /// Completes the loads pending now (one texture group).
    void deliverGroup() { reader.deliverPending(); }
    /// Moves the manual clock on in frame ticks.
    void advance(double ms);
    /// A click at a stage point, as runtime events.
    void click(float x, float y);
    /// Draws a frame (needs the GL boot) and saves it as <build folder>/<name>.png.
    zvp::Image shoot(const std::string& name);
    static uint32_t rgb(const zvp::Image& img, int x, int y);
    /// Text typed on the keyboard, and a key pressed, as runtime events.
    void type(const std::string& text);
    void hitKey(int keyCode, uint16_t mods = 0);
    /// The stage point at the middle of a node's input rectangle ("i" + id) of an element.
    std::pair<float, float> centreOfInput(zvElement* owner, const std::string& id) const;
    /// The stage point at the middle of any node of an element (a field, a picture).
    std::pair<float, float> centreOfNode(zvElement* owner, const std::string& id) const;
    const std::vector<std::string>& journal() const { return ShellJournal::lines(); }

    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    FakeReader reader;
    tn::MemoryTextureUploader gpu;
    ShellJournal* bus = nullptr;
    int quits = 0;

private:
    void boot(int width, int height, bool gl, bool game = false);
    void shutdown();
    /// Everything gone, the process state fresh, the log and the journal captured again.
    void clean();
    std::filesystem::path cwd_;
};
