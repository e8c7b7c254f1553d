#pragma once
// Analytics hooks kept for callers; the game reports through its own report client instead.
#include "zelvane/zvTool.h"

class zvAnalyticsT : public zvTool {
    ZV_CLASS(zvAnalyticsT, zvTool)
public:
    void start(const std::string&, const std::string& = "", const std::string& = "") {}
    void stop() {}
    void event(const std::string&, const zv::Value& = zv::Value()) {}
    void error(const std::string&, const std::string&) {}
    void timeStart(const std::string&) {}
    void timeStop(const std::string&) {}
};
