// Faces of the events that happen to a player on a space: losing cash to a tax audit, a lawsuit or
// a divorce, the charity offer, a baby, downsizing, and the doodads to pay (two of them on credit).
// Every press of these cards is a CardClick that the turn engine applies; the faces decide which
// buttons stand. Registered by one row of `kRows` each (cards/CardFaces.h says how).
#include <algorithm>
#include <string>

#include "app/Vocab.h"
#include "directors/ProcessCardClick.h"
#include "models/Player.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/utils/zvNumbers.h"

namespace {

std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : std::string(); }

double costOf(const CardWidget& w) { return w.cardData ? w.cardData.get("cost").toNumber() : 0; }

/// The common start of every face here: the player's colour, no amounts, no middle button.
void begin(CardWidget& w, const char* sound, const char* iconFrame) {
    w.tintFace();
    w.removeAmountNodes();
    w.disableButton("sell");
    w.showIcon(iconFrame);
    if (sound) w.shout(ZV_MSG("PlaySound"), sound);
}

/// The card asks for one answer: b1 with its label, b3 removed.
void onlyFirst(CardWidget& w, const std::string& label) {
    w.setLabel("buy", label);
    w.enableButton("buy");
    w.disableButton("pass");
}

// ---- tax audit, lawsuit, divorce: the routing has set the title, description and sound

void loseCashEnter(CardWidget& w) {
    const std::string& kind = w.displayedType;
    begin(w, nullptr, kind == "tax" ? "audit" : kind == "lawsuit" ? "lawsuit" : "divorce");
    w.setInformation("");
    onlyFirst(w, Vocab::copy("ok"));
}

// ---- charity: a share of the income on the rat race, a fixed sum on the fast track

void charityEnter(CardWidget& w) {
    begin(w, "charity_land", "charity");
    w.setTitle(Vocab::copy("charityCard", "title"));
    Player* p = w.player();
    bool canGive = false;
    if (p && p->fastTrack()) {
        w.setDescription(Vocab::copy("charityCard", "copy1"));
        w.setInformation(Vocab::copy("charityCard", "copy2"));
        // The same sum the turn engine takes, so the button stands exactly when the gift is paid.
        canGive = p->cash() >= ProcessCardClick::FAST_TRACK_DONATION;
    } else if (p) {
        w.setDescription(Vocab::copy("charityCard", "copy3"));
        const double gift = std::max(1.0, (static_cast<double>(p->salary()) + p->passiveIncome()) * 0.1);
        canGive = p->cash() >= gift;
        if (canGive) w.setInformation(w.spectate ? "" : Vocab::copy("charityCard", "copy4") + zvNumbers::formatNumber(gift));
        else w.setInformation(Vocab::copy("charityCard", "copy5"));
    }
    w.setLabel("buy", Vocab::copy("donate"));
    if (canGive) w.enableButton("buy");
    else w.disableButton("buy");
    w.setLabel("pass", Vocab::copy("pass"));
    w.enableButton("pass");
}

// ---- a baby, up to the family's limit of three

void babyEnter(CardWidget& w) {
    begin(w, "baby", "baby");
    const Player* p = w.player();
    if (p && p->children() == 3) {
        w.setTitle(Vocab::copy("babyCard", "title1"));
        w.setDescription(Vocab::copy("babyCard", "copy1"));
        w.setInformation("");
    } else {
        w.setTitle(Vocab::copy("babyCard", "title2"));
        w.setDescription(Vocab::copy("babyCard", "copy2"));
        // Plain digits: the expense per child is a small figure.
        w.setInformation(w.spectate || !p ? ""
                                          : Vocab::copy("babyCard", "copy3") + std::to_string(p->childPerExpense()));
    }
    onlyFirst(w, Vocab::copy("ok"));
}

// ---- downsizing: one month of expenses, then two turns sat out

void downsizeEnter(CardWidget& w) {
    begin(w, "downsized_land", "downsize");
    w.setTitle(Vocab::copy("downsizeCard", "title"));
    w.setInformation(Vocab::copy("downsizeCard", "copy1") + zvNumbers::formatNumber(costOf(w)));
    w.setDescription(Vocab::copy("downsizeCard", "copy2"));
    onlyFirst(w, Vocab::copy("pay"));
}

// ---- doodads

void doodadEnter(CardWidget& w) {
    begin(w, "doodad_land", "doodad");
    w.setTitle(textOf(w.cardData ? w.cardData.get("title") : zv::Value()));
    w.setDescription(Vocab::copy("doodadCard", "copy1") + zvNumbers::formatNumber(costOf(w)));
    w.setInformation("");
    onlyFirst(w, Vocab::copy("pay"));
    if (w.cardData && textOf(w.cardData.get("child")) == "has") {
        w.setInformation(Vocab::copy("doodadCard", "copy2"));
        const Player* p = w.player();
        if (p && p->children() == 0) {
            w.disableButton("buy");
            w.setLabel("pass", Vocab::copy("pass"));
            w.enableButton("pass");
        }
    }
}

void specialDoodadEnter(CardWidget& w) {
    w.displayedType = "specialDoodadCard";
    begin(w, "doodad_land", "doodad");
    // Their titles are the words the rules know them by; the card names them in the player's words.
    const bool boat = w.cardData && textOf(w.cardData.get("title")) == ProcessCardClick::BOAT_TITLE;
    w.setTitle(Vocab::copy("specialDoodadCard", boat ? "boat" : "tv"));
    w.setDescription(Vocab::copy("doodadCard", "copy1") + zvNumbers::formatNumber(costOf(w)));
    w.setInformation(textOf(w.cardData ? w.cardData.get("copy") : zv::Value()));
    // Paying in cash needs more than the price; with exactly the price only credit is offered.
    const Player* p = w.player();
    w.setLabel("buy", Vocab::copy("pay"));
    if (p && p->cash() > costOf(w)) w.enableButton("buy");
    else w.disableButton("buy");
    w.setLabel("pass", Vocab::copy(boat ? "loan" : "credit"));
    w.enableButton("pass");
}

const CardFaces::Row kRows[] = {
    {"loseCashCard", {&loseCashEnter, nullptr, nullptr}},
    {"charityCard", {&charityEnter, nullptr, nullptr}},
    {"babyCard", {&babyEnter, nullptr, nullptr}},
    {"downsizeCard", {&downsizeEnter, nullptr, nullptr}},
    {"doodadCard", {&doodadEnter, nullptr, nullptr}},
    {"specialDoodadCard", {&specialDoodadEnter, nullptr, nullptr}},
};
const CardFaces::Group kGroup("life", kRows);

}  // namespace
