#pragma once
// Board state shared by all players: who holds which dream, and the investments already taken.
#include <vector>

#include "zelvane/zvElement.h"

class Player;

class Board : public zvElement {
    ZV_CLASS(Board, zvElement)
public:
    std::vector<int32_t> purchasedInvestments;
    zv::Record activeDreams;

    void onUpdateBoard(Player* player);
    void SetupInvestmentVector(int32_t size);
    /// Raises every other holder of that dream below 9 by one; true when one was raised.
    bool AttemptAddToDreamCount(Player* active, const std::string& dream);
    int32_t GetPlayerDreamCount(Player* player) const;
    bool IsInvestmentAvailable(int32_t id) const;
    void PurchaseInvestment(int32_t id);
    void onNetworkInvestmentPurchased(int32_t id);
    /// Another device raised that player's price of the dream: the multiplier it sent is taken as
    /// it stands, so every device shows the same price.
    void onNetworkUpdateDreamCount(const std::string& dream, int32_t playerId, int32_t multiplier);

private:
    bool inTable(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < purchasedInvestments.size(); }
};
