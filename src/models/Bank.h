#pragma once
// The bank and the deals: loans in whole thousands at 10 percent a month, repayments and payoffs,
// purchases and sales of the cards' assets, share events, and the tests the card dialog asks.
#include <cstdint>
#include <string>

#include "models/SessionPart.h"

class Bank : public SessionPart {
    ZV_CLASS(Bank, SessionPart)
public:
    void onAttemptBorrow(int32_t amount);
    /// Offers the loan card for the shortfall, raised to the next whole 1,000. Who is offered: on
    /// the rat race, anyone whose payment (a doodad, a downsizing, a must-apply fee) falls short,
    /// and a human whose purchase does; a bot declines it and pays from the cash its decision
    /// raised (a bot's purchase that falls short just ends), so bots never borrow.
    void onOfferLoan(double shortfall);
    void onPayBack(int32_t amount);
    void onPayOff(const std::string& kind);
    bool onPlayerCanPayoffDebt();
    void onPayDoodadWithCredit(int32_t amount);
    bool onAttemptPayoff(const std::string& kind, int32_t amount);

    /// A purchase (count above 0) or a sale of shares (count below 0) of the card's asset.
    void onAttemptDealPurchase(zv::Record card, int32_t count);
    /// Splits or wipes out the active player's lots of the card's share.
    void onSpecialStockEvent(zv::Record card);
    /// Whether the player (the active one when absent) owns real estate the market key applies to.
    bool onPlayerCanUseMarketOpportunity(const std::string& key, zv::Value player);

    /// Whether a loan of that amount fits the figures: the loan and its payment within their
    /// unsigned 32-bit range and, when it is paid out, the cash within the signed 32-bit range that
    /// amounts travel in. A loan that does not fit is refused, never wrapped.
    static bool canBorrow(const Player& p, double amount, bool toCash = true);

private:
    /// Cash and loan both grow; false (and a log line) when the loan does not fit (`canBorrow`).
    bool borrow(Player* p, double amount, bool toCash);
};
