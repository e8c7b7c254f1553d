// Faces of the turn cards: the dream choice, the start of a turn with its dice, a skipped turn, the
// way onto the fast track, the end of the turn, the question whether to quit, and the cards that end
// the game with a win (everyone out is a bank card). Each face is an entry, an exit and a press branch of the card
// dialog, registered by one row of `kRows` (cards/CardFaces.h says how).
#include <algorithm>
#include <string>

#include "app/Vocab.h"
#include "models/Player.h"
#include "widgets/game/CardKinds.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/utils/zvNumbers.h"

namespace {

std::string textOf(const zv::Value& v) {
    if (v.isText()) return v.text();
    if (v.isNumber()) return zv::numberToString(v.toNumber());
    return std::string();
}

/// The dream at the player's dream index (an empty record when the list has none there).
zv::Value currentDream(const Player& p) {
    const zv::List dreams = zv::Globals::get("dreams").asList();
    if (!dreams || p.dreamId() < 0 || static_cast<size_t>(p.dreamId()) >= dreams.size()) return zv::Value();
    return dreams[static_cast<size_t>(p.dreamId())];
}

/// The dream whose fast-track space is the player's chosen one.
zv::Value chosenDream(const Player& p) {
    const zv::List dreams = zv::Globals::get("dreams").asList();
    if (!dreams) return zv::Value();
    for (const zv::Value& d : dreams.items())
        if (textOf(d["id"]) == p.dream()) return d;
    return zv::Value();
}

/// The frame of a card with one answer: texts, the one button, the icon.
void oneButtonFace(CardWidget& w, const std::string& title, const std::string& description,
                   const std::string& information, const std::string& label, const std::string& iconFrame) {
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(title);
    w.setDescription(description);
    w.setInformation(information);
    w.setLabel("buy", label);
    w.enableButton("buy");
    w.disableButton("sell");
    w.disableButton("pass");
    w.showIcon(iconFrame);
}

bool optionButton(const std::string& name) { return name == "buyBtn" || name == "sellBtn" || name == "passBtn"; }

/// The bank buttons of the start and end cards: repay or borrow, then back to this card.
bool bankPress(CardWidget& w, const std::string& button) {
    if (button == "repay") w.shout(ZV_MSG("ShowCard"), "payoff");
    else if (button == "borrow") w.shout(ZV_MSG("ShowCard"), "borrow");
    else return false;
    return true;
}

/// The bank buttons stand for the acting player on the rat race only.
void bankButtons(CardWidget& w, bool fastTrack) {
    if (!w.spectate && !fastTrack) w.showBankButtons();
    else w.hideBankButtons();
}

// ---- the dream choice on a player's first turn

/// The dream's title and text, and what it costs this player (others who landed on it made it dearer).
std::string dreamDescription(const Player& p) {
    const zv::Value dream = currentDream(p);
    const double multiplier = std::max(1, p.dreamCostMultiplier());
    return textOf(dream["title"]) + ": " + textOf(dream["copy1"]) + "\n" + Vocab::copy("startGameCard", "price") +
           zvNumbers::formatNumber(dream["cost"].toNumber() * multiplier);
}

void startGameEnter(CardWidget& w) {
    const Player* p = w.player();
    if (!p) return;
    const zv::Value dream = currentDream(*p);
    const std::string career = p->career();
    const bool an = career == "Airline Pilot" || career == "Engineer";
    const std::string info = Vocab::copy("startGameCard", an ? "copy6" : "copy1") + career + ".\n" +
                             Vocab::copy("startGameCard", "copy2") + zvNumbers::formatNumber(p->salary()) + ".\n" +
                             Vocab::copy("startGameCard", "copy3") + zvNumbers::formatNumber(p->savings()) +
                             Vocab::copy("startGameCard", "copy4") + ".\n" + Vocab::copy("startGameCard", "copy5") +
                             zvNumbers::formatNumber(p->cash()) + ".";
    oneButtonFace(w, p->playerName() + Vocab::copy("startGameCard", "title"), dreamDescription(*p), info,
                  Vocab::copy("startGameCard", "button"), textOf(dream["icon"]));
    w.showArrows();
    w.shout(ZV_MSG("LogAction"), p->playerName() + Vocab::copy("startGameCard", "logMessage"));
    w.shout(ZV_MSG("ShowPlayerDream"));
}

void startGameExit(CardWidget& w) { w.hideArrows(); }

void startGamePress(CardWidget& w, const std::string& button) {
    // The turn engine steps the dream and answers with UpdateDreamCard, which redraws the card;
    // the price line follows the dream it landed on.
    const bool right = button == "rightButton";
    if (right || button == "leftButton") {
        w.shout(right ? ZV_MSG("NextPlayerDream") : ZV_MSG("PrevPlayerDream"));
        w.shout(ZV_MSG("HideSheet"));
        if (const Player* p = w.player()) {
            w.setDescription(dreamDescription(*p));
            w.optimizeLayout();
        }
    } else if (button == "buyBtn") {
        w.cardClick(button);
    }
}

// ---- the start of a turn: the dice, and the bank before rolling

void startTurnEnter(CardWidget& w) {
    w.displayedType = "startturn";
    const Player* p = w.player();
    if (!p) return;
    const bool fastTrack = p->fastTrack();
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(p->playerName() + Vocab::copy("turn"));
    w.setInformation(Vocab::copy("startTurnCard", fastTrack ? "copy7" : "copy1"));
    bankButtons(w, fastTrack);
    const std::string dice = Vocab::copy("startTurnCard", "copy5");
    if (p->charityCount() > 0) {
        // The donation's reward: a choice of dice, up to three on the fast track.
        w.setDescription(Vocab::copy("startTurnCard", fastTrack ? "copy3" : "copy4") + "\n" +
                         Vocab::copy("startTurnCard", fastTrack ? "copy35" : "copy45"));
        w.setLabel("buy", "1 " + Vocab::copy("startTurnCard", "copy5a"));
        w.setLabel("sell", "2 " + dice);
        w.setLabel("pass", "3 " + dice);
        w.enableButton("buy");
        w.enableButton("sell");
        if (fastTrack) w.enableButton("pass");
        else w.disableButton("pass");
    } else {
        w.setDescription(Vocab::copy("startTurnCard", "copy2"));
        w.setLabel("buy", Vocab::copy("startTurnCard", "copy6"));
        w.enableButton("buy");
        w.disableButton("sell");
        w.disableButton("pass");
    }
    w.showIcon("start");
}

void bankButtonsGo(CardWidget& w) { w.hideBankButtons(); }

void startTurnPress(CardWidget& w, const std::string& button) {
    if (bankPress(w, button) || !optionButton(button)) return;
    w.shout(ZV_MSG("FirstTurnCardClicked"));
    w.cardClick(button);
}

// ---- a turn sat out, and the way out of the rat race

void skipTurnEnter(CardWidget& w) {
    const Player* p = w.player();
    oneButtonFace(w, Vocab::copy("skipTurnCard", "title"),
                  (p ? p->playerName() : std::string()) + Vocab::copy("skipTurnCard", "copy1"), "", Vocab::copy("ok"),
                  "skip");
}

void enterFastTrackEnter(CardWidget& w) {
    const Player* p = w.player();
    oneButtonFace(w, Vocab::copy("enterFastTrackCard", "title") + "\n" + Vocab::copy("enterFastTrackCard", "title2"),
                  (p ? p->playerName() : std::string()) + Vocab::copy("enterFastTrackCard", "copy1") + "\n" +
                      Vocab::copy("enterFastTrackCard", "copy2"),
                  Vocab::copy("enterFastTrackCard", "copy3"), Vocab::copy("ok"), "fasttrack");
}

// ---- end of turn: repay or borrow, then end the turn

void endCardEnter(CardWidget& w) {
    w.displayedType = "endcard";
    w.shout(ZV_MSG("RefreshHeader"));
    const Player* p = w.player();
    const bool fastTrack = p && p->fastTrack();
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(Vocab::copy("endCard", "title"));
    w.setDescription("");
    w.setInformation(Vocab::copy("endCard", fastTrack ? "copy2" : "copy1"));
    w.setLabel("pass", Vocab::copy("endCard", "button"));
    w.enableButton("pass");
    w.disableButton("buy");
    w.disableButton("sell");
    bankButtons(w, fastTrack);
    w.showIcon("endturn");
}

void endCardPress(CardWidget& w, const std::string& button) {
    if (bankPress(w, button)) return;
    if (button == "passBtn") w.shout(ZV_MSG("EndTurn"));
}

// ---- quitting: yes leaves the game as the header's exit does, no goes back to the card before

void quitEnter(CardWidget& w) {
    w.shout(ZV_MSG("SheetReset"));
    w.onSetCardClickable(true);
    w.tintFace();
    w.removeAmountNodes();
    w.setTitle(Vocab::copy("quitCard", "title"));
    w.setDescription("");
    w.setInformation("");
    w.setLabel("buy", Vocab::copy("yes"));
    w.setLabel("pass", Vocab::copy("no"));
    w.enableButton("buy");
    w.disableButton("sell");
    w.enableButton("pass");
    w.showIcon("bankrupt");
}

/// The target that shows the card of `kind` again with the record it showed.
zv::Value targetAgain(const CardWidget& w, const std::string& kind) {
    const Player* p = w.player();
    const CardKind* row = CardKinds::find(kind, p && p->fastTrack());
    if (!row || !w.cardData) return zv::Value();
    switch (row->record) {
        case CardKind::Record::Deck: return zv::Value(w.cardData);
        case CardKind::Record::Space: return w.cardData.get("id");
        case CardKind::Record::Key: return w.cardData.get("key");
        case CardKind::Record::Keep:
        case CardKind::Record::Expenses: break;
    }
    return zv::Value();
}

void quitPress(CardWidget& w, const std::string& button) {
    if (button == "buyBtn") {
        w.shout(ZV_MSG("FlowAlert"), "exitGame");
    } else if (button == "passBtn") {
        // Nothing was up before the question: closing it goes back to what the turn was doing.
        const std::string back = w.lastCard;
        if (back.empty()) w.shout(ZV_MSG("HideCard"));
        else w.shout(ZV_MSG("ShowCard"), back, nullptr, targetAgain(w, back));
    }
}

// ---- the end of the game: a win, or every human out

/// The winner is the player the card is shown for; a watching device or a bot's card may name the
/// winner it was told, but a win that came with no card up has told no dialog, so the player decides.
std::string winnerName(const CardWidget& w) {
    if (w.spectate && !w.winner.empty()) return w.winner;
    const Player* p = w.player();
    return p ? p->playerName() : w.winner;
}

void gameEndFace(CardWidget& w, const std::string& title, const std::string& description, const std::string& iconFrame) {
    w.onSetCardClickable(true);
    w.removeAmountNodes();
    w.setTitle(title);
    w.setDescription(description);
    w.setInformation("");
    w.setLabel("buy", Vocab::copy("quit"));
    w.enableButton("buy");
    w.disableButton("sell");
    w.disableButton("pass");
    w.showIcon(iconFrame);
}

void winDreamEnter(CardWidget& w) {
    const std::string name = winnerName(w);
    w.tintFace();
    const Player* p = w.player();
    gameEndFace(w, name + Vocab::copy("winDreamCard", "title"), name + Vocab::copy("winDreamCard", "copy1"),
                p ? textOf(chosenDream(*p)["icon"]) : std::string());
}

void winPassiveEnter(CardWidget& w) {
    const std::string name = winnerName(w);
    w.tintFace();
    gameEndFace(w, name + Vocab::copy("winPassiveCard", "title"), name + Vocab::copy("winPassiveCard", "copy1"),
                "bigDeal");
}

void leaveGame(CardWidget& w, const std::string& button) {
    // Only the quit button acts; a bot's answer (the right button) changes nothing.
    if (button == "buyBtn") w.shout(ZV_MSG("FlowAlert"), "exitGame");
}

const CardFaces::Row kRows[] = {
    {"startGameCard", {&startGameEnter, &startGameExit, &startGamePress}},
    {"startTurnCard", {&startTurnEnter, &bankButtonsGo, &startTurnPress}},
    {"skipTurnCard", {&skipTurnEnter, nullptr, nullptr}},
    {"enterFastTrackCard", {&enterFastTrackEnter, nullptr, nullptr}},
    {"endCard", {&endCardEnter, &bankButtonsGo, &endCardPress}},
    {"quitCard", {&quitEnter, nullptr, &quitPress}},
    {"winDreamCard", {&winDreamEnter, nullptr, &leaveGame}},
    {"winPassiveCard", {&winPassiveEnter, nullptr, &leaveGame}},
};
const CardFaces::Group kGroup("turn", kRows);

}  // namespace
