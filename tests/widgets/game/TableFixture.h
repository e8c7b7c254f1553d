#pragma once
// The game as it starts on a device, on the headless runtime and the manual clock: the scene and its
// layers, the shipped data, vocabulary, sounds and atlases from the build's data folder, the turn
// engine and the party, the game screen made current by a screen controller, and a recorder of the
// bus messages the table sends. Pressing goes through the runtime's input events at the on-screen
// place of a node. With GL on, frames are drawn offscreen and can be saved.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../tarnelle/SceneFixture.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "tarnelle/tnHost.h"
#include "zelvane/zvElement.h"

class CardWidget;
class GameScreen;
class Player;
class tnSceneNode;

/// What the table tells the rest of the game, as "Message arg arg" lines in order.
class TableRecorder : public zvElement {
    ZV_CLASS(TableRecorder, zvElement)
public:
    std::vector<std::string> seen;
    int getCards = 0;
    /// GetCard asks that draw from a pile (no index given).
    int draws = 0;
    void onSpectateCard(const std::string& kind, zv::Value id);
    void onSendQueueCard(const std::string& kind, zv::Value id);
    void onShowSheet() { seen.push_back("ShowSheet"); }
    void onPlaySound(const std::string& name) { seen.push_back("PlaySound " + name); }
    void onCardClick(const std::string& kind, const std::string& button, zv::Value card);
    void onGetCard(const std::string&, zv::Value index) {
        ++getCards;
        if (index.isNothing() || index.toInt() == -1) ++draws;
    }
    void onShowPayday(bool moneyflux) { seen.push_back(std::string("ShowPayday ") + (moneyflux ? "true" : "false")); }
    void onLogAction(const std::string& text) { seen.push_back("LogAction " + text); }
    void onEndTurn() { seen.push_back("EndTurn"); }
    void onSetupHeader(zv::Value) { seen.push_back("SetupHeader"); }
    void onCreatePlayerPieces(zv::Value) { seen.push_back("CreatePlayerPieces"); }
    void onSpecialStockEvent(zv::Value) { seen.push_back("SpecialStockEvent"); }
    void onShowCard(const std::string& kind, zv::Value, zv::Value) { seen.push_back("ShowCard " + kind); }
    size_t count(const std::string& line) const;
    bool saw(const std::string& line) const { return count(line) > 0; }
    void clear() {
        seen.clear();
        getCards = draws = 0;
    }
};

class TableFixture : public SceneFixture {
protected:
    void SetUp() override { start(false); }
    void TearDown() override;
    /// Boots the game; false when GL was asked for and the offscreen context could not be made.
    bool start(bool gl, int width = 1024, int height = 768, bool touch = false);

    /// Seats in order ("player", "bot", "remote"); builds the party and lets the first player's turn
    /// begin when `begin`.
    void party(const std::vector<std::string>& seats, bool begin = false);
    Player* player(size_t i) const;
    GameScreen* gameScreen() const { return screen_; }
    CardWidget* card() const;
    /// The live dialog's active state ("" without a dialog).
    std::string state() const;
    void advance(double ms);
    /// A press and release of the mouse at a stage point, as the runtime reports them.
    void clickAt(float x, float y);
    /// The primary touch beginning and ending at a stage point.
    void tapAt(float x, float y);
    /// A press on a node of the card dialog at the centre of its input rectangle, as a player does;
    /// false when the rectangle is not on the stage.
    bool clickNode(const std::string& id);
    /// Text typed into the focused field, as the runtime reports it.
    void type(const std::string& text);
    void key(int keyCode, uint16_t mods = 0);
    /// A press at the centre of any classic node (a field, a hit box, an input rectangle).
    bool clickOn(tnSceneNode* n);
    /// Focuses a field by a press on it, selects what it holds and types over it.
    void retype(tnSceneNode* field, const std::string& text);
    /// The stage rectangle of a classic node (input rectangle or field) of the card dialog.
    bool stageRect(tnSceneNode* n, float& x, float& y, float& w, float& h) const;
    /// Draws one frame offscreen and saves it under the build's screenshots folder.
    std::string screenshot(const std::string& name);
    /// The colour at a stage pixel of the last frame drawn.
    uint32_t pixel(int x, int y);
    void drawFrame();

    std::filesystem::path buildRoot;
    std::filesystem::path cwd;
    TableRecorder* rec = nullptr;
    /// The screen controller.
    zvElement* flow = nullptr;
    std::unique_ptr<tnHost> host;

private:
    GameScreen* screen_ = nullptr;
    /// Hands the events to the runtime and lets one tick take them.
    void send(std::initializer_list<zvp::Event> events);
    zvp::Image frame_;
};
