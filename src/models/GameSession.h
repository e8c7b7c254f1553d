#pragma once
// The turn engine: whose turn it is, the shuffled decks, the track sizes, and what a turn does to
// the active player's money and position.
#include "zelvane/zvElement.h"

class Player;
class Board;
class TimerInput;

class GameSession : public zvElement {
    ZV_CLASS(GameSession, zvElement)
public:
    static bool isGameHost;
    static bool onlineGameSession;
    /// This device runs the bots and applies their outcomes.
    static bool hasControl() { return isGameHost || !onlineGameSession; }
    static void resetStatics();
    /// The longest move: far beyond any throw, so that a bad value cannot spin the move.
    static constexpr int32_t kMaxSteps = 1000;

    int32_t ratRaceSize = 0;
    int32_t fastTrackSize = 0;
    int32_t activePlayerIndex = 0;
    bool gameWin = false;
    zv::List doodadDeck, marketDeck, smalldealDeck, bigdealDeck;

    void onCreate();
    zv::List activePlayers() const;
    Player* activePlayer() const;
    Board* board() const;
    TimerInput* timerInput() const;

    /// The card list of a deck kind, or none (and a log line) for a kind that is no deck.
    static zv::List deckCards(const std::string& kind);
    /// Reads a card index (a whole number, or its text) and checks it against the deck.
    static bool checkCardIndex(const std::string& kind, const zv::Value& index, int32_t& out);

    // ---- session and queries
    void onBeginGame(bool online);
    void onCleanupGame();
    void onBoardsPopulated(int32_t ratRace, int32_t fastTrack);
    zv::Value onGetActivePlayer();
    bool onGetController();
    bool onGetGameType();
    bool onIsPlayerLocal();
    bool onPlayerFastTrack();
    uint32_t onGetPlayerColor();
    void onRefreshStatement();
    void onPlayerClicked(const std::string& name);
    void onLogMultiplayerAction(const std::string& text);

    // ---- decks
    zv::List buildDeck(zv::List cards);
    zv::Value onGetCard(const std::string& kind, zv::Value index);

    // ---- rolls, moves and paydays
    void onRequestRollDice();
    void onRollDie(zv::Value steps);
    void onConsoleRoll(int32_t steps);
    void onRollResult(int32_t sum);
    void onActivePlayerMoved();
    void onShowPayday(bool moneyfluxDay);
    void delayEndPayday(bool bankrupt);

    // ---- bank
    void onAttemptBorrow(int32_t amount);
    void onOfferLoan(double shortfall);
    void onPayBack(int32_t amount);
    void onPayOff(const std::string& kind);
    bool onPlayerCanPayoffDebt();
    void onPayDoodadWithCredit(int32_t amount);
    bool onAttemptPayoff(const std::string& kind, int32_t amount);

    // ---- deals
    void onAttemptDealPurchase(zv::Record card, zv::Value count);
    void onSpecialStockEvent(zv::Record card);
    bool onPlayerCanUseMarketOpportunity(const std::string& key, zv::Value player);

    // ---- dreams and investments
    int32_t onIsPlayerDream(zv::Record space);
    void onNextPlayerDream();
    void onPrevPlayerDream();
    void onShowPlayerDream();
    bool onIsInvestmentAvailable(zv::Record space);
    void onPurchaseInvestment(zv::Record space);

    // ---- end of turn, fast track, winning, bankruptcy and leaving
    void onCardClick(const std::string& kind, const std::string& button, zv::Value card);
    void onOfferEndTurn();
    void onEndTurn();
    void onNextPlayer();
    void onExitBankrupt();
    void onGameOver();
    void onPlayerLastChance();
    bool onPlayerHasAssets();
    /// `user` is the departed user's id, or a record holding it under `id`.
    void onPlayerLeave(zv::Value user);
    bool onAddTimerSkip();
    void onQuitClicked();

    /// The end-of-turn check, run whenever an outcome of the turn is settled.
    void endTurn();
    /// Asks the start-of-turn director for the active player's next card.
    void requestBeginTurn();
    /// Moves the active player off the rat race: cash, win goal and position of the fast track.
    void moveActivePlayerToFastTrack();
    /// No player who is not a bot is still in the game.
    bool areAllHumanPlayersBankrupt() const;

private:
    void winGame();
    /// Passes the turn of a player who left; done by one device only.
    void skipBankruptPlayer();
    /// True when at most one human is still in the game, so the turn timer has no use.
    bool deactivateTimer() const;
    /// The steps of EndTurn, for the turn of a player who cannot end it.
    void passTurn();
    void move(int32_t steps);
    void refreshStatement() { onRefreshStatement(); }
    void logAction(const std::string& text);
    zv::List* stack(const std::string& kind);
    /// Cash and loan both grow; false (and a log line) when the loan or its payment would overflow.
    bool borrow(Player* p, double amount, bool toCash);
    void showDream();

public:
    // Online turns and host control
    /// The user id the game server gives itself as sender.
    static constexpr int32_t kServerSender = -1;
    static constexpr int32_t kNoUser = 0;
    /// This device's user id and the host's, as the game server told them (kNoUser until then).
    static int32_t localUserId;
    static int32_t hostUserId;
    static void bindOnline(zv::Binder<GameSession>& b);
    static void resetOnline();

    /// Whether a message from that user may steer the active player's turn.
    bool isDecidingDevice(int32_t sender) const;
    /// Everything another device (or the game server) sends comes in here with its sender: checked
    /// against the fixed command table and then shouted as the matching bus message. False (and a
    /// log line) when dropped.
    bool onRemoteCommand(int32_t sender, const std::string& command, zv::Value params);
    void onSetLocalUser(int32_t userId) { localUserId = userId; }
    void onSetHost();
    void onShowRemoteRoll(int32_t die1, int32_t die2, int32_t die3);
    void onRemoteRoll3D(zv::Value die1, zv::Value die2, zv::Value die3);
    void onUpdatePlayerExpenses(double passiveIncome, double totalExpenses, double bankruptCount,
                                double downsizeCount);
    void onRemoveActivePlayerFromRatRace();
    void onNetworkPlayerWin(bool dreamWin);
    void onNetworkDreamUpdate(int32_t index);
    /// Sends the winner's final totals ahead of the win, so the others show the same figures.
    void onBroadcastGameOver(bool dreamWin);
    /// The host flag belongs to one online game: a cleaned-up session takes it along.
    void onPreRelease();

private:
};
