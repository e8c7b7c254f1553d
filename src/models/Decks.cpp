/*
 * Deals cards from four piles that hold indices, not the cards themselves. onGetCard either looks
 * up a given index, checked by checkCardIndex, or draws from the pile that stack returns, which
 * buildDeck fills when it is empty. Both ways read the cards from the globals through deckCards at
 * the time of the call, so a pile can be older than its deck and a drawn index is checked again.
 */
#include "models/Decks.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "zelvane/core/zvGlobals.h"
#include "zelvane/zv.h"

ZV_REGISTER(Decks, "models", 0)
void Decks::bind(zv::Binder<Decks>& b) {
    b.method<&Decks::buildDeck>("buildDeck").method<&Decks::onGetCard>("onGetCard", -1);
}

namespace {
constexpr const char* kDeckKinds[] = {"doodad", "market", "smalldeal", "bigdeal"};
}  // namespace

zv::List Decks::deckCards(const std::string& kind) {
    bool known = false;
    for (const char* k : kDeckKinds) known = known || kind == k;
    if (!known) {
        zv::log("[GameSession] unknown deck kind:", kind);
        return zv::List(nullptr);
    }
    zv::List cards = zv::Globals::get(kind + "Deck")["cards"].asList();
    if (!cards) zv::log("[GameSession] deck not loaded:", kind);
    return cards;
}

bool Decks::checkCardIndex(const std::string& kind, const zv::Value& index, int32_t& out) {
    const zv::List cards = deckCards(kind);
    if (!cards) return false;
    // NaN stands for unreadable input and fails the range test below, so each kind of bad index
    // ends in the same refusal.
    double i = std::numeric_limits<double>::quiet_NaN();
    if (index.isNumber()) {
        i = index.toNumber();
    } else if (index.isText()) {
        const std::string& t = index.text();
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        // The whole text must be a number: "12" is accepted, "12a" stops early and is refused.
        if (ec == std::errc() && end == t.data() + t.size()) i = static_cast<double>(n);
    }
    // The range is tested before the cast to int32; the trunc test turns away fractions such as
    // 2.5.
    if (!(i >= 0 && i < static_cast<double>(cards.size())) || std::trunc(i) != i) {
        zv::log("[GameSession] card index out of range:", kind, index);
        return false;
    }
    out = static_cast<int32_t>(i);
    return true;
}

zv::List* Decks::stack(const std::string& kind) {
    if (kind == "doodad") return &doodadDeck;
    if (kind == "market") return &marketDeck;
    if (kind == "smalldeal") return &smalldealDeck;
    if (kind == "bigdeal") return &bigdealDeck;
    return nullptr;
}

zv::List Decks::buildDeck(zv::List cards) {
    const int32_t n = cards ? static_cast<int32_t>(cards.size()) : 0;
    zv::List deck;
    for (int32_t i = 0; i < n; ++i) deck.push(zv::Value(i));
    auto& items = deck.items();
    for (int pass = 0; pass < 7; ++pass) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = irand(0, n - 1);
            // The pile changes only by swaps, so each index stays in it exactly once.
            std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
        }
    }
    return deck;
}

zv::Value Decks::onGetCard(const std::string& kind, zv::Value index) {
    // No index, the number -1 and the text "-1" all mean a draw.
    const bool draw = index.isNothing() || (index.isNumber() && index.toNumber() == -1) ||
                      (index.isText() && index.text() == "-1");
    if (!draw) {
        int32_t i = 0;
        if (!checkCardIndex(kind, index, i)) return zv::Value();
        return zv::Value(zv::Record{{"card", deckCards(kind)[static_cast<size_t>(i)]}, {"id", zv::Value(i)}});
    }
    const zv::List cards = deckCards(kind);
    if (!cards) return zv::Value();
    // An empty deck has to stop here, since its pile would stay empty and the read of the last
    // item below would have nothing to take.
    if (cards.empty()) {
        log("[GameSession] empty deck:", kind);
        return zv::Value();
    }
    // The pointer is not null here because deckCards has already refused unknown kinds. A new kind
    // must therefore be added to both kDeckKinds and stack.
    zv::List& s = *stack(kind);
    if (!s || s.empty()) s = buildDeck(cards);
    // The top of the pile is the end of the list, so removing it shifts no other item.
    const int32_t i = s[s.size() - 1].toInt();
    s.removeAt(s.size() - 1);
    if (i < 0 || static_cast<size_t>(i) >= cards.size()) {
        // The deck shrank since it was shuffled; start a fresh one.
        s = zv::List();
        // The repeated draw ends because the new pile is built from the deck's present size.
        return onGetCard(kind, zv::Value());
    }
    return zv::Value(zv::Record{{"card", cards[static_cast<size_t>(i)]}, {"id", zv::Value(i)}});
}
