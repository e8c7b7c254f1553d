#pragma once
// The turn engine: whose turn it is and what a turn does, on the bus. The session holds the state
// of one game and answers the queries of the game table; its parts carry the rest, each a concern
// of its own (decks, movement, bank and deals, turn order and endgame, online turns), and go with
// it when the game is cleaned up. Two flags outlive it: whether the running game is online and
// whether this device is its host.
#include <string>
#include <string_view>

#include "models/RuleDirectors.h"
#include "zelvane/zvElement.h"

class Bank;
class Board;
class Decks;
class GameSessionOnline;
class Movement;
class Player;
class TimerInput;
class TurnOrder;

class GameSession : public zvElement {
    ZV_CLASS(GameSession, zvElement)
public:
    static bool isGameHost;
    static bool onlineGameSession;
    /// This device runs the bots and applies their outcomes.
    static bool hasControl() { return isGameHost || !onlineGameSession; }
    static void resetStatics();

    int32_t activePlayerIndex = 0;
    bool gameWin = false;

    void onCreate();
    /// The host flag belongs to one online game: a cleaned-up session takes it along.
    void onPreRelease();
    zv::List activePlayers() const;
    Player* activePlayer() const;

    Board* board() const { return board_; }
    TimerInput* timerInput() const { return timerInput_; }
    Decks* decks() const { return decks_; }
    Movement* movement() const { return movement_; }
    Bank* bank() const { return bank_; }
    TurnOrder* turns() const { return turns_; }
    GameSessionOnline* online() const { return online_; }

    // ---- session and queries
    void onBeginGame(bool online);
    void onCleanupGame();
    zv::Value onGetActivePlayer();
    bool onGetController();
    bool onGetGameType();
    bool onIsPlayerLocal();
    bool onPlayerFastTrack();
    uint32_t onGetPlayerColor();
    void onRefreshStatement();
    void onPlayerClicked(const std::string& name);
    void onLogMultiplayerAction(const std::string& text);

    // ---- dreams and investments
    int32_t onIsPlayerDream(zv::Record space);
    void onNextPlayerDream();
    void onPrevPlayerDream();
    void onShowPlayerDream();
    bool onIsInvestmentAvailable(zv::Record space);
    void onPurchaseInvestment(zv::Record space);

    /// Asks the start-of-turn director for the active player's next card.
    void requestBeginTurn();
    /// Requests a director of the rule engine, the session as requester.
    template <class... A>
    zv::Value requestDirector(const RuleDirectors::Ref& director, A&&... a);

    // The session's operations called by name, carried out by its parts.
    zv::List buildDeck(zv::List cards);
    void endTurn();
    void moveActivePlayerToFastTrack();

private:
    void showDream();

    Board* board_ = nullptr;
    TimerInput* timerInput_ = nullptr;
    Decks* decks_ = nullptr;
    Movement* movement_ = nullptr;
    Bank* bank_ = nullptr;
    TurnOrder* turns_ = nullptr;
    GameSessionOnline* online_ = nullptr;
};

template <class... A>
zv::Value GameSession::requestDirector(const RuleDirectors::Ref& director, A&&... a) {
    const zv::ClassInfo* d = director.get();
    return d ? request(*d, std::forward<A>(a)...) : zv::Value();
}
