#include "models/TimerInput.h"

ZV_REGISTER(TimerInput, "models", 0)
void TimerInput::bind(zv::Binder<TimerInput>&) {}
