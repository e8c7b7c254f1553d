#pragma once
// The card dialog's states and the faces drawn on them. The 37 states are fixed here, each with
// whether its presses have a branch of their own ("own") or all send CardClick ("default"). A face
// is what one state does: its entry (draws the face), its exit, and for an "own" state its press
// branch. Faces live in the source files of their group (cards/TurnCards.cpp, ...) and register
// themselves through one table of rows there; the dialog binds every state's hooks at start-up and
// looks the face up when a hook runs. A state whose face is not registered yet shows the frame with
// the card's title and logs that its face is missing.
//
// Adding a face, in the group's own file (see cards/TurnCards.cpp, the end-of-turn card):
//   1. write the entry (and, where the state needs them, exit and press) as functions of CardWidget&;
//   2. add one row {"stateName", {&enter, &exit, &press}} to the group's `kRows` table
//      (a file of a new group also declares `const CardFaces::Group kGroup("name", kRows);`).
// Nothing else changes: no edit of the dialog, its header or this table.
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CardWidget;

struct CardFace {
    /// Draws the face when the state is entered.
    void (*enter)(CardWidget&) = nullptr;
    /// Undoes what only this face attaches (stepper, amounts, bank or arrow buttons).
    void (*exit)(CardWidget&) = nullptr;
    /// The press branch of an "own" state: it gets every accepted press (the click sound has
    /// played) and does nothing for a name it does not handle. Null for a "default" state.
    void (*press)(CardWidget&, const std::string& button) = nullptr;
};

class CardFaces {
public:
    enum class Presses { Own, Default };
    struct State {
        const char* name;
        Presses presses;
    };
    struct Row {
        const char* state;
        CardFace face;
    };

    /// A group's rows, registered for the run while the object exists (groups are namespace-scope
    /// constants of their file).
    class Group {
    public:
        Group(const char* name, std::span<const Row> rows);
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        const char* name() const { return name_; }
        std::span<const Row> rows() const { return rows_; }

    private:
        const char* name_;
        std::span<const Row> rows_;
    };

    static constexpr size_t kStateCount = 37;
    /// The 37 states, in the order of the dialog's state table.
    static std::span<const State> states();
    static const State* state(std::string_view name);
    /// The face registered for a state, or null. Where two groups register the same state the one
    /// registered first stays (the other is reported by `problems`).
    static const CardFace* face(std::string_view state);
    /// The same for the state at that place in `states()` (kept at hand between registrations).
    static const CardFace* faceAt(size_t state);
    /// What is wrong with the registered faces: a state registered twice, a state that is no card
    /// state, a press branch on a "default" state or an entry missing. Empty when all is well.
    static std::vector<std::string> problems();
    /// The states that have no face yet.
    static std::vector<std::string> missing();
};
