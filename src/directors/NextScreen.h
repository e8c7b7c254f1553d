#pragma once
// Turns a flow word and the current screen into the next screen, by one fixed table: each row
// names the current screen, the word, what is announced before the change, the screen changed to
// (through the requester's screen tool: the flow's, the app's screen controller), the party state
// handed to a party set-up screen and what is announced after. A word that fits no row of the
// current screen changes nothing. Screens are named by class, so a screen the build does not hold
// yet is skipped with a log line.
#include <string>
#include <string_view>
#include <vector>

#include "zelvane/zvElement.h"

class NextScreen : public zvElement {
    ZV_CLASS(NextScreen, zvElement)
public:
    struct Row {
        std::string_view current;  // empty: no screen yet
        std::string_view word;
        std::string_view before;  // message announced before the change, or empty
        std::string_view target;
        std::string_view state;   // party state for ConfigureForState, or empty
        std::string_view after;   // message announced after the change, or empty
    };
    /// The whole flow.
    static const std::vector<Row>& table();
    /// The row for a word on the current screen, or null.
    static const Row* rowFor(const zvElement* current, std::string_view word);

    void onRequest(zvObject* flow, const std::string& word);
};
