/*
 * Draws one line of a financial statement, with a left text, an optional right text, rules and a
 * coloured band, and handles its flashing and its check box. `setup` splits the item into texts
 * and adds the band and rules straight to the view's layers as plain quads. `showCheckBoxWithKey`
 * arms a row whose target matches; from then on a pick also plays a sound and reports to the view.
 * Highlight, check box and flash share the one band, and `stopBand` ends whatever it shows.
 */
#include "views/StatementListItem.h"

#include "app/Scene.h"
#include "app/Vocab.h"
#include "models/IFinancialAsset.h"
#include "platform/gpu2d/Display.h"
#include "platform/tween/Tweener.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/ScrollableView.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(StatementListItem, "views", 0)

namespace {
const uint32_t kBandColor = 0xFFB111;
const double kBandAlpha = 0.4;
const uint32_t kInk = 0x2E2440;
const char* const kFont = "Helvetica";
const char* const kBoldFont = "Helvetica Bold";
const double kFontSize = 15;

struct Texts {
    std::string left, right;
    // Separates a missing right column from a blank one: `setup` makes the "label2" node whenever
    // this is set, even for an empty text.
    bool hasRight = false;
};

/// The two texts of an item: "left$amount" for a text, title with amount or title2 for a record.
Texts textsOf(const zv::Value& item) {
    Texts t;
    if (item.isText()) {
        const std::string& s = item.text();
        // "Rent$50$x" splits into "Rent" on the left and the currency copy followed by "50" on the
        // right; text from the second '$' on is dropped. Without any '$' the whole text goes left
        // and there is no right column.
        const size_t dollar = s.find('$');
        t.left = s.substr(0, dollar);
        if (dollar != std::string::npos) {
            const size_t end = s.find('$', dollar + 1);
            t.right = Vocab::copy("dollar") + s.substr(dollar + 1, end == std::string::npos ? end : end - dollar - 1);
            t.hasRight = true;
        }
        return t;
    }
    // Every item that is not a text gets a right column, which stays blank, like the left one, if
    // there is no title.
    t.hasRight = true;
    const zv::Record r = item.asRecord();
    if (!r || !r.has("title")) return t;
    t.left = r.get("title").toString();
    const zv::Value amount = r.get("amount");
    // A missing or empty amount falls through to "title2"; otherwise the amount wins, shown as a
    // whole number.
    const std::string amountText = amount.isNothing() ? std::string() : amount.toString();
    if (!amountText.empty()) t.right = Vocab::copy("dollar") + zvNumbers::formatInt(zv::realToInt32(amount.toNumber()));
    else if (r.has("title2")) t.right = r.get("title2").toString();
    return t;
}

/// The rules' height: one device pixel.
double pixel(zvSceneT* scene) {
    // On a stage twice the design height s is 2, so a rule is 0.5 units thick.
    const double s = scene->stageHeight() / static_cast<double>(Scene::SCENE_HEIGHT);
    return s > 0 ? 1 / s : 1;
}

/// A rectangle of the row, in its place.
std::shared_ptr<zvp::g2d::Quad> makeQuad(double x, double y, double w, double h, uint32_t color, double alpha) {
    auto q = std::make_shared<zvp::g2d::Quad>(static_cast<float>(w), static_cast<float>(h), color);
    q->x = static_cast<float>(x);
    q->y = static_cast<float>(y);
    q->alpha = static_cast<float>(alpha);
    return q;
}

void place(zvp::g2d::Quad* q, double x, double w) {
    if (!q) return;
    q->x = static_cast<float>(x);
    q->quadWidth = static_cast<float>(w);
}

// Null without a view, or when the layer is not a GPU container; the quads are then created but
// not drawn anywhere.
zvp::g2d::Container* layerOf(ScrollableView* v, int depth) {
    auto* n = v ? dynamic_cast<tnGpuSceneNode*>(v->rowLayer(depth)) : nullptr;
    return n ? dynamic_cast<zvp::g2d::Container*>(n->gpuContent().get()) : nullptr;
}
}  // namespace

void StatementListItem::bind(zv::Binder<StatementListItem>& b) {
    b.method<&StatementListItem::Asset>("Asset")
        .method<&StatementListItem::showCheckBoxWithKey>("showCheckBoxWithKey", "")
        .method<&StatementListItem::hideCheckBox>("hideCheckBox", false)
        .ZV_METHOD(StatementListItem, highlight)
        .ZV_METHOD(StatementListItem, flash)
        .ZV_METHOD(StatementListItem, onUncheckListItems)
        .ZV_METHOD(StatementListItem, onUnhighlightListItems)
        .ZV_METHOD(StatementListItem, onRelease);
}

tnGpuTextNode* StatementListItem::label() const { return scene->get<tnGpuTextNode>("label"); }
tnGpuTextNode* StatementListItem::label2() const { return scene->get<tnGpuTextNode>("label2"); }

std::string StatementListItem::leftText() const {
    tnGpuTextNode* l = label();
    return l ? l->text() : std::string();
}

std::string StatementListItem::rightText() const {
    tnGpuTextNode* l = label2();
    return l ? l->text() : std::string();
}

bool StatementListItem::hasRightText() const { return label2() != nullptr; }

void StatementListItem::embolden(tnGpuTextNode* text) {
    if (zvp::g2d::TextField* f = text ? text->field() : nullptr) {
        f->fontName = kBoldFont;
        f->bold = true;
    }
}

ListItem* StatementListItem::setup(int32_t id, const zv::Value& item) {
    asset_ = item;
    const Texts texts = textsOf(item);
    ScrollableView* v = view();
    const double w = frameWidth();
    const double h = rowHeight();
    // Uses the parameter because `_id` is stored only by the base call at the end. The band and
    // the rules get their y from this value.
    const double top = id * h;
    // Bands, rules, texts and check boxes each go into their own layer of the list, so every row's
    // pictures of one kind draw together. The band and the rules are plain rectangles of the
    // drawing layer: a sheet builds every row at every fill, and nodes of their own would cost
    // more than all else a row makes.
    if (v) {
        // Texts go to layer 2 by default; the input default puts the hit rectangle made by the
        // base into the container that scrolls with the rows.
        scene->defaultTransform = zvSceneT::Parent::of(v->rowLayer(2));
        scene->defaultInputTransform = zvSceneT::Parent::of(v->iscrollTransform());
    }
    // Starts invisible; colour, width and alpha are set when the row is highlighted or gets a
    // check box.
    band_ = makeQuad(0, top, w, h, 0x000000, 0);
    band_->blend = zvp::g2d::Blend::Multiply;
    if (zvp::g2d::Container* bands = layerOf(v, 0)) bands->addChild(band_);
    // The band's tween handle and the check box are made when first needed: most rows never
    // flash and never show a box.

    zv::Record options = setting;
    options.set("fontName", kFont);
    options.set("fontSize", kFontSize);
    options.set("color", kInk);
    options.set("vAlign", "center");
    auto* left = scene->createGpuTextNode("label")->usingText(texts.left, 0.93 * w, h, options);
    left->setX(0.07 * w);
    left->setAlpha(0.9);
    left->attach();

    const double px = pixel(scene);
    // The rules underline the two columns with a gap between them: at a width of 300 they run from
    // 18 to 195 and from 210 to 294. The right text uses the same 0.7 and 0.28 as the second rule,
    // so these must change together.
    line_ = makeQuad(0.06 * w, top + h, 0.59 * w, px, 0x000000, 0.5);
    line2_ = makeQuad(0.7 * w, top + h, 0.28 * w, px, 0x000000, 0.5);
    if (zvp::g2d::Container* rules = layerOf(v, 1)) {
        rules->addChild(line_);
        rules->addChild(line2_);
    }

    if (texts.hasRight) {
        zv::Record right = options;
        right.set("hAlign", "center");
        auto* amount = scene->createGpuTextNode("label2")->usingText(texts.right, 0.28 * w, h, right);
        amount->setX(0.7 * w);
        amount->setAlpha(0.9);
        amount->attach();
    }

    const zv::Record r = item.asRecord();
    if (r) {
        IFinancialAsset* a = IFinancialAsset::of(r.get("property"));
        // Either the item's asset or its own "highlight" entry can ask for this. The band must
        // already exist, or `highlight` returns at once.
        if ((a && a->highlight()) || r.get("highlight").toBool()) highlight();
    }
    // The index is stored last, so a flash begun above starts without delay.
    return ListItem::setup(id, item);
}

// Returns the existing box or builds one showing the remembered state. A new box is not attached
// to any layer; the caller does that.
tnGpuAnimatedSpriteNode* StatementListItem::checkBox() {
    if (auto* box = scene->get<tnGpuAnimatedSpriteNode>("checkbox")) return box;
    const double h = rowHeight();
    auto* box = scene->createGpuAnimatedSpriteNode("checkbox");
    box->addAnimationUsingTexturesFromLibraryAtlas("ui", "chk_circle", "unchecked");
    box->addAnimationUsingTexturesFromLibraryAtlas("ui", "chk_gcircle", "checked");
    box->showFrame(boxChecked_ ? "checked" : "unchecked");
    box->setAlpha(0.7);
    // The box is drawn for menus; on a statement row it keeps inside the row.
    if (box->height() > h - 2 && box->height() > 0) box->setScale((h - 2) / box->height());
    box->setX(0);
    box->setY(_id * h + (h - box->height()) / 2 + 2);
    return box;
}

void StatementListItem::showBox(bool checked) {
    // Remembered even when there is no box yet, so that one made later starts with the right
    // picture.
    boxChecked_ = checked;
    if (auto* box = scene->get<tnGpuAnimatedSpriteNode>("checkbox")) box->showFrame(checked ? "checked" : "unchecked");
}

// The handle is made on first use and found by name afterwards; null once the band is gone and no
// handle exists.
zvTweenable* StatementListItem::bandTween() {
    if (zvTweenable* t = tween()->get("selected")) return t;
    return band_ ? tween()->add(std::static_pointer_cast<zvp::g2d::Node>(band_), "selected") : nullptr;
}

void StatementListItem::refreshTransform() {
    ListItem::refreshTransform();
    tnGpuTextNode* l = label();
    // The base places only the node "label", so the right text copies its y to stay on the same
    // line.
    if (tnGpuTextNode* r = label2(); r && l) r->setY(l->y());
}

void StatementListItem::clear() {
    if (tnGpuTextNode* l = label()) {
        l->detach();
        l->setText("");
        l->attach();
    }
}

void StatementListItem::onRelease() {
    asset_ = zv::Value();
    // The quads are children of the view's layers, not nodes of this row, so they have to be taken
    // out by hand or they would stay drawn after the row is gone. The other methods test for the
    // null pointers left here.
    for (auto* q : {&band_, &line_, &line2_}) {
        if (*q) (*q)->removeFromParent();
        q->reset();
    }
}

void StatementListItem::setShown(bool shown) {
    ListItem::setShown(shown);
    // Being no scene nodes, the quads are switched directly; the two nodes below may not exist on
    // every row.
    for (const auto& q : {band_, line_, line2_})
        if (q) q->visible = shown;
    for (const char* id : {"label2", "checkbox"})
        if (tnSceneNode* n = scene->node(id)) n->setVisible(shown);
}

void StatementListItem::highlight() {
    if (!band_) return;
    const double w = frameWidth();
    band_->setColor(kBandColor);
    band_->alpha = static_cast<float>(kBandAlpha);
    // Narrows the band to the span of the two rules, 18 to 294 at a width of 300.
    place(band_.get(), 0.06 * w, 0.92 * w);
    flash();
}

void StatementListItem::flash() {
    zvTweenable* t = bandTween();
    if (!band_ || !t) return;
    // An earlier pulse is dropped first, so that two never drive the same alpha. The band then
    // swings between 0 and `kBandAlpha` until `stopBand` is called.
    t->clear();
    band_->alpha = 0;
    zvp::TweenVars vars;
    vars.props.push_back({"alpha", kBandAlpha});
    vars.ease = zvp::ease::quadInOut;
    vars.yoyo = true;
    vars.repeat = -1;
    // Rows flashing for a pick start one after another down the list.
    vars.delay = 0.1 * _id;
    t->to(0.75, std::move(vars));
    flashing_ = true;
}

void StatementListItem::stopBand() {
    // Asking for the tween would create it, so the flag spares rows that never flashed. The alpha
    // is reset after the tween is cleared, as a running one would overwrite it.
    if (flashing_)
        if (zvTweenable* t = bandTween()) t->clear();
    if (band_) band_->alpha = 0;
    flashing_ = false;
}

// Returns null and changes nothing unless the item is a record with a target equal to `key`; "*"
// accepts any target. On success the row itself is returned, so a caller can tell which rows were
// armed.
StatementListItem* StatementListItem::showCheckBoxWithKey(const std::string& key) {
    const zv::Record r = asset_.asRecord();
    const zv::Value target = r ? r.get("target") : zv::Value();
    if (target.isNothing() || (key != "*" && target.toString() != key)) return nullptr;
    checkBox_ = true;
    if (band_) {
        band_->setColor(kBandColor);
        place(band_.get(), 0, frameWidth());
        band_->alpha = static_cast<float>(kBandAlpha);
    }
    if (view()) {
        tnSceneNode* box = checkBox();
        box->attach(view()->rowLayer(3));
        // A row outside the frame must keep its new box hidden, because culling calls `setShown`
        // only when the row's state changes.
        box->setVisible(isShown());
    }
    flash();
    return this;
}

// With `force` the band is stopped even on a row without a check box, for instance one that was
// merely highlighted. The box is detached but not released, so `checkBox` finds it again.
void StatementListItem::hideCheckBox(bool force) {
    if (!checkBox_ && !force) return;
    if (tnSceneNode* box = scene->node("checkbox")) box->detach();
    checkBox_ = false;
    stopBand();
}

void StatementListItem::onUncheckListItems() {
    showBox(false);
    selected_ = false;
}

void StatementListItem::onUnhighlightListItems() { stopBand(); }

// Toggles the row. With a check box each change is also reported, as the row's index when picked
// and as -1 when picked again; without one only the row's own state changes.
void StatementListItem::pick() {
    ScrollableView* v = view();
    if (!selected_) {
        if (checkBox_) {
            shout(ZV_MSG("PlaySound"), "click");
            // Comes before this row is marked, since `onUncheckListItems` would clear its mark and
            // flag as well.
            shout(ZV_MSG("UncheckListItems"));
            if (v) v->itemSelected(_id);
            // The pick may have refilled the sheet, and this row gone with it.
            if (isReleased()) return;
        }
        showBox(true);
        selected_ = true;
        return;
    }
    showBox(false);
    if (checkBox_) {
        shout(ZV_MSG("PlaySound"), "click");
        if (v) v->itemSelected(-1);
        // As above, the owner may have released this row in answer, so its state is left alone.
        if (isReleased()) return;
    }
    selected_ = false;
}

void StatementListItem::onClick(zvObject* clickable, const zv::Value&) {
    if (clickable && clickable->name == "hit") pick();
}

// Only the primary touch counts; otherwise a second finger could toggle the row straight back.
void StatementListItem::onTouchEnd(zvObject* touchable, const zv::Value& event) {
    if (touchable && touchable->name == "hit" && primaryTouch(event)) pick();
}
