/*
 * Sets up a party whose seats are picked by index, with table entries from the setup already
 * cleared. Assets and cards come straight from the global decks, so a test can prepare a player
 * without going through a purchase.
 */
#pragma once
// The turn engine with a three-seat party (human, bot, human), and helpers to reach the deck
// cards and give players assets.
#include <string>

#include "models/GameFixture.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "zelvane/core/zvGlobals.h"

class TurnEngineTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        party({"player", "bot", "player"});
        table->seen.clear();
    }
    Player* active() const { return session()->activePlayer(); }
    void makeActive(size_t i) { session()->activePlayerIndex = static_cast<int32_t>(i); }
    static zv::Record deckCard(const char* deck, size_t i) {
        return zv::Globals::get(std::string(deck) + "Deck")["cards"][i].asRecord();
    }
    // Any type containing "stock", such as "anystock", becomes a Stocks lot and everything else a
    // Property. No cash moves.
    void hold(Player* p, const zv::Record& c, double n = 1) {
        if (c.get("type").text().find("stock") != std::string::npos) {
            auto* s = p->create<Stocks>();
            s->init(c, n);
            p->AddFinancialAsset(s);
        } else {
            auto* pr = p->create<Property>();
            pr->init(c, n);
            p->AddFinancialAsset(pr);
        }
    }
    std::string lastCard() const { return table->cards().empty() ? "" : table->cards().back(); }
};
