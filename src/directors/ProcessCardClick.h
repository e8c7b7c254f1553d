#pragma once
// Applies the outcome of a card button to the active player. True when the outcome is settled
// and the end-of-turn check should follow. The card kind picks its outcome from a fixed table.
#include <string>

#include "zelvane/zvObject.h"

class GameSession;
class Player;

class ProcessCardClick : public zvObject {
    ZV_CLASS(ProcessCardClick, zvObject)
public:
    bool onRequest(zvObject* requester, const std::string& kind, const std::string& button, zv::Value card);

    /// What the fast-track donation takes from the cash (the card offers it only from this sum).
    static constexpr double FAST_TRACK_DONATION = 100000;
    /// The title the game data gives the doodad bought on a boat loan (the other goes on the card).
    static constexpr const char* BOAT_TITLE = "НОВАЯ ЛОДКА";

    /// One press of a card button, as the outcomes read it.
    struct Click {
        GameSession& session;
        Player& player;
        const std::string& kind;
        const std::string& button;
        const zv::Record& card;
        std::string name;  // the player's name, which every log line begins with
    };
    using Outcome = bool (ProcessCardClick::*)(const Click&);
    /// The outcome of a card kind; null for a kind the game model does not settle.
    static Outcome outcomeOf(const std::string& kind);

private:
    void logAction(const std::string& text);
    bool startGame(const Click& c);
    bool startTurn(const Click& c);
    bool skip(const Click& c);
    bool fastTrack(const Click& c);
    bool dream(const Click& c);
    bool downsize(const Click& c);
    bool divorce(const Click& c);
    bool taxOrLawsuit(const Click& c);
    bool charity(const Click& c);
    bool baby(const Click& c);
    bool market(const Click& c);
    bool marketMust(const Click& c);
    bool passDeal(const Click& c);
    bool doodad(const Click& c);
    bool specialDoodad(const Click& c);
    bool payoff(const Click& c);
    bool payday(const Click& c);
    bool moneyfluxDay(const Click& c);
    bool quit(const Click& c);
    void dieCount(Player& p, const std::string& button);
};
