#pragma once
// The table of the deal and market card tests: the game on the manual clock (TableFixture) with a
// party of a human of this device, a bot and a human on another device, the shipped decks, and a
// recorder of what the deal and market cards tell the turn engine, the dice and the statement.
#include <string>
#include <vector>

#include "widgets/game/TableFixture.h"

class GameSession;
class Property;

/// The messages of the deal and market cards that the table recorder does not keep.
class DealRecorder : public zvElement {
    ZV_CLASS(DealRecorder, zvElement)
public:
    std::vector<std::string> seen;
    void onShowMarketOnStatement(const std::string& key) { seen.push_back("ShowMarketOnStatement " + key); }
    void onRollDie3DChance() { seen.push_back("RollDie3DChance"); }
    void onRollMathChance();
    void onPurchaseInvestment(zv::Value) { seen.push_back("PurchaseInvestment"); }
    void onOfferEndTurn() { seen.push_back("OfferEndTurn"); }
    void onHideSheet() { seen.push_back("HideSheet"); }
    void onRefreshStatement() { seen.push_back("RefreshStatement"); }
    void onAttemptBorrow(int32_t amount) { seen.push_back("AttemptBorrow " + std::to_string(amount)); }
    void onAttemptDealPurchase(zv::Value, int32_t count) { seen.push_back("AttemptDealPurchase " + std::to_string(count)); }
    void onBotInputAmount(int32_t amount) { seen.push_back("BotInputAmount " + std::to_string(amount)); }
    bool saw(const std::string& line) const;
    /// The die that a bot's numeric roll shows (1 to 6).
    int32_t mathDie = 6;
};

class DealTable : public TableFixture {
protected:
    void SetUp() override;
    /// Boots as TableFixture::start does, then seats the party.
    bool startTable(bool gl);

    Player* human() const { return player(0); }
    Player* bot() const { return player(1); }
    Player* remote() const { return player(2); }
    GameSession* session() const;
    /// The player whose turn it is (the turn engine acts on the active player).
    void activate(Player* p);

    void show(const std::string& kind, Player* p = nullptr, zv::Value target = zv::Value());
    void hide();
    std::string words(const std::string& id) const;
    /// The option buttons a player can press now, among "buyBtn", "sellBtn", "passBtn".
    std::vector<std::string> offered() const;
    std::string iconFrame() const;
    /// A card of a shipped deck ("smalldeal", "bigdeal", "market") by its index.
    static zv::Record deckCard(const std::string& deck, size_t index);
    /// The shipped fast-track space of that id.
    static zv::Record space(int32_t id);
    /// Gives the player a property made from the record (a deck card or one of the test's own).
    Property* give(Player* p, const zv::Record& card);
    /// Moves the player to the fast track without the turn engine's entry card.
    void toFastTrack(Player* p, double cash);
    /// Every fast-track investment free again, as at the start of a game.
    void freeInvestments();
    /// A click at the place of the open statement sheet's asset row whose label holds `label`, as
    /// the player picks it; false when the sheet or the row is not there.
    bool clickSheetRow(const std::string& label);

    DealRecorder* deals = nullptr;
};
