#pragma once
// The game table's widgets on the headless runtime and the manual clock: the game's layers, the
// shipped game data in the globals, small atlases holding every picture the board and the headers
// name at its game size, the turn engine and the party, and a journal of the bus messages the
// widgets send. Input reaches the widgets as runtime events at the places of their hit boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zelvane/FrameworkTest.h"
#include "platform/HeadlessRuntime.h"
#include "tarnelle/externals/gpu/tnFileReader.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "tarnelle/tnHost.h"
#include "zelvane/zvElement.h"

class Player;
class GameSession;

/// Every message the widgets send, with the clock's time, and the answers a test sets.
class BoardJournal : public zvElement {
    ZV_CLASS(BoardJournal, zvElement)
public:
    struct Entry {
        std::string line;
        double ms;
    };
    std::vector<Entry> entries;
    void add(const std::string& line);
    /// The lines that begin with `prefix`, in order.
    std::vector<std::string> lines(const std::string& prefix = "") const;
    /// When the first line equal to `line` came after `since`, or -1.
    double timeOf(const std::string& line, double since = -1) const;
    size_t count(const std::string& line) const;

    void onShowCard(const std::string& kind, zv::Value player, zv::Value target);
    void onActivePlayerMoved() { add("ActivePlayerMoved"); }
    void onPlaySound(const std::string& name) { add("PlaySound " + name); }
    void onLogAction(const std::string& text) { add("LogAction " + text); }
    void onFlowAlert(const std::string& word) { add("FlowAlert " + word); }
    void onEndTurn() { add("EndTurn"); }
    void onActivateTimer() { add("ActivateTimer"); }
    void onBoardsPopulated(int32_t ratRace, int32_t fastTrack);
    void onRepositionDreams() { add("RepositionDreams"); }
    void onReattachPlayers() { add("ReattachPlayers"); }
};

/// Files served from memory on the next pass of the main loop.
class MemoryFiles : public tn::IFileReader {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    void read(const std::string& path, Done done) override;
};

class BoardFixture : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Seats in order ("player", "bot", "remote"), each with its seat colour, built by the party.
    std::vector<Player*> party(const std::vector<std::string>& seats);
    zv::List players() const;
    GameSession* session() const;
    /// Moves the manual clock on in frame ticks.
    void advance(double ms);
    /// A click at a stage point, as runtime events.
    void click(float x, float y);
    /// Clicks the middle of an element's hit box "i" + id; false when it has none.
    bool clickInput(zvElement* owner, const std::string& id);
    std::pair<float, float> centreOfInput(zvElement* owner, const std::string& id) const;
    double now() const { return clock.nowMs(); }

    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    BoardJournal* journal = nullptr;
    MemoryFiles reader;
    tn::MemoryTextureUploader gpu;
};
