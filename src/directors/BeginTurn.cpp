/*
 * Opens the active player's turn for a GameSession. Where this device decides for the player, the
 * conditions are tested in a fixed order: fast-track entry, downsizing, bankruptcy, first turn,
 * queued card, ordinary turn; the first that holds settles what is shown. Listeners act inside
 * shout, so a card can be answered, and the turn passed on, before ShowCard returns. State is
 * therefore changed before a card is shown, and the active player is read again afterwards.
 */
#include "directors/BeginTurn.h"

#include "app/Vocab.h"
#include "models/Bank.h"
#include "models/GameSession.h"
#include "models/IFinancialAsset.h"
#include "models/Player.h"
#include "models/TurnOrder.h"

ZV_REGISTER(BeginTurn, "directors", zv::IDirector)
void BeginTurn::bind(zv::Binder<BeginTurn>& b) { b.method<&BeginTurn::onRequest>("onRequest"); }

namespace {
std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }

// Removes marks left on the statement by earlier cards; a null list and entries that are not
// financial assets are skipped.
void clearHighlights(Player* p) {
    p->setCreditCardHighlight(false);
    p->setBoatHighlight(false);
    p->setLoanHighlight(false);
    for (const zv::List& l : {p->stocks(), p->realestate()}) {
        if (!l) continue;
        for (const zv::Value& v : l.items())
            if (IFinancialAsset* a = IFinancialAsset::of(v)) a->setHighlight(false);
    }
}

/// Drops the entries at the front of the queue that do not apply to the player now.
void filterQueue(GameSession* session, Player* p) {
    // This handle works on the player's own list, so removals here shorten the queue that
    // onRequest tests next.
    zv::List queue = p->cardQueue();
    while (!queue.empty()) {
        const std::string entry = textOf(queue[0]);
        // "market_12" splits into kind "market" and index "12"; an entry without an underscore is
        // all kind, with an empty index.
        const size_t cut = entry.find('_');
        const std::string kind = entry.substr(0, cut);
        const std::string index = cut == std::string::npos ? std::string() : entry.substr(cut + 1);
        if (kind != "market" && kind != "smalldeal") {
            zv::log("got a queue card that we should not have", kind, index);
            queue.removeAt(0);
            continue;
        }
        const zv::Values replies = zvObject::shout(ZV_MSG("GetCard"), kind, index);
        const zv::Record card = replies.empty() ? zv::Record(nullptr) : replies[0]["card"].asRecord();
        if (!card) {
            zv::log("[BeginTurn] dropped a queued card that is not in its deck:", entry);
            queue.removeAt(0);
            continue;
        }
        const std::string key = textOf(card.get("key"));
        bool applies = false;
        // The bank judges market cards. A stock card stays if the player holds shares under its
        // key, or if its type is "anystock", which needs no holding.
        if (kind == "market") applies = session->bank()->onPlayerCanUseMarketOpportunity(key, zv::Value(p));
        else applies = p->StockAmount(key) != 0 || textOf(card.get("type")) == "anystock";
        // Stops at the first usable card; those behind it stay unchecked until a later turn brings
        // them to the front.
        if (applies) return;
        // Pushed before the removal, because afterwards queue[0] would be the next entry. Only
        // real cards that do not apply are kept here, not the malformed or unknown ones dropped
        // above.
        p->lastCardQueue().push(queue[0]);
        queue.removeAt(0);
        zv::log(kind == "market" ? "market card removed for not being applicable"
                                 : "stock card removed for not being applicable");
    }
}
}  // namespace

void BeginTurn::onRequest(zvObject* requester) {
    auto* session = dynamic_cast<GameSession*>(requester);
    Player* p = session ? session->activePlayer() : nullptr;
    if (!p) {
        log("[BeginTurn] no active player");
        return;
    }
    log("Begin Turn has been called");
    p->setIsTakingTurn(true);
    shout(ZV_MSG("AttachPlayer"), p);
    shout(ZV_MSG("HideQueueTop"));
    shout(ZV_MSG("StopSkipTimer"));

    // A bot is played only where this session has control; elsewhere the turn just refreshes the
    // board and header below.
    const bool decides = p->isLocalPlayer() || (p->isAIPlayer() && GameSession::hasControl());
    if (decides) {
        if (p->isLocalPlayer() && GameSession::onlineGameSession) shout(ZV_MSG("StartSkipTimer"));
        clearHighlights(p);

        // Income must exceed expenses: 3000 against 3000 stays in the rat race, 3001 leaves it.
        if (!p->fastTrack() && p->passiveIncome() > p->totalExpenses()) {
            session->turns()->moveActivePlayerToFastTrack();
            if (GameSession::onlineGameSession) {
                shout(ZV_MSG("UpdateActivePlayerStats"), p->passiveIncome(), p->totalExpenses(), 0, 0);
                shout(ZV_MSG("PlayerExitRatRace"));
            }
            shout(ZV_MSG("RefreshHeader"));
            shout(ZV_MSG("ShowCard"), "fasttrack", p);
            return;
        }

        const std::string name = p->playerName();
        if (p->downsizeCount() > 0) {
            // A skipped turn also forfeits the waiting shared cards.
            p->cardQueue().clear();
            shout(ZV_MSG("LogAction"), name + Vocab::copy("skipturndownsize", "copy1"));
            shout(ZV_MSG("ShowCard"), "skip", p);
        } else if (p->bankruptCount() <= -1) {
            p->cardQueue().clear();
            shout(ZV_MSG("EndTurn"));
        } else if (p->bankruptCount() > 0) {
            p->cardQueue().clear();
            shout(ZV_MSG("LogAction"), name + Vocab::copy("skipturnbankrupt"));
            shout(ZV_MSG("ShowCard"), "skip", p);
        } else {
            // Lowered first and raised again only for a queued card, since MakeBotDecision reads
            // it to limit what may be bought from a shared card.
            p->setInQueue(false);
            if (p->fastTrack()) p->cardQueue().clear();
            filterQueue(session, p);
            if (p->isFirstTurn()) {
                log(name, "is picking a dream");
                shout(ZV_MSG("DreamUpdated"), p, true);
                // Cleared before the card shows: its answer starts the turn again at once.
                p->setIsFirstTurn(false);
                shout(ZV_MSG("ShowCard"), "startgame", p);
            } else if (!p->cardQueue().empty()) {
                p->setInQueue(true);
                // The entry is held and taken off the queue before it shows, so a turn restarted
                // by the answer cannot meet it again.
                const zv::Value entry = p->cardQueue()[0];
                p->cardQueue().removeAt(0);
                shout(ZV_MSG("ShowCard"), "cardQueue", p, entry);
                shout(ZV_MSG("ShowQueueTop"));
            } else {
                log(name, "is taking turn");
                shout(ZV_MSG("LogAction"), name + Vocab::copy("turn"));
                shout(ZV_MSG("ShowCard"), "startturn", p);
            }
            // The card may have run the rest of the turn; the sound belongs to this player's start.
            if (p->isLocalPlayer() && !p->isAIPlayer()) shout(ZV_MSG("PlaySound"), "next_player");
        }
        // By now the turn may belong to someone else, hence the fresh look-up instead of `p`.
        Player* now = session->activePlayer();
        if (now && now->isLocalPlayer() && !now->inQueue()) shout(ZV_MSG("UpdateStatementSheet"), now);
    }
    Player* now = session->activePlayer();
    if (now) shout(ZV_MSG("UpdateBoard"), now);
    shout(ZV_MSG("RefreshHeader"));
}
