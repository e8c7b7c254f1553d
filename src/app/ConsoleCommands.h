#pragma once
// The game's commands in the developer console: "test" with the access code unlocks six
// developer commands that change the running game through the bus (never during network play).
// On touch devices a code of finger counts tapped anywhere opens the console and a five-finger
// touch closes it again. Both codes are settings.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class zvTouchable;

class ConsoleCommands : public zvElement {
    ZV_CLASS(ConsoleCommands, zvElement)
public:
    static constexpr const char* kAccessCodeSetting = "consoleAccessCode";
    static constexpr const char* kTapCodeSetting = "consoleTapCode";
    /// What the codes are where the settings do not name them.
    static constexpr const char* kDefaultAccessCode = "2514";
    static constexpr const char* kDefaultTapCode = "2, 5, 1, 4";
    static constexpr size_t kTapCodeLength = 4;
    static constexpr int32_t kCloseFingers = 5;

    /// The developer commands are registered.
    bool cheat = false;
    int32_t touchCount = 0;
    /// This component opened the console and has not closed it since.
    bool openFlag = false;
    /// Finger counts of the last taps, oldest first.
    std::deque<int32_t> codeList;

    void onCreate();
    /// "test": the reply to the access code.
    std::string test(const zv::Record& args);
    void onTouchBegin(zvTouchable* target, const zv::Value& event);
    void onTouchEnd(zvTouchable* target, const zv::Value& event);

    /// A tap code setting ("2, 5, 1, 4") as its finger counts; empty when it is no such code.
    static std::vector<int32_t> readTapCode(const std::string& text);

private:
    void unlock();
    std::vector<int32_t> tapCode_;
};
