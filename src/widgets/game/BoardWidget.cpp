/*
 * Draws the game board and moves the things on it in answer to messages. onCreate fills two pairs
 * of parallel lists, nodes and kinds for the rat race and for the fast track, and the index in
 * them is the board position that the other methods look up through spaceNode(). Pieces, dream
 * markers and their labels are found by a name made of a prefix and the player's id, so
 * onCreatePlayerPieces must run before messages about players can have an effect. A move runs from
 * onMoveActivePlayer through the tween's callbacks to announceArrival. Lookups that fail mostly
 * end in a log line or a quiet return.
 */
#include "widgets/game/BoardWidget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Utilities.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(BoardWidget, "widgets.game", zv::IGUIWidget)

void BoardWidget::bind(zv::Binder<BoardWidget>& b) {
    b.ZV_METHOD(BoardWidget, onCreate)
        .ZV_METHOD(BoardWidget, onCreatePlayerPieces)
        .ZV_METHOD(BoardWidget, onAttachPlayer)
        .ZV_METHOD(BoardWidget, onMoveActivePlayer)
        .ZV_METHOD(BoardWidget, onDoBoardAction)
        .ZV_METHOD(BoardWidget, onMovePlayerPieceToFastTrack)
        .ZV_METHOD(BoardWidget, onUpdateBoard)
        .ZV_METHOD(BoardWidget, onTurnComplete)
        .ZV_METHOD(BoardWidget, onShowPaydayAmount)
        .ZV_METHOD(BoardWidget, onDreamUpdated)
        .ZV_METHOD(BoardWidget, onUpdateDreamPiecePositions)
        .ZV_METHOD(BoardWidget, onUpdateDreamPieceText)
        .ZV_METHOD(BoardWidget, onPermanentlyBankruptPlayer)
        .ZV_METHOD(BoardWidget, onMarkInvestmentPurchased)
        .ZV_METHOD(BoardWidget, onNetworkInvestmentPurchased)
        .ZV_METHOD(BoardWidget, onBlur)
        .ZV_METHOD(BoardWidget, pieceMoveStarted)
        .ZV_METHOD(BoardWidget, pieceMoveEnded)
        .ZV_METHOD(BoardWidget, announceArrival)
        .ZV_METHOD(BoardWidget, hidePayText);
}

namespace {
const char* const kTag = "[BoardWidget]";
/// The board's blur when the statement is open, and how long it takes to come.
constexpr double kBlur = 2, kBlurSeconds = 0.5;
constexpr double kPayFadeSeconds = 2;
constexpr uint32_t kPayColor = Constants::YELLOW;

/// The blur of the board's container, tweened as "filter": it only writes while the filter is on,
/// so a tween still running when the filter comes off cannot put it back.
class BlurTarget final : public zvp::TweenTarget {
public:
    // Holds the node weakly: a tween may outlive the board's container, and then reading and
    // writing report failure.
    explicit BlurTarget(std::weak_ptr<zvp::g2d::Node> n) : node_(std::move(n)) {}
    bool getTweenProperty(const std::string& name, double& v) const override {
        auto n = node_.lock();
        if (!n || (name != "blurX" && name != "blurY")) return false;
        // blurX and blurY both stand for the one radius. With no filter on, the blur reads as 0.
        v = n->filter ? n->filter->radius : 0;
        return true;
    }
    bool setTweenProperty(const std::string& name, double v) override {
        auto n = node_.lock();
        if (!n || (name != "blurX" && name != "blurY")) return false;
        // Without a filter the value is dropped but the write still counts as done.
        if (n->filter) n->filter->radius = static_cast<float>(v);
        return true;
    }
    std::string tweenName() const override { return "filter"; }

private:
    std::weak_ptr<zvp::g2d::Node> node_;
};

// Picks the part of a name between underscores, counted from 0. In "a_b_c" index 1 steps past the
// first underscore to 2 and takes one character, "b". For index 2 no further underscore is found,
// so the length becomes huge and substr takes the rest, "c". Index 3 gives an empty string.
std::string fieldOf(const std::string& name, size_t index) {
    size_t from = 0;
    for (size_t i = 0; i < index; ++i) {
        from = name.find('_', from);
        if (from == std::string::npos) return {};
        ++from;
    }
    return name.substr(from, name.find('_', from) - from);
}

// Reuses the tween already kept under the node's id, so that a caller can clear what is still
// running on it; adds one only if there is none.
zvTweenable* handle(zvTweenT* tool, tnSceneNode* n) {
    if (!n) return nullptr;
    zvTweenable* t = tool->get(n->nid());
    return t ? t : tool->add(n, n->nid());
}
}  // namespace

// Players on one space stand in a circle, 60 degrees apart. Id 0 gives (0, 1), below the centre as
// y grows downwards; id 1 gives about (0.87, 0.5); id 3 gives (0, -1). Ids six apart would share a
// seat.
double BoardWidget::seatX(int32_t id) { return std::sin(60.0 * id * std::numbers::pi / 180.0); }
double BoardWidget::seatY(int32_t id) { return std::cos(60.0 * id * std::numbers::pi / 180.0); }

void BoardWidget::onCreate() {
    tnSceneNode* gpu = scene->createGpuTransformNode("transform")->attach("gpuUI");
    tnSceneNode* input = scene->createTransformNode("itransform")->attach("input");
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);
    // Centres the scene on a wider stage: with 1200 against 1000 both containers move right by
    // 100. They must move alike, or presses would miss what is drawn.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    gpu->setX(shift);
    input->setX(shift);
    scene->defaultTemplate = tnTemplate::parse(DataLoader::GameScreenTemplate, "GameScreenTemplate");

    // Registered under the name that onBlur looks up. If the container has no gpu content there is
    // no such tween, and onBlur does nothing.
    if (auto* g = dynamic_cast<tnGpuSceneNode*>(gpu); g && g->gpuContent())
        tween()->add(std::make_shared<BlurTarget>(g->gpuContent()), "filter");

    scene->createGpuSpriteNode("board")->usingTextureFromLibraryAtlas("board", "board")->fromTemplate();
    if (!scene->defaultTemplate) {
        log(kTag, "no game-screen template: the board has no spaces");
    } else {
        buildTracks(*scene->defaultTemplate);
        drawSpaceFaces(*scene->defaultTemplate);
    }
    // Sent even when the template failed to parse; both counts are then 0.
    shout(ZV_MSG("BoardsPopulated"), static_cast<int32_t>(ratraceNodes_.size()), static_cast<int32_t>(fastTrackNodes_.size()));
}

// The marker sprites must exist before the second half runs, because the tracks give only names
// and the nodes are looked up by them.
void BoardWidget::buildTracks(const tnTemplate& screen) {
    // The markers come in document order; the board model sorts the tracks by the digits of the names.
    for (const char* slot : {BoardTracks::kRatRaceSlot, BoardTracks::kFastTrackSlot})
        for (const std::string& name : screen.elementsWith("asset", slot)) scene->createGpuSpriteNode(name)->fromTemplate();
    const BoardTracks tracks = BoardTracks::fromTemplate(screen);
    if (!tracks.valid()) log(kTag, "the game-screen template lays out no tracks");
    for (bool ft : {false, true}) {
        auto& nodes = ft ? fastTrackNodes_ : ratraceNodes_;
        auto& kinds = ft ? fastTrackKinds_ : ratraceKinds_;
        for (const BoardSpace& s : tracks.track(ft)) {
            // Node and kind are pushed together, so one index serves both lists. A name without a
            // node leaves a null entry, which keeps the later positions right.
            nodes.push_back(scene->node(s.name));
            kinds.push_back(s.kind);
        }
    }
}

void BoardWidget::drawSpaceFaces(const tnTemplate& screen) {
    // The fast track's dreams and investments show the icons of their records (drawn first, one
    // atlas), then every rat-race space its kind in its label strip (one font).
    for (size_t i = 0; i < fastTrackNodes_.size(); ++i) {
        const zv::Record record = BoardTracks::spaceRecord(static_cast<int32_t>(i));
        const zv::Value icon = record ? record.get("icon") : zv::Value();
        tnSceneNode* at = fastTrackNodes_[i];
        if (!icon.isText() || !at) continue;
        const std::string key = screen.key("boardSpaceIcon", fastTrackKinds_[i]);
        auto* sprite = scene->createGpuSpriteNode("spaceIcon" + std::to_string(i))
                           ->usingTextureFromLibraryAtlas("fasttrack", icon.text());
        // A sprite with no width has no picture to show, and the scaling below would divide by
        // zero.
        if (sprite->width() <= 0) {
            sprite->release();
            continue;
        }
        sprite->smooth();
        if (sprite->image()) sprite->image()->color = screen.color(key, "color");
        // Scales the icon to the template's width: a picture 80 wide with a template width of 40
        // gets 0.5 in both directions.
        sprite->setScale(screen.number(key, "width") / sprite->width());
        sprite->center();
        sprite->setX(at->x())->setY(at->y());
        sprite->attach();
    }
    for (size_t i = 0; i < ratraceNodes_.size(); ++i) {
        tnSceneNode* at = ratraceNodes_[i];
        if (!at) continue;
        auto* label = static_cast<tnGpuTextNode*>(
            scene->createGpuTextNode("spaceLabel" + std::to_string(i))->fromTemplateAs("boardSpaceLabel"));
        label->setText(Vocab::copy("board", ratraceKinds_[i]));
        // The template's x and y serve as an offset from the space: a space at 200 and a label at
        // -30 put the text at 170.
        label->setX(at->x() + label->x())->setY(at->y() + label->y());
    }
}

// Null for a position outside the track, so callers may pass -1 for "no space". It can also be
// null inside the track, where a marker was not found.
tnSceneNode* BoardWidget::spaceNode(bool fastTrack, int32_t position) const {
    const auto& nodes = fastTrack ? fastTrackNodes_ : ratraceNodes_;
    return position >= 0 && static_cast<size_t>(position) < nodes.size() ? nodes[static_cast<size_t>(position)] : nullptr;
}

tnSceneNode* BoardWidget::node(const std::string& prefix, int32_t id) const {
    return scene->node(prefix + std::to_string(id));
}

tnGpuAnimatedSpriteNode* BoardWidget::piece(int32_t id) const {
    return dynamic_cast<tnGpuAnimatedSpriteNode*>(node("playerIcon", id));
}

// Puts the node on its player's seat around the space. For a space at (100, 200), radius 10 and id
// 3 that is (100, 190). If the node or the space is missing nothing moves and the result is false.
bool BoardWidget::placeAt(tnSceneNode* n, bool fastTrack, int32_t position, int32_t id, double radius) const {
    tnSceneNode* at = spaceNode(fastTrack, position);
    if (!n || !at) return false;
    n->setX(at->x() + radius * seatX(id))->setY(at->y() + radius * seatY(id));
    return true;
}

// ---- pieces

void BoardWidget::onCreatePlayerPieces(zv::List players) {
    // Node names are made from player ids, so building twice would make the same names again. The
    // flag goes up before the loop, even if the list turns out to be empty.
    if (piecesBuilt_) {
        log(kTag, "the pieces of this game are built already");
        return;
    }
    piecesBuilt_ = true;
    for (const zv::Value& v : players.items()) {
        auto* p = v.as<Player>();
        if (!p) continue;
        const int32_t id = p->id();
        // Two pieces under one name could not be told apart by the lookups; the first player keeps
        // it.
        if (piece(id)) {
            log(kTag, "a second player with id", id, "gets no piece");
            continue;
        }
        p->setTimerSkipCount(p->isAIPlayer() ? -1 : 0);
        if (!p->isAIPlayer() && id > 1 && GameSession::onlineGameSession) shout(ZV_MSG("ActivateTimer"));

        const std::string colour = Utilities::GetColorName(p->color());
        tnGpuAnimatedSpriteNode* icon = scene->createGpuAnimatedSpriteNode("playerIcon" + std::to_string(id));
        icon->addAnimationUsingTexturesFromLibraryAtlas("ui", "plyr_" + colour, "notActive");
        icon->addAnimationUsingTexturesFromLibraryAtlas("ui", "plyrActive_" + colour, "active");
        icon->showFrame("notActive");
        icon->fromTemplateAs("boardPiece");
        icon->smooth();
        icon->center();
        if (!placeAt(icon, false, static_cast<int32_t>(p->boardPosition()), id, kRatRaceSeatRadius))
            log(kTag, p->playerName(), "stands on no rat-race space at", p->boardPosition());
        // The piece is placed but stays off the stage until onAttachPlayer.
        icon->detach();

        tnGpuSpriteNode* dream = scene->createGpuSpriteNode("dream" + std::to_string(id));
        dream->usingTextureFromLibraryAtlas("ui", "cheese_" + colour)->fromTemplateAs("boardPiece");
        dream->smooth();
        dream->center();
        zv::Record options;
        options.set("fontName", "Helvetica");
        options.set("fontSize", 14);
        options.set("color", 0xFFFFFFu);
        options.set("hAlign", "center");
        options.set("vAlign", "center");
        tnSceneNode* label = scene->createGpuTextNode("dreamPieceText" + std::to_string(id))->usingText("", 40, 20, options);
        label->setAlpha(0.8);
        // Half of the label's 40 by 20 box, which centres it on the marker. followMarker uses the
        // same offsets, so change the two together.
        label->setX(dream->x() - 20)->setY(dream->y() - 10);
        dream->detach();
    }
    zv::Record options;
    options.set("fontName", "Helvetica");
    options.set("fontSize", 20);
    options.set("color", kPayColor);
    options.set("hAlign", "center");
    options.set("vAlign", "center");
    tnSceneNode* pay = scene->createGpuTextNode("playerPayText")->usingText("", 200, 50, options);
    pay->setAlpha(0.95);
    // One text serves the paydays of the whole table, so a new amount replaces one still fading.
    tween()->add(pay, "playerPayText");
}

void BoardWidget::onAttachPlayer(Player* player) {
    if (!player) return;
    if (tnSceneNode* p = piece(player->id())) p->attach();
}

void BoardWidget::onMoveActivePlayer(Player* player) {
    if (!player) return;
    tnGpuAnimatedSpriteNode* p = piece(player->id());
    const bool ft = player->fastTrack();
    // The player's position is already the new one; this method only brings the piece there.
    tnSceneNode* at = spaceNode(ft, static_cast<int32_t>(player->boardPosition()));
    if (!p || !at) {
        log(kTag, "cannot move", player->playerName(), "to", player->boardPosition(), ft ? "on the fast track" : "");
        return;
    }
    const double r = ft ? kFastTrackSeatRadius : kRatRaceSeatRadius;
    // Whatever still moves this piece is stopped first, so the new move starts from where the
    // piece is now.
    zvTweenable* t = handle(tween(), p);
    t->clear();
    // A move asked for while the last one still rests replaces it: one arrival per move.
    action()->cancel("announceArrival");
    arrivalDueMs_ = zv::clock().nowMs() + BoardTracks::kArrivalMS;
    const zv::Value self(static_cast<zvObject*>(this));
    zvp::TweenVars vars;
    vars.props = {{"x", at->x() + r * seatX(player->id())}, {"y", at->y() + r * seatY(player->id())}};
    vars.delay = BoardTracks::kMoveDelayMS / 1000;
    vars.ease = zvp::ease::cubicInOut;
    // The callbacks go through the value and ask for the widget again when they run; if none comes
    // back they do nothing.
    vars.onStart = [self] {
        if (auto* w = self.as<BoardWidget>()) w->pieceMoveStarted();
    };
    vars.onComplete = [self] {
        if (auto* w = self.as<BoardWidget>()) w->pieceMoveEnded();
    };
    t->to(BoardTracks::kMoveMS / 1000, std::move(vars));
}

void BoardWidget::pieceMoveStarted() { shout(ZV_MSG("PlaySound"), "piece_movement_v2"); }

// With the due time 1750 ms after the request, a move asked for at 10000 is due at 11750. If its
// end is noticed at 11400 the rest is 350 ms; if only at 11800 the difference is negative and
// becomes 0.
void BoardWidget::pieceMoveEnded() {
    // The rest is counted from the move's start, so that the frames the tween took to notice its
    // end do not add up: the arrival is due 1.75 s after the move was asked for.
    action()->delayMS(std::max(0.0, arrivalDueMs_ - zv::clock().nowMs()), "announceArrival");
}

void BoardWidget::announceArrival() { shout(ZV_MSG("ActivePlayerMoved")); }

void BoardWidget::onDoBoardAction(Player* player) {
    if (!player) return;
    const bool ft = player->fastTrack();
    tnSceneNode* at = spaceNode(ft, static_cast<int32_t>(player->boardPosition()));
    if (!at) {
        log(kTag, player->playerName(), "stands on no space at", player->boardPosition());
        return;
    }
    // The card's kind is read from the marker's name, its second part. On the fast track the third
    // part goes along as a number, so renaming markers in the template changes what is sent here.
    const std::string kind = fieldOf(at->nid(), 1);
    if (ft) shout(ZV_MSG("ShowCard"), kind, player, zv::realToInt32(tnTemplate::toNumber(fieldOf(at->nid(), 2))));
    else shout(ZV_MSG("ShowCard"), kind, player);
}

void BoardWidget::onMovePlayerPieceToFastTrack(Player* player) {
    if (!player) return;
    // Unlike an ordinary move, this one sets the player's position itself, even if the piece or
    // the entry space cannot be found.
    player->setBoardPosition(BoardTracks::kFastTrackEntry);
    tnSceneNode* at = spaceNode(true, static_cast<int32_t>(BoardTracks::kFastTrackEntry));
    if (tnGpuAnimatedSpriteNode* p = piece(player->id()); p && at) {
        // A tween still running would pull the piece back to its rat-race goal after it is placed
        // here.
        if (zvTweenable* t = tween()->get(p->nid())) t->clear();
        p->setX(at->x() + Constants::ICON_X_OFFSET)->setY(at->y() + Constants::ICON_Y_OFFSET);
    } else {
        log(kTag, "no fast-track entry for", player->playerName());
    }
    shout(ZV_MSG("LogAction"),
          player->playerName() + Vocab::copy("escaperace") + zvNumbers::formatNumber(player->passiveIncome()));
}

void BoardWidget::onUpdateBoard(Player* player) {
    if (!player) return;
    // A player who is bankrupt or has downsize turns left keeps the inactive picture.
    if (tnGpuAnimatedSpriteNode* p = piece(player->id()))
        p->showFrame(player->bankruptCount() > 0 || player->downsizeCount() > 0 ? "notActive" : "active");
}

void BoardWidget::onTurnComplete(Player* player) {
    if (!player) return;
    if (tnGpuAnimatedSpriteNode* p = piece(player->id())) p->showFrame("notActive");
}

// ---- payday pop-up

void BoardWidget::onShowPaydayAmount(int32_t playerId, double amount) {
    auto* text = scene->get<tnGpuTextNode>("playerPayText");
    tnSceneNode* p = piece(playerId);
    if (!text || !p) return;
    // An earlier pop-up is stopped before the text is changed, or its fade would go on over the
    // new amount and its end would take the text away.
    zvTweenable* t = handle(tween(), text);
    t->clear();
    action()->cancel("hidePayText");
    text->setColor(kPayColor);
    // Zero counts as a gain and gets the plus sign; a negative amount is shown just as
    // formatNumber writes it.
    text->setText(amount >= 0 ? Vocab::copy("plussign") + zvNumbers::formatNumber(amount) : zvNumbers::formatNumber(amount));
    text->setAlpha(0);
    // Over the piece, unless that would put it under the badges along the top: then under it.
    double y = p->y() - 75;
    if (y < kPopupTop) y = p->y() + 25;
    text->setX(p->x() - 100)->setY(y);
    text->attach();
    const zv::Value self(static_cast<zvObject*>(this));
    zvp::TweenVars from;
    from.props = {{"alpha", 1}};
    zvp::TweenVars to;
    to.props = {{"alpha", 0}};
    to.ease = zvp::ease::quadInOut;
    to.onComplete = [self] {
        if (auto* w = self.as<BoardWidget>()) w->hidePayText();
    };
    // Runs from full opacity down to nothing over the two seconds, and then the text leaves the
    // stage.
    t->fromTo(kPayFadeSeconds, from, std::move(to));
}

void BoardWidget::hidePayText() {
    if (tnSceneNode* text = scene->node("playerPayText")) text->detach();
}

// ---- dream markers

int32_t BoardWidget::dreamPosition(const Player& player) const {
    // The dream is stored as text. Only a whole number that is a position on the fast track
    // passes: "7" gives 7 if the track is that long, while "7.5" or a negative number gives -1,
    // which spaceNode() answers with null. The check for finite values comes before the cast.
    const double d = tnTemplate::toNumber(player.dream());
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d >= static_cast<double>(fastTrackNodes_.size())) return -1;
    return static_cast<int32_t>(d);
}

void BoardWidget::followMarker(int32_t id) {
    tnSceneNode* marker = node("dream", id);
    tnSceneNode* label = node("dreamPieceText", id);
    if (marker && label) label->setX(marker->x() - 20)->setY(marker->y() - 10);
}

void BoardWidget::placeDream(const Player& player) {
    const int32_t id = player.id();
    tnSceneNode* marker = node("dream", id);
    if (!marker) return;
    // A dream without a space leaves the marker where it was, and the label still follows it.
    if (!placeAt(marker, true, dreamPosition(player), id, kDreamSeatRadius))
        log(kTag, "the dream of", player.playerName(), "names no fast-track space:", player.dream());
    followMarker(id);
}

void BoardWidget::onDreamUpdated(Player* player, bool) {
    if (!player) return;
    const int32_t id = player->id();
    tnSceneNode* marker = node("dream", id);
    tnSceneNode* label = node("dreamPieceText", id);
    if (!marker || !label || player->bankruptCount() < 0) return;
    placeDream(*player);
    // Both are attached before the message goes out, since onUpdateDreamPiecePositions parts only
    // markers that have a gpu parent.
    marker->attach();
    label->attach();
    shout(ZV_MSG("RepositionDreams"));
}

void BoardWidget::onUpdateDreamPiecePositions(zv::List players) {
    std::vector<Player*> list;
    // Players without a marker are left out here, so the loop below can use the node without a
    // check.
    for (const zv::Value& v : players.items())
        if (auto* p = v.as<Player>(); p && node("dream", p->id())) list.push_back(p);
    for (Player* p : list) {
        // Every marker returns to full size and its own seat before any are pushed. Without this,
        // repeated messages would push them further away each time.
        node("dream", p->id())->setScale(1);
        placeDream(*p);
    }
    // Markers of the same dream lie on top of each other: push each close pair apart.
    for (Player* a : list) {
        // Pairs come up in both orders, so two markers that are still too close at the second
        // visit are pushed once more.
        for (Player* b : list) {
            if (a == b) continue;
            auto* ma = dynamic_cast<tnGpuSceneNode*>(node("dream", a->id()));
            auto* mb = dynamic_cast<tnGpuSceneNode*>(node("dream", b->id()));
            if (!ma || !mb || !ma->gpuParent() || !mb->gpuParent()) continue;
            double dx = ma->x() - mb->x(), dy = ma->y() - mb->y();
            const double w = ma->width();
            const double length = std::hypot(dx, dy);
            // Closer than half a width counts as overlapping. Markers 40 wide and 10 apart are
            // below 20, so each moves 4 outwards along the line between them and they end 18
            // apart.
            if (length >= w / 2) continue;
            if (length > 0) {
                // Divided by its length, the difference is a pure direction, so the push depends
                // on the width and not on the distance.
                dx /= length;
                dy /= length;
            } else {
                dx = 1;  // the same spot: any direction parts them
                dy = 0;
            }
            ma->setX(ma->x() + dx * w * 0.1)->setY(ma->y() + dy * w * 0.1);
            mb->setX(mb->x() - dx * w * 0.1)->setY(mb->y() - dy * w * 0.1);
            ma->setScale(0.8);
            mb->setScale(0.8);
            followMarker(a->id());
            followMarker(b->id());
        }
    }
}

void BoardWidget::onUpdateDreamPieceText(int32_t playerId, int32_t count) {
    // The number appears from two upwards; for one or none the label is emptied.
    if (auto* label = dynamic_cast<tnGpuTextNode*>(node("dreamPieceText", playerId)))
        label->setText(count > 1 ? std::to_string(count) + Vocab::copy("x") : std::string());
}

void BoardWidget::onPermanentlyBankruptPlayer(Player* player) {
    if (!player) return;
    // The nodes are only taken off the stage and can still be found by name. The player's piece is
    // not touched here.
    for (const char* prefix : {"dream", "dreamPieceText"})
        if (tnSceneNode* n = node(prefix, player->id())) n->detach();
}

// ---- taken investments

void BoardWidget::onMarkInvestmentPurchased(zv::Value spaceId) { markInvestment(spaceId, false); }
void BoardWidget::onNetworkInvestmentPurchased(zv::Value spaceId) { markInvestment(spaceId, true); }

void BoardWidget::markInvestment(const zv::Value& spaceId, bool fromNetwork) {
    const double d = spaceId.isNumber() ? spaceId.toNumber() : NAN;
    // The id comes from a message, so it is checked before the cast: anything that is not a whole
    // number from 0 up to below 1e9, which fits an int32, becomes -1 and finds no space.
    const int32_t id = std::isfinite(d) && d == std::floor(d) && d >= 0 && d < 1e9 ? static_cast<int32_t>(d) : -1;
    tnSceneNode* at = spaceNode(true, id);
    // An investment space of the fast track is a "deal" space whose record is an investment.
    const zv::Record record = at ? BoardTracks::spaceRecord(id) : zv::Record(nullptr);
    const zv::Value type = record ? record.get("type") : zv::Value();
    // A found space proves that the id is within the list of kinds. A "deal" space with no record
    // is accepted; one with a record needs a type text that contains "investment".
    const bool investment = at && fastTrackKinds_[static_cast<size_t>(id)] == "deal" &&
                            (!record || (type.isText() && type.text().find("investment") != std::string::npos));
    if (!investment) {
        log(kTag, fromNetwork ? "another device took an investment that is no fast-track investment space:"
                              : "no fast-track investment space to mark:",
            spaceId);
        return;
    }
    const std::string nid = "investmentPurchased" + std::to_string(id);
    // The mark's name carries the space, so a second message for it adds no second mark but still
    // asks for the players to be attached again.
    if (!scene->node(nid)) {
        tnGpuSpriteNode* mark = scene->createGpuSpriteNode(nid)->usingTextureFromLibraryAtlas("ui", "off_tbl");
        mark->smooth();
        // Centres the mark on the space: a space at 100 that is 60 wide and a mark 40 wide give
        // 100 + 30 - 20 = 110.
        mark->setX(at->x() + at->width() / 2 - mark->width() / 2)->setY(at->y() + at->height() / 2 - mark->height() / 2);
        mark->attach();
    }
    shout(ZV_MSG("ReattachPlayers"));
}

// ---- blur

void BoardWidget::onBlur(bool on) {
    auto* gpu = dynamic_cast<tnGpuSceneNode*>(scene->node("transform"));
    zvTweenable* t = tween()->get("filter");
    if (!gpu || !gpu->gpuContent() || !t) return;
    // Stops a blur still coming in, whichever way the switch goes.
    t->clear();
    if (!on) {
        // Switching off is immediate, with no fade.
        gpu->gpuContent()->filter.reset();
        return;
    }
    // The filter must be on before the tween starts, because BlurTarget drops writes without one.
    // It begins at radius 0 and grows to 2 in half a second; switching on again starts from 0.
    gpu->gpuContent()->filter = zvp::g2d::BlurFilter{0};
    zvp::TweenVars vars;
    vars.props = {{"blurX", kBlur}, {"blurY", kBlur}};
    t->to(kBlurSeconds, std::move(vars));
}
