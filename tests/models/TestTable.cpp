/*
 * Plays the game table and the off-line connector for the turn engine without drawing anything.
 * Handlers are reached by name through bind, note what came in as text in seen, and where the
 * engine waits for an answer shout the next message. A roll turns into RollDie, the engine's move
 * comes back as MoveActivePlayer, and ActivePlayerMoved then lets the engine ask for the board
 * action, which ends in a card or a payday. Because answers are shouted from inside handlers, the
 * order of push_back and shout decides the order of the entries that tests compare.
 */
#include "models/TestTable.h"

#include "app/Vocab.h"
#include "models/Player.h"
#include "zelvane/utils/zvNumbers.h"
#include "zelvane/tools/zvActionT.h"

ZV_REGISTER(TestTable, "tests.models", zv::IListener)
void TestTable::bind(zv::Binder<TestTable>& b) {
    // arrived is bound next to the message handlers because onMoveActivePlayer's delayed call
    // looks it up by that string. populate, cards, saw and roll are called directly from C++ and
    // need no entry here.
    b.ZV_METHOD(TestTable, onSetupBoard)
        .ZV_METHOD(TestTable, onMoveActivePlayer)
        .ZV_METHOD(TestTable, arrived)
        .ZV_METHOD(TestTable, onDoBoardAction)
        .ZV_METHOD(TestTable, onShowCard)
        .ZV_METHOD(TestTable, onHideCard)
        .ZV_METHOD(TestTable, onHideSheet)
        .ZV_METHOD(TestTable, onRollDie3D)
        .ZV_METHOD(TestTable, onMathRollDie)
        .ZV_METHOD(TestTable, onLogAction)
        .ZV_METHOD(TestTable, onShowPaydayAmount)
        .ZV_METHOD(TestTable, onPlaySound)
        .ZV_METHOD(TestTable, onUpdateStatementSheet)
        .ZV_METHOD(TestTable, onRefreshHeader)
        .ZV_METHOD(TestTable, onPermanentlyBankruptPlayer)
        .ZV_METHOD(TestTable, onMarkInvestmentPurchased)
        .ZV_METHOD(TestTable, onUpdateDreamCount)
        .ZV_METHOD(TestTable, onUpdateDreamCard)
        .ZV_METHOD(TestTable, onDreamUpdated)
        .ZV_METHOD(TestTable, onShowQueueCardMessage)
        .ZV_METHOD(TestTable, onUpdateDreamPieceText)
        .ZV_METHOD(TestTable, onNextPlayer)
        .ZV_METHOD(TestTable, onMovePlayerPieceToFastTrack)
        .ZV_METHOD(TestTable, onWinner)
        .ZV_METHOD(TestTable, onTurnComplete)
        .ZV_METHOD(TestTable, onAttachPlayer)
        .ZV_METHOD(TestTable, onHideQueueTop)
        .ZV_METHOD(TestTable, onShowQueueTop)
        .ZV_METHOD(TestTable, onStartSkipTimer)
        .ZV_METHOD(TestTable, onStopSkipTimer)
        .ZV_METHOD(TestTable, onHideSkipCard)
        .ZV_METHOD(TestTable, onDeactivateTimer)
        .ZV_METHOD(TestTable, onActivateStatement)
        .ZV_METHOD(TestTable, onDeactivateStatement)
        .ZV_METHOD(TestTable, onFlowAlert)
        .ZV_METHOD(TestTable, onReport);
}

// The engine learns the track lengths from this message, so a party cannot move before it was
// sent. Sending it again gives the session a new board with every investment free, and sizes of 0
// leave it without a board to move on.
void TestTable::populate(int32_t ratRaceSize, int32_t fastTrackSize) {
    shout(ZV_MSG("BoardsPopulated"), ratRaceSize, fastTrackSize);
}

// Reads the cards back out of seen, so clearing seen clears them too. Paydays are recorded as
// "ShowPayday:..." and do not appear here.
std::vector<std::string> TestTable::cards() const {
    std::vector<std::string> out;
    // rfind from position 0 accepts the prefix at the very start only. The prefix has nine
    // characters, so "ShowCard:loan:4000" yields "loan:4000", the kind with its target.
    for (const auto& s : seen)
        if (s.rfind("ShowCard:", 0) == 0) out.push_back(s.substr(9));
    return out;
}

// Compares whole entries: "ShowPayday" does not find "ShowPayday:payday".
bool TestTable::saw(const std::string& entry) const {
    for (const auto& s : seen)
        if (s == entry) return true;
    return false;
}

// The engine has already set the new position when this message comes, so the entry shows where
// the piece is going. With zeroWaits the answer runs inside this call, before the shout that asked
// for the move returns. A null player is recorded as position 0.
void TestTable::onMoveActivePlayer(Player* p) {
    seen.push_back("MoveActivePlayer:" + std::to_string(p ? p->boardPosition() : 0));
    // The piece waits 0.75 s, tweens for 0.5 s and reports 0.5 s after it arrives.
    if (zeroWaits) arrived(p);
    else action()->delayMSWith(1750, "arrived", p);
}

void TestTable::arrived(Player* p) { shout(ZV_MSG("ActivePlayerMoved"), p); }

// A position missing from the map of the player's track falls back to "investment" on the fast
// track and "deal" in the rat race, so rat-race space 9 is a deal and space 5 a payday. A null
// player leaves no entry.
void TestTable::onDoBoardAction(Player* p) {
    if (!p) return;
    seen.push_back("DoBoardAction");
    const auto& track = p->fastTrack() ? fastTrack : ratRace;
    const auto it = track.find(p->boardPosition());
    const std::string kind = it == track.end() ? (p->fastTrack() ? "investment" : "deal") : it->second;
    // On the fast track the space number goes along as the target and shows up in the card's
    // entry. In the rat race it is left out, so onShowCard sees nothing there and records the bare
    // kind.
    if (p->fastTrack()) shout(ZV_MSG("ShowCard"), kind, p, static_cast<int32_t>(p->boardPosition()));
    else shout(ZV_MSG("ShowCard"), kind, p);
}

void TestTable::onShowCard(const std::string& kind, zv::Value, zv::Value target) {
    // Both payday kinds are handed back to the engine as ShowPayday, with true for the fast-track
    // one. Returning here keeps them out of cards() and away from onCard.
    if (kind == "payday" || kind == "moneyfluxday") {
        seen.push_back("ShowPayday:" + kind);
        shout(ZV_MSG("ShowPayday"), kind == "moneyfluxday");
        return;
    }
    seen.push_back("ShowCard:" + kind + (target.isNothing() ? "" : ":" + target.toString()));
    // Called after the entry is stored, since the callback may trigger further cards: a loan card
    // answered with yes must be listed before the end card that follows it.
    if (onCard) onCard(kind, target);
}

// The amount is written as a plain number, so a payday of 1120 for player 1 reads
// "ShowPaydayAmount:1:1120".
void TestTable::onShowPaydayAmount(int32_t id, double amount) {
    seen.push_back("ShowPaydayAmount:" + std::to_string(id) + ":" + zv::numberToString(amount));
}

// The suffix appears for local updates only, as in "UpdateDreamCount:2:2:local".
void TestTable::onUpdateDreamCount(const std::string& dream, int32_t m, bool local) {
    seen.push_back("UpdateDreamCount:" + dream + ":" + std::to_string(m) + (local ? ":local" : ""));
}

void TestTable::onUpdateDreamCard(zv::Value, zv::Value title, zv::Value) {
    seen.push_back("UpdateDreamCard:" + title.toString());
}

void TestTable::onUpdateDreamPieceText(int32_t id, int32_t count) {
    seen.push_back("UpdateDreamPieceText:" + std::to_string(id) + ":" + std::to_string(count));
}

// Sets the position directly, without the MoveActivePlayer and ActivePlayerMoved exchange of a
// normal move.
void TestTable::onMovePlayerPieceToFastTrack(Player* p) {
    if (!p) return;
    seen.push_back("MovePlayerPieceToFastTrack");
    p->setBoardPosition(42);
    shout(ZV_MSG("LogAction"), p->playerName() + Vocab::copy("escaperace") + zvNumbers::formatNumber(p->passiveIncome()));
}

// Throws at most three dice. Scripted values are used up first and the generator fills in the
// rest: with {6} in dice and a count of 2, the first die is 6 and the second is random. Values
// beyond the count stay for the next roll.
void TestTable::roll(int32_t count) {
    // Dice that are not thrown stay 0, so ShowRemoteRoll can pass three faces whatever the count.
    int32_t faces[3] = {0, 0, 0};
    int32_t sum = 0;
    for (int32_t d = 0; d < count && d < 3; ++d) {
        if (dice.empty()) {
            faces[d] = irand(1, 6);
        } else {
            faces[d] = dice.front();
            dice.pop_front();
        }
        sum += faces[d];
    }
    // Recorded before RollDie is shouted, because the engine moves the piece within that shout and
    // its entries must come after the roll.
    seen.push_back("Roll:" + std::to_string(sum));
    shout(ZV_MSG("RollDie"), sum);
    shout(ZV_MSG("RollResult"), sum);
    shout(ZV_MSG("ShowRemoteRoll"), faces[0], faces[1], faces[2]);
}

ZV_REGISTER(TestConnector, "tests.models", zv::IListener)
void TestConnector::bind(zv::Binder<TestConnector>& b) {
    b.ZV_METHOD(TestConnector, onRequestNextPlayer)
        .ZV_METHOD(TestConnector, onPartyCreated)
        .ZV_METHOD(TestConnector, shareCard)
        .ZV_METHOD(TestConnector, onNotifyRoll)
        .ZV_METHOD(TestConnector, onUpdateActivePlayerStats)
        .ZV_METHOD(TestConnector, onBroadcastGameOver)
        .ZV_METHOD(TestConnector, onPlayerExitRatRace);
}

// The next turn is passed on within this call. A test that wants to keep the turn with one player
// has to stop this connector from listening.
void TestConnector::onRequestNextPlayer() {
    seen.push_back("RequestNextPlayer");
    shout(ZV_MSG("NextPlayer"));
}

void TestConnector::onPartyCreated(zv::List players) {
    // An unset list is counted as 0 players.
    seen.push_back("PartyCreated:" + std::to_string(players ? players.size() : 0));
    shout(ZV_MSG("FlowAlert"), "beginLocalGame");
    // False marks the game as a local one, which clears the session's online flag.
    shout(ZV_MSG("BeginGame"), false);
}

void TestConnector::onUpdateActivePlayerStats(int32_t passive, int32_t expenses, int32_t bankrupt, int32_t downsize) {
    seen.push_back("UpdateActivePlayerStats:" + std::to_string(passive) + ":" + std::to_string(expenses) + ":" +
                   std::to_string(bankrupt) + ":" + std::to_string(downsize));
}

void TestConnector::shareCard(const std::string& kind, int32_t index) {
    shout(ZV_MSG("QueueCardHotSeat"), kind, index);
}

// One list for the whole process, created on first use. It is returned by reference, so a caller
// can also empty it; otherwise entries carry over from one test to the next.
std::vector<std::string>& ReportRecorder::lines() {
    static std::vector<std::string> l;
    return l;
}

// A win by passive income reads like "win:P1:passive:50000:48000", with the income before the
// goal.
void ReportRecorder::win(const std::string& name, bool dreamWin, double passive, double goal) {
    lines().push_back("win:" + name + ":" + (dreamWin ? "dream" : "passive") + ":" + zv::numberToString(passive) +
                      ":" + zv::numberToString(goal));
}

std::shared_ptr<zvp::Stage> coveredStage() {
    auto s = std::make_shared<zvp::Stage>();
    auto screen = std::make_shared<zvp::Shape>();
    screen->beginFill(0, 0);
    // The size is taken from the stage once, at this call.
    screen->drawRect(0, 0, static_cast<float>(s->stageWidth()), static_cast<float>(s->stageHeight()));
    s->addChild(screen);
    return s;
}
