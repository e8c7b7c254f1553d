/*
 * Registers Constants under gamedata; its bind adds nothing to the binder.
 */
#include "gamedata/Constants.h"

ZV_REGISTER(Constants, "gamedata", 0)
void Constants::bind(zv::Binder<Constants>&) {}
