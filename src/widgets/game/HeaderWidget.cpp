/*
 * Builds the top of the game screen once, then runs its sliding tab as a set of named states. go
 * enters a state, the state's hook starts a slide and notes in afterSlide_ what it is for, and
 * slideEnded reads that note to choose the next state. The flags showTimer and hideTimer keep
 * requests that arrive while the tab is busy until a hook can act on them. Questions to the rest
 * of the game go out as shouted messages, and the first reply is used. onSetupHeader has to run
 * first, since it makes the nodes and the tween the states work on.
 */
#include "widgets/game/HeaderWidget.h"

#include <algorithm>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/Vocab.h"
#include "models/Player.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "views/HeaderElement.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvActionT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(HeaderWidget, "widgets.game", zv::IGUIWidget)

void HeaderWidget::bind(zv::Binder<HeaderWidget>& b) {
    // The $..._onEnter and $..._onExit entries are the hooks of the tab states, so their middle
    // part must match the text given to go.
    b.ZV_METHOD(HeaderWidget, onSetupHeader)
        .ZV_METHOD(HeaderWidget, onShowSkipCard)
        .ZV_METHOD(HeaderWidget, onHideSkipCard)
        .ZV_METHOD(HeaderWidget, onClick)
        .ZV_METHOD(HeaderWidget, onTouchBegin)
        .ZV_METHOD(HeaderWidget, slideEnded)
        .ZV_METHOD(HeaderWidget, countDown)
        .method<&HeaderWidget::offscreenEnter>("$offscreen_onEnter")
        .method<&HeaderWidget::showExitTabEnter>("$showExitTab_onEnter")
        .method<&HeaderWidget::onscreenEnter>("$onscreen_onEnter")
        .method<&HeaderWidget::hideExitTabEnter>("$hideExitTab_onEnter")
        .method<&HeaderWidget::offscreenToTimerEnter>("$offscreenToTimer_onEnter")
        .method<&HeaderWidget::showTimerTabEnter>("$showTimerTab_onEnter")
        .method<&HeaderWidget::timerOnscreenEnter>("$timerOnscreen_onEnter")
        .method<&HeaderWidget::timerOnscreenExit>("$timerOnscreen_onExit")
        .method<&HeaderWidget::hideTimerTabEnter>("$hideTimerTab_onEnter")
        .method<&HeaderWidget::hideTimerSkipEnter>("$hideTimerSkip_onEnter")
        .method<&HeaderWidget::tabState>("tabState");
}

namespace {
// The nodes of both tab forms together. detachTab takes them off and showTab puts back those its
// form needs, so a node added to showTab belongs here too, or it stays on after the tab has gone
// up.
const char* const kTabNodes[] = {"exitBackground", "exitCard",    "exitButton1", "exitButton2", "exitButton1Text",
                                 "exitButton2Text", "exitTitle", "timerCounter"};
constexpr double kCountMS = 1000;

// With no answer the result is an empty Value, which callers must expect, as showTab does with its
// fallback tint.
zv::Value firstReply(zv::Symbol message) {
    const zv::Values r = zvObject::shout(message);
    return r.empty() ? zv::Value() : r[0];
}
}  // namespace

tnSceneNode* HeaderWidget::node(const std::string& id) const { return scene->node(id); }

std::string HeaderWidget::tabState() const {
    auto* states = dynamic_cast<zvStatesT*>(toolAt("state"));
    const zv::Value s = states ? states->entry("main") : zv::Value();
    return s.isText() ? s.text() : std::string();
}

std::vector<HeaderElement*> HeaderWidget::badges() const {
    std::vector<HeaderElement*> out;
    for (const zv::Value& v : badges_)
        if (auto* b = v.as<HeaderElement>()) out.push_back(b);
    return out;
}

void HeaderWidget::go(const std::string& s) { state()->activate(s); }

void HeaderWidget::onSetupHeader(zv::List players) {
    // exitTransform doubles as the mark of a finished set-up; going on would make the nodes and
    // badges a second time.
    if (node("exitTransform")) {
        log("[HeaderWidget] the header of this game is set up already");
        return;
    }
    scene->defaultTemplate = tnTemplate::parse(DataLoader::GameScreenTemplate, "GameScreenTemplate");
    const tnTemplate* tpl = scene->defaultTemplate.get();
    int32_t i = 0;
    for (const zv::Value& v : players.items()) {
        auto* p = v.as<Player>();
        if (!p) continue;
        // The number counts players, not list entries: player, nothing, player asks for
        // p1SmallHeaderTransform and p2SmallHeaderTransform. It rises even when the template lacks
        // the place, so later players keep their own numbers.
        const std::string point = "p" + std::to_string(++i) + "SmallHeaderTransform";
        if (!tpl || !tpl->has(point)) {
            log("[HeaderWidget] no badge place for player", i);
            continue;
        }
        auto* badge = create<HeaderElement>();
        badge->setup(p, tpl->number(point, "x"), tpl->number(point, "y"));
        badges_.push_back(zv::Value(static_cast<zvObject*>(badge)));
    }

    tnSceneNode* gpu = scene->createGpuTransformNode("transform")->attach("gpuUI");
    tnSceneNode* tab = scene->createGpuTransformNode("exitTransform")->attach("gpuUI3");
    tnSceneNode* input = scene->createTransformNode("itransform")->attach("input");
    const double shift = Scene::SCALED_WIDTH - Scene::SCENE_WIDTH;
    for (tnSceneNode* n : {gpu, tab, input}) n->setX(shift);
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);

    tnGpuSpriteNode* menu = scene->createGpuSpriteNode("menu")->usingTextureFromLibraryAtlas("ui", "menu_nrm");
    menu->smooth();
    menu->fromTemplate()->autoInput();
    tnGpuAnimatedSpriteNode* mute = scene->createGpuAnimatedSpriteNode("mute");
    mute->addAnimationUsingTexturesFromLibraryAtlas("ui", "soundOn_nrm", "on");
    mute->addAnimationUsingTexturesFromLibraryAtlas("ui", "soundOff_nrm", "off");
    mute->smooth();
    auto* sounds = dynamic_cast<SoundLibrary*>(zvFactory::singletonOf(SoundLibrary::staticClass()));
    mute->showFrame(sounds && sounds->mute() ? "off" : "on");
    mute->fromTemplate()->autoInput();

    // The tab: everything above the top edge, detached until a tab shows it.
    scene->defaultTransform = zvSceneT::Parent::of(tab);
    auto picture = [this](const std::string& id, const std::string& name, double alpha) {
        tnGpuSpriteNode* s = scene->createGpuSpriteNode(id)->usingTextureFromLibraryAtlas("ui", name);
        s->smooth();
        s->fromTemplate()->setAlpha(alpha);
        return s;
    };
    // The band behind the card shows as a lip in the tab colour below it: stretched to the
    // template's size, its top edge stays above the screen.
    tnGpuSpriteNode* band = picture("exitBackground", "card_btn_back_full", 0.9);
    if (tpl && band->width() > 0 && band->height() > 0) {
        band->setWidth(tpl->number("exitBackground", "width"));
        band->setHeight(tpl->number("exitBackground", "height"));
    }
    picture("exitCard", "popup_bk", 0.9);
    for (const char* id : {"exitButton1", "exitButton2"}) {
        picture(id, "popup_btn_bk2", 1);
        // The hit box starts hidden because the tab starts above the edge; slideEnded shows it on
        // arrival.
        if (tnSceneNode* hit = dynamic_cast<tnSceneNode*>(node(id)->autoInput())) hit->setVisible(false);
    }
    for (const char* id : {"exitButton1Text", "exitButton2Text", "exitTitle", "timerCounter"})
        scene->createGpuTextNode(id)->fromTemplate();
    scene->get<tnGpuTextNode>("exitButton1Text")->setText(Vocab::copy("yes"));
    scene->get<tnGpuTextNode>("exitButton2Text")->setText(Vocab::copy("no"));
    // The order counts: entering offscreen leads straight on to showTimerTab when a timer was
    // asked for before set-up, and that slide needs the exit tween in place.
    detachTab();
    tween()->add(tab, "exit");
    go("offscreen");
}

void HeaderWidget::detachTab() {
    for (const char* id : kTabNodes)
        if (tnSceneNode* n = node(id)) n->detach();
}

void HeaderWidget::setInput(const std::string& id, bool on) {
    if (tnSceneNode* hit = node("i" + id)) hit->setVisible(on);
}

// The slide moves only the pictures under exitTransform, as the hit boxes hang under itransform.
// They are put at the template's y plus 102 when down, or at that y when up: a box at -40 goes to
// 62. Working from the template keeps repeated calls from adding up.
void HeaderWidget::moveTabButtons(bool down) {
    tabDown_ = down;
    for (const char* id : {"exitButton1", "exitButton2"}) {
        tnSceneNode* hit = node(std::string("i") + id);
        const tnTemplate* tpl = scene->defaultTemplate.get();
        if (hit && tpl) hit->setY(tpl->number(id, "y") + (down ? kSlide : 0));
    }
}

void HeaderWidget::slide(bool down) {
    zvTweenable* t = tween()->get("exit");
    if (!t) return;
    t->clear();
    const zv::Value self(static_cast<zvObject*>(this));
    zvp::TweenVars vars;
    vars.props = {{"y", down ? kSlide : 0}};
    // The callback holds the widget as a Value and asks it for the pointer when the slide ends, so
    // it makes no call if none comes back.
    vars.onComplete = [self] {
        if (auto* w = self.as<HeaderWidget>()) w->slideEnded();
    };
    t->to(kSlideSeconds, std::move(vars));
}

void HeaderWidget::showTab(bool timer) {
    // Both stay off until offscreenEnter turns them on again, so the menu cannot be pressed while
    // the tab is out.
    setInput("menu", false);
    setInput("mute", false);
    const zv::Value colour = firstReply(ZV_MSG("GetPlayerColor"));
    const uint32_t tint = colour.isNumber() ? colour.toUInt() : 0x775478u;
    if (auto* back = scene->get<tnGpuSpriteNode>("exitBackground"); back && back->image()) back->image()->color = tint;
    for (const char* id : {"exitButton1Text", "exitButton2Text", "exitTitle"})
        if (tnSceneNode* n = node(id)) n->setColor(tint);
    if (auto* title = scene->get<tnGpuTextNode>("exitTitle")) title->setText(Vocab::copy(timer ? "timerCard" : "quitCard", "title"));
    // Drawn in this order: the band, the card, the buttons and the texts; the counter over the card.
    std::vector<const char*> shown = {"exitBackground", "exitCard", "exitButton1", "exitButton1Text", "exitTitle"};
    if (timer) {
        if (auto* counter = scene->get<tnGpuTextNode>("timerCounter")) counter->setText(std::to_string(kCountFrom));
        shown.push_back("timerCounter");
    } else {
        // Position 3 is just behind exitButton1, so both button pictures are attached before their
        // texts; attached after its text, the button would cover it.
        shown.insert(shown.begin() + 3, "exitButton2");
        shown.push_back("exitButton2Text");
    }
    for (const char* id : shown)
        if (tnSceneNode* n = node(id)) n->attach();
    slide(true);
}

// ---- states

void HeaderWidget::offscreenEnter() {
    detachTab();
    setInput("exitButton1", false);
    setInput("exitButton2", false);
    setInput("menu", true);
    setInput("mute", true);
    // Dropped here so that a withdrawal noted while the exit tab was out cannot take away the next
    // timer tab.
    hideTimer = false;
    // A timer asked for while an earlier timer tab was going up is still noted and comes now.
    if (showTimer) go("showTimerTab");
}

void HeaderWidget::showExitTabEnter() {
    // Noted before showTab starts the slide, because slideEnded knows a finished slide by this
    // value alone.
    afterSlide_ = Slide::ExitDown;
    showTab(false);
}

void HeaderWidget::onscreenEnter() {
    // A timer tab asked for while the exit tab came down takes its place now.
    if (showTimer) go("hideExitTab");
}

void HeaderWidget::hideExitTabEnter() {
    afterSlide_ = Slide::ExitUp;
    slide(false);
}

void HeaderWidget::offscreenToTimerEnter() {
    // Changes one tab for the other without entering offscreen, so menu and mute stay off in
    // between.
    detachTab();
    setInput("exitButton1", false);
    setInput("exitButton2", false);
    hideTimer = false;
    showTimer = false;
    go("showTimerTab");
}

void HeaderWidget::showTimerTabEnter() {
    // The request is used up here; left set, it would bring a second timer tab once this one
    // reaches offscreen.
    showTimer = false;
    shout(ZV_MSG("PlaySound"), "bad");
    afterSlide_ = Slide::TimerDown;
    showTab(true);
}

void HeaderWidget::timerOnscreenEnter() {
    // The timer was withdrawn while its tab was coming down, so the tab goes up again and no count
    // starts.
    if (hideTimer) {
        go("hideTimerTab");
        return;
    }
    countStartMs_ = zv::clock().nowMs();
    counted_ = 0;
    nextCount();
}

void HeaderWidget::nextCount() {
    // Each second is counted from the tab's arrival, so the frames between ticks never add up.
    ++counted_;
    // With an arrival at 5000 ms the second tick is due at 7000; if the first came at 6016, the
    // wait is 984 ms. An overdue tick gets 0, not a negative delay.
    action()->delayMS(std::max(0.0, countStartMs_ + counted_ * kCountMS - zv::clock().nowMs()), "countDown");
}

// However the state is left, the waiting tick is cancelled, so no count goes on behind a tab that
// is going up.
void HeaderWidget::timerOnscreenExit() { action()->cancel("countDown"); }

void HeaderWidget::countDown() {
    auto* counter = scene->get<tnGpuTextNode>("timerCounter");
    // The counter's own text is the count. From 15, the first tick shows 14, the fifteenth shows
    // 0, and the sixteenth finds 0 and starts the skip. A missing counter node counts as 0 and
    // skips at the first tick.
    const int32_t shown = counter ? zv::realToInt32(tnTemplate::toNumber(counter->text())) : 0;
    if (shown > 0) {
        counter->setText(std::to_string(shown - 1));
        nextCount();
    } else {
        go("hideTimerSkip");
    }
}

void HeaderWidget::hideTimerTabEnter() {
    afterSlide_ = Slide::TimerUp;
    slide(false);
}

void HeaderWidget::hideTimerSkipEnter() {
    afterSlide_ = Slide::SkipUp;
    slide(false);
}

void HeaderWidget::slideEnded() {
    const Slide ended = afterSlide_;
    // Cleared before the switch, since go may enter a state that starts the next slide and sets
    // afterSlide_ itself.
    afterSlide_ = Slide::None;
    switch (ended) {
        case Slide::None: return;
        case Slide::ExitDown:
        case Slide::TimerDown:
            setInput("exitButton1", true);
            setInput("exitButton2", true);
            moveTabButtons(true);
            go(ended == Slide::ExitDown ? "onscreen" : "timerOnscreen");
            return;
        case Slide::ExitUp:
            moveTabButtons(false);
            go(showTimer ? "offscreenToTimer" : "offscreen");
            return;
        case Slide::TimerUp:
            moveTabButtons(false);
            go("offscreen");
            return;
        case Slide::SkipUp: {
            moveTabButtons(false);
            auto* p = firstReply(ZV_MSG("GetActivePlayer")).as<Player>();
            const std::string name = p ? p->playerName() : std::string();
            if (firstReply(ZV_MSG("AddTimerSkip")).toBool()) {
                shout(ZV_MSG("LogAction"), name + Vocab::copy("timerLeave"));
                shout(ZV_MSG("FlowAlert"), "exitGame");
            } else {
                shout(ZV_MSG("LogAction"), name + Vocab::copy("timerSkip"));
                shout(ZV_MSG("EndTurn"));
                go("offscreen");
            }
            return;
        }
    }
}

// ---- the turn timer

void HeaderWidget::onShowSkipCard() {
    if (!firstReply(ZV_MSG("IsPlayerLocal")).toBool()) return;
    showTimer = true;
    // In the other states showTimer simply stays set, and onscreenEnter, slideEnded or
    // offscreenEnter acts on it when the tab gets there.
    const std::string s = tabState();
    if (s == "offscreen") go("showTimerTab");
    else if (s == "onscreen") go("hideExitTab");
}

void HeaderWidget::onHideSkipCard() {
    // Withdrawn before it came: it does not come later either.
    showTimer = false;
    const std::string s = tabState();
    if (s.empty() || s == "offscreen") return;
    // During a slide the wish is only noted: timerOnscreenEnter acts on it after arrival, and
    // offscreenEnter drops it once the tab is up.
    hideTimer = true;
    if (s == "timerOnscreen") go("hideTimerTab");
}

// ---- taps

void HeaderWidget::onClick(zvObject* target, const zv::Value&) {
    if (target) tapped(target->name);
}

void HeaderWidget::onTouchBegin(zvObject* target, const zv::Value& event) {
    if (target && event["isPrimaryTouchPoint"].toBool()) tapped(target->name);
}

void HeaderWidget::toggleMute() {
    auto* sounds = dynamic_cast<SoundLibrary*>(zvFactory::singletonOf(SoundLibrary::staticClass()));
    if (!sounds) return;
    sounds->setMute(!sounds->mute());
    if (auto* mute = scene->get<tnGpuAnimatedSpriteNode>("mute")) mute->showFrame(sounds->mute() ? "off" : "on");
}

void HeaderWidget::tapped(const std::string& name) {
    shout(ZV_MSG("PlaySound"), "click");
    const std::string s = tabState();
    // The tab's buttons count only while the tab is fully down.
    const bool down = tabDown_ && (s == "onscreen" || s == "timerOnscreen");
    if (name == "menu") {
        if (s == "offscreen") go("showExitTab");
    } else if (name == "exitButton1" && down) {
        if (s == "onscreen") {
            shout(ZV_MSG("FlowAlert"), "exitGame");
        } else {
            // On the timer tab the same button asks for more time: the request is logged and the
            // tab goes up, which stops the count through timerOnscreenExit.
            auto* p = firstReply(ZV_MSG("GetActivePlayer")).as<Player>();
            shout(ZV_MSG("LogAction"), (p ? p->playerName() : std::string()) + Vocab::copy("requestTime"));
            go("hideTimerTab");
        }
    } else if (name == "exitButton2" && down) {
        go("hideExitTab");
    } else if (name == "mute") {
        toggleMute();
    }
}
