/*
 * Gives turn tests the words that log lines are built from and the steps they repeat around a
 * message. A test typically seats a party, picks the active seat, hands out assets, calls forget()
 * and then shouts the message under test, so that the recorded lists hold only what that message
 * caused. The helpers work on the current session and on the table and connector recorders, so
 * player pointers should be fetched again after a new party is seated.
 */
#pragma once
// The game fixture with the texts of the turn's log lines, a three-seat party (human, bot,
// human) and helpers to give players assets.
#include <string>

#include "models/GameFixture.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "zelvane/core/zvGlobals.h"

// A derived fixture that overrides SetUp has to call this one first, as the vocabulary is filled
// in here.
class TurnsFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        zv::Record vocab = zv::Globals::get("vocab").asRecord();
        auto put = [&](const char* group, std::initializer_list<std::pair<std::string_view, zv::Value>> e) {
            vocab.set(group, zv::Value(zv::Record(e)));
        };
        // Most texts start with a space because the player's name goes in front: "P1" and " won
        // the game!" give "P1 won the game!". This one follows the name directly.
        put("turn", {{"copy", "'s turn"}});
        put("skipturndownsize", {{"copy1", " is downsized and sits out this turn."}});
        put("skipturnbankrupt", {{"copy", " is bankrupt and sits out this turn."}});
        put("dreamopportunity", {{"copy", " passed on a dream."}});
        put("wasdownsized", {{"copy", " was downsized and paid $"}});
        put("wasdivorced", {{"copy", " got divorced."}});
        put("wasaudited", {{"copy", " was audited."}});
        put("wassued", {{"copy", " was sued."}});
        put("ftcharity", {{"copy", " gave to charity."}});
        // Where there are two parts, the amount goes between them, so the first ends in "$" and
        // the second starts with a space.
        put("gavecharity", {{"copy1", " gave $"}, {"copy2", " to charity."}});
        put("passcharity", {{"copy", " passed on charity."}});
        put("hadbaby", {{"copy", " had a baby."}});
        put("familylimit", {{"copy", " already has three children."}});
        put("qzstartup", {{"copy", "'s start-ups earn more: $"}});
        put("soldstartup", {{"copy", " sold a start-up for $"}});
        put("inflation", {{"copy1", "Bad news: "}, {"copy2", " lost a property."}});
        put("soldprop", {{"copy", " sold a property for $"}});
        put("renatlfee", {{"copy1", " paid a fee of $"}, {"copy2", " for rental property."}});
        put("8plex", {{"copy", " for an 8-unit building."}});
        put("passdeal", {{"copy", " passed on the deal."}});
        put("paydoodad", {{"copy1", " paid $"}, {"copy2", " for a doodad."}});
        put("payloan", {{"copy1", " repaid $"}, {"copy2", " paid off a debt of $"}});
        put("boatLaon", {{"copy", " bought a boat on a loan."}});
        put("creditLoan", {{"copy", " put a TV on the card."}});
        put("nobankrupt", {{"copy", " came through bankruptcy."}});
        put("bankruptlose", {{"copy", " is out of the game."}});
        put("wongame", {{"copy", " won the game!"}});
        put("escaperace", {{"copy", " escaped with $"}});
    }

    /// Gives the player an asset built from a card, held in `n` units.
    static IFinancialAsset* hold(Player* p, const zv::Record& c, double n = 1) {
        const zv::Value t = c.get("type");
        // A type that merely contains "stock" makes Stocks; a missing or non-text type falls
        // through to Property.
        if (t.isText() && t.text().find("stock") != std::string::npos) {
            auto* s = p->create<Stocks>();
            s->init(c, n);
            p->AddFinancialAsset(s);
            return s;
        }
        auto* pr = p->create<Property>();
        pr->init(c, n);
        p->AddFinancialAsset(pr);
        return pr;
    }
    static zv::Record deckCard(const char* deck, size_t i) {
        // "smalldeal" reads the global "smalldealDeck". The index is the card's place in that
        // deck, so reordering the deck changes what a test holds.
        return zv::Globals::get(std::string(deck) + "Deck")["cards"][i].asRecord();
    }
    /// A human, a bot and a human whose first turns are behind them; nothing seen yet.
    void seatHumanBotHuman() {
        party({"player", "bot", "player"});
        for (size_t i = 0; i < 3; ++i) player(i)->setIsFirstTurn(false);
        forget();
    }
    Player* active() const { return session()->activePlayer(); }
    // Writes the index and nothing else: no message goes out and the taking-turn flag stays as it
    // was, so tests that need the flag set it themselves.
    void makeActive(size_t i) { session()->activePlayerIndex = static_cast<int32_t>(i); }
    /// Clears what the table and the log have seen so far.
    void forget() {
        // The table's reports are left out, so they add up across calls.
        table->seen.clear();
        table->logLines.clear();
        connector->seen.clear();
        logLines.clear();
    }
    void click(const std::string& kind, const std::string& button, const zv::Value& card = zv::Value()) {
        zv::shout(ZV_MSG("CardClick"), kind, button, card);
    }
};
