#pragma once
// Applies the outcome of a card button to the active player. True when the outcome is settled
// and the end-of-turn check should follow.
#include "zelvane/zvObject.h"

class GameSession;
class Player;

class ProcessCardClick : public zvObject {
    ZV_CLASS(ProcessCardClick, zvObject)
public:
    bool onRequest(zvObject* requester, const std::string& kind, const std::string& button, zv::Value card);

    /// What the fast-track donation takes from the cash (the card offers it only from this sum).
    static constexpr double FAST_TRACK_DONATION = 100000;

private:
    void logAction(const std::string& text);
    void dieCount(Player* p, const std::string& button);
    void charity(Player* p, const std::string& button);
    bool marketMust(Player* p, const zv::Record& card);
    bool specialDoodad(Player* p, const std::string& button, const zv::Record& card);
};
