#pragma once
// A bot's answer to the card in front of it: "buy", "sell", "pass" or "" (no button). Fixed
// thresholds, no chance. Some answers act on the bot first: cash raised to a cost it must pay
// (bots never borrow), the share count set for share cards, and its own market sales.
#include <string>

#include "zelvane/zvObject.h"

class Player;

class MakeBotDecision : public zvObject {
    ZV_CLASS(MakeBotDecision, zvObject)
public:
    std::string onRequest(zvObject* requester, const std::string& kind, Player* bot, zv::Value card);

    /// The decision itself, also used without the bus request (benchmarks).
    static std::string decide(const std::string& kind, Player* bot, const zv::Record& card);

private:
    static void raiseCashTo(Player* bot, double cost);
    static void sellOnMarket(Player* bot, const zv::Record& card);
};
