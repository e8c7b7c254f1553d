#pragma once
// The fixed table of card kinds that the card dialog shows: for each kind the state it enters, the
// card record it shows, when the acting device reports it to watching devices, and the fields it
// leaves as they are. Kinds come from the turn engine, the board, the statement sheet and from
// other devices; a kind that is not in the table selects nothing.
#include <string_view>

struct CardKind {
    /// Where the shown record comes from.
    enum class Record {
        Keep,      // the record shown before
        Key,       // {key: target}
        Space,     // the fast-track space whose id is the target (else the card id)
        Expenses,  // {cost: the player's total expenses}
        Deck,      // the target when given, else a card of the kind's deck
    };
    /// When the acting device sends SpectateCard for it.
    enum class Report {
        None,
        Before,   // (kind), before the state is entered
        After,    // (kind), after the state is entered
        Drawn,    // (kind, index), only after a draw
        Matched,  // (kind, target), only when a fast-track space matched the target
    };

    const char* kind;
    /// The state entered; null where the card decides (small deals, doodads).
    const char* state;
    Record record = Record::Keep;
    Report report = Report::None;
    /// The state is left first and entered again, so a second showing builds the face afresh.
    bool reenter = false;
    bool keepsDisplayedType = false;
    bool keepsLastCard = false;
    /// Title, description and sound set right after the state is entered (vocabulary group.key).
    const char* titleGroup = nullptr;
    const char* titleKey = nullptr;
    const char* descriptionKey = nullptr;
    const char* sound = nullptr;
};

class CardKinds {
public:
    /// The row of a kind, or null for a kind the dialog does not show. "deal" has two rows: the
    /// fast track's investment and the rat race's choice of deck.
    static const CardKind* find(std::string_view kind, bool fastTrack = false);
    /// The deck kinds ("market", "smalldeal", "bigdeal", "doodad").
    static bool isDeck(std::string_view kind);
    /// The two doodads that can be bought on credit, by the titles the game data gives them.
    static bool isSpecialDoodad(std::string_view title);
};
