#pragma once
// What the card tests of the turn and life-event cards need around the card dialog: a recorder of
// the messages those cards send on, and the board and dice answering the turn engine while the game
// has no board view or dice scene of its own (a move arrives after the piece's time, the space under
// the piece shows its card, a throw takes the faces a test gives, else seeded ones), and the
// connector's pass of the turn in a game on this device.
#include <deque>
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class Player;

class PlayRecorder : public zvElement {
    ZV_CLASS(PlayRecorder, zvElement)
public:
    /// "Message arg" lines in order.
    std::vector<std::string> seen;
    /// The dice asked for by each throw, in order.
    std::vector<int32_t> throws;
    void onRollDie3D(int32_t count) { throws.push_back(count); }
    void onMathRollDie(int32_t count) { throws.push_back(count); }
    void onFlowAlert(const std::string& what) { seen.push_back("FlowAlert " + what); }
    void onFirstTurnCardClicked() { seen.push_back("FirstTurnCardClicked"); }
    void onSheetReset() { seen.push_back("SheetReset"); }
    void onHideSheet() { seen.push_back("HideSheet"); }
    void onShowPlayerDream() { seen.push_back("ShowPlayerDream"); }
    void onNextPlayerDream() { seen.push_back("NextPlayerDream"); }
    void onPrevPlayerDream() { seen.push_back("PrevPlayerDream"); }
    void onWinner(const std::string& name) { seen.push_back("Winner " + name); }
    void onRefreshHeader() { seen.push_back("RefreshHeader"); }
    void onShowPayday(bool moneyflux) { seen.push_back(moneyflux ? "ShowPayday moneyflux" : "ShowPayday payday"); }
    /// Cards asked for so far, and the last one's kind and target.
    int32_t shows = 0;
    std::string lastKind;
    zv::Value lastTarget;
    void onShowCard(const std::string& kind, zv::Value player, zv::Value target);
    bool saw(const std::string& line) const;
    size_t count(const std::string& line) const;
    void clear() {
        seen.clear();
        throws.clear();
    }
};

/// The board view's and the dice's answers to the turn engine, for a game without them. Stays
/// silent where the game has its own board view, dice scene or connector alive (or is told to).
class PlayTable : public zvElement {
    ZV_CLASS(PlayTable, zvElement)
public:
    /// Faces of the coming throws; once empty, faces are drawn from the seeded generator.
    std::deque<int32_t> faces;
    bool board = true;
    bool dice = true;

    void onMoveActivePlayer(Player* p);
    void arrived();
    void onDoBoardAction(Player* p);
    void onMovePlayerPieceToFastTrack(Player* p);
    void onRollDie3D(int32_t count);
    void onMathRollDie(int32_t count);
    /// A game on this device passes the turn at once, as the connector does without a server.
    void onRequestNextPlayer();

private:
    void throwDice(int32_t count);
};
