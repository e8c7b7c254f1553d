/*
 * Hooks a test table up to the message framework: the class is registered as an IListener, and
 * bind lists the handlers for piece moves, dice rolls, cards and turn changes that messages can
 * reach.
 */
#include "widgets/game/DialogGame.h"

ZV_REGISTER(DialogGameTable, "tests.widgets.game", zv::IListener)

void DialogGameTable::bind(zv::Binder<DialogGameTable>& b) {
    b.ZV_METHOD(DialogGameTable, onMoveActivePlayer)
        .ZV_METHOD(DialogGameTable, onDoBoardAction)
        .ZV_METHOD(DialogGameTable, onMathRollDie)
        .ZV_METHOD(DialogGameTable, onRollDie3D)
        .ZV_METHOD(DialogGameTable, onRollMathChance)
        .ZV_METHOD(DialogGameTable, onRollDie3DChance)
        .ZV_METHOD(DialogGameTable, onMovePlayerPieceToFastTrack)
        .ZV_METHOD(DialogGameTable, onShowCard)
        .ZV_METHOD(DialogGameTable, onRequestNextPlayer)
        .ZV_METHOD(DialogGameTable, onNextPlayer);
}
