#pragma once
// The game table of a headless game: what the board view and the game screen answer the turn
// engine (the piece arrives, the space under it asks for its card, a payday is paid instead of
// shown) and the dice (scripted faces, else the seeded generator), all through the rule engine's
// own board and throw. What a test watches is handed to `noted`.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "zelvane/zvElement.h"

class Player;

class HeadlessTable : public zvElement {
    ZV_CLASS(HeadlessTable, zvElement)
public:
    /// Faces of the coming throws in throwing order; once it is empty the faces are drawn.
    std::deque<int32_t> dice;
    /// A move arrives at once instead of after the piece's tween (benchmarks, soak runs).
    bool zeroWaits = false;
    /// Answers a card that the game screen hands to the card dialog (nothing by default).
    std::function<void(const std::string& kind, zv::Value target)> onCard;

    /// Tells the turn engine the sizes of the game's board, as the board view does when it is built.
    void populate();

    void onMoveActivePlayer(Player* p);
    void arrived();
    void onDoBoardAction(Player* p);
    void onShowCard(const std::string& kind, zv::Value player, zv::Value target);
    void onRollDie3D(int32_t count);
    void onMathRollDie(int32_t count);
    /// The board puts the piece on the fast track's entry and logs the escape.
    void onMovePlayerPieceToFastTrack(Player* p);

protected:
    /// One thing the table did: what, and the details a test reads ("ShowCard", "deal", 23).
    virtual void noted(std::string_view, std::string_view = {}, const zv::Value& = zv::Value()) {}

private:
    void roll(int32_t count);
};
