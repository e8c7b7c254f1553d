#pragma once
// Every text players see, looked up by group and key in the loaded vocabulary (globals "vocab").
#include <string>

class Vocab {
public:
    /// The text under group.key; a missing group or key logs once per call and gives "".
    static std::string copy(const std::string& group, const std::string& key = "copy");
};
