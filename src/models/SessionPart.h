#pragma once
// One concern of the turn engine (decks, movement, bank and deals, turn order, online turns): a
// listener that the session creates and releases with itself, so its state lives and ends with
// the game. It works on the session's active player.
#include <string>

#include "zelvane/zvElement.h"

class GameSession;
class Player;

class SessionPart : public zvElement {
    ZV_CLASS(SessionPart, zvElement)
public:
    /// A part made by anything but a session goes at once.
    void onCreate();
    /// The session that created this part.
    GameSession& session() const;
    Player* activePlayer() const;

protected:
    void logAction(const std::string& text);
    /// The session's RefreshStatement step.
    void refreshStatement();
};
