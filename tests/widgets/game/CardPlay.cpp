#include "widgets/game/CardPlay.h"

#include <algorithm>

#include "models/BoardTracks.h"
#include "models/DiceThrow.h"
#include "models/Player.h"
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
    ++shows;
    lastKind = kind;
    lastTarget = target;
}

bool PlayRecorder::saw(const std::string& line) const { return count(line) > 0; }

size_t PlayRecorder::count(const std::string& line) const {
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), line));
}

void PlayTable::bind(zv::Binder<PlayTable>& b) {
    b.ZV_METHOD(PlayTable, onCreate)
        .ZV_METHOD(PlayTable, onMoveActivePlayer)
        .ZV_METHOD(PlayTable, arrived)
        .ZV_METHOD(PlayTable, onDoBoardAction)
        .ZV_METHOD(PlayTable, onMovePlayerPieceToFastTrack)
        .ZV_METHOD(PlayTable, onRollDie3D)
        .ZV_METHOD(PlayTable, onMathRollDie)
        .ZV_METHOD(PlayTable, onRequestNextPlayer);
}

void PlayTable::onCreate() {
    // The game's own views answer where they exist.
    for (const zv::ClassInfo* c : zv::ClassRegistry::all())
        if (c->name() == "BoardWidget") board = false;
}

void PlayTable::onMoveActivePlayer(Player*) {
    if (board) action()->delayMS(BoardTracks::kArrivalMS, "arrived");
}

void PlayTable::arrived() { shout(ZV_MSG("ActivePlayerMoved")); }

void PlayTable::onDoBoardAction(Player* p) {
    if (board && p) BoardTracks::game().showCardUnder(*p);
}

void PlayTable::onMovePlayerPieceToFastTrack(Player* p) {
    if (board && p) p->setBoardPosition(BoardTracks::kFastTrackEntry);
}

void PlayTable::onRollDie3D(int32_t count) {
    if (!dice) return;
    std::vector<int32_t> given;
    for (int32_t d = 0; d < count && !faces.empty(); ++d) {
        given.push_back(faces.front());
        faces.pop_front();
    }
    DiceThrow::of(count, given).report();
}

void PlayTable::onMathRollDie(int32_t count) { onRollDie3D(count); }

void PlayTable::onRequestNextPlayer() { shout(ZV_MSG("NextPlayer")); }
