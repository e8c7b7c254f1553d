#include "models/LocalHumanPlayer.h"

ZV_REGISTER(LocalHumanPlayer, "models", 0)
void LocalHumanPlayer::bind(zv::Binder<LocalHumanPlayer>& b) {
    b.ZV_METHOD(LocalHumanPlayer, onCreate).ZV_METHOD(LocalHumanPlayer, AssignFirstPlayer);
}
