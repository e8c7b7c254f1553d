/*
 * Takes the place of the board and dice in a game without a display. Each listener notes the
 * message it received and then sends the reply the game waits for: an arrival, a card, a payday or
 * a throw. Cards other than paydays go on to onCard if it is set, and throws use the faces queued
 * in dice first.
 */
#include "support/HeadlessTable.h"

#include <vector>

#include "app/Vocab.h"
#include "models/BoardTracks.h"
#include "models/DiceThrow.h"
#include "models/Player.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(HeadlessTable, "tests.support", zv::IListener)
void HeadlessTable::bind(zv::Binder<HeadlessTable>& b) {
    b.method<&HeadlessTable::onMoveActivePlayer>("onMoveActivePlayer")
        .method<&HeadlessTable::arrived>("arrived")
        .method<&HeadlessTable::onDoBoardAction>("onDoBoardAction")
        .method<&HeadlessTable::onShowCard>("onShowCard")
        .method<&HeadlessTable::onRollDie3D>("onRollDie3D")
        .method<&HeadlessTable::onMathRollDie>("onMathRollDie")
        .method<&HeadlessTable::onMovePlayerPieceToFastTrack>("onMovePlayerPieceToFastTrack");
}

void HeadlessTable::populate() {
    const BoardTracks& board = BoardTracks::game();
    shout(ZV_MSG("BoardsPopulated"), board.size(false), board.size(true));
}

void HeadlessTable::onMoveActivePlayer(Player* p) {
    noted("MoveActivePlayer", std::to_string(p ? p->boardPosition() : 0));
    // With zeroWaits the arrival is announced inside this call, so the game's next steps run
    // before it returns.
    if (zeroWaits) arrived();
    else action()->delayMS(BoardTracks::kArrivalMS, "arrived");
}

void HeadlessTable::arrived() { shout(ZV_MSG("ActivePlayerMoved")); }

void HeadlessTable::onDoBoardAction(Player* p) {
    if (!p) return;
    noted("DoBoardAction");
    BoardTracks::game().showCardUnder(*p);
}

void HeadlessTable::onShowCard(const std::string& kind, zv::Value, zv::Value target) {
    // Paydays are settled here and do not reach onCard.
    if (BoardTracks::paydayOf(kind)) {
        noted("ShowPayday", kind);
        BoardTracks::payInsteadOfShowing(kind);
        return;
    }
    noted("ShowCard", kind, target);
    if (onCard) onCard(kind, target);
}

void HeadlessTable::onRollDie3D(int32_t count) {
    noted("RollDie3D", std::to_string(count));
    roll(count);
}

void HeadlessTable::onMathRollDie(int32_t count) {
    noted("MathRollDie", std::to_string(count));
    roll(count);
}

void HeadlessTable::roll(int32_t count) {
    std::vector<int32_t> faces;
    // Takes at most three queued faces. With 5, 3, 6 queued, a throw of two uses 5 and 3 and
    // leaves 6 for the next; a short queue passes on fewer faces than dice.
    for (int32_t d = 0; d < count && d < 3 && !dice.empty(); ++d) {
        faces.push_back(dice.front());
        dice.pop_front();
    }
    const DiceThrow t = DiceThrow::of(count, faces);
    // Noted before the report, so the log has the throw ahead of whatever the report sets off.
    noted("Roll", std::to_string(t.sum()));
    t.report();
}

void HeadlessTable::onMovePlayerPieceToFastTrack(Player* p) {
    if (!p) return;
    noted("MovePlayerPieceToFastTrack");
    p->setBoardPosition(BoardTracks::kFastTrackEntry);
    shout(ZV_MSG("LogAction"),
          p->playerName() + Vocab::copy("escaperace") + zvNumbers::formatNumber(p->passiveIncome()));
}
