/*
 * Keeps two tables for the game: players filed under their id as text, through which dream prices
 * are found, and a taken flag for each investment space. A change that starts here is written
 * first and then shouted, while the onNetwork handlers check what arrived before they store it.
 * SetupInvestmentVector has to come before the investment calls, since an empty table rejects
 * every id, and onUpdateBoard before a player's dream price can be found.
 */
#include "models/Board.h"

#include "models/Player.h"

ZV_REGISTER(Board, "models", zv::ISingleton)
void Board::bind(zv::Binder<Board>& b) {
    b.method<&Board::onUpdateBoard>("onUpdateBoard")
        .method<&Board::SetupInvestmentVector>("SetupInvestmentVector")
        .method<&Board::AttemptAddToDreamCount>("AttemptAddToDreamCount")
        .method<&Board::GetPlayerDreamCount>("GetPlayerDreamCount")
        .method<&Board::IsInvestmentAvailable>("IsInvestmentAvailable")
        .method<&Board::PurchaseInvestment>("PurchaseInvestment")
        .method<&Board::onNetworkInvestmentPurchased>("onNetworkInvestmentPurchased")
        .method<&Board::onNetworkUpdateDreamCount>("onNetworkUpdateDreamCount");
}

void Board::onUpdateBoard(Player* player) {
    if (player) activeDreams.set(std::to_string(player->id()), zv::Value(player));
}

void Board::SetupInvestmentVector(int32_t size) {
    // Clears earlier purchases as well: each space starts at 0, which means free. A size of 0 or
    // less leaves no spaces.
    purchasedInvestments.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
}

bool Board::AttemptAddToDreamCount(Player* active, const std::string& dream) {
    if (!active) return false;
    bool raised = false;
    for (const auto& [id, v] : activeDreams.entries()) {
        auto* p = v.as<Player>();
        // The player who landed there is skipped, and 9 is the ceiling: a holder at 8 goes to 9
        // and is passed over from then on.
        if (!p || p->dream() != dream || p->id() == active->id() || p->dreamCostMultiplier() >= 9) continue;
        p->setDreamCostMultiplier(p->dreamCostMultiplier() + 1);
        // The player goes along so that the other devices set that player's price.
        shout(ZV_MSG("UpdateDreamCount"), dream, p->dreamCostMultiplier(), true, p->id());
        raised = true;
    }
    return raised;
}

int32_t Board::GetPlayerDreamCount(Player* player) const {
    if (!player) return 0;
    auto* p = activeDreams.get(std::to_string(player->id())).as<Player>();
    // 0 means the player was never entered by onUpdateBoard.
    return p ? p->dreamCostMultiplier() : 0;
}

bool Board::IsInvestmentAvailable(int32_t id) const {
    if (!inTable(id)) {
        zv::log("[Board] no investment space", id);
        return false;
    }
    return purchasedInvestments[static_cast<size_t>(id)] <= 0;
}

void Board::PurchaseInvestment(int32_t id) {
    if (!inTable(id)) {
        log("[Board] no investment space", id);
        return;
    }
    purchasedInvestments[static_cast<size_t>(id)] = 1;
    shout(ZV_MSG("MarkInvestmentPurchased"), id);
}

void Board::onNetworkInvestmentPurchased(int32_t id) {
    if (!inTable(id)) {
        log("[Board] dropped a taken investment for no space:", id);
        return;
    }
    // Sends no MarkInvestmentPurchased, so a purchase that arrived is not announced again.
    purchasedInvestments[static_cast<size_t>(id)] = 1;
}

void Board::onNetworkUpdateDreamCount(const std::string& dream, int32_t playerId, int32_t multiplier) {
    if (multiplier < 1 || multiplier > 9) {
        log("[Board] dropped a dream price multiplier out of range:", multiplier);
        return;
    }
    auto* p = activeDreams.get(std::to_string(playerId)).as<Player>();
    if (!p || p->dream() != dream) {
        log("[Board] dropped a dream price for no holder of that dream:", playerId, dream);
        return;
    }
    p->setDreamCostMultiplier(multiplier);
    // The flag is false here and true in AttemptAddToDreamCount, which tells a price that arrived
    // from one raised here.
    shout(ZV_MSG("UpdateDreamCount"), dream, multiplier, false, playerId);
}
