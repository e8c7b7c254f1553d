/*
 * Keeps a fixed table of card states and finds the face registered for each. Group objects enter
 * and leave a shared list as they are constructed and destroyed, and each change raises a counter.
 * Lookups by name search that list directly, while lookups by place go through a cache that is
 * refilled once the counter has moved. Two checks walk the same data to report faulty rows and
 * states without a face.
 */
#include "widgets/game/cards/CardFaces.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "widgets/game/cards/NameIndex.h"

namespace {
using Presses = CardFaces::Presses;

const CardFaces::State kStates[] = {
    // deals, stocks and investments
    {"dealCard", Presses::Own},
    {"propertyCard", Presses::Own},
    {"smallDealCard", Presses::Default},
    {"stockCard", Presses::Own},
    {"specialStockCard", Presses::Default},
    {"stockBuyCard", Presses::Own},
    {"stockSellCard", Presses::Own},
    {"investmentCard", Presses::Own},
    {"investmentRollCard", Presses::Own},
    {"dreamCard", Presses::Own},
    // market
    {"marketCard", Presses::Default},
    {"marketMustCard", Presses::Own},
    {"marketSellCard", Presses::Own},
    // payday and life events
    {"loseCashCard", Presses::Default},
    {"charityCard", Presses::Default},
    {"babyCard", Presses::Default},
    {"downsizeCard", Presses::Default},
    {"doodadCard", Presses::Default},
    {"specialDoodadCard", Presses::Default},
    // loans, repayment and bankruptcy
    {"loanCard", Presses::Own},
    {"borrowCard", Presses::Own},
    {"payoffLoanCard", Presses::Own},
    {"bankruptCard", Presses::Default},
    {"bankruptPayCard", Presses::Own},
    {"bankruptSellCard", Presses::Own},
    {"bankruptHalveCard", Presses::Own},
    {"bankruptLoseCard", Presses::Own},
    {"bankruptCompleteCard", Presses::Own},
    {"everyoneBankruptCard", Presses::Own},
    // turn, fast track and game end
    {"startGameCard", Presses::Own},
    {"startTurnCard", Presses::Own},
    {"skipTurnCard", Presses::Default},
    {"enterFastTrackCard", Presses::Default},
    {"endCard", Presses::Own},
    {"quitCard", Presses::Own},  // yes leaves the game, no goes back: neither is a card outcome
    {"winDreamCard", Presses::Own},
    {"winPassiveCard", Presses::Own},
};

// The name index and the face cache are sized by kStateCount, so a state added to the table
// without raising the count stops the build here.
static_assert(std::size(kStates) == CardFaces::kStateCount);

// A function-local static, because groups in other source files register during static
// initialization, whose order across files is not fixed. The first registration creates the list,
// so it also outlives the static groups that remove themselves from it.
std::vector<const CardFaces::Group*>& groups() {
    static std::vector<const CardFaces::Group*> g;
    return g;
}
/// Counts the registrations and departures of groups.
uint64_t& generation() {
    static uint64_t n = 0;
    return n;
}
}  // namespace

// Only the span is kept, so the row table must outlive the group.
CardFaces::Group::Group(const char* name, std::span<const Row> rows) : name_(name), rows_(rows) {
    groups().push_back(this);
    ++generation();
}

CardFaces::Group::~Group() {
    auto& g = groups();
    // The others keep their order, so a face that this group covered is found again.
    g.erase(std::remove(g.begin(), g.end(), this), g.end());
    ++generation();
}

std::span<const CardFaces::State> CardFaces::states() { return kStates; }

const CardFaces::State* CardFaces::state(std::string_view name) {
    static const NameIndex<kStateCount> index([](size_t i) { return std::string_view(kStates[i].name); });
    const size_t i = index.find(name);
    return i < kStateCount ? &kStates[i] : nullptr;
}

// The result points into the group's own table. Within one group the first matching row wins.
const CardFace* CardFaces::face(std::string_view state) {
    // The group registered last wins, so a test can stand in for a face while it runs.
    const auto& g = groups();
    for (auto it = g.rbegin(); it != g.rend(); ++it)
        for (const Row& r : (*it)->rows())
            if (state == r.state) return &r.face;
    return nullptr;
}

const CardFace* CardFaces::faceAt(size_t i) {
    // The counter starts at 0, so this largest value makes the first call fill the cache.
    static uint64_t seen = ~uint64_t{0};
    static std::array<const CardFace*, kStateCount> faces{};
    // A test group raising the counter from 5 to 6 causes one refill, and its departure at 7
    // another, so no pointer to its rows is handed out afterwards.
    if (seen != generation()) {
        for (size_t k = 0; k < kStateCount; ++k) faces[k] = face(kStates[k].name);
        seen = generation();
    }
    return i < kStateCount ? faces[i] : nullptr;
}

std::vector<std::string> CardFaces::problems() {
    std::vector<std::string> out;
    std::vector<std::string_view> seen;
    for (const Group* g : groups()) {
        for (const Row& r : g->rows()) {
            const std::string where = std::string(g->name()) + ": " + r.state;
            // Null for an unknown name, which therefore skips the press check but still gets the
            // entry and duplicate checks.
            const State* s = state(r.state);
            if (!s) out.push_back(where + " is no card state");
            else if (s->presses == Presses::Default && r.face.press) out.push_back(where + " sends CardClick for every press and takes no press branch");
            if (!r.face.enter) out.push_back(where + " has no entry");
            // The names span all groups; a state registered three times is reported twice.
            if (std::find(seen.begin(), seen.end(), std::string_view(r.state)) != seen.end())
                out.push_back(where + " is registered twice");
            seen.push_back(r.state);
        }
    }
    return out;
}

std::vector<std::string> CardFaces::missing() {
    std::vector<std::string> out;
    for (const State& s : kStates)
        if (!face(s.name)) out.push_back(s.name);
    return out;
}
