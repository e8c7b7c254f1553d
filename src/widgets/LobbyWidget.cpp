/*
 * Builds the lobby card once in onCreate and afterwards finds its nodes by id to show, hide or
 * slide them. onSelectedRoom stores a room name and password, and a press on the join tab sends
 * that pair as AttemptJoin. An empty selectedRoomName stands for no selection, so the code that
 * drops a selection clears both strings and hides the tab. Text typed in the password field goes
 * out as PasswordUpdated, while selectedRoomPassword is written from a text by onPasswordUpdated.
 */
#include "widgets/LobbyWidget.h"

#include <utility>

#include "app/DataLoader.h"
#include "app/Vocab.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(LobbyWidget, "widgets", zv::IGUIWidget)

void LobbyWidget::bind(zv::Binder<LobbyWidget>& b) {
    b.ZV_METHOD(LobbyWidget, onCreate)
        .ZV_METHOD(LobbyWidget, onRoomListUpdate)
        .ZV_METHOD(LobbyWidget, onSelectedRoom)
        .ZV_METHOD(LobbyWidget, onUpdateRoomSelection)
        .ZV_METHOD(LobbyWidget, onShowPasswordInput)
        .ZV_METHOD(LobbyWidget, onHidePasswordInput)
        .ZV_METHOD(LobbyWidget, onPasswordUpdated)
        .ZV_METHOD(LobbyWidget, onPasswordIncorrect)
        .ZV_METHOD(LobbyWidget, onUpdateFeedbackText)
        .ZV_METHOD(LobbyWidget, onChange);
}

namespace {
constexpr uint32_t kArrowTint = 0x775478;
// Left edge of the outline. The label starts 75 units before it, at 595, and the input field six
// units inside it, at 676.
constexpr double kPasswordX = 670;
constexpr double kPasswordOutlineWidth = 150;
constexpr int32_t kPasswordChars = 8;
// The three nodes that onHidePasswordInput detaches together. Showing them is written out one by
// one, because the input field goes under another parent than the other two.
const char* const kPasswordRow[] = {"passwordText", "passwordInputText", "passwordOutline"};

// Both arrows use the same texture; onCreate flips the one for the back tab. The tint is set only
// when the node has an image.
tnGpuSpriteNode* arrow(zvSceneT& scene, const std::string& id) {
    tnGpuSpriteNode* a = scene.createGpuSpriteNode(id)->usingTextureFromLibraryAtlas("ui", "play_white");
    a->fromTemplate();
    if (a->image()) a->image()->color = kArrowTint;
    return a;
}
}  // namespace

tnGpuTextNode* LobbyWidget::text(const std::string& id) const { return scene->get<tnGpuTextNode>(id); }

void LobbyWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::LobbyScreenTemplate, "LobbyScreenTemplate");
    const tnTemplate& tpl = *scene->defaultTemplate;
    // No horizontal shift: on a wide stage the lobby stands at the stage's left edge.
    tnSceneNode* gpu = scene->createGpuTransformNode("transform")->attach("gpuUI");
    tnSceneNode* input = scene->createTransformNode("itransform")->attach("input");
    // These defaults are set before the card's nodes are made, so that nodes placed without a
    // named parent land in the lobby's own containers.
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);

    scene->createGpuSpriteNode("disconnectTab")->usingTextureFromLibraryAtlas("ui", "create_tab")->fromTemplate()->autoInput();

    // The join tab: a group at the tab's spot holding the tab, its title and its arrow. Being made
    // before the card, it is drawn beneath it.
    const double joinX = tpl.number("joinGameBtn", "x"), joinY = tpl.number("joinGameBtn", "y");
    tnSceneNode* next = scene->createGpuTransformNode("next")->attach(gpu);
    next->setX(joinX);
    next->setY(joinY);
    // Members of the group stand at their template offsets from the tab's spot.
    auto intoNext = [&](tnSceneNode* n) {
        // With the tab at x 700 in the template, a title at 730 ends at 30 inside the group, and
        // the tab itself at 0. Moving the group then carries all its members along.
        n->attach(next);
        n->setX(n->x() - joinX);
        n->setY(n->y() - joinY);
    };
    intoNext(scene->createGpuSpriteNode("joinGameBtn")->usingTextureFromLibraryAtlas("ui", "create_tab")->fromTemplate());

    scene->createGpuSpriteNode("mainSheet")->usingTextureFromLibraryAtlas("ui2", "main_sheet")->fromTemplate();
    tnSceneNode* refresh =
        scene->createGpuSpriteNode("refreshBtn")->usingTextureFromLibraryAtlas("ui", "popbtn_smgld_nrmR")->fromTemplate();
    refresh->autoInput();
    // The title starts with the connecting text; the first onRoomListUpdate replaces it.
    static_cast<tnGpuTextNode*>(scene->createGpuTextNode("lobbyTitle")->fromTemplate())
        ->setText(Vocab::copy("multiplayerlobby", "connecting"));
    static_cast<tnGpuTextNode*>(scene->createGpuTextNode("disconnectTabTitle")->fromTemplate())->setText(Vocab::copy("back"));

    auto* joinTitle = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("joinGameTitle")->fromTemplate());
    joinTitle->setText(Vocab::copy("join"));
    intoNext(joinTitle);

    tnGpuSpriteNode* back = arrow(*scene, "backArrow");
    back->flipHorizontal();

    intoNext(arrow(*scene, "nextArrow"));

    tnGpuTextNode* feedback = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("feedbackText")->fromTemplate());
    feedback->setText(Vocab::copy("lobby", "feedback"));
    // Invisible until a room list arrives: onRoomListUpdate sets the alpha to 1.
    feedback->setAlpha(0);
    tnGpuTextNode* refreshText = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("refreshText")->fromTemplate());
    refreshText->setText(Vocab::copy("lobby", "refresh"));

    // The password row, made now and shown only while a locked game is selected.
    tnSceneNode* outline = scene->createGpuSpriteNode("passwordOutline")->usingTextureFromLibraryAtlas("ui", "txtbox_lg");
    // Wide enough for the field's eight masked characters, inside the card's edge.
    outline->setWidth(kPasswordOutlineWidth);
    outline->setX(kPasswordX);
    outline->setY(refresh->y() + 3);
    // The label borrows the template entry of refreshText, then takes its own x. Its y is copied
    // from the refresh caption so that the two stand on one line.
    auto* label = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("passwordText")->fromTemplateAs("refreshText"));
    label->setText("Password:");
    label->setX(kPasswordX - 75);
    label->setY(refreshText->y());
    label->detach();
    auto* field = static_cast<tnNativeTextNode*>(scene->createNativeTextNode("passwordInputText")->fromTemplate());
    field->maxChars(kPasswordChars);
    if (field->field()) field->field()->displayAsPassword = true;
    field->setX(676);
    field->setY(refresh->y() + 9);
    field->change();
    field->detach();

    // The join tab hides behind the card, raised by its own height; its input waits at the spot
    // where the tab comes to rest.
    next->autoInput();
    // The input node of "next" goes by the id "inext". It starts hidden to match joinShown being
    // false; showJoin and hideJoin switch the two together.
    if (tnSceneNode* in = scene->node("inext")) in->setVisible(false);
    joinDownY = joinY;
    // The height is read after the members have joined the group. With joinY at 600 and a height
    // of 80, the hidden position is 520. autoInput has to come before the move to joinUpY, or the
    // input would wait at the raised spot.
    joinUpY = joinY - next->height();
    next->setY(joinUpY);
}

void LobbyWidget::pressed(const std::string& name) {
    if (name == "refreshBtn") {
        shout(ZV_MSG("PlaySound"), "click");
        shout(ZV_MSG("RefreshGameList"));
        // Refreshing drops the selection, so choosing a room from the new list counts as a first
        // selection again and brings the tab back out.
        selectedRoomName.clear();
        selectedRoomPassword.clear();
        hideJoin();
    } else if (name == "next") {
        shout(ZV_MSG("PlaySound"), "click");
        // Sends whatever pair is stored at this moment. The tab's input is switched on by showJoin
        // and off by hideJoin, which ties the press to a selection.
        shout(ZV_MSG("AttemptJoin"), selectedRoomName, selectedRoomPassword);
    } else if (name == "disconnectTab") {
        shout(ZV_MSG("PlaySound"), "click");
        shout(ZV_MSG("Disconnect"));
        shout(ZV_MSG("FlowAlert"), "backToModeSelect");
    }
}

void LobbyWidget::onRoomListUpdate(const zv::Value&) {
    if (tnGpuTextNode* t = text("lobbyTitle")) t->setText(Vocab::copy("multiplayerlobby", "title"));
    if (tnGpuTextNode* t = text("feedbackText")) t->setAlpha(1);
}

void LobbyWidget::onSelectedRoom(const zv::Value& room, const std::string& pw) {
    shout(ZV_MSG("PlaySound"), "click");
    // This test has to come before the name is stored, as the old name tells whether a room was
    // already selected. Changing from one room to another replaces the name and password and
    // leaves the tab where it is.
    if (selectedRoomName.empty()) showJoin();
    selectedRoomName = room["name"].toString();
    selectedRoomPassword = pw;
}

void LobbyWidget::onUpdateRoomSelection(const std::string& roomName) {
    // Only the selected room matters here; a call for another name changes nothing. A match is
    // treated as the selected game being gone: the user is notified and the selection dropped.
    if (roomName != selectedRoomName) return;
    shout(ZV_MSG("ShowNotification"), "gameMissing");
    selectedRoomName.clear();
    selectedRoomPassword.clear();
    hideJoin();
}

void LobbyWidget::onShowPasswordInput() {
    if (tnSceneNode* n = scene->node("passwordText")) n->attach();
    // The native field belongs to the input container, so its parent is named; the label and
    // outline attach to their default one.
    if (tnSceneNode* n = scene->node("passwordInputText")) n->attach(scene->node("itransform"));
    if (tnSceneNode* n = scene->node("passwordOutline")) n->attach();
    password.clear();
}

void LobbyWidget::onHidePasswordInput() {
    for (const char* id : kPasswordRow)
        if (tnSceneNode* n = scene->node(id)) n->detach();
    // The nodes are detached but kept for the next locked game, so the field is emptied here to
    // keep the last game's password from showing up in it.
    if (tnNativeTextNode* f = passwordField()) f->setText("");
}

// Overwrites the password that came with onSelectedRoom; a join sends whichever was written last.
void LobbyWidget::onPasswordUpdated(const std::string& t) { selectedRoomPassword = t; }

void LobbyWidget::onPasswordIncorrect() {
    // The field is not emptied: the text last read by onChange goes out again, followed by the
    // notification.
    shout(ZV_MSG("PasswordUpdated"), password);
    shout(ZV_MSG("ShowNotification"), "password");
}

void LobbyWidget::onUpdateFeedbackText(bool gamesLoaded) {
    // Changes the wording but not the alpha, so before the first room list the new text is still
    // invisible.
    if (tnGpuTextNode* t = text("feedbackText")) t->setText(Vocab::copy("lobby", gamesLoaded ? "feedback" : "nogames"));
}

void LobbyWidget::onChange(zvObject*, const zv::Value&) {
    // The text is read from the field itself and not from the event. A missing field counts as an
    // empty password.
    tnNativeTextNode* f = passwordField();
    password = f ? f->text() : std::string();
    shout(ZV_MSG("PasswordUpdated"), password);
}

tnNativeTextNode* LobbyWidget::passwordField() const { return scene->get<tnNativeTextNode>("passwordInputText"); }

bool LobbyWidget::passwordRowShown() const {
    const tnNativeTextNode* f = passwordField();
    // The field stands for the whole row: it has a parent only while attached, which
    // onShowPasswordInput and onHidePasswordInput control.
    return f && f->content() && f->parent() != nullptr;
}

void LobbyWidget::showJoin() {
    // A repeated call returns here, so a tab already out or on its way is not given a second
    // slide.
    if (joinShown) return;
    joinShown = true;
    if (tnSceneNode* in = scene->node("inext")) in->setVisible(true);
    slideJoin(joinDownY);
}

void LobbyWidget::hideJoin() {
    if (!joinShown) return;
    joinShown = false;
    // Input goes off before the slide starts, so the tab cannot be pressed while it moves back
    // behind the card.
    if (tnSceneNode* in = scene->node("inext")) in->setVisible(false);
    slideJoin(joinUpY);
}

void LobbyWidget::slideJoin(double y) {
    tnSceneNode* next = scene->node("next");
    if (!next) return;
    zvp::TweenVars to;
    to.props = {{"y", y}};
    to.ease = zvp::ease::quadInOut;
    zvTweenable* t = tween()->add(next, "join");
    // Show and hide share the tween named "join". Clearing it first drops a slide still under way,
    // so a quick reversal does not leave two slides pulling y towards different ends.
    t->clear();
    t->to(kJoinSlideSeconds, std::move(to));
}
