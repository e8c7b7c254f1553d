/*
 * Maps the kind name of a card to a constant row that says which state to enter, which record to
 * show and what to report. Lookups go through a name index built on first use, except for "deal",
 * whose two rows lie outside the table and are told apart by the fast-track flag. The rows are
 * static, so callers hold plain pointers and free nothing. The deck and title tests are text
 * comparisons without any state.
 */
#include "widgets/game/CardKinds.h"

#include <array>
#include <iterator>

#include "widgets/game/cards/NameIndex.h"

namespace {
using R = CardKind::Record;
using S = CardKind::Report;

// A field that a row leaves out takes its default from the struct: the row for "skip" keeps the
// old record, reports nothing and does not ask to be entered again. find() returns places in this
// array from its index, so the rows may stand in any order.
const CardKind kKinds[] = {
    {.kind = "loan", .state = "loanCard", .keepsDisplayedType = true, .keepsLastCard = true},
    // The question whether to quit keeps what it was asked over, so "no" can show that again.
    {.kind = "quit", .state = "quitCard", .keepsDisplayedType = true, .keepsLastCard = true},
    {.kind = "endcard", .state = "endCard"},
    {.kind = "payoff", .state = "payoffLoanCard", .record = R::Key, .reenter = true, .keepsLastCard = true},
    {.kind = "borrow", .state = "borrowCard", .record = R::Key, .keepsLastCard = true},
    {.kind = "dreamwin", .state = "winDreamCard"},
    {.kind = "passivewin", .state = "winPassiveCard"},
    {.kind = "startgame", .state = "startGameCard"},
    {.kind = "startturn", .state = "startTurnCard"},
    {.kind = "gameover", .state = "everyoneBankruptCard", .report = S::After},
    {.kind = "skip", .state = "skipTurnCard"},
    {.kind = "fasttrack", .state = "enterFastTrackCard", .report = S::After},
    {.kind = "bankrupt", .state = "bankruptCard", .report = S::Before},
    {.kind = "bankruptpay", .state = "bankruptPayCard", .record = R::Key, .reenter = true},
    {.kind = "bankruptsell", .state = "bankruptSellCard", .record = R::Key, .reenter = true},
    {.kind = "tax",
     .state = "loseCashCard",
     .report = S::Before,
     .titleGroup = "losecashCard",
     .titleKey = "tax",
     .descriptionKey = "copy1",
     .sound = "tax_land"},
    {.kind = "lawsuit",
     .state = "loseCashCard",
     .report = S::Before,
     .titleGroup = "losecashCard",
     .titleKey = "lawsuit",
     .descriptionKey = "copy1",
     .sound = "lawsuit_land"},
    {.kind = "divorce",
     .state = "loseCashCard",
     .report = S::Before,
     .titleGroup = "losecashCard",
     .titleKey = "divorce",
     .descriptionKey = "copy2",
     .sound = "divorce_land"},
    {.kind = "dream", .state = "dreamCard", .record = R::Space, .report = S::Matched},
    {.kind = "charity", .state = "charityCard", .report = S::Before},
    {.kind = "baby", .state = "babyCard", .report = S::Before},
    {.kind = "downsize", .state = "downsizeCard", .record = R::Expenses, .report = S::Before},
    {.kind = "market", .state = "marketCard", .record = R::Deck, .report = S::Drawn},
    {.kind = "smalldeal", .state = nullptr, .record = R::Deck, .report = S::Drawn},
    {.kind = "bigdeal", .state = "propertyCard", .record = R::Deck, .report = S::Drawn},
    {.kind = "doodad", .state = nullptr, .record = R::Deck, .report = S::Drawn},
    {.kind = "marketSellCard", .state = "marketSellCard"},
    {.kind = "stockBuyCard", .state = "stockBuyCard"},
    {.kind = "stockSellCard", .state = "stockSellCard"},
    {.kind = "investmentRollCard", .state = "investmentRollCard"},
    {.kind = "bankruptCompleteCard", .state = "bankruptCompleteCard"},
    {.kind = "bankruptLoseCard", .state = "bankruptLoseCard"},
    {.kind = "bankruptHalveCard", .state = "bankruptHalveCard"},
    {.kind = "marketMustCard", .state = "marketMustCard"},
};

// Shown again, an investment is offered afresh: it may have been taken, or the cash changed, since.
const CardKind kInvestment{
    .kind = "deal", .state = "investmentCard", .record = R::Space, .report = S::Matched, .reenter = true};
// Kept out of kKinds because "deal" means something else on each track; this row is for a player
// who is not on the fast track.
const CardKind kDealChoice{.kind = "deal", .state = "dealCard", .report = S::Before};

// Compared byte for byte with the card's title, so a title edited in the game data must be edited
// here too, or the card takes the plain doodad state.
const char* const kSpecialDoodads[] = {"КУПИТЕ ТЕЛЕВИЗОР С БОЛЬШИМ ЭКРАНОМ", "НОВАЯ ЛОДКА"};
}  // namespace

const CardKind* CardKinds::find(std::string_view kind, bool fastTrack) {
    if (kind == "deal") return fastTrack ? &kInvestment : &kDealChoice;
    static const NameIndex<std::size(kKinds)> index([](size_t i) { return std::string_view(kKinds[i].kind); });
    // A kind without a row gives a place past the end of the table, which becomes null below, so
    // callers must test the result.
    const size_t i = index.find(kind);
    return i < std::size(kKinds) ? &kKinds[i] : nullptr;
}

bool CardKinds::isDeck(std::string_view kind) {
    return kind == "market" || kind == "smalldeal" || kind == "bigdeal" || kind == "doodad";
}

bool CardKinds::isSpecialDoodad(std::string_view title) {
    for (const char* t : kSpecialDoodads)
        if (title == t) return true;
    return false;
}
