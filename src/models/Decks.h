#pragma once
// The four deck stacks of a game: each a shuffled pile of indices into its deck's cards, dealt
// from the top and shuffled again when a draw finds it empty.
#include <string>

#include "models/SessionPart.h"

class Decks : public SessionPart {
    ZV_CLASS(Decks, SessionPart)
public:
    zv::List doodadDeck, marketDeck, smalldealDeck, bigdealDeck;

    /// A pile of every index of the cards, shuffled in seven passes of swaps with random places.
    zv::List buildDeck(zv::List cards);
    /// {card, id}: the next card of the kind's pile (index -1), or the card at that index, which
    /// leaves the pile as it is. Nothing (and a log line) for an unknown kind or index.
    zv::Value onGetCard(const std::string& kind, zv::Value index);

    /// The card list of a deck kind, or none (and a log line) for a kind that is no deck.
    static zv::List deckCards(const std::string& kind);
    /// Reads a card index (a whole number, or its text) and checks it against the deck.
    static bool checkCardIndex(const std::string& kind, const zv::Value& index, int32_t& out);

private:
    zv::List* stack(const std::string& kind);
};
