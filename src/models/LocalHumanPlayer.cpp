/*
 * Registers the class and binds two of its methods by name.
 */
#include "models/LocalHumanPlayer.h"

ZV_REGISTER(LocalHumanPlayer, "models", 0)
void LocalHumanPlayer::bind(zv::Binder<LocalHumanPlayer>& b) {
    b.method<&LocalHumanPlayer::onCreate>("onCreate").method<&LocalHumanPlayer::AssignFirstPlayer>("AssignFirstPlayer");
}
