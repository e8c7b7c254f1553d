// Faces of the turn cards: the end of the turn. Each face is an entry, an exit and a press branch
// of the card dialog, registered by one row of `kRows` (cards/CardFaces.h says how).
#include "app/Vocab.h"
#include "models/Player.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"

namespace {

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
    if (!w.spectate && !fastTrack) w.showBankButtons();
    w.showIcon("endturn");
}

void endCardExit(CardWidget& w) { w.hideBankButtons(); }

void endCardPress(CardWidget& w, const std::string& button) {
    if (button == "repay") w.shout(ZV_MSG("ShowCard"), "payoff");
    else if (button == "borrow") w.shout(ZV_MSG("ShowCard"), "borrow");
    else if (button == "passBtn") w.shout(ZV_MSG("EndTurn"));
}

const CardFaces::Row kRows[] = {
    {"endCard", {&endCardEnter, &endCardExit, &endCardPress}},
};
const CardFaces::Group kGroup("turn", kRows);

}  // namespace
