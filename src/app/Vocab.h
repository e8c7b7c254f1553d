#pragma once
// Every text players see, looked up by group and key in the loaded vocabulary (globals "vocab"),
// and the two identity values of the launch parameters.
#include <string>

#include "zelvane/zvElement.h"

class Vocab : public zvElement {
    ZV_CLASS(Vocab, zvElement)
public:
    static std::string userID;      // "0123" unless the launch parameters say otherwise
    static std::string gameHandle;  // at most 8 characters; "Player" when none
    /// The text under group.key. A missing group or key is logged once and shows as "[group.key]".
    static std::string copy(const std::string& group, const std::string& key = "copy");
    void onCreate();
    static void resetStatics();
};
