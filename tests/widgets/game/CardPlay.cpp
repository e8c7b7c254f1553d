/*
 * Two message listeners for card tests: one writes down what the cards send, the other answers as
 * the table. A move becomes a delayed call that shouts ActivePlayerMoved, and a throw takes its
 * faces from the front of a queue and reports them through DiceThrow. The table asks at each
 * message whether the real view or connector is alive, so one created midway takes over from the
 * next message on.
 */
#include "widgets/game/CardPlay.h"

#include <algorithm>

#include "models/BoardTracks.h"
#include "models/DiceThrow.h"
#include "models/Player.h"
#include "network/GameServerConnector.h"
#include "views/DiceScene.h"
#include "widgets/game/BoardWidget.h"
#include "zelvane/core/ClassInfo.h"
#include "zelvane/tools/zvActionT.h"

ZV_REGISTER(PlayRecorder, "tests.widgets.game", zv::IListener)
ZV_REGISTER(PlayTable, "tests.widgets.game", zv::IListener)

void PlayRecorder::bind(zv::Binder<PlayRecorder>& b) {
    b.ZV_METHOD(PlayRecorder, onRollDie3D)
        .ZV_METHOD(PlayRecorder, onMathRollDie)
        .ZV_METHOD(PlayRecorder, onFlowAlert)
        .ZV_METHOD(PlayRecorder, onFirstTurnCardClicked)
        .ZV_METHOD(PlayRecorder, onSheetReset)
        .ZV_METHOD(PlayRecorder, onHideSheet)
        .ZV_METHOD(PlayRecorder, onShowPlayerDream)
        .ZV_METHOD(PlayRecorder, onNextPlayerDream)
        .ZV_METHOD(PlayRecorder, onPrevPlayerDream)
        .ZV_METHOD(PlayRecorder, onWinner)
        .ZV_METHOD(PlayRecorder, onRefreshHeader)
        .ZV_METHOD(PlayRecorder, onShowPayday)
        .ZV_METHOD(PlayRecorder, onShowCard);
}

void PlayRecorder::onShowCard(const std::string& kind, zv::Value, zv::Value target) {
    // clear() leaves this count and the last kind and target as they are, so a test compares shows
    // with an earlier value.
    ++shows;
    lastKind = kind;
    lastTarget = target;
}

bool PlayRecorder::saw(const std::string& line) const { return count(line) > 0; }

size_t PlayRecorder::count(const std::string& line) const {
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), line));
}

void PlayTable::bind(zv::Binder<PlayTable>& b) {
    b.ZV_METHOD(PlayTable, onMoveActivePlayer)
        .ZV_METHOD(PlayTable, arrived)
        .ZV_METHOD(PlayTable, onDoBoardAction)
        .ZV_METHOD(PlayTable, onMovePlayerPieceToFastTrack)
        .ZV_METHOD(PlayTable, onRollDie3D)
        .ZV_METHOD(PlayTable, onMathRollDie)
        .ZV_METHOD(PlayTable, onRequestNextPlayer);
}

namespace {
/// An object of the class lives: the game's own view or connector answers, not the table.
template <class T>
bool alive() {
    return T::staticClass().alive > 0;
}
}  // namespace

void PlayTable::onMoveActivePlayer(Player*) {
    // The delay calls arrived by its name, so bind has to list it too.
    if (board && !alive<BoardWidget>()) action()->delayMS(BoardTracks::kArrivalMS, "arrived");
}

void PlayTable::arrived() { shout(ZV_MSG("ActivePlayerMoved")); }

void PlayTable::onDoBoardAction(Player* p) {
    if (board && p && !alive<BoardWidget>()) BoardTracks::game().showCardUnder(*p);
}

void PlayTable::onMovePlayerPieceToFastTrack(Player* p) {
    if (board && p && !alive<BoardWidget>()) p->setBoardPosition(BoardTracks::kFastTrackEntry);
}

void PlayTable::onRollDie3D(int32_t count) {
    if (dice && !alive<DiceScene>()) throwDice(count);
}

void PlayTable::onMathRollDie(int32_t count) {
    // Unlike the 3D roll, this one is answered even while a dice scene is alive.
    if (dice) throwDice(count);
}

void PlayTable::throwDice(int32_t count) {
    std::vector<int32_t> given;
    // With faces 4, 2, 6 and a count of 2, the throw gets 4 and 2 and leaves 6 for the next.
    for (int32_t d = 0; d < count && !faces.empty(); ++d) {
        given.push_back(faces.front());
        faces.pop_front();
    }
    DiceThrow::of(count, given).report();
}

void PlayTable::onRequestNextPlayer() {
    if (!alive<GameServerConnector>()) shout(ZV_MSG("NextPlayer"));
}
