#include "screens/GameScreen.h"

#include "app/Vocab.h"
#include "models/BoardTracks.h"
#include "models/Decks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "widgets/game/CardKinds.h"
#include "widgets/game/CardWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(GameScreen, "screens", zv::IGUIScreen | zv::ISingleton | zv::IListener)

void GameScreen::bind(zv::Binder<GameScreen>& b) {
    b.ZV_METHOD(GameScreen, onShow)
        .ZV_METHOD(GameScreen, onHide)
        .ZV_METHOD(GameScreen, onSetupBoard)
        .ZV_METHOD(GameScreen, onShowCard)
        .ZV_METHOD(GameScreen, onShowSpectateCard)
        .ZV_METHOD(GameScreen, onHideCard)
        .ZV_METHOD(GameScreen, players);
}

namespace {
/// A widget class of the game by its bare name, wherever its package puts it; null when the game
/// has none of that name.
const zv::ClassInfo* widgetClass(const std::string& name) {
    for (const zv::ClassInfo* c : zv::ClassRegistry::all())
        if (c->name() == name && c->is(zv::IGUIWidget)) return c;
    return nullptr;
}

Player* activePlayer() {
    const zv::Values r = zvObject::shout(ZV_MSG("GetActivePlayer"));
    return r.empty() ? nullptr : r[0].as<Player>();
}

bool controls() {
    const zv::Values r = zvObject::shout(ZV_MSG("GetController"));
    return !r.empty() && r[0].toBool();
}
}  // namespace

zv::List GameScreen::players() const {
    const auto* f = zv::Globals::get("playerFactory").as<PlayerFactory>();
    return f ? f->players : zv::List();
}

CardWidget* GameScreen::card() { return dynamic_cast<CardWidget*>(zvFactory::singletonOf(CardWidget::staticClass())); }

void GameScreen::onShow() {
    for (const char* name : kWidgets) {
        if (const zv::ClassInfo* c = widgetClass(name)) screen()->show(*c);
        else log("[GameScreen] no", name, "in this game yet; it is not shown");
    }
}

void GameScreen::onHide() {
    for (const char* name : kWidgets)
        if (const zv::ClassInfo* c = widgetClass(name)) screen()->hide(*c);
    screen()->hide(CardWidget::staticClass());
}

void GameScreen::onSetupBoard() {
    const zv::List p = players();
    shout(ZV_MSG("SetupHeader"), p);
    shout(ZV_MSG("CreatePlayerPieces"), p);
}

void GameScreen::onShowCard(const std::string& cardType, zv::Value player, zv::Value target) {
    if (const std::optional<bool> moneyflux = BoardTracks::paydayOf(cardType)) {
        shout(ZV_MSG("ShowPayday"), *moneyflux);
        return;
    }
    if (cardType == "cardQueue") {
        // A shared card waiting for the player: deck kind "_" index.
        const std::string entry = target.isText() ? target.text() : std::string();
        const size_t cut = entry.find('_');
        const std::string deck = cut == std::string::npos ? entry : entry.substr(0, cut);
        int32_t index = -1;
        if (cut == std::string::npos || !CardKinds::isDeck(deck) ||
            !Decks::checkCardIndex(deck, zv::Value(entry.substr(cut + 1)), index)) {
            log("[GameScreen] a queued card names no card of a deck:", target, "; it is not shown");
            return;
        }
        showCard(deck, player, zv::Value(), index, false);
        return;
    }
    logDrawn(cardType, player);
    showCard(cardType, player, target, -1, false);
}

void GameScreen::onShowSpectateCard(const std::string& cardType, zv::Value cardID) {
    Player* p = activePlayer();
    int32_t id = cardID.isNothing() ? -1 : cardID.toInt();
    // What another device names is checked before anything is shown: a deck card must be one of
    // its deck (a watching device never draws from its own pile), a fast-track card one of the track.
    bool known = true;
    if (CardKinds::isDeck(cardType)) {
        known = Decks::checkCardIndex(cardType, cardID, id);
    } else if (cardType == "dream" || (cardType == "deal" && p && p->fastTrack())) {
        known = cardID.isNumber() && static_cast<bool>(BoardTracks::spaceRecord(id));
    }
    if (!known) {
        log("[GameScreen] another device showed", cardType, "with the card", cardID, "outside its deck; it is not shown");
        return;
    }
    showCard(cardType, zv::Value(static_cast<const zvObject*>(p)), zv::Value(), id, true);
}

void GameScreen::onHideCard() {
    if (zvScreenT::current()) screen()->hide(CardWidget::staticClass());
}

void GameScreen::showCard(const std::string& kind, zv::Value player, zv::Value target, int32_t cardID, bool watching) {
    if (zvScreenT::current() != this) {
        log("[GameScreen] the card", kind, "came while the game screen is not shown; it is not shown");
        return;
    }
    Player* p = player.as<Player>();
    CardWidget* live = card();
    if (!p && live) p = live->player();
    if (!p) p = activePlayer();
    if (!p) {
        log("[GameScreen] no player for the card", kind, "and nobody's turn; nothing is shown");
        return;
    }
    auto* w = dynamic_cast<CardWidget*>(screen()->show(CardWidget::staticClass()));
    if (!w) return;
    const zv::Value who(static_cast<const zvObject*>(p));
    const bool shown = watching ? w->spectateSetupCard(kind, who, target, cardID) : w->setupCard(kind, who, target, cardID);
    if (!shown && !live) screen()->hide(w);
}

void GameScreen::logDrawn(const std::string& kind, const zv::Value& player) {
    // One line per card drawn on landing, from the device that answers it (the log travels to the
    // others); showings again (a market card back from a sale) come without a player and add none.
    const auto* p = player.as<Player>();
    if (!p) return;
    const bool landing = kind == "doodad" || kind == "market" || (kind == "deal" && !p->fastTrack());
    const bool acting = p->isAIPlayer() ? controls() : p->isLocalPlayer();
    if (landing && acting)
        shout(ZV_MSG("LogAction"), p->playerName() + Vocab::copy("drew", "copy1") + kind + Vocab::copy("drew", "copy2"));
}
