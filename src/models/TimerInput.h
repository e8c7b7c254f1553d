#pragma once
// The online turn timer. Off until a game with more than one human switches it on; its countdown
// comes with online play.
#include "zelvane/zvElement.h"

class TimerInput : public zvElement {
    ZV_CLASS(TimerInput, zvElement)
public:
    bool timerActive = false;
    bool turnStarted = false;
};
