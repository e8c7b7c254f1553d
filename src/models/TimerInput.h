#pragma once
// The online turn timer: a local human who leaves the device untouched for 45 seconds at the start
// of the turn is shown the turn-timer tab (and then loses the turn). Any click or primary touch on
// the stage restarts the countdown.
#include "zelvane/zvElement.h"

class zvClickable;
class zvTouchable;

class TimerInput : public zvElement {
    ZV_CLASS(TimerInput, zvElement)
public:
    static constexpr double kCountdownMS = 45000;

    bool timerActive = false;
    bool turnStarted = false;

    void onCreate();
    void onClick(zvClickable* node, zv::Value event);
    void onTouchBegin(zvTouchable* node, zv::Value event);

    void onActivateTimer() { timerActive = true; }
    void onDeactivateTimer();
    void onStartSkipTimer() { startTimer(); }
    void onStopSkipTimer() { stopTimer(); }
    void onFirstTurnCardClicked() { turnStarted = true; }

    void startTimer();
    void restartTimer();
    void stopTimer();
    /// Called by name when the countdown ends.
    void showSkipCard();
};
