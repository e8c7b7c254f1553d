/*
 * Shows one card at a time and turns presses, typed amounts and bot answers into messages.
 * setupCard is the way in: it binds the player, finds the row of the kind, fills cardData, enters
 * a state whose hook runs the face, then settles who may press. The faces share one set of nodes,
 * built by buildNodes and kept between lives while the build key holds. Node lookups are cached
 * until the next build, so they must be forgotten before nodes are released. The active state and
 * displayedType together decide what a press means.
 */
#include "widgets/game/CardWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Vocab.h"
#include "directors/MakeBotDecision.h"
#include "models/BoardTracks.h"
#include "models/Decks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnNodeSnapshot.h"
#include "tarnelle/tnTemplate.h"
#include "widgets/game/AmountDialog.h"
#include "widgets/game/CardKinds.h"
#include "widgets/game/PictureRows.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvMouseT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/utils/zvNumbers.h"
#include "zelvane/zvTool.h"

ZV_REGISTER(CardWidget, "widgets.game", zv::IGUIWidget | zv::ISingleton | zv::IListener | zv::IRecyclable)

int CardWidget::support_ = -1;
double CardWidget::botDelayMS_ = CardWidget::kBotDelayS * 1000;

namespace {
constexpr size_t kStateCount = CardFaces::kStateCount;
constexpr int32_t kMaxShares = 99999;
// Loans are entered in thousands, and 9999 is the most that the four characters of the field hold.
// kMaxBorrow is the same limit in full, 9999 * 1000, so the two must change together.
constexpr int32_t kMaxThousands = 9999;
constexpr double kMaxBorrow = 9999000;

// Icon frames of the "ui" atlas: frame name, picture name prefix.
const std::pair<const char*, const char*> kIcons[] = {
    {"charity", "icon_popup_charity"},   {"bigDeal", "icon_popup_bgDeal"},  {"divorce", "icon_popup_divorce"},
    {"doodad", "icon_popup_dodad"},      {"payday", "icon_popup_payday"},   {"bankrupt", "icon_popup_bankrupt"},
    {"baby", "icon_popup_baby"},         {"repay", "icon_popup_repay"},     {"audit", "icon_popup_tax_audit"},
    {"borrow", "icon_popup_borrow"},     {"downsize", "icon_popup_downsizing"}, {"endturn", "icon_popup_endturn"},
    {"lawsuit", "icon_popup_lawsuit"},   {"menu", "Menu"},                  {"market", "icon_popup_mrkt"},
    {"fasttrack", "icon_popup_fasttrack"}, {"deal", "icon_popup_deal"},     {"skip", "icon_popup_skipturn"},
    {"smallDeal", "icon_popup_smDeal"},  {"start", "icon_beginturn"},
};

template <size_t I>
zv::Value enterHook(CardWidget& w, zv::Args) {
    w.runEnter(I);
    return zv::Value();
}
template <size_t I>
zv::Value exitHook(CardWidget& w, zv::Args) {
    w.runExit(I);
    return zv::Value();
}
// Binds two hooks for each state under names made from its own: "loanCard" gives
// "$loanCard_onEnter" and "$loanCard_onExit". A hook is told no state name, so the index is built
// into the function as a template argument. It must mean the same state here, in runEnter and in
// CardFaces::faceAt.
template <size_t... I>
void bindStates(zv::Binder<CardWidget>& b, std::index_sequence<I...>) {
    const auto states = CardFaces::states();
    ((b.raw("$" + std::string(states[I].name) + "_onEnter", &enterHook<I>),
      b.raw("$" + std::string(states[I].name) + "_onExit", &exitHook<I>)),
     ...);
}

std::string textOf(const zv::Value& v) { return v.isText() ? v.text() : v.isNothing() ? std::string() : v.toString(); }

/// A field's text as a whole number: its leading digits, saturated; 0 for none.
int64_t wholeNumber(const std::string& s) {
    // The cap is applied after each digit, so the next n * 10 + 9 stays far inside 64 bits however
    // long the text is, and the result fits an int32_t. "12a5" gives 12.
    int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = std::min<int64_t>(n * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    }
    return n;
}

bool controller() {
    const zv::Values r = zvObject::shout(ZV_MSG("GetController"));
    return !r.empty() && r[0].toBool();
}

/// The parsed card template, made again only when its text changes.
std::shared_ptr<tnTemplate> cardTemplate() {
    // The address of the parsed template is part of the build key, so it has to stay the same
    // while the text does. A text that cannot be parsed leaves null, and the next call tries
    // again.
    static std::string source;
    static std::shared_ptr<tnTemplate> parsed;
    if (!parsed || source != DataLoader::CardTemplate) {
        source = DataLoader::CardTemplate;
        parsed = tnTemplate::parse(source, "CardTemplate");
    }
    return parsed;
}
}  // namespace

// Methods bound here can be called by name. makeBotDecision and showSheet are named as text in the
// delayed calls further down, so a rename has to be made in both places.
void CardWidget::bind(zv::Binder<CardWidget>& b) {
    b.ZV_METHOD(CardWidget, onCreate)
        .ZV_METHOD(CardWidget, onEnable)
        .ZV_METHOD(CardWidget, onDisable)
        .ZV_METHOD(CardWidget, onRelease)
        .ZV_METHOD(CardWidget, onRecycle)
        .method<&CardWidget::setupCard>("setupCard", -1)
        .method<&CardWidget::spectateSetupCard>("spectateSetupCard", -1)
        .ZV_METHOD(CardWidget, enableButton)
        .ZV_METHOD(CardWidget, disableButton)
        .ZV_METHOD(CardWidget, onSetCardClickable)
        .ZV_METHOD(CardWidget, onClick)
        .ZV_METHOD(CardWidget, onTouchBegin)
        .ZV_METHOD(CardWidget, buttonPressed)
        .ZV_METHOD(CardWidget, onChange)
        .ZV_METHOD(CardWidget, showTextInput)
        .ZV_METHOD(CardWidget, amountTyped)
        .ZV_METHOD(CardWidget, amountConfirmed)
        .ZV_METHOD(CardWidget, amountCancelled)
        .ZV_METHOD(CardWidget, onShowQueueCardMessage)
        .ZV_METHOD(CardWidget, onShowQueueTop)
        .ZV_METHOD(CardWidget, onHideQueueTop)
        .ZV_METHOD(CardWidget, onUpdateDreamCard)
        .ZV_METHOD(CardWidget, onReturnToMarketCard)
        .ZV_METHOD(CardWidget, onUpdateMarketCard)
        .ZV_METHOD(CardWidget, onUpdateBankruptSellCard)
        .ZV_METHOD(CardWidget, onChanceRollResults)
        .ZV_METHOD(CardWidget, onBotInputAmount)
        .ZV_METHOD(CardWidget, onWinner)
        .ZV_METHOD(CardWidget, optimizeLayout)
        .ZV_METHOD(CardWidget, showSheet)
        .ZV_METHOD(CardWidget, makeBotDecision);
    bindStates(b, std::make_index_sequence<kStateCount>{});
}

// A value of 1 forces the amount dialog, 0 the typed field, and a negative one leaves the choice
// to the runtime's touch support. onCreate reads the choice, so a change takes effect with the
// next life.
void CardWidget::setAmountDialogSupport(int support) { support_ = support; }
void CardWidget::setBotDelayMS(double ms) { botDelayMS_ = std::max(0.0, ms); }
double CardWidget::botDelayMS() { return botDelayMS_; }

bool CardWidget::amountDialogSupported() const {
    // Where typing is awkward (touch devices) the amount dialog takes the number; with a keyboard
    // the field on the card is typed into.
    if (support_ >= 0) return support_ == 1;
    return zv::runtime().supportsTouch;
}

// ---- lifecycle

CardWidget::CardWidget() : built_(std::make_unique<tnNodeSnapshot>()) {}

CardWidget::~CardWidget() = default;

void CardWidget::_flush() {
    // Freed for good from the pool: the nodes it kept go before the tools.
    built_->clear();
    zvElement::_flush();
}

namespace {
// Containers and layers are paired by index: "transform" goes to "gpuUI2", "itransform" to
// "input", "fTransform" to "OverlayUI". buildNodes repeats the pairs, so a change is needed there
// as well.
const char* const kContainers[] = {"transform", "itransform", "fTransform"};
const char* const kContainerLayers[] = {"gpuUI2", "input", "OverlayUI"};
// The typed fields, which leave the device's stage on their own (CardWidget::lifeNodes_ after the containers).
const char* const kTypedFields[] = {"borrowAmount", "borrowAmountZeros", "buySharesAmount"};
constexpr size_t kContainerCount = std::size(kContainers);
}  // namespace

// Either puts the nodes of an earlier life back on the stage or builds them anew. The first three
// steps depend on their order: resetFields clears useNativeDialog, the next line sets it, and
// buildKey reads it.
void CardWidget::onCreate() {
    resetFields();
    useNativeDialog = amountDialogSupported();
    const BuildKey key = buildKey();
    if (!built_->empty() && key == builtFor_ && scene->defaultTemplate) {
        // On the stage first, so that the typed fields find their places on it.
        for (size_t i = 0; i < kContainerCount; ++i)
            if (tnSceneNode* c = lifeNodes_[i]) c->attach(kContainerLayers[i]);
        built_->restore();
        return;
    }
    dropBuiltNodes();
    scene->defaultTemplate = cardTemplate();
    buildNodes();
    forgetNodes();  // what was looked up while building may have moved on
    // Without a template nothing was built. builtFor_ keeps the blank key from dropBuiltNodes and
    // the snapshot stays empty, so the next onCreate builds again.
    if (!scene->defaultTemplate) return;
    builtFor_ = key;
    std::vector<tnSceneNode*> nodes, containers;
    for (zvAttachable* a : scene->_createdObjects)
        if (auto* n = dynamic_cast<tnSceneNode*>(a->asAttachedObject())) nodes.push_back(n);
    for (const char* id : kContainers) containers.push_back(node(id));
    built_->take(nodes, containers);
    for (size_t i = 0; i < kContainerCount; ++i) lifeNodes_[i] = containers[i];
    // lifeNodes_ has the three containers at 0 to 2 and the typed fields at 3 to 5. onRecycle
    // reads it by the same sums, so both name lists must keep their order and length in step with
    // it.
    for (size_t i = 0; i < std::size(kTypedFields); ++i) lifeNodes_[kContainerCount + i] = node(kTypedFields[i]);
}

void CardWidget::resetFields() {
    cardData = zv::Record();
    loan = 0;
    lastCard.clear();
    spectate = false;
    statementSelectionData = zv::Record();
    displayedType.clear();
    inputAmount = 0;
    cardClickable = false;
    useNativeDialog = false;
    _amount = 0;
    winner.clear();
    dialog_ = zv::Value();
    // The delayed calls died with the last life, and the icon is put back as built.
    botDecisionPending_ = false;
    shownIcon_.clear();
}

// Collects what decides how buildNodes lays out and fills the nodes. If buildNodes comes to depend
// on something new, it has to be added here, or an old build is taken for a fitting one and put
// back.
CardWidget::BuildKey CardWidget::buildKey() const {
    BuildKey k;
    k.amountDialog = useNativeDialog;
    k.touch = zv::Globals::get("TOUCH_INPUT").toBool();
    // The atlases are asked for again only when the library's held set moved.
    static uint64_t askedAt = 0;
    static bool ui = false, fastTrack = false;
    if (const uint64_t g = tnGpuTextureLibrary::heldGeneration(); g != askedAt) {
        askedAt = g;
        ui = tnGpuTextureLibrary::isLoaded("ui");
        fastTrack = tnGpuTextureLibrary::isLoaded("fasttrack");
    }
    k.ui = ui;
    k.fastTrack = fastTrack;
    k.cardTemplate = cardTemplate().get();
    // The same sum that buildNodes adds to kLeft: a scaled width 200 over the scene's width moves
    // the dialog 200 to the right, and a smaller one leaves it at kLeft.
    k.shift = std::max(0.0, Scene::SCALED_WIDTH - Scene::SCENE_WIDTH);
    k.vocab = zv::Globals::get("vocab");
    k.spaces = zv::Globals::get("fasttrack")["spaces"];
    return k;
}

// Takes a build down. The lookup caches go first, since they hold plain pointers to nodes released
// further down. The mouse and touch tools go before the scene's objects, because they have
// handlers on the contents of those nodes.
void CardWidget::dropBuiltNodes() {
    forgetNodes();
    built_->clear();
    builtFor_ = BuildKey();
    for (const char* handle : {"mouse", "touch"})
        if (zvTool* t = toolAt(handle)) t->release();
    if (!scene) return;
    scene->releaseCreatedObjects();
    scene->defaultTemplate.reset();
    scene->defaultTransform.clear();
    scene->defaultInputTransform.clear();
}

// Answers whether a tool outlives a recycled life. The scene, mouse and touch tools stay just when
// a build is kept, because they hold its nodes and the handlers on them.
bool CardWidget::keepsToolOnRecycle(const zvTool* t) const {
    if (!t) return false;
    // The state, action, tag, link and globals tools are reset as new ones in onRecycle.
    if (t == link || t == globals) return true;
    // Asked for every tool of every life: the handle is told by its length first.
    const std::string& h = t->handle();
    const auto is = [&h](std::string_view name) { return zv::sameText(h, name); };
    if (h.size() == 3 ? is("tag") : h.size() == 5 ? is("state") : h.size() == 6 && is("action")) return true;
    if (built_->empty()) return false;
    return t == scene || (h.size() == 5 && (is("mouse") || is("touch")));
}

// Creates the nodes that the faces draw on in one go and detaches those that not every card shows,
// so a face later just attaches, fills and detaches. A detached node can still be found by its id.
// The containers come first, because later nodes take them as default parents.
void CardWidget::buildNodes() {
    zvSceneT* s = scene;
    const tnTemplate* tpl = s->defaultTemplate.get();
    if (!tpl) {
        log("[CardWidget] the card template cannot be read");
        return;
    }
    const double x = kLeft + std::max(0.0, Scene::SCALED_WIDTH - Scene::SCENE_WIDTH);
    auto* transform = s->createGpuTransformNode("transform");
    auto* itransform = s->createTransformNode("itransform");
    auto* fTransform = s->createTransformNode("fTransform");
    for (tnSceneNode* c : {static_cast<tnSceneNode*>(transform), static_cast<tnSceneNode*>(itransform),
                           static_cast<tnSceneNode*>(fTransform)}) {
        c->setX(x);
        c->setY(kTop);
    }
    transform->attach("gpuUI2");
    itransform->attach("input");
    fTransform->attach("OverlayUI");
    s->defaultTransform = zvSceneT::Parent::of(transform);
    s->defaultInputTransform = zvSceneT::Parent::of(itransform);

    const bool ui = tnGpuTextureLibrary::isLoaded("ui");
    // Without the "ui" atlas the node is still made and placed from the template, so lookups by id
    // keep working. The build key holds whether the atlas was loaded, so a later onCreate builds
    // again with the pictures.
    auto picture = [&](const char* id, const char* name, const char* entry = nullptr) {
        auto* n = s->createGpuSpriteNode(id);
        if (ui) n->usingTextureFromLibraryAtlas("ui", name);
        n->fromTemplateAs(entry ? entry : id);
        return n;
    };
    auto words = [&](const char* id, const char* entry = nullptr) {
        auto* t = s->createGpuTextNode(id);
        t->fromTemplateAs(entry ? entry : id);
        return t;
    };

    picture("cardDropDown", "card_btn_back_full")->setAlpha(0.9);
    // The banner's own entry puts it above the card, where it shows (the card covers the place
    // 145 units over the drop-down).
    auto* banner = picture("queueTop", "card_btn_back_full");
    PictureRows::show(banner, 0, static_cast<float>(tpl->number("queueTop", "height")));
    banner->setAlpha(0.9);
    if (banner->image()) banner->image()->color = 0x775478;
    banner->setVisible(false);
    auto* bannerText = words("queueTopText", "sellText");
    bannerText->setY(banner->y() + 18);
    bannerText->setX(bannerText->x() - 70);
    if (bannerText->field()) {
        bannerText->field()->fieldWidth = 250;
        bannerText->field()->fieldHeight = 24;  // one line on the strip of the banner that shows
    }
    bannerText->setColor(0xFFFFFF);
    bannerText->setText(Vocab::copy("sharedOpp"));
    bannerText->setVisible(false);
    picture("card", "popup_bk")->setAlpha(0.9);
    picture("textOutline", "txtbox_xs")->detach();
    picture("textOutlineSm", "txtbox_xxs")->detach();
    // autoInput makes an input rectangle named with an "i" in front, so "passBtn" gets "ipassBtn".
    // pressable and kFaceIds rely on that name.
    for (const char* id : {"passBtn", "buyBtn", "sellBtn"}) picture(id, "popup_btn_bk2")->autoInput();

    auto* symbol = s->createGpuAnimatedSpriteNode("cardSymbol");
    if (ui)
        for (const auto& [frame, prefix] : kIcons) symbol->addAnimationUsingTexturesFromLibraryAtlas("ui", prefix, frame);
    if (tnGpuTextureLibrary::isLoaded("fasttrack")) {
        // The fast-track spaces name their icons; each is a frame of its own.
        std::vector<std::string> added;
        for (const zv::Value& sp : zv::Globals::get("fasttrack")["spaces"].asList().items()) {
            const std::string icon = textOf(sp["icon"]);
            if (icon.empty() || std::find(added.begin(), added.end(), icon) != added.end()) continue;
            added.push_back(icon);
            symbol->addAnimationUsingTexturesFromLibraryAtlas("fasttrack", icon, icon);
        }
    }
    symbol->fromTemplate();

    for (const char* id : {"leftButton", "rightButton"}) {
        auto* b = picture(id, "popbtn_smgld_nrm");
        zvObject* input = b->autoInput();
        b->detach();
        // The rectangles of these two buttons are detached as well, so showArrows has to attach
        // them again. Those of the stepper and the bank buttons stay in place and are hidden
        // instead.
        if (auto* in = dynamic_cast<tnSceneNode*>(input)) in->detach();
    }
    auto* leftArrow = picture("leftArrow", "play_white");
    leftArrow->flipHorizontal();
    leftArrow->detach();
    picture("rightArrow", "play_white")->detach();
    words("buyText");
    words("passText");
    words("sellText")->detach();
    words("cardDescription");
    words("cardInformation");
    words("cardTitle");
    words("buySharesTitle")->detach();
    for (const char* id : {"stockCostTitle", "stockCostAmount"}) {
        auto* t = words(id);
        t->setX(t->x() + 50);
        t->detach();
    }
    words("repayText")->setText(Vocab::copy("statementWidget", "repay"));
    words("borrowText")->setText(Vocab::copy("statementWidget", "borrow"));
    detachNode("repayText");
    detachNode("borrowText");

    const std::pair<const char*, const char*> amounts[] = {
        {"borrowAmountZeros", "000"}, {"borrowAmount", "0"}, {"buySharesAmount", "0"}};
    // With the dialog the amounts are plain texts, and a hit box over them takes the tap. Without
    // it they are native fields to type into. Both use the same ids, so amountText and
    // setAmountText try each type.
    if (useNativeDialog) {
        for (const auto& [id, t] : amounts) {
            auto* n = words(id);
            n->setText(t);
            n->detach();
        }
        // The hit box over the amount that opens the amount dialog.
        auto* hit = s->createShapeNode("borrowMobileButton");
        hit->asRect(tpl->number("textOutline", "width"), tpl->number("textOutline", "height"), 0xFFFFFF, 0);
        hit->setX(tpl->number("textOutline", "x"));
        hit->setY(tpl->number("textOutline", "y"));
        if (hit->content()) {
            mouse()->add(hit->content(), "borrowMobileButton")->click()->hover(true);
            // A tap must open it too where the runtime sends no clicks for touches.
            if (zv::Globals::get("TOUCH_INPUT").toBool()) touch()->add(hit->content(), "borrowMobileButton")->touch();
        }
    } else {
        // The native fields are created under fTransform, so the default parent is swapped for the
        // loop. It has to be put back afterwards, or the stepper and bank buttons built next would
        // land in the overlay.
        const zvSceneT::Parent gpuParent = s->defaultTransform;
        s->defaultTransform = zvSceneT::Parent::of(fTransform);
        for (const auto& [id, t] : amounts) {
            auto* n = s->createNativeTextNode(id);
            n->fromTemplate();
            n->setText(t);
            if (std::string(id) == "borrowAmountZeros") {
                n->disableInput();
            } else {
                // Four digits hold up to 9999 thousands. The share field takes six, and
                // correctAmount trims the number when buying.
                n->maxChars(std::string(id) == "borrowAmount" ? 4 : 6)->onlyNumbers();
                n->change();
            }
            n->detach();
        }
        s->defaultTransform = gpuParent;
    }

    for (const char* id : {"upbtn", "downbtn"}) {
        auto* b = picture(id, "popbtn_smgld_nrm");
        zvObject* input = b->autoInput();
        b->detach();
        if (auto* in = dynamic_cast<tnSceneNode*>(input)) in->setVisible(false);
    }
    for (const char* id : {"uparw", "downarw"}) {
        auto* a = picture(id, "play_whiteUP");
        if (a->image()) a->image()->color = 0x000000;
        a->setAlpha(0.8);
        a->setScale(0.8);
        a->smooth();
        if (std::string(id) == "downarw") a->flipVertical();
        a->detach();
    }
    for (const char* id : {"repay", "borrow"}) {
        auto* b = picture(id, "bank_gld_btn_nrm");
        zvObject* input = b->autoInput();
        b->detach();
        if (auto* in = dynamic_cast<tnSceneNode*>(input)) in->setVisible(false);
    }
    auto* queueText = words("queueText", "buyText");
    if (queueText->field()) queueText->field()->fieldWidth = 300;
    queueText->setSize(14);
    queueText->setColor(0xFFFFFF);
    queueText->setText(Vocab::copy("queueText"));
    queueText->setVisible(false);
}

void CardWidget::onEnable() {
    static const zv::Symbol enableSym = zv::Symbol::intern("enable");
    whisper(enableSym);
    displayedType.clear();
}

void CardWidget::onDisable() {
    static const zv::Symbol disableSym = zv::Symbol::intern("disable");
    whisper(disableSym);
}

void CardWidget::closeAmountDialog() {
    if (AmountDialog* d = dialog()) {
        d->close();
        d->release();
    }
    dialog_ = zv::Value();
}

void CardWidget::onRelease() {
    // Released for good: the nodes go with the scene tool.
    closeAmountDialog();
    forgetNodes();
}

void CardWidget::onRecycle() {
    // What a released dialog's tools did on their way: pending delayed calls die, the active state
    // is dropped without its exit hook, its tags, the link to the player and its globals go.
    resetKeptTools();
    closeAmountDialog();
    // The typed fields leave the device's stage as released ones do; the rest goes with its containers.
    // Nodes of a build are looked up once (lifeNodes_); before one, by their ids.
    const bool built = lifeNodes_[0] != nullptr;
    // In a build with the amount dialog these ids belong to GPU texts; the cast gives null and
    // they leave with their container. The test for a parent skips fields that are not attached.
    for (size_t i = 0; i < std::size(kTypedFields); ++i)
        if (auto* f = zv::objectAs<tnNativeTextNode>(built ? lifeNodes_[kContainerCount + i] : node(kTypedFields[i]));
            f && f->content() && f->content()->parent())
            f->detach();
    for (size_t i = 0; i < kContainerCount; ++i)
        if (tnSceneNode* c = built ? lifeNodes_[i] : node(kContainers[i])) c->detach();
}

// ---- nodes

namespace {
// The nodes every face uses, by place (CardWidget::faceNode).
enum Face : size_t {
    // The order is a contract with kFaceIds and with code that counts from a place: an option's
    // picture is followed by its label and then its input rectangle, so kBuyBtn + 2 is "ibuyBtn".
    // The assertion below compares counts, not order, so a place moved here must be moved there by
    // hand.
    kTitle, kDescription, kInformation, kSymbol, kDropDown,
    kBuyBtn, kBuyText, kBuyInput, kSellBtn, kSellText, kSellInput, kPassBtn, kPassText, kPassInput,
    kAmountsFirst, kAmountsEnd = kAmountsFirst + 9,
    kBankFirst = kAmountsEnd, kBankEnd = kBankFirst + 6,
    kFaceCount = kBankEnd
};
constexpr std::string_view kFaceIds[] = {
    "cardTitle", "cardDescription", "cardInformation", "cardSymbol", "cardDropDown",
    "buyBtn", "buyText", "ibuyBtn", "sellBtn", "sellText", "isellBtn", "passBtn", "passText", "ipassBtn",
    // the amount nodes other faces may have left
    "buySharesAmount", "buySharesTitle", "stockCostTitle", "stockCostAmount", "borrowAmount", "borrowAmountZeros",
    "textOutline", "textOutlineSm", "borrowMobileButton",
    // the bank buttons: pictures and labels, then their input rectangles
    "repay", "borrow", "repayText", "borrowText", "irepay", "iborrow",
};
static_assert(std::size(kFaceIds) == kFaceCount && kFaceCount <= 64);
/// The place of an option button's picture ("buy", "sell", "pass"); its label and input follow it.
size_t optionPlace(std::string_view button) {
    // kFaceCount means that the name is none of the three options; callers must test for it before
    // they count on from the place.
    return button == "buy" ? kBuyBtn : button == "sell" ? kSellBtn : button == "pass" ? kPassBtn : kFaceCount;
}
}  // namespace

// Finds a face node and stores it under its place together with its GPU side. The known bit is set
// only once the snapshot holds a build: while nodes are still being created, an id that is missing
// now may exist a moment later.
tnSceneNode* CardWidget::lookUpFaceNode(size_t place) const {
    static_assert(kFaceCount <= kFaceNodes);
    if (place >= kFaceCount) return nullptr;
    tnSceneNode* n = node(kFaceIds[place]);
    // Its GPU side goes with every lookup (read right after it); as in node(), what the dialog
    // built stays until the next build.
    faceNodes_[place] = n;
    faceGpuNodes_[place] = zv::objectAs<tnGpuSceneNode>(n);
    if (!built_->empty()) faceNodesKnown_ |= uint64_t{1} << place;
    return n;
}

// Gives the container that attach() without a parent would use, so attachFace can tell whether a
// node is on top there. On null, attachFace attaches in any case.
zvp::g2d::Container* CardWidget::defaultGpuParent() const {
    if (!scene) return nullptr;
    const zvSceneT::Parent& p = scene->defaultTransform;
    if (p.gpu) return p.gpu.get();
    // A GPU node attaches into a node's content only when it is a GPU node too.
    const auto* n = p.node.as<tnGpuSceneNode>();
    return n ? zvp::g2d::asContainer(n->gpuContent().get()) : nullptr;
}

// Skips the attach when the node is already the last child of its container. One that lies there
// under others is attached again, since that brings it to the top. The last child is read without
// a test for empty, because the container holds at least this node.
void CardWidget::attachFace(size_t place, const zvp::g2d::Container* top) {
    tnSceneNode* n = faceNode(place);
    if (!n) return;
    if (const tnGpuSceneNode* g = faceGpuNodes_[place]; g && top) {
        const std::shared_ptr<zvp::g2d::Node>& c = g->gpuContent();
        // The top child attached to the same container again stays where it is.
        if (c && c->parent() == top && top->children().back() == c) return;
    }
    n->attach();
}

void CardWidget::detachFace(size_t place) {
    tnSceneNode* n = faceNode(place);
    if (!n) return;
    if (const tnGpuSceneNode* g = faceGpuNodes_[place]; g && !(g->gpuContent() && g->gpuContent()->parent())) return;
    n->detach();
}

namespace {
/// An id's bytes as words, zero after its end (ids of at most 24 bytes).
void idWords(std::string_view id, uint64_t (&w)[3]) {
    w[0] = w[1] = w[2] = 0;
    // The copy has no bound of its own: callers must pass at most 24 bytes, which node() checks
    // before it calls.
    std::memcpy(w, id.data(), id.size());
}
}  // namespace

// Looks a node up through a small open-addressing table that remembers misses too, since some ids,
// such as "borrowMobileButton", exist in just one of the two amount builds. Entries hold plain
// pointers, so forgetNodes has to run before the nodes are released.
tnSceneNode* CardWidget::node(std::string_view id) const {
    if (!scene) return nullptr;
    if (id.empty() || id.size() > sizeof(NodeCacheEntry::id)) return scene->node(id);
    uint64_t w[3];
    idWords(id, w);
    uint64_t h = (w[0] ^ (w[1] * 0x9E3779B97F4A7C15ull) ^ (w[2] * 0xC2B2AE3D27D4EB4Full) ^ id.size()) *
                 0xFF51AFD7ED558CCDull;
    // The slot is taken from the low bits, while the product mixes best in the high ones, so those
    // are folded down first.
    h ^= h >> 32;
    const size_t mask = nodeCache_.size() - 1;
    static_assert((std::tuple_size_v<decltype(nodeCache_)> & (std::tuple_size_v<decltype(nodeCache_)> - 1)) == 0);
    NodeCacheEntry* free = nullptr;
    // Probing stops at the first unknown slot, which ends the run of entries that could hold the
    // id, or after one full round. In a full table free stays null: the scene still answers, but
    // the result is not kept.
    for (size_t k = 0, slot = h & mask; k < nodeCache_.size(); ++k, slot = (slot + 1) & mask) {
        NodeCacheEntry& e = nodeCache_[slot];
        if (!e.known) {
            free = &e;
            break;
        }
        if (e.length == id.size() && e.id[0] == w[0] && e.id[1] == w[1] && e.id[2] == w[2]) return e.node;
    }
    tnSceneNode* n = scene->node(id);
    // Only what the dialog built is in its scene, so a miss stays a miss until the next build.
    if (free && !built_->empty()) {
        std::memcpy(free->id, w, sizeof w);
        free->length = static_cast<uint8_t>(id.size());
        free->known = true;
        free->node = n;
    }
    return n;
}
tnGpuTextNode* CardWidget::text(std::string_view id) const { return zv::objectAs<tnGpuTextNode>(node(id)); }
tnGpuSpriteNode* CardWidget::sprite(std::string_view id) const { return zv::objectAs<tnGpuSpriteNode>(node(id)); }
tnGpuAnimatedSpriteNode* CardWidget::icon() const {
    return zv::objectAs<tnGpuAnimatedSpriteNode>(faceNode(kSymbol));
}

void CardWidget::hideNode(std::string_view id) {
    if (tnSceneNode* n = node(id)) n->setVisible(false);
}

void CardWidget::attachNode(std::string_view id, tnSceneNode* parent) {
    tnSceneNode* n = node(id);
    if (!n) return;
    if (parent) n->attach(parent);
    else n->attach();
}

void CardWidget::detachNode(std::string_view id) {
    if (tnSceneNode* n = node(id)) n->detach();
}

// ---- the bound player

Player* CardWidget::player() const {
    if (linkedPlayer_) return linkedPlayer_;
    // A link made some other way than setupCard's is read from the link tool.
    return link ? link->get("player").as<Player>() : nullptr;
}

// Receives the link that setupCard makes under the name "player" and keeps it as a plain pointer.
// Other names are refused with false. A value that holds no Player leaves null, and player() then
// asks the link tool.
bool CardWidget::setLinkedField(const std::string& name, const zv::Value& v) {
    if (name != "player") return false;
    linkedPlayer_ = v.as<Player>();
    return true;
}

bool CardWidget::botPlayer() const {
    const Player* p = player();
    return p && p->isAIPlayer();
}

// Tells whether this device answers the card: a bot is played by the controller device, a human by
// the device on which that player is local. Reports to other devices, the buttons and the bot's
// delayed answer depend on it.
bool CardWidget::acting() const {
    const Player* p = player();
    if (!p) return false;
    if (p->isAIPlayer()) return controller();
    return p->isLocalPlayer();
}

// ---- buttons and presses

namespace {
/// The picture, label and input rectangle of a button other than the three options.
struct ButtonIds {
    std::string picture, label, input;
    explicit ButtonIds(const std::string& b) : picture(b + "Btn"), label(b + "Text"), input("i" + b + "Btn") {}
};
}  // namespace

void CardWidget::enableButton(const std::string& button) { showButton(button, true); }

void CardWidget::disableButton(const std::string& button) { showButton(button, false); }

// Shows or hides a button's three parts as one. The picture and label are attached or detached,
// but the input rectangle just changes its visibility, which is one of the things pressable looks
// at.
void CardWidget::showButton(const std::string& button, bool shown) {
    if (const size_t place = optionPlace(button); place < kFaceCount) {
        showOption(place, shown);
        return;
    }
    const ButtonIds ids(button);
    tnSceneNode* picture = node(ids.picture);
    tnSceneNode* label = node(ids.label);
    tnSceneNode* input = node(ids.input);
    for (tnSceneNode* n : {picture, label})
        if (n && shown) n->attach();
        else if (n) n->detach();
    if (input) input->setVisible(shown);
}

void CardWidget::showOption(size_t place, bool shown) {
    // Picture, label, then the input rectangle.
    if (shown) {
        const zvp::g2d::Container* top = defaultGpuParent();
        attachFace(place, top);
        attachFace(place + 1, top);
    } else {
        detachFace(place);
        detachFace(place + 1);
    }
    if (tnSceneNode* input = faceNode(place + 2)) input->setVisible(shown);
}

void CardWidget::onSetCardClickable(bool clickable) { cardClickable = clickable; }

// Presses are dropped while cardClickable is off. A bot does not come this way: makeBotDecision
// calls buttonPressed directly, so it can answer a card that takes no press from the player.
void CardWidget::onClick(zvObject* target, zv::Value) {
    if (target && cardClickable) buttonPressed(target->name);
}

void CardWidget::onTouchBegin(zvObject* target, zv::Value event) {
    if (target && cardClickable && event["isPrimaryTouchPoint"].toBool()) buttonPressed(target->name);
}

// Takes the picture's name: for "buyBtn" the rectangle "ibuyBtn" is tested. Walking up the parents
// also catches a hidden container, and a chain that ends anywhere but at the stage counts as
// hidden.
bool CardWidget::pressable(const std::string& name) const {
    const tnSceneNode* r = node("i" + name);
    if (!r || !r->content()) return false;
    // Hidden means invisible or off the stage, at the rectangle or anywhere above it.
    const zvp::DisplayObject* stage = &tnScene::stage();
    for (const zvp::DisplayObject* o = r->content().get(); o; o = o->parent()) {
        if (!o->visible) return false;
        if (o == stage) return true;
    }
    return false;
}

bool CardWidget::buttonPressed(const std::string& name) {
    // setupCard hides the buttons of most bot cards, so a bot's press is not tested for
    // visibility. The amount's hit box has no rectangle with an "i" in front and would fail the
    // test too.
    if (!botPlayer() && name != "borrowMobileButton" && !pressable(name)) return false;
    shout(ZV_MSG("PlaySound"), "click");
    if (name == "borrowMobileButton" && useNativeDialog) {
        showTextInput();
        return true;
    }
    const zv::Value entry = stateEntry();
    static const std::string none;
    const std::string& st = entry.isText() ? entry.text() : none;
    const CardFaces::State* s = CardFaces::state(st);
    if (!s) return true;
    if (s->presses == CardFaces::Presses::Default) {
        cardClick(name);
        return true;
    }
    // The row's distance from the start of the table is its index. This holds as long as
    // CardFaces::state returns a pointer into the array behind states(), not to a copy.
    const CardFace* f = CardFaces::faceAt(static_cast<size_t>(s - CardFaces::states().data()));
    if (f && f->press) f->press(*this, name);
    else log("[CardWidget] the card", st, "answers no press yet:", name);
    return true;
}

// The message carries displayedType, not the state, so listeners can tell apart kinds that share
// one: "tax" and "divorce" both show loseCashCard. Without a card the last argument is nothing.
void CardWidget::cardClick(const std::string& button) {
    shout(ZV_MSG("CardClick"), displayedType, button, cardData ? zv::Value(cardData) : zv::Value());
}

// ---- states

zv::Value CardWidget::stateEntry() const {
    zvStatesT* st = const_cast<CardWidget*>(this)->state();
    return st ? st->entry("main") : zv::Value();
}

std::string CardWidget::activeState() const {
    const zv::Value v = stateEntry();
    return v.isText() ? v.text() : std::string();
}

bool CardWidget::in(const char* s) const {
    const zv::Value v = stateEntry();
    return v.isText() ? v.text() == s : *s == 0;
}

void CardWidget::enter(const std::string& s, bool again) {
    if (again && in(s.c_str())) deactivateState(s);
    activateState(s);
}

// Runs the enter function of the state's face. A face without one gets a plain showing: the card's
// title, or the kind if it has none, with the other texts, the amounts and the option buttons
// cleared.
void CardWidget::runEnter(size_t i) {
    const auto states = CardFaces::states();
    if (i >= states.size()) return;
    const char* name = states[i].name;
    if (const CardFace* f = CardFaces::faceAt(i); f && f->enter) {
        f->enter(*this);
        return;
    }
    log("[CardWidget] the face of", name, "is not built yet; showing", displayedType, "with its title");
    tintFace();
    const std::string title = textOf(cardData ? cardData.get("title") : zv::Value());
    setTitle(title.empty() ? displayedType : title);
    setDescription("");
    setInformation("");
    removeAmountNodes();
    for (size_t place : {kBuyBtn, kSellBtn, kPassBtn}) showOption(place, false);
}

void CardWidget::runExit(size_t i) {
    const auto states = CardFaces::states();
    if (i >= states.size()) return;
    if (const CardFace* f = CardFaces::faceAt(i); f && f->exit) f->exit(*this);
}

// ---- setupCard

bool CardWidget::spectateSetupCard(const std::string& spaceType, zv::Value player, zv::Value target, int32_t cardID) {
    // Set before setupCard, which reads it to hide the buttons. It stays on for later cards of
    // this life; a "gameover" card or the next onCreate turns it off.
    spectate = true;
    return setupCard(spaceType, std::move(player), std::move(target), cardID);
}

// Shows a card of the given kind; false means that there was no player or no card. The player is
// bound first, because records and reports depend on it. The state comes next, as its face may
// show the buttons, and after that they are hidden again if this device does not answer. An
// unknown kind leaves record and state alone, yet the rest still runs and the result is true.
bool CardWidget::setupCard(const std::string& spaceType, zv::Value playerArg, zv::Value target, int32_t cardID) {
    Player* given = playerArg.as<Player>();
    if (given && !player()) link->add(given, "player", true);
    Player* p = player();
    if (!p) {
        log("[CardWidget] no player to show the card", spaceType, "to; nothing is shown");
        return false;
    }
    if (p->isAIPlayer()) spectate = true;
    if (spaceType == "gameover") spectate = false;

    const CardKind* row = CardKinds::find(spaceType, (given ? given : p)->fastTrack());
    if (row) {
        // The kind is set before the face is entered, since the face may show it, and put back if
        // no card could be had, so the names still match the card on show.
        const std::string shownType = displayedType, shownLast = lastCard;
        if (!row->keepsDisplayedType) displayedType = spaceType;
        if (!row->keepsLastCard) lastCard = spaceType;
        if (!chooseAndEnter(*row, spaceType, p, target, cardID)) {
            displayedType = shownType;
            lastCard = shownLast;
            return false;
        }
    } else {
        // What is shown stays as it is, with the kind it was shown under.
        log("[CardWidget] no card state for the kind", spaceType, "; the card shown stays");
    }

    // Who may press, and the bot's hand-off.
    onSetCardClickable(false);
    if (p->isAIPlayer() && controller()) {
        // An answer armed for the card before is dropped, or the bot would press a button on this
        // one. The roll card gets none here: onChanceRollResults arms it once the result is known.
        cancelBotDecision();
        if (spaceType != "investmentRollCard") armBotDecision(spaceType);
    } else if (p->isLocalPlayer() && !p->isAIPlayer()) {
        onSetCardClickable(true);
        if (spaceType != "startgame" && spaceType != "startturn" && spaceType != "investmentRollCard")
            shout(ZV_MSG("ShowSheet"));
    }

    // A card this device does not answer is shown without buttons; the win cards and the game-over
    // card can be answered on every device.
    const bool everywhere = spaceType == "dreamwin" || spaceType == "passivewin" || spaceType == "gameover";
    // Has to follow the face, which may have shown the buttons. On another human's turn acting()
    // is false and the drop-down goes to alpha 0; on the local player's own card it goes to 0.9
    // and presses are let through.
    if ((spectate || !acting()) && !everywhere) {
        if (tnSceneNode* d = faceNode(kDropDown)) d->setAlpha(0);
        for (size_t place : {kBuyBtn, kSellBtn, kPassBtn}) showOption(place, false);
    } else {
        onSetCardClickable(true);
        if (tnSceneNode* d = faceNode(kDropDown)) d->setAlpha(0.9);
    }
    optimizeLayout();
    return true;
}

// Works in a fixed order: record, early reports, state, fixed texts and sound, late reports. A
// deck without a card ends it before any report or state change, so the caller has just two names
// to put back.
bool CardWidget::chooseAndEnter(const CardKind& row, const std::string& kind, Player* p, const zv::Value& target,
                                int32_t cardID) {
    using Rec = CardKind::Record;
    using Rep = CardKind::Report;
    const bool reports = acting();
    int32_t drawnIndex = -1;
    bool matched = false;
    if (kind == "loan") loan = target.isNumber() ? std::max(0, target.toInt()) : 0;

    switch (row.record) {
        case Rec::Keep: break;
        case Rec::Key:
            cardData = zv::Record();
            if (!target.isNothing()) cardData.set("key", target);
            break;
        case Rec::Space: {
            const bool byTarget = !target.isNothing();
            // A target wins over cardID. An id that fits no space keeps the record shown before.
            // Only a space found by the target is reported: cardID 5 without a target shows that
            // space but sends nothing.
            const zv::Record space = BoardTracks::spaceRecord(byTarget ? target.toInt() : cardID);
            if (space) cardData = space;
            matched = byTarget && space;
            break;
        }
        case Rec::Expenses: cardData = zv::Record{{"cost", zv::Value(p->totalExpenses())}}; break;
        case Rec::Deck: {
            zv::Record card(nullptr);
            if (!deckCard(kind, target, cardID, card, drawnIndex)) {
                log("[CardWidget] no", kind, "card to show; the card shown stays");
                return false;
            }
            cardData = card;
            break;
        }
    }

    if (reports) {
        // A card handed in as a record has drawnIndex -1 and is not reported, so showing a card
        // again sends the other devices nothing. The same test guards the offer to the queue
        // below.
        if (row.report == Rep::Before) report(kind);
        else if (row.report == Rep::Matched && matched) report(kind, target.toInt());
        else if (row.report == Rep::Drawn && drawnIndex >= 0) {
            report(kind, drawnIndex);
            if ((kind == "market" || kind == "smalldeal") && !p->inQueue() && textOf(cardData.get("queue")) == "true")
                shout(ZV_MSG("SendQueueCard"), kind, drawnIndex);
        }
    }

    std::string st = row.state ? row.state : "";
    if (kind == "smalldeal") {
        // For small deals the card picks the state. A "stock" card with cost -1 gives
        // specialStockCard, with cost 0 or 20 stockCard; another type gives propertyCard if it has
        // a "downpay" field and smallDealCard if not.
        const std::string type = textOf(cardData.get("type"));
        if (type == "stock" || type == "anystock") {
            if (cardData.get("cost").toInt() < 0) {
                // Every device that shows it applies it to its own copy of the player.
                shout(ZV_MSG("SpecialStockEvent"), cardData);
                st = "specialStockCard";
            } else {
                st = "stockCard";
            }
        } else {
            st = cardData.has("downpay") ? "propertyCard" : "smallDealCard";
        }
    } else if (kind == "doodad") {
        st = CardKinds::isSpecialDoodad(textOf(cardData.get("title"))) ? "specialDoodadCard" : "doodadCard";
    }
    enter(st, row.reenter);

    // Set after the face has been entered, so these texts replace what it wrote. The three kinds
    // that share loseCashCard get their own title this way.
    if (row.titleGroup) {
        setTitle(Vocab::copy(row.titleGroup, row.titleKey));
        setDescription(Vocab::copy(row.titleGroup, row.descriptionKey));
    }
    if (row.sound) shout(ZV_MSG("PlaySound"), row.sound);
    if (reports && row.report == Rep::After) report(kind);
    return true;
}

void CardWidget::report(const std::string& kind, int32_t id) { shout(ZV_MSG("SpectateCard"), kind, id); }

// Splits the deck's answer into the record and its index. An answer without a card sets index to
// -1; no answer at all leaves it untouched, which is why deckCard sets it to -1 first.
zv::Record CardWidget::drawCard(const std::string& kind, int32_t cardID, int32_t& index) const {
    const zv::Values r = shout(ZV_MSG("GetCard"), kind, cardID);
    if (r.empty()) return zv::Record(nullptr);
    const zv::Record card = r[0]["card"].asRecord();
    index = card ? r[0]["id"].toInt() : -1;
    return card;
}

// Finds the card for a deck kind; false means that the deck gave none. A record as target is used
// as it is, and index stays -1 to mark it as not drawn. For "market" and "smalldeal" a drawn card
// that matches one in lastCardQueue is drawn again.
bool CardWidget::deckCard(const std::string& kind, const zv::Value& target, int32_t cardID, zv::Record& out,
                          int32_t& index) {
    index = -1;
    if (target.isRecord()) {
        out = target.asRecord();
        return true;
    }
    const Player* p = player();
    const zv::List dropped = p ? p->lastCardQueue() : zv::List(nullptr);
    if (kind != "market" && kind != "smalldeal") {
        out = drawCard(kind, cardID, index);
        return static_cast<bool>(out);
    }
    if (!dropped || dropped.empty()) {
        out = drawCard(kind, cardID, index);
        return static_cast<bool>(out);
    }
    // Avoid the cards the player just had dropped from the queue: at most 2N + 2 draws.
    const zv::List cards = zv::Globals::get(kind + "Deck")["cards"].asList();
    // With 10 cards the limit is 20: after 21 clashing draws redraws is 21, and the 22nd card is
    // taken even if it clashes. So the loop ends also when every card is on the list.
    const size_t limit = 2 * cards.size();
    size_t redraws = 0;
    for (;;) {
        out = drawCard(kind, cardID, index);
        if (!out) return false;
        if (redraws > limit) {
            log(kind == "market" ? "no viable market card found" : "no viable small deal card found");
            return true;
        }
        const zv::Value key = out.get("key");
        bool clash = false;
        for (const zv::Value& e : dropped.items()) {
            const std::string entry = textOf(e);
            // An entry is a kind and an index joined by "_": "market_12" is cut at 6 and gives
            // "12". Entries of another deck or without the mark are passed over.
            const size_t cut = entry.find('_');
            if (cut == std::string::npos || entry.compare(0, cut, kind) != 0 || cut != kind.size()) continue;
            int32_t i = -1;
            if (!Decks::checkCardIndex(kind, zv::Value(entry.substr(cut + 1)), i)) continue;
            int32_t ignored = -1;
            // Reads the listed card to get at its key. Its index goes to ignored, so index still
            // names the card drawn for showing. Keys are compared, so a different card with the
            // same key clashes too.
            const zv::Record had = drawCard(kind, i, ignored);
            if (had && had.get("key") == key) {
                clash = true;
                break;
            }
        }
        if (!clash) return true;
        ++redraws;
    }
}

// ---- bots

void CardWidget::armBotDecision(const std::string& kind) {
    const zv::Value k(kind);
    // The kind travels with the call, because it can differ from displayedType: after a roll it
    // names the outcome, not the card.
    action()->delayMS(botDelayMS_, "makeBotDecision", zv::Args(&k, 1));
    botDecisionPending_ = true;
}

void CardWidget::cancelBotDecision() {
    // Asking the action tool to cancel reaches every delayed call it holds: only when one is armed.
    if (!botDecisionPending_) return;
    action()->cancel("makeBotDecision");
    botDecisionPending_ = false;
}

// Runs when the delay is over: asks for an answer and presses the button of that name, so "buy"
// becomes "buyBtn", while an empty answer presses nothing. The player is looked up anew, since the
// link may have gone while the call waited.
void CardWidget::makeBotDecision(const std::string& kind) {
    botDecisionPending_ = false;  // the armed call is running
    if (GameSession::onlineGameSession) log("bots are working in online play for some reason");
    Player* p = player();
    if (!p) return;
    const zv::Value answer =
        request(MakeBotDecision::staticClass(), kind, p, cardData ? zv::Value(cardData) : zv::Value());
    const std::string a = textOf(answer);
    if (!a.empty()) buttonPressed(a + "Btn");
}

void CardWidget::onBotInputAmount(int32_t amount) { setAmountText("buySharesAmount", std::to_string(amount)); }

void CardWidget::onWinner(const std::string& name) { winner = name; }

// ---- typed amounts

std::string CardWidget::amountText(const std::string& id) const {
    if (const auto* t = zv::objectAs<tnGpuTextNode>(node(id))) return t->text();
    if (const auto* f = zv::objectAs<tnNativeTextNode>(node(id))) return f->text();
    return "";
}

void CardWidget::setAmountText(const std::string& id, const std::string& t) {
    if (auto* n = zv::objectAs<tnGpuTextNode>(node(id))) n->setText(t);
    else if (auto* f = zv::objectAs<tnNativeTextNode>(node(id))) f->setText(t);
}

int32_t CardWidget::amountValue(const std::string& id) const {
    return static_cast<int32_t>(wholeNumber(amountText(id)));
}

void CardWidget::onChange(zvObject*, zv::Value) { correctAmount(); }

// Brings the typed number into its range and, for shares, updates the price. The field is written
// only when its text differs, so a correction that sets off another change settles at once. An
// empty field is left empty, so the player can clear it and type anew.
void CardWidget::correctAmount() {
    Player* p = player();
    const std::string st = activeState();
    auto bad = [] { shout(ZV_MSG("PlaySound"), "bad"); };
    if (st == "stockBuyCard" || st == "stockSellCard") {
        const std::string t = amountText("buySharesAmount");
        int64_t n = 0;
        if (!t.empty()) {
            // Typing 0 gives 1. The holding is applied after this, so a seller who holds no shares
            // ends at 0.
            n = std::max<int64_t>(wholeNumber(t), 1);
            // The field takes six digits; a purchase goes no higher than the stepper does.
            if (st == "stockBuyCard" && n > kMaxShares) {
                n = kMaxShares;
                bad();
            }
            if (st == "stockSellCard" && p) {
                const int64_t held = p->StockAmount(textOf(cardData ? cardData.get("key") : zv::Value()));
                if (n > held) {
                    n = held;
                    bad();
                }
            }
            if (std::to_string(n) != t) setAmountText("buySharesAmount", std::to_string(n));
        }
        const double cost = cardData ? cardData.get("cost").toNumber() : 0;
        if (auto* price = text("stockCostAmount"))
            price->setText(Vocab::copy("dollar") + zvNumbers::formatNumber(static_cast<double>(n) * cost));
    } else if (st == "payoffLoanCard" || st == "bankruptPayCard" || st == "borrowCard") {
        const std::string t = amountText("borrowAmount");
        if (t.empty()) return;
        int64_t n = std::max<int64_t>(wholeNumber(t), 1);
        if (st != "borrowCard" && p) {
            // n counts thousands. With a loan of 12500 and 7400 in cash, 20 is first cut to 12 by
            // the loan and then to 7 by the cash. Both cuts round down, and negative cash counts
            // as 0.
            if (n * 1000 > static_cast<int64_t>(p->loan())) {
                n = p->loan() / 1000;
                bad();
            }
            if (static_cast<double>(n) * 1000 > p->cash()) {
                n = static_cast<int64_t>(std::floor(std::max(0.0, p->cash()) / 1000));
                bad();
            }
        }
        if (std::to_string(n) != t) setAmountText("borrowAmount", std::to_string(n));
    }
}

// ---- the amount dialog

AmountDialog* CardWidget::dialog() const { return dialog_.as<AmountDialog>(); }

void CardWidget::showTextInput() {
    if (dialog()) return;
    const std::string st = activeState();
    std::string title, message, prompt, shown;
    if (st == "borrowCard" || st == "payoffLoanCard" || st == "bankruptPayCard") {
        const bool borrowing = st == "borrowCard";
        title = Vocab::copy(borrowing ? "borrowMobile" : "repayMobile", "copy1");
        if (borrowing) {
            message = Vocab::copy("borrowCard", "copy1");
        } else {
            const Player* p = player();
            message = Vocab::copy("payoffLoanCard", "copy5") + Vocab::copy("repayMobile", "copy3") +
                      zvNumbers::formatNumber(p ? p->loan() : 0);
        }
        prompt = Vocab::copy(borrowing ? "borrowMobile" : "repayMobile", "copy2");
        const int32_t thousands = amountValue("borrowAmount");
        // A field of 12 is shown as "12000" and starts _amount at 12000, so confirming without
        // typing puts 12 back.
        shown = std::to_string(thousands) + "000";
        _amount = thousands * 1000.0;
    } else if (st == "stockBuyCard" || st == "stockSellCard") {
        title = Vocab::copy("stockMobile", "copy1");
        message = Vocab::copy("stockMobile", st == "stockBuyCard" ? "copy2" : "copy3");
        _amount = 0;
    } else {
        log("[CardWidget] no amount to enter on", st);
        return;
    }
    auto* d = create<AmountDialog>();
    if (!d) return;
    dialog_ = zv::Value(static_cast<const zvObject*>(d));
    d->open(title, message, prompt, shown);
}

// Keeps the number typed in the dialog in _amount and leaves the card's field alone until it is
// confirmed, so a cancel has nothing to undo.
void CardWidget::amountTyped(const std::string& typed) {
    const std::string st = activeState();
    const double n = static_cast<double>(wholeNumber(typed));
    if (st == "stockBuyCard") {
        _amount = std::clamp(n, 1.0, static_cast<double>(kMaxShares));
    } else if (st == "stockSellCard") {
        const Player* p = player();
        const double held = p ? p->StockAmount(textOf(cardData ? cardData.get("key") : zv::Value())) : 0;
        // The lower bound is applied last: with no shares held this gives 1, and correctAmount
        // brings it to 0 after confirming.
        _amount = std::max(std::min(n, held), 1.0);
    } else {
        // Here a loan is entered in full, not in thousands: 999 becomes 1000, and 12500 stays
        // until amountConfirmed cuts it to 12.
        _amount = std::min(n > 999 ? n : 1000.0, kMaxBorrow);
    }
}

// Moves _amount to the card's field, then runs the same check as typing there does. The range is
// tested again because _amount may still be the value that showTextInput set.
void CardWidget::amountConfirmed() {
    const std::string st = activeState();
    if (st == "stockBuyCard" || st == "stockSellCard") {
        double hi = kMaxShares;
        if (st == "stockSellCard") {
            const Player* p = player();
            hi = p ? p->StockAmount(textOf(cardData ? cardData.get("key") : zv::Value())) : 0;
        }
        const double n = std::max(std::min(_amount, hi), 1.0);
        setAmountText("buySharesAmount", std::to_string(static_cast<int64_t>(n)));
    } else {
        const auto thousands = static_cast<int64_t>(std::floor(std::clamp(_amount, 0.0, kMaxBorrow) / 1000));
        setAmountText("borrowAmount", std::to_string(std::min<int64_t>(thousands, kMaxThousands)));
    }
    onChange(nullptr, zv::Value());
    if (AmountDialog* d = dialog()) d->release();
    dialog_ = zv::Value();
}

void CardWidget::amountCancelled() {
    if (AmountDialog* d = dialog()) d->release();
    dialog_ = zv::Value();
}

// ---- banner and updates

void CardWidget::onShowQueueCardMessage() {
    const zv::Values r = shout(ZV_MSG("GetPlayerColor"));
    const uint32_t c = r.empty() ? 0x775478 : r[0].toUInt();
    if (auto* d = sprite("cardDropDown")) {
        if (d->image()) d->image()->color = c;
        d->setAlpha(0.9);
    }
    if (tnSceneNode* q = node("queueText")) q->setVisible(true);
    if (auto* b = sprite("queueTop")) {
        if (b->image()) b->image()->color = c;
        b->setVisible(true);
    }
    if (tnSceneNode* t = node("queueTopText")) t->setVisible(true);
}

void CardWidget::onShowQueueTop() {
    const Player* p = player();
    if (auto* b = sprite("queueTop")) {
        if (b->image() && p) b->image()->color = p->color();
        b->setVisible(true);
    }
    if (tnSceneNode* t = node("queueTopText")) t->setVisible(true);
}

void CardWidget::onHideQueueTop() {
    hideNode("queueTop");
    hideNode("queueTopText");
}

void CardWidget::onUpdateDreamCard(const std::string& iconName, const std::string& dreamTitle,
                                   const std::string& dreamText) {
    showIcon(iconName);
    setDescription(dreamTitle + ": " + dreamText);
    optimizeLayout();
}

// Hands the shown card back as a record, so deckCard can use it without a new draw and, as it has
// no index, without a new report.
void CardWidget::onReturnToMarketCard() {
    if (in("marketSellCard")) shout(ZV_MSG("ShowCard"), "market", nullptr, cardData ? zv::Value(cardData) : zv::Value());
}

void CardWidget::onUpdateMarketCard(zv::Value target) {
    if (!in("marketCard") && !in("marketSellCard")) return;
    // The row of "marketSellCard" does not ask to be entered again, so the state is left here
    // first. The selection is stored between leaving and showing: the exit hook still sees the old
    // one, the new face the new one.
    if (in("marketSellCard")) deactivateState("marketSellCard");
    statementSelectionData = target.asRecord();
    shout(ZV_MSG("ShowCard"), "marketSellCard");
}

void CardWidget::onUpdateBankruptSellCard(zv::Value target) {
    if (!in("bankruptCard") && !in("bankruptSellCard") && !in("bankruptPayCard")) return;
    if (in("bankruptSellCard")) deactivateState("bankruptSellCard");
    statementSelectionData = target.asRecord();
    shout(ZV_MSG("ShowCard"), "bankruptsell");
}

// Turns the roll card into its result with one button, "buy" for a win and "pass" for a loss, so
// the next press carries the outcome. A card marked as stock shows its reward, another one a
// monthly sum.
void CardWidget::onChanceRollResults(int32_t result) {
    const zv::Value rollmin = cardData ? cardData.get("rollmin") : zv::Value();
    log(result, "--------------- result", rollmin);
    const bool share = textOf(cardData ? cardData.get("stock") : zv::Value()) == "true";
    const std::string earn = Vocab::copy("investmentRollCard", "copy2");
    const std::string month = Vocab::copy("investmentRollCard", "copy3");
    setDescription(Vocab::copy("investmentRollCard", "copy1") + std::to_string(result));
    std::string botKind;
    // A roll equal to rollmin wins: with rollmin 5, a 5 pays and a 4 earns 0.
    if (result >= rollmin.toInt()) {
        setInformation(earn + (share ? zvNumbers::formatNumber(cardData.get("reward").toNumber())
                                     : zvNumbers::formatNumber(cardData.get("moneyflux").toNumber()) + " " + month));
        enableButton("buy");
        disableButton("pass");
        setLabel("buy", Vocab::copy("ok"));
        botKind = "investmentRollWin";
    } else {
        setInformation(earn + (share ? std::string("0") : "0 " + month));
        enableButton("pass");
        disableButton("buy");
        setLabel("pass", Vocab::copy("ok"));
        botKind = "investmentRollLose";
    }
    action()->delayMS(kSheetDelayMS, "showSheet");
    // For a bot the button shown above is hidden again on each device, but the answer is armed on
    // the acting one alone. botKind tells the decision how the roll ended.
    if (botPlayer()) {
        if (tnSceneNode* d = node("cardDropDown")) d->setAlpha(0);
        for (size_t place : {kBuyBtn, kSellBtn, kPassBtn}) showOption(place, false);
        cancelBotDecision();
        if (acting()) armBotDecision(botKind);
    }
    optimizeLayout();
}

// ---- layout

namespace {
/// A text's height as the field measures it, kept for the texts the card shows again and again (the
/// turn cards' titles, the deck cards' texts): by everything the field's measuring reads but the
/// font face, which a run loads once. Nothing is kept while the font is missing (its measure is 0).
double measuredHeight(const tnGpuTextNode& t) {
    const zvp::g2d::TextField* f = t.field();
    if (!f) return t.textHeight();
    if (f->text.empty()) return 0;  // an empty text covers nothing, in any font
    struct Measured {
        uint64_t hash = 0;
        bool used = false;
        std::string text, font, hAlign, vAlign;
        float width = 0, height = 0, size = 0;
        bool bold = false;
        double textHeight = 0;
        bool same(uint64_t h, const zvp::g2d::TextField& f) const {
            return hash == h && width == f.fieldWidth && height == f.fieldHeight && size == f.fontSize &&
                   bold == f.bold && text == f.text && font == f.fontName && hAlign == f.hAlign && vAlign == f.vAlign;
        }
    };
    // Open addressing, at most half full (a bounded number: full, it starts again empty). One entry
    // a text, as the style it was last measured in.
    constexpr size_t kSlots = 2048, kMost = 1024;
    // Shared by all card dialogs. The size is a power of two for the mask, and at most half the
    // slots are in use, so the probing below meets an empty slot and ends.
    static std::vector<Measured> kept(kSlots);
    static size_t count = 0;
    const uint64_t h = zv::hashText(f->text);
    size_t slot = h & (kSlots - 1);
    for (; kept[slot].used; slot = (slot + 1) & (kSlots - 1)) {
        const Measured& m = kept[slot];
        if (m.same(h, *f)) return m.textHeight;
        // Stopping at the text's own slot lets the new style overwrite the old one. A text shown
        // in two styles by turns is measured each time.
        if (m.hash == h && m.text == f->text) break;  // the text in another style: measured again below
    }
    const double th = t.textHeight();
    if (th > 0) {
        // A table at its limit is emptied by clearing the flags, and the slot goes back to the
        // text's first choice, which is free by then. Overwriting a slot in use adds nothing to
        // the count.
        if (!kept[slot].used && count >= kMost) {
            for (Measured& m : kept) m.used = false;
            count = 0;
            slot = h & (kSlots - 1);
        }
        Measured& m = kept[slot];
        if (!m.used) ++count;
        m.hash = h;
        m.used = true;
        m.text = f->text;
        m.font = f->fontName;
        m.hAlign = f->hAlign;
        m.vAlign = f->vAlign;
        m.width = f->fieldWidth;
        m.height = f->fieldHeight;
        m.size = f->fontSize;
        m.bold = f->bold;
        m.textHeight = th;
    }
    return th;
}
}  // namespace

// Measures the icon again only when its content, local bounds or transform has changed. These are
// compared as raw bytes, so a difference in a single bit is enough; the worst it costs is a
// needless measuring.
double CardWidget::iconHeight() const {
    const tnSceneNode* sym = faceNode(kSymbol);
    const tnGpuSceneNode* g = sym ? faceGpuNodes_[kSymbol] : nullptr;
    const zvp::g2d::Node* c = g ? g->gpuContent().get() : nullptr;
    if (!c) return sym ? sym->height() : 0;
    const zvp::RectF b = c->localBounds();
    const float bounds[4] = {b.x, b.y, b.width, b.height};
    const float transform[7] = {c->x, c->y, c->scaleX, c->scaleY, c->rotation, c->pivotX, c->pivotY};
    MeasuredIcon& m = measuredIcon_;
    if (m.content != c || std::memcmp(m.bounds, bounds, sizeof bounds) != 0 ||
        std::memcmp(m.transform, transform, sizeof transform) != 0) {
        m.content = c;
        std::memcpy(m.bounds, bounds, sizeof bounds);
        std::memcpy(m.transform, transform, sizeof transform);
        m.height = g->height();
    }
    return m.height;
}

// Stacks the texts under the icon by their heights, so it has to run after they are set. With the
// icon at y 40 and 60 high, the title goes to 115; a title 20 high puts the description at 145,
// and a description 30 high puts the information at 185. If one of the nodes is missing, nothing
// moves.
void CardWidget::optimizeLayout() {
    tnSceneNode* sym = faceNode(kSymbol);
    auto* title = zv::objectAs<tnGpuTextNode>(faceNode(kTitle));
    auto* desc = zv::objectAs<tnGpuTextNode>(faceNode(kDescription));
    auto* info = zv::objectAs<tnGpuTextNode>(faceNode(kInformation));
    if (!sym || !title || !desc || !info) return;
    // An icon without a frame yet keeps the place of one.
    double symbolHeight = iconHeight();
    if (symbolHeight <= 0 && scene->defaultTemplate) symbolHeight = scene->defaultTemplate->number("cardSymbol", "height");
    title->setY(sym->y() + symbolHeight + 15);
    desc->setY(title->y() + measuredHeight(*title) + 10);
    const bool empty = !desc->field() ? desc->text().empty() : desc->field()->text.empty();
    // An empty description measures 0 and its gap is taken back, so the information moves up to
    // the description's own y.
    info->setY(desc->y() + measuredHeight(*desc) + 10 - (empty ? 10 : 0));
}

void CardWidget::showSheet() { shout(ZV_MSG("ShowSheet")); }

// ---- what faces use

void CardWidget::setTitle(const std::string& s) {
    if (auto* t = zv::objectAs<tnGpuTextNode>(faceNode(kTitle))) t->setText(s);
}
void CardWidget::setDescription(const std::string& s) {
    if (auto* t = zv::objectAs<tnGpuTextNode>(faceNode(kDescription))) t->setText(s);
}
void CardWidget::setInformation(const std::string& s) {
    if (auto* t = zv::objectAs<tnGpuTextNode>(faceNode(kInformation))) t->setText(s);
}
void CardWidget::setLabel(const std::string& button, const std::string& s) {
    const size_t place = optionPlace(button);
    tnSceneNode* n = place < kFaceCount ? faceNode(place + 1) : node(button + "Text");
    if (auto* t = zv::objectAs<tnGpuTextNode>(n)) t->setText(s);
}

// The name is remembered only when there is an icon to show it on. resetFields clears it, because
// a new life starts with the icon as built.
void CardWidget::showIcon(const std::string& frame) {
    // Showing the frame shown already changes nothing.
    if (frame == shownIcon_ && !frame.empty()) return;
    if (auto* i = icon()) {
        i->showFrame(frame);
        shownIcon_ = frame;
    }
}

void CardWidget::tintFace(uint32_t color) {
    if (auto* i = icon(); i && i->image()) i->image()->color = color;
    if (auto* d = zv::objectAs<tnGpuSpriteNode>(faceNode(kDropDown)); d && d->image()) d->image()->color = color;
    // A label in that colour already is left as it is (a new colour places the text again).
    for (size_t place : {kTitle, kBuyText, kSellText, kPassText})
        if (auto* t = zv::objectAs<tnGpuTextNode>(faceNode(place)); t && !(t->field() && t->field()->color == color))
            t->setColor(color);
}

void CardWidget::tintFace() {
    if (const Player* p = player()) tintFace(p->color());
}

// Clears amount nodes that an earlier face may have left. It serves both amount builds, since an
// id that the current one lacks finds no node and is passed over.
void CardWidget::removeAmountNodes() {
    for (size_t place = kAmountsFirst; place < kAmountsEnd; ++place) detachFace(place);
}

void CardWidget::showShareCount(const std::string& title, int32_t count) {
    attachNode("textOutlineSm");
    if (auto* t = text("buySharesTitle")) t->setText(title);
    attachNode("buySharesTitle");
    if (useNativeDialog) {
        attachNode("buySharesAmount");
        attachNode("borrowMobileButton", node("itransform"));
    } else {
        attachNode("buySharesAmount", node("itransform"));
    }
    setAmountText("buySharesAmount", std::to_string(count));
}

// Shows a loan as two texts that read as one: 12 in borrowAmount and the fixed "000" make 12000.
// The caller must therefore pass the amount divided by 1000.
void CardWidget::showThousands(const std::string& title, int32_t thousands) {
    attachNode("textOutline");
    if (auto* t = text("buySharesTitle")) t->setText(title);
    attachNode("buySharesTitle");
    if (useNativeDialog) {
        attachNode("borrowAmount");
        attachNode("borrowAmountZeros");
        attachNode("borrowMobileButton", node("itransform"));
    } else {
        attachNode("borrowAmount", node("itransform"));
        attachNode("borrowAmountZeros", node("fTransform"));
    }
    setAmountText("borrowAmount", std::to_string(thousands));
}

void CardWidget::showCost(const std::string& title, const std::string& amount) {
    if (auto* t = text("stockCostTitle")) t->setText(title);
    if (auto* t = text("stockCostAmount")) t->setText(amount);
    attachNode("stockCostTitle");
    attachNode("stockCostAmount");
}

// Each arrow is attached after its button, so that it lies over it. These nodes have no face
// places, so removeAmountNodes leaves them and hideStepper has to be called.
void CardWidget::showStepper() {
    for (const char* id : {"upbtn", "uparw", "downbtn", "downarw"}) attachNode(id);
    for (const char* id : {"iupbtn", "idownbtn"})
        if (tnSceneNode* r = node(id)) r->setVisible(true);
}

void CardWidget::hideStepper() {
    for (const char* id : {"upbtn", "uparw", "downbtn", "downarw"}) detachNode(id);
    hideNode("iupbtn");
    hideNode("idownbtn");
}

// The last two places are input rectangles, which stay in their container and change visibility.
// The four before them are attached, pictures first, so the labels lie on top.
void CardWidget::showBankButtons() {
    const zvp::g2d::Container* top = defaultGpuParent();
    for (size_t place = kBankFirst; place < kBankEnd; ++place)
        if (place < kBankEnd - 2) attachFace(place, top);
        else if (tnSceneNode* n = faceNode(place)) n->setVisible(true);
}

void CardWidget::hideBankButtons() {
    for (size_t place = kBankFirst; place < kBankEnd; ++place)
        if (place < kBankEnd - 2) detachFace(place);
        else if (tnSceneNode* n = faceNode(place)) n->setVisible(false);
}

void CardWidget::showArrows() {
    for (const char* id : {"leftButton", "leftArrow", "rightButton", "rightArrow"}) attachNode(id);
    for (const char* id : {"ileftButton", "irightButton"}) attachNode(id, node("itransform"));
}

// Detaching the rectangles ends their presses too, since pressable needs an unbroken chain of
// parents up to the stage.
void CardWidget::hideArrows() {
    for (const char* id : {"leftButton", "leftArrow", "rightButton", "rightArrow", "ileftButton", "irightButton"})
        detachNode(id);
}
