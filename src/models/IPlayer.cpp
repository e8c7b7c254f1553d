#include "models/IPlayer.h"

#include "models/Player.h"

IPlayer* IPlayer::of(zvObject* o) {
    if (!o) return nullptr;
    // Every player kind by its class record first: the statement sheet asks on every refresh, and
    // a cast across the hierarchy costs far more. Anything else is cast.
    if (zv::objectIsA(o, Player::staticClass())) return static_cast<Player*>(o);
    return dynamic_cast<IPlayer*>(o);
}
