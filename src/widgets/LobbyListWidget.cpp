/*
 * Keeps a scrollable list in step with room events. onCreate builds the list, and until then the
 * room handlers do nothing. A full update rebuilds the rows, while a single added, removed or
 * changed room rewrites existing rows through UpdateRow, leaving the others in place. A picked row
 * comes back through gameSelected, which shouts the choice to the rest of the program.
 */
#include "widgets/LobbyListWidget.h"

#include "app/DataLoader.h"
#include "app/Launcher.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "views/LobbyListItem.h"
#include "views/ScrollableView.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(LobbyListWidget, "widgets", zv::IGUIWidget)

void LobbyListWidget::bind(zv::Binder<LobbyListWidget>& b) {
    b.ZV_METHOD(LobbyListWidget, onCreate)
        .ZV_METHOD(LobbyListWidget, onRefreshGameList)
        .ZV_METHOD(LobbyListWidget, onRoomListUpdate)
        .ZV_METHOD(LobbyListWidget, onNetworkRoomAdded)
        .ZV_METHOD(LobbyListWidget, onRemoveGameFromLobby)
        .ZV_METHOD(LobbyListWidget, onRoomCapacityUpdate)
        .ZV_METHOD(LobbyListWidget, gameSelected);
}

bool LobbyListWidget::ofThisVersion(const std::string& roomName) {
    // The tag may stand anywhere in the name: for version V the text {{V}} has to occur, braces
    // included, so a longer version that merely begins with V does not match.
    return roomName.find("{{" + Launcher::version + "}}") != std::string::npos;
}

void LobbyListWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::LobbyScreenTemplate, "LobbyScreenTemplate");
    const tnTemplate& tpl = *scene->defaultTemplate;
    tnSceneNode* gpu = scene->createGpuTransformNode("transform")->attach("gpuUI");
    scene->createTransformNode("itransform")->attach("input");
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    tnGpuQuadNode* ground = scene->createGpuQuadNode("lobbyList");
    ground->fromTemplate();
    ground->setColor(0x000000);
    ground->setAlpha(0.02);

    const double x = tpl.number("lobbyList", "x"), y = tpl.number("lobbyList", "y");
    const ScrollableView::Frame frame{0, 0, tpl.number("lobbyList", "width"), tpl.number("lobbyList", "height")};
    list_ = create<ScrollableView>();
    // The list starts empty and calls back by name, so the last argument has to match the method
    // registered in bind.
    list_->ConfigureScrollView(zv::Value(zv::List()), &LobbyListItem::staticClass(), static_cast<int32_t>(x),
                               static_cast<int32_t>(y), frame, "gameSelected");
    list_->itemHeight = kRowHeight;
    list_->autoFill(&LobbyListItem::staticClass(), kRows);
}

void LobbyListWidget::onRefreshGameList() {
    if (list_) list_->setScrollY(0);
}

void LobbyListWidget::onRoomListUpdate(const zv::Value& rooms) {
    if (!list_) return;
    list_->clearList();
    // Goes in after the clearing and before the games, which keeps the create-new row on top even
    // when no room passes the filter.
    list_->addCustomRow(&LobbyListItem::staticClass(), zv::Value(zv::Record{{LobbyListItem::kNewGame, true}}));
    for (const zv::Value& room : rooms.asList().items())
        if (room.asRecord() && ofThisVersion(room["name"].toString()))
            list_->addCustomRow(&LobbyListItem::staticClass(), room);
    // Five rooms of which two carry another version's tag give four rows here, leaving sixteen to
    // fill.
    list_->autoFill(&LobbyListItem::staticClass(), kRows);
}

void LobbyListWidget::onNetworkRoomAdded(const zv::Value& room) {
    if (!list_ || !room.asRecord() || !ofThisVersion(room["name"].toString())) return;
    for (ListItem* r : list_->listVector) {
        auto* row = dynamic_cast<LobbyListItem*>(r);
        // Text instead of a room marks a row as free. Returning after the first one keeps a game
        // from filling several rows; when none is free, the new game is not listed.
        if (row && row->Room().isText()) {
            row->UpdateRow(room);
            return;
        }
    }
}

void LobbyListWidget::onRemoveGameFromLobby(const std::string& roomName) {
    if (!list_) return;
    for (ListItem* r : list_->listVector) {
        auto* row = dynamic_cast<LobbyListItem*>(r);
        // Compares the full name, version tag included, so callers must pass it untrimmed. Only
        // the first match is emptied.
        if (row && row->holdsRoom() && row->Room()["name"].toString() == roomName) {
            row->UpdateRow(zv::Value(nullptr));
            return;
        }
    }
}

void LobbyListWidget::onRoomCapacityUpdate(const zv::Value& room) {
    if (!list_ || !room.asRecord()) return;
    const int32_t id = room["id"].toInt();
    // A snapshot: relabelling does not change the rows, but keep the walk independent of it.
    const std::vector<ListItem*> rows = list_->listVector;
    for (ListItem* r : rows) {
        auto* row = dynamic_cast<LobbyListItem*>(r);
        // Matches by id rather than name and does not stop at the first hit, so every row holding
        // this room is relabelled.
        if (row && row->holdsRoom() && row->Room()["id"].toInt() == id) row->UpdateRow(room);
    }
}

void LobbyListWidget::gameSelected(zvObject* picked) {
    auto* row = dynamic_cast<LobbyListItem*>(picked);
    if (!row) return;
    if (row->isNewGame()) {
        shout(ZV_MSG("PlaySound"), "click");
        shout(ZV_MSG("FlowAlert"), "hostOnlineGame");
        return;
    }
    // Picking an empty filler row does nothing; a room goes out together with the password held by
    // its row.
    if (row->holdsRoom()) shout(ZV_MSG("SelectedRoom"), row->Room(), row->password);
}
