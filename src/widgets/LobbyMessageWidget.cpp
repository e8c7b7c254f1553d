/*
 * Runs a small state machine over one banner. A first notice is presented at once; another kind
 * waits in pending_ while beginHide slides the banner off and starts a delayed call to hidden,
 * which resets the state and presents what is waiting. onCreate has to come first, since the
 * slides are measured from the positions it records.
 */
#include "widgets/LobbyMessageWidget.h"

#include <array>
#include <utility>

#include "app/DataLoader.h"
#include "app/Vocab.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvActionT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(LobbyMessageWidget, "widgets", zv::IGUIWidget)

void LobbyMessageWidget::bind(zv::Binder<LobbyMessageWidget>& b) {
    b.ZV_METHOD(LobbyMessageWidget, onCreate)
        .ZV_METHOD(LobbyMessageWidget, onShowNotification)
        .ZV_METHOD(LobbyMessageWidget, onHideNotification)
        .ZV_METHOD(LobbyMessageWidget, hidden);
}

namespace {
// Ties a notice kind to its vocabulary key; the two differ only for gameNameInUse, which reads
// nameInUse.
struct Kind {
    const char* kind;
    const char* key;  // in the vocabulary group "lobbyNotification"
};
constexpr std::array<Kind, 6> kKinds = {{
    {"password", "password"},
    {"gameFull", "gameFull"},
    {"kicked", "kicked"},
    {"connectionLost", "connectionLost"},
    {"gameMissing", "gameMissing"},
    {"gameNameInUse", "nameInUse"},
}};
constexpr uint32_t kTitleColor = 0x775478;
}  // namespace

void LobbyMessageWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::GameScreenTemplate, "GameScreenTemplate");
    tnSceneNode* box = scene->createGpuTransformNode("messageTransform")->attach("gpuUI");
    scene->defaultTransform = zvSceneT::Parent::of(box);
    tnSceneNode* background =
        scene->createGpuSpriteNode("exitBackground")->usingTextureFromLibraryAtlas("ui", "card_btn_back_full")->fromTemplate();
    auto* title = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("exitTitle")->fromTemplate());
    title->setColor(kTitleColor);
    title->setText("Kicked due to inactivity");
    // Moved before its start is recorded: a template y of 10 gives a start of 61, so the title
    // shows at 112 and hides at 10.
    title->setY(title->y() + kSlide);
    backgroundStart = background->y();
    titleStart = title->y();
}

void LobbyMessageWidget::onShowNotification(const std::string& kind) {
    if (_notification.empty()) {
        present(kind);
        return;
    }
    // The same kind again, also while it is being hidden, is dropped.
    if (kind == _notification) return;
    // A later kind overwrites an earlier one: if B and then C arrive while A is shown, only C
    // follows.
    pending_ = kind;
    beginHide();
}

void LobbyMessageWidget::onHideNotification() {
    if (!_shown) return;
    // _shown stays true until the hide ends, so this call can still drop a replacement that is
    // already waiting.
    pending_.clear();
    beginHide();
}

void LobbyMessageWidget::beginHide() {
    // A hide under way keeps its one timer; only what follows it changes.
    if (hiding_) return;
    hiding_ = true;
    slideTo(-kSlide);
    action()->cancel("hidden");
    // Lasts as long as the 0.5 second slide, so the text is not swapped while the banner is still
    // leaving. The name has to match the bound method.
    action()->delayMS(kHideMs, "hidden");
}

void LobbyMessageWidget::hidden() {
    hiding_ = false;
    _notification.clear();
    _shown = false;
    // Emptied before presenting, so the same kind is not brought back after the next hide. The
    // resets above come first because present sets those fields again.
    std::string next = std::exchange(pending_, std::string());
    if (!next.empty()) present(next);
}

void LobbyMessageWidget::present(const std::string& kind) {
    _notification = kind;
    _shown = true;
    // A kind missing from the table still slides in, with the title text unchanged.
    for (const Kind& k : kKinds)
        if (kind == k.kind)
            if (auto* title = scene->get<tnGpuTextNode>("exitTitle")) title->setText(Vocab::copy("lobbyNotification", k.key));
    slideTo(kSlide);
}

void LobbyMessageWidget::slideTo(double offset) {
    const std::pair<const char*, double> nodes[] = {{"exitBackground", backgroundStart}, {"exitTitle", titleStart}};
    for (const auto& [id, start] : nodes) {
        tnSceneNode* n = scene->node(id);
        if (!n) continue;
        zvp::TweenVars to;
        // Counts from the recorded start, not the current y, so a slide begun midway still ends in
        // the right place and repeats do not add up.
        to.props = {{"y", start + offset}};
        to.ease = zvp::ease::quadOut;
        zvTweenable* t = tween()->add(n, id);
        t->clear();
        t->to(kSlideSeconds, std::move(to));
    }
}
