/*
 * Registers HumanPlayer in the models package; it binds no methods itself.
 */
#include "models/HumanPlayer.h"

ZV_REGISTER(HumanPlayer, "models", 0)
void HumanPlayer::bind(zv::Binder<HumanPlayer>&) {}
