/*
 * Shows one lobby room, the create-new entry or an empty place as a row, and turns a click or
 * touch on it into a selection. `setup` draws band, highlight and label into separate layers of
 * the view and then hands over to the base; `UpdateRow` later swaps the data and rebuilds just the
 * label. A pick first tells other listeners to deselect, then lights this row and reports its
 * index to the view. The stored room value decides what the row is, while `selected` and `empty`
 * decide whether a pick counts.
 */
#include "views/LobbyListItem.h"

#include "app/Vocab.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/ScrollableView.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(LobbyListItem, "views", zv::IListener)

void LobbyListItem::bind(zv::Binder<LobbyListItem>& b) {
    b.ZV_METHOD(LobbyListItem, onDeselectListItems)
        .method<&LobbyListItem::UpdateRow>("UpdateRow", zv::Value(nullptr))
        .method<&LobbyListItem::Room>("Room");
}

namespace {
constexpr uint32_t kHighlight = 0xFFB111;
constexpr double kHighlightAlpha = 0.6;
constexpr double kBandAlpha = 0.1;
constexpr double kTextSize = 16;
constexpr double kRoomAlpha = 0.7;
constexpr double kEmptyAlpha = 0.4;
const char* const kFont = "Helvetica";
const char* const kBoldFont = "Helvetica Bold";
constexpr uint32_t kInk = 0x2E2440;

std::string spaced(const std::string& group) { return " " + Vocab::copy(group); }
}  // namespace

// A name without "{{" is kept whole, because `find` then returns npos and `substr` takes
// everything; "Friday{{7" becomes "Friday".
std::string LobbyListItem::shownName(const std::string& fullName) { return fullName.substr(0, fullName.find("{{")); }

std::string LobbyListItem::roomLabel(const zv::Value& room) {
    std::string s = " \u2022 [" + std::to_string(room["userCount"].toInt()) + "/" + std::to_string(room["capacity"].toInt()) +
                    "] " + shownName(room["name"].toString());
    if (room["isPasswordProtected"].toBool()) s += " [LOCKED]";
    return s;
}

bool LobbyListItem::isNewGame() const {
    const zv::Record r = room_.asRecord();
    return r && r.has(kNewGame);
}

// Anything that is not a record, such as the empty text, is neither a room nor the create-new row,
// so both tests are false for an empty row.
bool LobbyListItem::holdsRoom() const {
    const zv::Record r = room_.asRecord();
    return r && !r.has(kNewGame);
}

ListItem* LobbyListItem::setup(int32_t id, const zv::Value& item) {
    _id = id;
    room_ = item;
    ScrollableView* v = view();
    const double w = frameWidth(), h = rowHeight();
    // The default transform is the parent that the following `attach()` calls use. It is switched
    // before each picture so that the band lies lowest, the highlight above it and the label on
    // top.
    if (v) scene->defaultTransform = zvSceneT::Parent::of(v->rowLayer(0));
    // Rows 0, 2, 4 get a band; odd rows have no "backing" node, so later lookups of it must accept
    // null.
    if (id % 2 == 0) {
        tnGpuQuadNode* band = scene->createGpuQuadNode("backing");
        band->setColor(0x000000);
        band->setWidth(w);
        band->setHeight(h);
        band->setAlpha(kBandAlpha);
        band->attach();
    }
    if (v) scene->defaultTransform = zvSceneT::Parent::of(v->rowLayer(1));
    tnGpuQuadNode* mark = scene->createGpuQuadNode("selected");
    mark->setColor(kHighlight);
    mark->setWidth(w);
    mark->setHeight(h);
    // Made for every row but invisible; selecting and deselecting change nothing but this alpha.
    mark->setAlpha(0);
    mark->attach();
    if (v) scene->defaultTransform = zvSceneT::Parent::of(v->rowLayer(2));
    if (isNewGame()) {
        makeLabel(spaced("createNew"), kFont, kRoomAlpha);
    } else if (holdsRoom()) {
        makeLabel(roomLabel(room_), kBoldFont, kRoomAlpha);
    } else {
        empty = true;
        makeLabel(spaced("empty"), kFont, kEmptyAlpha);
    }
    return ListItem::setup(id, item);
}

void LobbyListItem::makeLabel(const std::string& text, const char* font, double alpha) {
    zv::Record options = setting;
    options.set("fontName", font);
    options.set("fontSize", kTextSize);
    options.set("color", kInk);
    // This compares pointers, not text, so a caller must pass `kBoldFont` itself to get bold.
    options.set("bold", font == kBoldFont);
    options.set("vAlign", "center");
    tnGpuTextNode* label = scene->createGpuTextNode("label")->usingText(text, frameWidth(), rowHeight(), options);
    label->setAlpha(alpha);
    label->attach();
}

void LobbyListItem::relabel(const std::string& text, const char* font, double alpha) {
    // A new font means a new field; the node keeps its place in its layer.
    if (tnSceneNode* old = scene->node("label")) old->release();
    if (ScrollableView* v = view()) scene->defaultTransform = zvSceneT::Parent::of(v->rowLayer(2));
    makeLabel(text, font, alpha);
    // The new node knows neither the row's place nor its visibility. Laying the row out puts it at
    // its index times the row height, and repeating the current shown state covers a row that is
    // scrolled out of the frame.
    refreshTransform();
    setShown(isShown());
}

std::string LobbyListItem::labelText() const {
    const auto* l = scene->get<tnGpuTextNode>("label");
    return l ? l->text() : std::string();
}

void LobbyListItem::refreshTransform() {
    ListItem::refreshTransform();
    const double h = rowHeight();
    if (tnSceneNode* label = scene->node("label")) label->setY(_id * h);
    for (const char* id : {"backing", "selected"})
        if (tnSceneNode* n = scene->node(id)) {
            n->setWidth(frameWidth());
            n->setHeight(h);
            n->setY(_id * h);
        }
}

void LobbyListItem::setShown(bool shown) {
    ListItem::setShown(shown);
    for (const char* id : {"backing", "selected"})
        if (tnSceneNode* n = scene->node(id)) n->setVisible(shown);
}

// Clears this row's own state without telling the view; a caller that needs the owner to know, as
// `UpdateRow` does, reports -1 itself.
void LobbyListItem::onDeselectListItems() {
    if (tnSceneNode* mark = scene->node("selected")) mark->setAlpha(0);
    selected = false;
    shout(ZV_MSG("HidePasswordInput"));
}

void LobbyListItem::UpdateRow(const zv::Value& room) {
    const zv::Record r = room.asRecord();
    if (!r) {
        if (selected) {
            onDeselectListItems();
            if (ScrollableView* v = view()) v->itemSelected(-1);
            // Must run while `room_` still holds the old room, since its full name, tag included,
            // is what gets sent.
            if (holdsRoom()) shout(ZV_MSG("UpdateRoomSelection"), room_["name"].toString());
        }
        room_ = zv::Value("");
        empty = true;
        relabel(spaced("empty"), kFont, kEmptyAlpha);
        return;
    }
    // A create-new marker is ignored here: the row keeps its present content.
    if (r.has(kNewGame)) return;
    room_ = room;
    empty = false;
    relabel(roomLabel(room_), kBoldFont, kRoomAlpha);
}

void LobbyListItem::pick() {
    if (selected || empty) return;
    // Has to come before the mark and the flag are set, because `onDeselectListItems` clears both
    // on a row that hears it. The password input is likewise shown only after the messages that
    // hide it.
    shout(ZV_MSG("DeselectListItems"));
    shout(ZV_MSG("HideNotification"));
    shout(ZV_MSG("HidePasswordInput"));
    if (holdsRoom() && room_["isPasswordProtected"].toBool()) shout(ZV_MSG("ShowPasswordInput"));
    if (tnSceneNode* mark = scene->node("selected")) mark->setAlpha(kHighlightAlpha);
    selected = true;
    if (ScrollableView* v = view()) v->itemSelected(_id);
}

void LobbyListItem::onClick(zvObject* clickable, const zv::Value&) {
    if (clickable && clickable->name == "hit") pick();
}

// Takes the same path as a click; if both arrive for one tap, the second finds the row already
// selected and does nothing.
void LobbyListItem::onTouchEnd(zvObject* touchable, const zv::Value& event) {
    if (touchable && touchable->name == "hit" && primaryTouch(event)) pick();
}
