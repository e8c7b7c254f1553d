/*
 * Builds the six-seat party screen, keeps a seat record beside the nodes that show it, and turns
 * presses and typed names into bus messages. onCreate has to build the nodes before
 * SetManipulatorState enters a state, because the enter steps find them by id. A press runs the
 * current table entry's next or frame step: localHost cycles the seat here, while the online
 * states pass it to OnlineParty, which answers through the view methods. Status changes meet in
 * setSlot, which updates record and nodes together. Typed names flow back into the records when a
 * field is committed and again at the game start.
 */
#include "widgets/PartyManipulatorWidget.h"

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "widgets/OnlineParty.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvActionT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zv.h"

ZV_REGISTER(PartyManipulatorWidget, "widgets", zv::IGUIWidget | zv::IListener)

namespace {

const char* const kTag = "[PartyManipulatorWidget]";
const uint32_t kFrameTint = 0x9E9380;
const uint32_t kArrowTint = 0x775478;
// The four room nodes that move to their entry for each state.
const char* const kRoomNodes[] = {"gameNameInputText", "passwordInputText", "passwordNameText", "gameNameText"};

/// How a seat of a status shows (the online set-up changes two of them, see setSlot).
enum class Name { PlayerNumber, PlayerName, BotName, Number };
// OwnSeat shows the box only where the seat's playerId equals localPlayerId, so a network player
// sees a box on their own seat and none on the others.
enum class Box { Shown, Hidden, OwnSeat };
struct Look {
    std::string_view status;
    // Must be one of the animation names that buildSeat adds to the icon: player, ai, empty or
    // closed.
    const char* icon;
    const char* typeKey;  // in "lobby"; null: no words
    Name name;
    Box box;
    // True where taking the status draws a random dream and copies the shown name into the record.
    bool dream;
    // True where setSlot attaches the icon, the type words and the name field again, in case they
    // were taken off the scene.
    bool reattach;
};
// One row per status. setSlot logs and changes nothing for a status without a row, so a new status
// needs one here and another in kCycle if a press is to move it.
const Look kLooks[] = {
    {Constants::SLOT_PLAYER, "player", "human", Name::PlayerNumber, Box::Shown, true, true},
    {Constants::SLOT_NETWORK_PLAYER, "player", "remote", Name::PlayerName, Box::OwnSeat, true, true},
    {Constants::SLOT_AI, "ai", "bot1", Name::BotName, Box::Hidden, true, false},
    {Constants::SLOT_EMPTY, "empty", "remote", Name::Number, Box::Hidden, false, true},
    {Constants::SLOT_CLOSED, "closed", nullptr, Name::Number, Box::Hidden, false, false},
};

/// The seat cycle: the next status while a seat may hold a human of this device, and online.
struct Step {
    std::string_view from;
    const char* hotseat;
    const char* online;  // null: the seat stays
};
// With hotseat players a seat runs empty, player, ai, empty. Without them it runs empty, ai,
// empty, except that cycleSlot turns the first step into closed during the online set-up. Closed
// and network seats go back to empty in both columns.
const Step kCycle[] = {
    {Constants::SLOT_EMPTY, Constants::SLOT_PLAYER, Constants::SLOT_AI},
    {Constants::SLOT_PLAYER, Constants::SLOT_AI, nullptr},
    {Constants::SLOT_AI, Constants::SLOT_EMPTY, Constants::SLOT_EMPTY},
    {Constants::SLOT_CLOSED, Constants::SLOT_EMPTY, Constants::SLOT_EMPTY},
    {Constants::SLOT_NETWORK_PLAYER, Constants::SLOT_EMPTY, Constants::SLOT_EMPTY},
};

// Node ids count seats from 1 while the code counts from 0: index 2 with "p" and "Frame" gives
// "p3Frame".
std::string seatId(const char* prefix, int32_t index, const char* suffix = "") {
    return prefix + std::to_string(index + 1) + suffix;
}

/// The seat index (0 to 5) of a seat node id such as "p3Frame" or "p3Title", else -1.
int32_t seatOf(const std::string& id) {
    // The digit test keeps out other ids that begin with p, such as "passwordInputText", whose
    // second character is a letter. The upper limit of 6 has to follow kSeats.
    if (id.size() < 2 || id[0] != 'p' || id[1] < '1' || id[1] > '6') return -1;
    // "p3Frame" gives '3' - '1' = 2, the reverse of seatId.
    return id[1] - '1';
}

}  // namespace

// showNames is listed although it is private, because onCreate starts it by its name.
void PartyManipulatorWidget::bind(zv::Binder<PartyManipulatorWidget>& b) {
    b.ZV_METHOD(PartyManipulatorWidget, onCreate)
        .ZV_METHOD(PartyManipulatorWidget, SetManipulatorState)
        .ZV_METHOD(PartyManipulatorWidget, onServerGameStart)
        .ZV_METHOD(PartyManipulatorWidget, onFocusIn)
        .ZV_METHOD(PartyManipulatorWidget, onFocusOut)
        .ZV_METHOD(PartyManipulatorWidget, onKeyboardDeactivate)
        .ZV_METHOD(PartyManipulatorWidget, onEnable)
        .ZV_METHOD(PartyManipulatorWidget, onDisable)
        .ZV_METHOD(PartyManipulatorWidget, showNames);
}

// Finds the entry by exact name, or returns null. The two online names repeat the strings of
// OnlineParty::kSetup and kLobby and must stay equal to them. The table is static, so the pointer
// kept in entry_ stays valid.
const PartyManipulatorWidget::StateEntry* PartyManipulatorWidget::stateEntry(std::string_view state) {
    // The online states join this table with their own three steps.
    static const StateEntry kStates[] = {
        {"localHost", &PartyManipulatorWidget::enterLocalHost, &PartyManipulatorWidget::nextLocalHost,
         &PartyManipulatorWidget::frameLocalHost},
        {"onlinePartySetup", &PartyManipulatorWidget::enterOnlineSetup, &PartyManipulatorWidget::nextOnline,
         &PartyManipulatorWidget::frameOnline},
        {"onlinePartyLobby", &PartyManipulatorWidget::enterOnlineLobby, &PartyManipulatorWidget::nextOnline,
         &PartyManipulatorWidget::frameOnline},
    };
    for (const StateEntry& e : kStates)
        if (e.name == state) return &e;
    return nullptr;
}

void PartyManipulatorWidget::onCreate() {
    for (int32_t i = 0; i < kSeats; ++i) {
        // setSlot tints the icon and the name with this colour, so it has to be stored before the
        // first status is set.
        playerSlots[i].color = static_cast<int32_t>(Constants::COLORARRAY[static_cast<size_t>(i)]);
        playerSlots[i].slotIndex = i;
    }
    // Read once here; drawDream picks from this list and leaves a seat's dream as it is when the
    // list is empty.
    dreams = zv::Globals::get("dreams").asList();
    build();
    // The fields come up together once the widget stands.
    action()->delayF(1, "showNames");
}

void PartyManipulatorWidget::build() {
    // The template comes first because the fromTemplate calls below take their placement from it.
    scene->defaultTemplate = tnTemplate::parse(DataLoader::PartySetupTemplate, "PartySetupTemplate");
    // The 1024-unit design in the middle of a wider stage.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    // Three parents, one for each layer: drawn nodes, native text fields and input. All get the
    // same shift, so that fields and press areas stay over the artwork.
    tnSceneNode* gpu = scene->createGpuTransformNode("transform")->attach("gpuUI");
    tnSceneNode* fields = scene->createTransformNode("fTransform")->attach("OverlayUIInput");
    tnSceneNode* input = scene->createTransformNode("itransform")->attach("input");
    for (tnSceneNode* n : {gpu, fields, input}) n->setX(shift);
    // From here on new nodes go under the drawn layer unless told otherwise; field() swaps this
    // default for a moment and puts it back.
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);

    tnGpuSpriteNode* next = scene->createGpuSpriteNode("nextBtn")->usingTextureFromLibraryAtlas("ui", "create_tab");
    next->fromTemplate();
    next->autoInput();
    scene->createGpuSpriteNode("partySelectCard")->usingTextureFromLibraryAtlas("ui2", "main_sheet")->fromTemplate();
    scene->createGpuTextNode("titleText")->fromTemplate();
    setText("titleText", Vocab::copy("lobby", "setuptitle"));
    tnGpuSpriteNode* arrow = scene->createGpuSpriteNode("nextArrow")->usingTextureFromLibraryAtlas("ui", "play_white");
    if (arrow->image()) arrow->image()->color = kArrowTint;
    arrow->smooth();
    arrow->fromTemplate();
    scene->createGpuTextNode("nextText")->fromTemplate();

    for (int32_t i = 0; i < kSeats; ++i) buildSeat(i);

    scene->createGpuTextNode("gameNameText")->fromTemplate();
    setText("gameNameText", Vocab::copy("lobby", "name"));
    scene->createGpuTextNode("passwordNameText")->fromTemplate();
    setText("passwordNameText", Vocab::copy("lobby", "password"));
    // The password label stays off the scene until showRoomOutlines(true) attaches it.
    if (tnSceneNode* n = scene->node("passwordNameText")) n->detach();
    for (const char* id : {"passwordOutline", "gameOutline"})
        scene->createGpuSpriteNode(id)->usingTextureFromLibraryAtlas("ui", "txtbox_lg")->fromTemplate();
    scene->createGpuTextNode("instructionsText")->fromTemplate();

    tnNativeTextNode* room = field("gameNameInputText", kNameLength);
    room->setText("");
    room->focusIn();
    tnNativeTextNode* password = field("passwordInputText", 8);
    if (password->field()) password->field()->displayAsPassword = true;
}

// The icon is placed after the frame because its position is worked out from the frame's size and
// place.
void PartyManipulatorWidget::buildSeat(int32_t i) {
    const std::string frameId = seatId("p", i, "Frame");
    tnGpuSpriteNode* frame = scene->createGpuSpriteNode(frameId)->usingTextureFromLibraryAtlas("ui", "box");
    if (frame->image()) frame->image()->color = kFrameTint;
    frame->fromTemplate();
    frame->autoInput();

    // The four animation names are the ones kLooks refers to; renaming one here means renaming it
    // there.
    tnGpuAnimatedSpriteNode* kind = scene->createGpuAnimatedSpriteNode(seatId("p", i, "Icon"));
    kind->addAnimationUsingTexturesFromLibraryAtlas("ui", "player_male_white", "player");
    kind->addAnimationUsingTexturesFromLibraryAtlas("ui", "player_bot_white", "ai");
    kind->addAnimationUsingTexturesFromLibraryAtlas("ui", "plus", "empty");
    kind->addAnimationUsingTexturesFromLibraryAtlas("ui", "X_closed", "closed");
    kind->showFrame("empty");
    kind->smooth();
    kind->fromTemplateAs(frameId);
    // Inside the frame's left end, centred on its height.
    const double inset = (frame->height() - kind->height()) / 2;
    // The same inset serves both axes: a frame 60 high with an icon 40 high gives 10, so the icon
    // sits 10 in from the left and 10 down. This replaces the position taken from the frame's
    // template entry.
    kind->setX(frame->x() + inset);
    kind->setY(frame->y() + inset);

    scene->createGpuSpriteNode(seatId("textInput", i))->usingTextureFromLibraryAtlas("ui", "txtbox_xs")->fromTemplate();
    scene->createGpuTextNode(seatId("p", i, "Type"))->fromTemplate();
    tnNativeTextNode* name = field(seatId("p", i, "Title"), kNameLength);
    // Hidden until showNames runs, shortly after onCreate.
    if (name->field()) name->field()->visible = false;
    name->focusOut();
    name->deactivate();
}

// Creates a native field under the fields' transform by switching the scene's default parent, then
// restores it so that the nodes built next return to the drawn layer.
tnNativeTextNode* PartyManipulatorWidget::field(const std::string& id, int32_t maxChars) {
    const zvSceneT::Parent gpu = scene->defaultTransform;
    scene->defaultTransform = zvSceneT::Parent::of(scene->node("fTransform"));
    tnNativeTextNode* n = scene->createNativeTextNode(id);
    n->fromTemplate();
    n->maxChars(maxChars);
    scene->defaultTransform = gpu;
    return n;
}

void PartyManipulatorWidget::showNames() {
    for (int32_t i = 0; i < kSeats; ++i)
        if (tnNativeTextNode* n = nameField(i); n && n->field()) n->field()->visible = true;
}

void PartyManipulatorWidget::SetManipulatorState(const std::string& state) {
    const StateEntry* e = stateEntry(state);
    // An unknown state leaves the present state and its entry in force.
    if (!e) {
        log(kTag, "no party state", state);
        return;
    }
    // Stored before the enter step runs, since placeRoomNodes builds template names from it and
    // setSlot and cycleSlot choose by it.
    manipulatorState = state;
    entry_ = e;
    (this->*(e->enter))();
}

// Looks up a template entry named after node and state, such as "gameNameText_localHost", and
// places the node by it.
void PartyManipulatorWidget::placeRoomNodes() {
    // The room fields are native fields: placed again, they stay under the fields' transform.
    const zvSceneT::Parent gpu = scene->defaultTransform;
    for (const char* id : kRoomNodes)
        if (tnSceneNode* n = scene->node(id)) {
            // A node without an entry for this state keeps the place it already has.
            if (!scene->defaultTemplate || !scene->defaultTemplate->has(std::string(id) + "_" + manipulatorState)) continue;
            scene->defaultTransform =
                dynamic_cast<tnNativeTextNode*>(n) ? zvSceneT::Parent::of(scene->node("fTransform")) : gpu;
            n->fromTemplate(manipulatorState);
        }
    scene->defaultTransform = gpu;
}

void PartyManipulatorWidget::enterLocalHost() {
    placeRoomNodes();
    // Must precede the cycling below, which would otherwise take the online column and never reach
    // the player status from empty.
    hotseatPlayersDisabled = false;
    setText("nextText", Vocab::copy("lobby", "begin"));
    setText("titleText", Vocab::copy("lobby", "titlemobile"));
    setInstructions({"instructionslocal1mobile", "instructionslocal2mobile", "instructionslocal3",
                     "instructionslocal4mobile"});
    // One step turns an empty first seat into a player, the one at this device.
    cycleSlot(0);
    // Three steps bring an empty seat round through player and ai to empty again. The status ends
    // where it began, but setSlot has by then drawn the seat's icon, words and name for this
    // state.
    for (int32_t i = 1; i < kSeats; ++i)
        for (int step = 0; step < 3; ++step) cycleSlot(i);
    for (const char* id : {"passwordOutline", "gameOutline"})
        if (tnSceneNode* n = scene->node(id)) n->detach();
}

void PartyManipulatorWidget::nextLocalHost() {
    // A single seat at -1 or a single user still joining holds the start back, and the press then
    // does nothing.
    if (unreadyCount() != 0) return;
    // The start runs to its end inside this call and releases this widget on the way: only the
    // bus is used after it.
    zv::shout(ZV_MSG("PreStart"), readyCount());
    zv::shout(ZV_MSG("PlaySound"), "click");
}

void PartyManipulatorWidget::frameLocalHost(int32_t index) {
    zv::shout(ZV_MSG("PlaySound"), "open_to_human");
    cycleSlot(index);
}

void PartyManipulatorWidget::enterOnlineSetup() {
    placeRoomNodes();
    party_ = create<OnlineParty>();
    party_->enter(OnlineParty::kSetup, this);
}

// A new OnlineParty starts with its own defaults: no player id, not the host, nobody joining.
// Presses on the next button and the seats go to this object from now on.
void PartyManipulatorWidget::enterOnlineLobby() {
    placeRoomNodes();
    party_ = create<OnlineParty>();
    party_->enter(OnlineParty::kLobby, this);
}

void PartyManipulatorWidget::nextOnline() {
    if (party_) party_->pressNext();
}

void PartyManipulatorWidget::frameOnline(int32_t index) {
    if (party_) party_->pressSeat(index);
}

// The pointer leads into playerSlots, so changes made through it alter the widget's own record but
// redraw nothing; setSlot does the drawing. An index outside 0 to 5 gives null.
PlayerSlot* PartyManipulatorWidget::seat(int32_t i) {
    return i >= 0 && i < kSeats ? &playerSlots[static_cast<size_t>(i)] : nullptr;
}

void PartyManipulatorWidget::setSeatTypeText(int32_t i, const std::string& t) {
    if (tnGpuTextNode* n = typeText(i)) n->setText(t);
}

std::string PartyManipulatorWidget::seatNameText(int32_t i) {
    tnNativeTextNode* n = nameField(i);
    return n ? n->text() : std::string();
}

void PartyManipulatorWidget::setSeatNameText(int32_t i, const std::string& t) {
    if (tnNativeTextNode* n = nameField(i)) n->setText(t);
}

// Sets only the transparency, so the next setSlot on a seat may show its box again.
void PartyManipulatorWidget::hideNameBoxes() {
    for (int32_t i = 0; i < kSeats; ++i)
        if (tnSceneNode* b = nameBox(i)) b->setAlpha(0);
}

void PartyManipulatorWidget::setNextArrowShown(bool shown) {
    if (tnSceneNode* a = scene->node("nextArrow")) a->setAlpha(shown ? 1 : 0);
}

// The two directions differ: showing attaches the labels and the outlines, hiding detaches the
// outlines alone and leaves the labels.
void PartyManipulatorWidget::showRoomOutlines(bool shown) {
    if (shown) {
        for (const char* id : {"gameNameText", "passwordNameText", "passwordOutline", "gameOutline"})
            if (tnSceneNode* n = scene->node(id)) n->attach();
        return;
    }
    for (const char* id : {"passwordOutline", "gameOutline"})
        if (tnSceneNode* n = scene->node(id)) n->detach();
}

std::string PartyManipulatorWidget::roomName() {
    auto* n = scene->get<tnNativeTextNode>("gameNameInputText");
    return n ? n->text() : std::string();
}

void PartyManipulatorWidget::setRoomName(const std::string& t) {
    if (auto* n = scene->get<tnNativeTextNode>("gameNameInputText")) n->setText(t);
}

std::string PartyManipulatorWidget::roomPassword() {
    auto* n = scene->get<tnNativeTextNode>("passwordInputText");
    return n ? n->text() : std::string();
}

// Both fields stop taking input, and the password is hidden as well, while the room name stays
// visible.
void PartyManipulatorWidget::lockRoomFields() {
    for (const char* id : {"gameNameInputText", "passwordInputText"})
        if (auto* n = scene->get<tnNativeTextNode>(id)) n->disableInput();
    if (auto* n = scene->get<tnNativeTextNode>("passwordInputText"); n && n->field()) n->field()->visible = false;
}

// These copies are read here: setSlot compares localPlayerId to find the own seat, and
// unreadyCount adds userJoining. They need to be current before a network seat is drawn or the
// count is asked for.
void PartyManipulatorWidget::mirror(int32_t localId, bool owner, int32_t joining) {
    localPlayerId = localId;
    lobbyOwner = owner;
    userJoining = joining;
}

void PartyManipulatorWidget::setInstructions(std::initializer_list<const char*> keys) {
    std::string lines;
    for (const char* k : keys) {
        if (!lines.empty()) lines += "\n";
        lines += Vocab::copy("lobby", k);
    }
    setText("instructionsText", lines);
}

void PartyManipulatorWidget::setText(const std::string& id, const std::string& t) {
    if (tnGpuTextNode* n = text(id)) n->setText(t);
}

// Writes the status to the record first, then brings the seat's nodes into line. Each node is
// tested for null, so the record changes even where a node is absent. A bad index or an unknown
// status is logged and leaves the seat untouched.
void PartyManipulatorWidget::setSlot(int32_t i, const std::string& status) {
    if (i < 0 || i >= kSeats) {
        log(kTag, "no seat", i);
        return;
    }
    const Look* look = nullptr;
    for (const Look& l : kLooks)
        if (l.status == status) look = &l;
    if (!look) {
        log(kTag, "no seat status", status);
        return;
    }
    PlayerSlot& seat = playerSlots[static_cast<size_t>(i)];
    seat.slotStatus = status;
    const bool setup = manipulatorState == "onlinePartySetup";
    const uint32_t colour = static_cast<uint32_t>(seat.color);
    tnGpuAnimatedSpriteNode* kind = icon(i);
    tnGpuTextNode* type = typeText(i);
    tnNativeTextNode* name = nameField(i);
    tnSceneNode* box = nameBox(i);
    if (kind && kind->image()) kind->image()->color = colour;
    if (name) name->setColor(colour);

    const bool empty = status == Constants::SLOT_EMPTY;
    const bool player = status == Constants::SLOT_PLAYER;
    // In the online set-up an empty seat means one open to a player, so it shows the player icon
    // rather than the plus.
    if (kind) kind->showFrame(empty && setup ? "player" : look->icon);
    std::string words = look->typeKey ? Vocab::copy("lobby", look->typeKey) : std::string();
    // Player and empty seats go without type words in the set-up, and the next line does the same
    // for empty seats in localHost. An empty seat in the lobby keeps its words.
    if ((player || empty) && setup) words.clear();
    if (empty && manipulatorState == "localHost") words.clear();
    if (type) type->setText(words);

    const std::string number = std::to_string(i + 1);
    std::string shown;
    // A network seat shows the name in its record, so playerName must be filled in before the
    // status is set. The number shown is the index plus one: index 2 shows 3.
    switch (look->name) {
        case Name::PlayerNumber: shown = setup ? number : Vocab::copy("player") + number; break;
        case Name::PlayerName: shown = seat.playerName; break;
        case Name::BotName: shown = Vocab::copy("lobby", "bot"); break;
        case Name::Number: shown = number; break;
    }
    if (name) name->setText(shown);
    if (box) {
        // Own-seat boxes depend on playerId and localPlayerId as they stand now; a later change of
        // either shows only after another setSlot.
        const bool shownBox = look->box == Box::Shown || (look->box == Box::OwnSeat && seat.playerId == localPlayerId);
        box->setAlpha(shownBox ? 1 : 0);
    }
    if (look->reattach) {
        for (tnSceneNode* n : {static_cast<tnSceneNode*>(kind), static_cast<tnSceneNode*>(type)})
            if (n) n->attach();
        // The name field is given its parent explicitly, because native fields live under the
        // fields' transform and not with the icon and words.
        if (name) name->attach(scene->node("fTransform"));
    }
    // Has to follow the name's setText above, since drawDream reads the name back from the field.
    // An emptied seat loses its name here, while its last dream stays in the record.
    if (look->dream) drawDream(i);
    else if (empty) seat.playerName.clear();
    // Typing is open only on a human seat of this device outside the online set-up; for other
    // seats the field is just a label.
    if (name) {
        if (player && !setup) name->enableInput();
        else name->disableInput();
    }
}

// Picks a dream and stores both its list index and its id, then takes the name from the field.
// Seats draw independently, so two may get the same dream.
void PartyManipulatorWidget::drawDream(int32_t i) {
    PlayerSlot& seat = playerSlots[static_cast<size_t>(i)];
    if (dreams.size() > 0) {
        // The upper bound is the last index: four dreams ask for 0 to 3. The size test above keeps
        // an empty list from asking for 0 to -1.
        seat.dreamId = irand(0, static_cast<int32_t>(dreams.size()) - 1);
        seat.dream = dreams.at(static_cast<size_t>(seat.dreamId))["id"].toString();
    }
    if (tnNativeTextNode* name = nameField(i)) seat.playerName = name->text();
}

void PartyManipulatorWidget::cycleSlot(int32_t i) {
    if (i < 0 || i >= kSeats) return;
    // This is a reference to the stored status, so it changes as soon as setSlot runs.
    const std::string& from = playerSlots[static_cast<size_t>(i)].slotStatus;
    for (const Step& s : kCycle) {
        if (s.from != from) continue;
        // Three cases in order: the hotseat column while humans may share this device, closed for
        // an empty seat in the online set-up, and otherwise the online column.
        const char* to = !hotseatPlayersDisabled ? s.hotseat
                         : (from == Constants::SLOT_EMPTY && manipulatorState == "onlinePartySetup") ? Constants::SLOT_CLOSED
                                                                                                      : s.online;
        // Null leaves the seat alone, as for a player seat when hotseat players are disabled.
        if (to) setSlot(i, to);
        // Stopping here keeps a press to one step. Since from now reads the new status, going on
        // would match the later rows too and carry an empty seat through player and ai back to
        // empty.
        return;
    }
}

// Two seats at -1 and one user joining give 3. A readiness of 0 counts neither here nor in
// readyCount.
int32_t PartyManipulatorWidget::unreadyCount() const {
    int32_t n = userJoining;
    for (const PlayerSlot& s : playerSlots) n += s.readyStatus == -1 ? 1 : 0;
    return n;
}

int32_t PartyManipulatorWidget::readyCount() const {
    int32_t n = 0;
    for (const PlayerSlot& s : playerSlots) n += s.readyStatus != -1 && s.readyStatus != 0 ? 1 : 0;
    return n;
}

// Routes by node id. The next button and the frames do nothing until a state has been entered, as
// entry_ is null before that.
void PartyManipulatorWidget::pressed(const std::string& id) {
    if (id == "nextBtn") {
        if (entry_ && entry_->next) (this->*(entry_->next))();
    } else if (id == "backBtn") {
        shout(ZV_MSG("PlaySound"), "click");
        // The lobby is left only where hotseat players were disabled, which the view's
        // disableHotseatPlayers does; this goes out before the alert is asked for.
        if (hotseatPlayersDisabled) shout(ZV_MSG("ExitGameLobby"));
        const bool online = manipulatorState == "onlinePartySetup" || manipulatorState == "onlinePartyLobby";
        zv::shout(ZV_MSG("FlowAlert"), online ? "backToOnlineGameSelect" : "back");
    } else if (id.find("Frame") != std::string::npos) {
        // A frame id that names no seat gives -1, which the test below drops along with seat index
        // 0.
        const int32_t seat = seatOf(id);
        // Seat 1 is always this device's own.
        if (seat > 0 && entry_ && entry_->frame) (this->*(entry_->frame))(seat);
    }
}

// Empties the room name at each focus during the set-up, including a name typed earlier. In the
// other states the text stays.
void PartyManipulatorWidget::onFocusIn(zvObject* node, const zv::Value&) {
    if (manipulatorState != "onlinePartySetup") return;
    auto* room = scene->get<tnNativeTextNode>("gameNameInputText");
    if (room && node == room) room->setText("");
}

void PartyManipulatorWidget::onFocusOut(zvObject* node, const zv::Value&) { commitName(node, true); }
// A desktop closes its keyboard with every focus loss: the name is sent once.
void PartyManipulatorWidget::onKeyboardDeactivate(zvObject* node, const zv::Value&) { commitName(node, false); }

// Accepts only a name field of this widget, on a seat held by a human of this device, then stores
// the name and announces it with the seat index.
void PartyManipulatorWidget::commitName(zvObject* node, bool always) {
    auto* n = dynamic_cast<tnNativeTextNode*>(node);
    const int32_t i = n ? seatOf(n->nid()) : -1;
    if (i < 0 || n != nameField(i)) return;
    PlayerSlot& seat = playerSlots[static_cast<size_t>(i)];
    if (seat.slotStatus != Constants::SLOT_PLAYER) return;
    // An empty field passes this test even without a change, so that it still gets its default
    // name below.
    if (!always && !n->text().empty() && n->text() == seat.playerName) return;
    // The default for index 2 is "Player 3", eight characters, which fits within kNameLength.
    if (n->text().empty()) n->setText("Player " + std::to_string(i + 1));
    seat.playerName = n->text();
    shout(ZV_MSG("UpdatePlayerName"), seat.playerName, i);
}

// Sends one record per seat in seat order, whatever its status. The field's text replaces the
// stored name, so an empty seat carries the number its field shows.
void PartyManipulatorWidget::onServerGameStart() {
    zv::List seats;
    for (int32_t i = 0; i < kSeats; ++i) {
        PlayerSlot& seat = playerSlots[static_cast<size_t>(i)];
        if (tnNativeTextNode* n = nameField(i)) seat.playerName = n->text();
        seats.push(seat.toRecord());
    }
    zv::shout(ZV_MSG("PartySet"), seats);
}

void PartyManipulatorWidget::onEnable() {
    // Interned at the first call and kept for the later ones.
    static const zv::Symbol enableSym = zv::Symbol::intern("enable");
    whisper(enableSym);
}

void PartyManipulatorWidget::onDisable() {
    static const zv::Symbol disableSym = zv::Symbol::intern("disable");
    whisper(disableSym);
}

// Looked up by id at each call rather than kept as a pointer; callers test the result for null
// before using it.
tnNativeTextNode* PartyManipulatorWidget::nameField(int32_t i) const {
    return scene->get<tnNativeTextNode>(seatId("p", i, "Title"));
}
tnGpuTextNode* PartyManipulatorWidget::typeText(int32_t i) const { return text(seatId("p", i, "Type")); }
tnGpuAnimatedSpriteNode* PartyManipulatorWidget::icon(int32_t i) const {
    return scene->get<tnGpuAnimatedSpriteNode>(seatId("p", i, "Icon"));
}
tnSceneNode* PartyManipulatorWidget::nameBox(int32_t i) const { return scene->node(seatId("textInput", i)); }
tnGpuTextNode* PartyManipulatorWidget::text(const std::string& id) const { return scene->get<tnGpuTextNode>(id); }
