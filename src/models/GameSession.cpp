/*
 * Runs one game as the owner of its parts and answers questions about the active player. onCreate
 * makes the parts, and must have run before the deck and turn calls, which are handed on without a
 * check. The active player is looked up afresh each time from PlayerFactory and activePlayerIndex,
 * so handlers have to cope with there being none. onBeginGame records the kind of game, has the
 * board set up and requests the first turn; onCleanupGame releases this session and puts a new one
 * in its place.
 */
#include "models/GameSession.h"

#include <algorithm>

#include "app/Report.h"
#include "gamedata/Constants.h"
#include "models/Bank.h"
#include "models/Board.h"
#include "models/Decks.h"
#include "models/GameSessionOnline.h"
#include "models/Movement.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/RuleDirectors.h"
#include "models/TimerInput.h"
#include "models/TurnOrder.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"

bool GameSession::isGameHost = false;
bool GameSession::onlineGameSession = false;

void GameSession::resetStatics() {
    isGameHost = false;
    onlineGameSession = false;
}

namespace {
// Only the side effect of the initialiser matters: it registers resetStatics while the program's
// statics are set up. The value itself is never read.
[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook(&GameSession::resetStatics);
}

ZV_REGISTER(GameSession, "models", zv::ISingleton)
void GameSession::bind(zv::Binder<GameSession>& b) {
    b.method<&GameSession::onCreate>("onCreate")
        .method<&GameSession::onPreRelease>("onPreRelease")
        .method<&GameSession::onBeginGame>("onBeginGame")
        .method<&GameSession::onCleanupGame>("onCleanupGame")
        .method<&GameSession::onGetActivePlayer>("onGetActivePlayer")
        .method<&GameSession::onGetController>("onGetController")
        .method<&GameSession::onGetGameType>("onGetGameType")
        .method<&GameSession::onIsPlayerLocal>("onIsPlayerLocal")
        .method<&GameSession::onPlayerFastTrack>("onPlayerFastTrack")
        .method<&GameSession::onGetPlayerColor>("onGetPlayerColor")
        .method<&GameSession::onRefreshStatement>("onRefreshStatement")
        .method<&GameSession::onPlayerClicked>("onPlayerClicked")
        .method<&GameSession::onLogMultiplayerAction>("onLogMultiplayerAction")
        .method<&GameSession::onIsPlayerDream>("onIsPlayerDream")
        .method<&GameSession::onNextPlayerDream>("onNextPlayerDream")
        .method<&GameSession::onPrevPlayerDream>("onPrevPlayerDream")
        .method<&GameSession::onShowPlayerDream>("onShowPlayerDream")
        .method<&GameSession::onIsInvestmentAvailable>("onIsInvestmentAvailable")
        .method<&GameSession::onPurchaseInvestment>("onPurchaseInvestment")
        .method<&GameSession::requestBeginTurn>("requestBeginTurn")
        .method<&GameSession::buildDeck>("buildDeck")
        .method<&GameSession::endTurn>("endTurn")
        .method<&GameSession::moveActivePlayerToFastTrack>("moveActivePlayerToFastTrack");
}

void GameSession::onCreate() {
    // Later handlers use these members directly, so a part that others rely on has to be created
    // here.
    board_ = create<Board>();
    timerInput_ = create<TimerInput>();
    decks_ = create<Decks>();
    movement_ = create<Movement>();
    bank_ = create<Bank>();
    turns_ = create<TurnOrder>();
    online_ = create<GameSessionOnline>();
}

// The host flag is static and would otherwise outlive this session into the next game.
void GameSession::onPreRelease() { isGameHost = false; }

zv::List GameSession::activePlayers() const {
    PlayerFactory* f = PlayerFactory::current();
    // Without a factory this is an empty list, so callers can loop over it without a test.
    return f ? f->players : zv::List();
}

Player* GameSession::activePlayer() const {
    PlayerFactory* f = PlayerFactory::current();
    // The sign is tested before the cast, because -1 as a size_t would become a huge index.
    return f && activePlayerIndex >= 0 ? f->playerAt(static_cast<size_t>(activePlayerIndex)) : nullptr;
}

zv::List GameSession::buildDeck(zv::List cards) { return decks_->buildDeck(cards); }
void GameSession::endTurn() { turns_->endTurn(); }
void GameSession::moveActivePlayerToFastTrack() { turns_->moveActivePlayerToFastTrack(); }

// ---- session and queries

void GameSession::onBeginGame(bool online) {
    // Set before anything is shouted, since onGetGameType and onRefreshStatement answer from this
    // flag.
    onlineGameSession = online;
    // An online game carries the host's identifier, set when the game was announced.
    if (!online) Report::newGameSession();
    // The board is asked for before the turn request, so the first turn does not run ahead of the
    // setup.
    shout(ZV_MSG("SetupBoard"));
    log("Begin Game - Begin Turn");
    requestBeginTurn();
}

void GameSession::requestBeginTurn() {
    // A static local, so the same reference serves each turn request.
    static const RuleDirectors::Ref kBeginTurn{"directors::BeginTurn"};
    requestDirector(kBeginTurn);
}

void GameSession::onCleanupGame() {
    // This device stays itself; its host's election belongs to the game that ends.
    const int32_t localUser = online_->localUserId;
    release();
    // Only the local user id is carried over; everything else starts fresh in the new session.
    if (auto* next = zvApp::create<GameSession>()) next->online()->localUserId = localUser;
}

zv::Value GameSession::onGetActivePlayer() {
    Player* p = activePlayer();
    return p ? zv::Value(p) : zv::Value();
}

bool GameSession::onGetController() { return hasControl(); }
// True means a local game, the opposite of onlineGameSession.
bool GameSession::onGetGameType() { return !onlineGameSession; }

bool GameSession::onIsPlayerLocal() {
    Player* p = activePlayer();
    return p && p->isLocalPlayer();
}

bool GameSession::onPlayerFastTrack() {
    Player* p = activePlayer();
    return p && p->fastTrack();
}

uint32_t GameSession::onGetPlayerColor() {
    for (const zv::Value& v : activePlayers().items()) {
        auto* p = v.as<Player>();
        // Looks for the human on this device. Ids 1 to 6 map to entries 0 to 5 of the colour
        // array, so id 3 takes entry 2; without a match the answer is purple.
        if (p && p->isLocalPlayer() && !p->isAIPlayer() && p->id() >= 1 && p->id() <= 6)
            return Constants::COLORARRAY[static_cast<size_t>(p->id() - 1)];
    }
    return Constants::PURPLE;
}

void GameSession::onRefreshStatement() {
    Player* p = activePlayer();
    // In an online game the sheet is updated only on the device whose own player has the turn; in
    // a local game for whoever is active.
    if (p && (!onlineGameSession || p->isLocalPlayer())) shout(ZV_MSG("UpdateStatementSheet"), p);
}

void GameSession::onPlayerClicked(const std::string& name) {
    for (const zv::Value& v : activePlayers().items()) {
        // The loop does not stop at the first match, so players who share a name are each
        // displayed.
        if (auto* p = v.as<Player>(); p && p->playerName() == name) shout(ZV_MSG("DisplayPlayerData"), p);
    }
}

void GameSession::onLogMultiplayerAction(const std::string& text) {
    if (Player* p = activePlayer()) shout(ZV_MSG("LogAction"), p->playerName() + text);
}

// ---- dreams and investments

int32_t GameSession::onIsPlayerDream(zv::Record space) {
    Player* p = activePlayer();
    Board* b = board_;
    if (!p || !b || !space) return -1;
    const zv::Value idValue = space.get("id");
    // Dreams are compared as text, so a numeric space id is turned into text first.
    const std::string id = idValue.isText() ? idValue.text() : zv::numberToString(idValue.toNumber());
    // The result has three cases: the player's own multiplier on their own dream, 0 when another
    // holder's price was raised, and -1 when nothing changed. The last also covers a dream whose
    // other holders already stand at 9.
    if (p->dream() == id) {
        // The other holders' prices go up here too; the result is not needed, because the active
        // player's own count is what is returned.
        b->AttemptAddToDreamCount(p, id);
        return b->GetPlayerDreamCount(p);
    }
    return b->AttemptAddToDreamCount(p, id) ? 0 : -1;
}

void GameSession::showDream() {
    Player* p = activePlayer();
    if (!p) return;
    shout(ZV_MSG("DreamUpdated"), p, true);
    // A negative dream id, meaning none chosen yet, shows the first dream.
    const zv::Value d = zv::Globals::get("dreams")[static_cast<size_t>(std::max(0, p->dreamId()))];
    shout(ZV_MSG("UpdateDreamCard"), d["icon"], d["title"], d["copy1"]);
}

void GameSession::onNextPlayerDream() {
    Player* p = activePlayer();
    const zv::List dreams = zv::Globals::get("dreams").asList();
    if (!p || !dreams || dreams.empty()) return;
    const int32_t n = static_cast<int32_t>(dreams.size());
    const int32_t cur = p->dreamId();
    // Wraps past the end and mends an id out of range: with 5 dreams, 4 goes to 0, and so do -1
    // and 9.
    p->setDreamId(cur < 0 || cur >= n - 1 ? 0 : cur + 1);
    showDream();
}

void GameSession::onPrevPlayerDream() {
    Player* p = activePlayer();
    const zv::List dreams = zv::Globals::get("dreams").asList();
    if (!p || !dreams || dreams.empty()) return;
    const int32_t n = static_cast<int32_t>(dreams.size());
    const int32_t cur = p->dreamId();
    // The mirror of the step forward: with 5 dreams, 0 goes to 4, and an id outside the list also
    // lands on 4.
    p->setDreamId(cur <= 0 || cur >= n ? n - 1 : cur - 1);
    showDream();
}

void GameSession::onShowPlayerDream() {
    // Sends only the player's update; unlike showDream it leaves the dream card as it is.
    if (Player* p = activePlayer()) shout(ZV_MSG("DreamUpdated"), p, true);
}

bool GameSession::onIsInvestmentAvailable(zv::Record space) {
    Board* b = board_;
    // Without a board or a space record the answer is false, so nothing is offered for sale.
    return b && space && b->IsInvestmentAvailable(space.get("id").toInt());
}

void GameSession::onPurchaseInvestment(zv::Record space) {
    // The space's id doubles as the index into the board's table, which checks its range.
    if (Board* b = board_; b && space) b->PurchaseInvestment(space.get("id").toInt());
}
