#include "views/StatementListItem.h"

#include "app/Scene.h"
#include "app/Vocab.h"
#include "models/IFinancialAsset.h"
#include "platform/gpu2d/Display.h"
#include "platform/tween/Tweener.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/ScrollableView.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvSceneT.h"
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
    bool hasRight = false;
};

/// The two texts of an item: "left$amount" for a text, title with amount or title2 for a record.
Texts textsOf(const zv::Value& item) {
    Texts t;
    if (item.isText()) {
        const std::string& s = item.text();
        const size_t dollar = s.find('$');
        t.left = s.substr(0, dollar);
        if (dollar != std::string::npos) {
            const size_t end = s.find('$', dollar + 1);
            t.right = Vocab::copy("dollar") + s.substr(dollar + 1, end == std::string::npos ? end : end - dollar - 1);
            t.hasRight = true;
        }
        return t;
    }
    t.hasRight = true;
    const zv::Record r = item.asRecord();
    if (!r || !r.has("title")) return t;
    t.left = r.get("title").toString();
    const zv::Value amount = r.get("amount");
    const std::string amountText = amount.isNothing() ? std::string() : amount.toString();
    if (!amountText.empty()) t.right = Vocab::copy("dollar") + zvNumbers::formatInt(zv::realToInt32(amount.toNumber()));
    else if (r.has("title2")) t.right = r.get("title2").toString();
    return t;
}

/// The rules' height: one device pixel.
double pixel(zvSceneT* scene) {
    const double s = scene->stageHeight() / static_cast<double>(Scene::SCENE_HEIGHT);
    return s > 0 ? 1 / s : 1;
}

void sizeQuad(tnGpuQuadNode* q, double x, double y, double w, double h) {
    if (!q) return;
    q->setQuadSize(w, h);
    q->setX(x);
    q->setY(y);
}
}  // namespace

void StatementListItem::bind(zv::Binder<StatementListItem>& b) {
    b.raw("Asset", [](StatementListItem& r, zv::Args) { return r.Asset(); })
        .raw("showCheckBoxWithKey",
             [](StatementListItem& r, zv::Args a) {
                 return zv::Value(static_cast<const zvObject*>(r.showCheckBoxWithKey(a.empty() ? "" : a[0].toString())));
             })
        .raw("hideCheckBox",
             [](StatementListItem& r, zv::Args a) {
                 r.hideCheckBox(!a.empty() && a[0].toBool());
                 return zv::Value();
             })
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
    const double top = id * h;
    // Bands, rules, texts and check boxes each go into their own layer of the list, so every row's
    // pictures of one kind draw together.
    tnSceneNode* bands = v ? v->rowLayer(0) : nullptr;
    tnSceneNode* rules = v ? v->rowLayer(1) : nullptr;
    if (v) {
        scene->defaultTransform = zvSceneT::Parent::of(v->rowLayer(2));
        scene->defaultInputTransform = zvSceneT::Parent::of(v->iscrollTransform());
    }

    auto* band = scene->createGpuQuadNode("selected");
    band->setColor(0x000000);
    sizeQuad(band, 0, top, w, h);
    band->setAlpha(0);
    if (band->gpuContent()) band->gpuContent()->blend = zvp::g2d::Blend::Multiply;
    if (bands) band->attach(bands);
    // The band's tween handle and the check box are made when first needed: most rows never
    // flash and never show a box, and a sheet builds every row at every fill.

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
    auto* line = scene->createGpuQuadNode("line");
    line->setColor(0x000000);
    sizeQuad(line, 0.06 * w, top + h, 0.59 * w, px);
    line->setAlpha(0.5);
    if (rules) line->attach(rules);
    auto* line2 = scene->createGpuQuadNode("line2");
    line2->setColor(0x000000);
    sizeQuad(line2, 0.7 * w, top + h, 0.28 * w, px);
    line2->setAlpha(0.5);
    if (rules) line2->attach(rules);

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
        if ((a && a->highlight()) || r.get("highlight").toBool()) highlight();
    }
    // The index is stored last, so a flash begun above starts without delay.
    return ListItem::setup(id, item);
}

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
    boxChecked_ = checked;
    if (auto* box = scene->get<tnGpuAnimatedSpriteNode>("checkbox")) box->showFrame(checked ? "checked" : "unchecked");
}

zvTweenable* StatementListItem::bandTween() {
    if (zvTweenable* t = tween()->get("selected")) return t;
    tnSceneNode* band = scene->node("selected");
    return band ? tween()->add(band, "selected") : nullptr;
}

void StatementListItem::refreshTransform() {
    ListItem::refreshTransform();
    tnGpuTextNode* l = label();
    if (tnGpuTextNode* r = label2(); r && l) r->setY(l->y());
}

void StatementListItem::clear() {
    if (tnGpuTextNode* l = label()) {
        l->detach();
        l->setText("");
        l->attach();
    }
}

void StatementListItem::onRelease() { asset_ = zv::Value(); }

void StatementListItem::setShown(bool shown) {
    ListItem::setShown(shown);
    for (const char* id : {"selected", "line", "line2", "label2", "checkbox"})
        if (tnSceneNode* n = scene->node(id)) n->setVisible(shown);
}

void StatementListItem::highlight() {
    const double w = frameWidth();
    auto* band = scene->get<tnGpuQuadNode>("selected");
    if (!band) return;
    band->setColor(kBandColor);
    band->setAlpha(kBandAlpha);
    sizeQuad(band, 0.06 * w, band->y(), 0.92 * w, rowHeight());
    flash();
}

void StatementListItem::flash() {
    auto* band = scene->get<tnGpuQuadNode>("selected");
    zvTweenable* t = bandTween();
    if (!band || !t) return;
    t->clear();
    band->setAlpha(0);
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
    if (!flashing_) {
        if (tnSceneNode* band = scene->node("selected")) band->setAlpha(0);
        return;
    }
    if (zvTweenable* t = bandTween()) t->clear();
    if (tnSceneNode* band = scene->node("selected")) band->setAlpha(0);
    flashing_ = false;
}

StatementListItem* StatementListItem::showCheckBoxWithKey(const std::string& key) {
    const zv::Record r = asset_.asRecord();
    const zv::Value target = r ? r.get("target") : zv::Value();
    if (target.isNothing() || (key != "*" && target.toString() != key)) return nullptr;
    checkBox_ = true;
    if (auto* band = scene->get<tnGpuQuadNode>("selected")) {
        band->setColor(kBandColor);
        sizeQuad(band, 0, band->y(), frameWidth(), rowHeight());
        band->setAlpha(kBandAlpha);
    }
    if (view()) {
        tnSceneNode* box = checkBox();
        box->attach(view()->rowLayer(3));
        box->setVisible(isShown());
    }
    flash();
    return this;
}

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

void StatementListItem::pick() {
    ScrollableView* v = view();
    if (!selected_) {
        if (checkBox_) {
            shout(ZV_MSG("PlaySound"), "click");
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
        if (isReleased()) return;
    }
    selected_ = false;
}

void StatementListItem::onClick(zvObject* clickable, const zv::Value&) {
    if (clickable && clickable->name == "hit") pick();
}

void StatementListItem::onTouchEnd(zvObject* touchable, const zv::Value& event) {
    if (touchable && touchable->name == "hit" && primaryTouch(event)) pick();
}
