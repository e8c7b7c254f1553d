/*
 * Builds a player's badge from a template and keeps it current at little cost. setup creates the
 * nodes once, forgets what was shown and calls refresh. Each refresh first compares its inputs
 * with those of the last one and stops if they match; otherwise it works out status, icon frame
 * and bar width, and touches only the nodes whose value changed. The status and progress rules are
 * static, so they can be asked for any player without a badge.
 */
#include "views/HeaderElement.h"

#include <algorithm>
#include <cmath>

#include "app/DataLoader.h"
#include "app/Utilities.h"
#include "app/Vocab.h"
#include "models/Player.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(HeaderElement, "views", zv::IListener)

void HeaderElement::bind(zv::Binder<HeaderElement>& b) {
    b.ZV_METHOD(HeaderElement, setup).ZV_METHOD(HeaderElement, refresh).ZV_METHOD(HeaderElement, onRefreshHeader);
}

double HeaderElement::fullWidth = 0;

namespace {
/// The fast track's goal lies this far beyond the passive income a player brought onto it.
constexpr double kFastTrackSpan = 50000;
}  // namespace

Player* HeaderElement::player() const { return myPlayer.as<Player>(); }

void HeaderElement::setup(Player* player, double x, double y) {
    // The template and the default parents must be in place before the first fromTemplate() below,
    // which builds on them.
    scene->defaultTemplate = tnTemplate::parse(DataLoader::HeaderTemplate, "HeaderTemplate");
    tnSceneNode* gpu = scene->createGpuTransformNode("sTransform")->attach("gpuUI2");
    // Drawn nodes and input nodes live in separate layers, so the badge has two transforms that
    // must be kept at the same point.
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);
    gpu->setX(x)->setY(y);
    input->setX(x)->setY(y);
    myPlayer = player ? zv::Value(static_cast<zvObject*>(player)) : zv::Value();
    // Without a player the badge stays empty: only the two transforms exist, and refresh returns
    // at once.
    if (!player) return;

    const std::string colour = Utilities::GetColorName(player->color());
    auto picture = [this](const std::string& id, const std::string& name) {
        tnGpuSpriteNode* s = scene->createGpuSpriteNode(id)->usingTextureFromLibraryAtlas("ui", name);
        s->smooth();
        s->fromTemplate();
        return s;
    };
    picture("playerStatusTag", "plr_current_bk");
    picture("smallBg", "plr_bk_" + colour)->setAlpha(0.9);
    tnGpuAnimatedSpriteNode* icon = scene->createGpuAnimatedSpriteNode("icon");
    icon->addAnimationUsingTexturesFromLibraryAtlas("ui", "plyr_" + colour, "icon");
    icon->addAnimationUsingTexturesFromLibraryAtlas("ui", "plyrActive_" + colour, "active");
    icon->smooth();
    icon->showFrame("icon");
    icon->fromTemplate();
    tnSceneNode* groove = scene->createGpuQuadNode("progressBarBackground")->fromTemplate();
    groove->setColor(0xFFFFFF);
    groove->setAlpha(0.35);
    tnSceneNode* bar = scene->createGpuQuadNode("progressBar")->fromTemplate();
    bar->setColor(player->color());
    // Without a template the width is 0, which keeps the bar hidden. The value is shared by all
    // badges and is one of the refresh inputs, so a change reaches badges set up earlier on their
    // next refresh.
    fullWidth = scene->defaultTemplate ? scene->defaultTemplate->number("progressBar", "width") : 0;
    auto* name = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("playerNameText")->fromTemplate());
    name->setText(player->playerName());
    name->setColor(player->color());
    scene->createGpuTextNode("playerStatusTagText")->fromTemplate()->setColor(player->color());
    shown_ = Shown();  // the nodes are new: the first refresh puts everything on them
    refresh();
}

std::string HeaderElement::statusText(Player& p) {
    // Each figure is read once, and only when a rule before it did not already decide.
    if (p.isTakingTurn()) return Vocab::copy("header", "takingturn");
    const bool fastTrack = p.fastTrack();
    // Reaching the goal counts only on the fast track, where the goal is set.
    const auto won = [&] { return p.dreamWin() || (fastTrack && p.passiveIncome() >= p.winPassiveIncome()); };
    const int32_t bankrupt = p.bankruptCount();
    // The count doubles as a state: -1 is out of the game, as winner or leaver, -2 is game over,
    // and any other value except 0 is appended to the text. A count of 2 gives the bankrupt text
    // followed by "2".
    if (bankrupt == -1) return won() ? Vocab::copy("header", "wingame") : Vocab::copy("leftgame");
    if (bankrupt == -2) return Vocab::copy("header", "gameover");
    if (bankrupt != 0) return Vocab::copy("header", "bankrupt") + std::to_string(bankrupt);
    if (const int32_t downsized = p.downsizeCount(); downsized > 0)
        return Vocab::copy("header", "downsized") + std::to_string(downsized);
    if (fastTrack) return won() ? Vocab::copy("header", "wingame") : Vocab::copy("header", "fasttrack");
    return {};
}

double HeaderElement::progress(Player& p) {
    const double passive = p.passiveIncome();
    double f = 0;
    if (p.fastTrack()) {
        // With a goal of 80,000 the bar starts at 30,000, so a passive income of 55,000 gives
        // 25,000 / 50,000 = 0.5.
        f = (passive - (p.winPassiveIncome() - kFastTrackSpan)) / kFastTrackSpan;
    } else {
        const double expenses = p.totalExpenses();
        // A passive income of 1,500 against expenses of 3,000 fills half the bar. Testing expenses
        // first avoids a division by zero.
        f = expenses > 0 ? passive / expenses : (passive > 0 ? 1 : 0);
    }
    // Negative income gives an empty bar and income past the goal a full one. NaN has to be caught
    // separately, since clamp would let it through.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

bool HeaderElement::Inputs::operator==(const Inputs& o) const {
    // The stamp is needed besides the record itself, because the same record can change its
    // contents.
    return blob.sameAs(o.blob) && blobStamp == o.blobStamp && takingTurn == o.takingTurn && passive == o.passive &&
           fullWidth == o.fullWidth && globals == o.globals;
}

// Were the stamp taken before the passive income, a write to the record would leave an outdated
// stamp in from_, and the next refresh would do its work again for nothing.
HeaderElement::Inputs HeaderElement::inputsOf(Player& p) {
    Inputs in;
    // The passive income first: working it out may write it to the record.
    in.passive = p.passiveIncome();
    in.blob = p.playerBlob;
    in.blobStamp = p.playerBlob.stamp();
    in.takingTurn = p.isTakingTurn();
    in.fullWidth = fullWidth;
    in.globals = zv::Globals::stamp();
    return in;
}

void HeaderElement::refresh() {
    Player* p = player();
    if (!p) return;
    Inputs in = inputsOf(*p);
    // After setup shown_.valid is false, so neither this shortcut nor the comparisons below can
    // skip a node that is still new.
    if (shown_.valid && in == from_) return;
    std::string status = statusText(*p);
    if (!shown_.valid || status != shown_.status) {
        tnSceneNode* tag = scene->node("playerStatusTag");
        auto* text = scene->get<tnGpuTextNode>("playerStatusTagText");
        if (tag) tag->setAlpha(status.empty() ? 0 : 1);
        if (text) {
            text->setText(status);
            if (status.empty()) text->detach();
            else text->attach();
        }
        shown_.status = std::move(status);
    }
    // The active frame needs the player's turn and no positive bankrupt or downsized count. A
    // player on turn with a downsized count of 1 therefore shows the resting icon, although the
    // status text says it is their turn.
    const bool resting = !p->isTakingTurn() || p->bankruptCount() > 0 || p->downsizeCount() > 0;
    if (!shown_.valid || resting != shown_.resting) {
        if (auto* icon = scene->get<tnGpuAnimatedSpriteNode>("icon")) icon->showFrame(resting ? "icon" : "active");
        shown_.resting = resting;
    }
    const double w = fullWidth * progress(*p);
    if (!shown_.valid || w != shown_.width) {
        if (tnSceneNode* bar = scene->node("progressBar")) {
            // An empty bar is hidden instead of being given width 0. With a full width of 120 and
            // progress 0.5 it is shown 60 wide.
            bar->setVisible(w > 0);
            if (w > 0) bar->setWidth(w);
        }
        shown_.width = w;
    }
    shown_.valid = true;
    // Stored last, and taken from before the work, so from_ describes exactly what the nodes now
    // show.
    from_ = std::move(in);
}
