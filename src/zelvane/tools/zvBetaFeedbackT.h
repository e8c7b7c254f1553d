#pragma once
// Beta feedback hooks kept for callers; they do nothing in this build.
#include "zelvane/zvTool.h"

class zvBetaFeedbackT : public zvTool {
    ZV_CLASS(zvBetaFeedbackT, zvTool)
public:
    void takeOff(const std::string& = "") {}
    void feedback(const std::string& = "") {}
    void checkpoint(const std::string&) {}
};
