#pragma once
// A scripted card dialog: answers every card the game model shows with the messages the real
// dialog sends, choosing from seeded numbers of its own within simple rules. Shared by the
// scripted games of the tests and by the benchmarks; needs nothing but the game model and the bus.
#include <cstdint>
#include <functional>
#include <string>

#include "zelvane/core/Value.h"

class GameSession;
class Player;

class CardScript {
public:
    /// Chances of the choices the rules leave open, from 0 to 1.
    double buyDeal = 0.8;    // a deal the cash covers
    double loanDeal = 0.3;   // a deal on a bank loan
    double donate = 0.5;     // charity, when the cash covers it
    double repayLoan = 0.5;  // repay the bank loan on the end card when the cash covers it
    /// Answer after the shout returns, through the main loop (keeps a zero-wait game from nesting).
    bool defer = false;
    uint64_t seed = 1;

    std::string ending;  // "dreamwin", "passivewin" or "gameover" once the game ended
    int32_t turns = 0;   // starts of turn seen (start card, skipped turn, fast-track entry)
    int32_t cards = 0;

    void show(const std::string& kind, const zv::Value& target);

    static GameSession* session();
    static Player* active();

private:
    std::function<void()> retry;   // the outcome that lacked the cash, sent again after a loan
    std::function<void()> refuse;  // what the dialog shows when the loan is refused
    bool mustPay = false;          // the shortfall is for a card that has to be paid

    double chance();
    void whenShort(bool must, std::function<void()> again, std::function<void()> no);
    void answer(const std::string& kind, const zv::Value& target);
    void deal(Player* p, const std::string& deck, const zv::Record& card);
    void investment(Player* p, int32_t spaceId);
    void market(const zv::Record& card);
    /// The card dialog's bankruptcy steps: sell, pay, last chance, or the end.
    void bankruptcy(Player* p);
};
