#pragma once
// Headless stand-in for the card dialog's bot turns: one second after a bot's card is shown on the
// device that has control it asks MakeBotDecision and presses the named button, sending what the
// card dialog's button would send. Deck cards are drawn as the dialog draws them.
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class Player;

class BotDialog : public zvElement {
    ZV_CLASS(BotDialog, zvElement)
public:
    /// The wait between a card and the bot's press. With 0 (soak runs) a bot answers at once, except
    /// the cards that begin or end a turn, which wait for the next tick so that a long game does
    /// not nest one turn inside the other.
    double waitMS = 1000;
    /// "kind=answer" for every decision taken in this game, in order.
    std::vector<std::string> decisions;
    /// The card kinds that end the game ("dreamwin", "passivewin", "gameover") once shown.
    std::string gameEnd;

    void onShowCard(const std::string& kind, zv::Value player, zv::Value target);
    void onHideCard();
    void decideLater(const std::string& kind, zv::Value card);
    /// A new game: the last one's end and decisions go (a long run keeps no record of old games).
    void onCleanupGame() {
        gameEnd.clear();
        decisions.clear();
    }

private:
    void ask(const std::string& kind, const zv::Record& card);
    void later(const std::string& kind, const zv::Record& card);
    void press(const std::string& kind, const std::string& answer, const zv::Record& card);
    zv::Record drawn(const std::string& deck);
    Player* player_ = nullptr;
    std::string lastKind_;
    zv::Value lastTarget_;
};
