/*
 * Builds a small text bubble next to the mouse pointer: a sprite with a rounded background, an
 * optional triangle and one line of text, shown through a scene node. setup replaces an earlier
 * bubble, builds the new one invisible, places it and asks the action tool to call showTip 250 ms
 * later, which fades it in. moveTip can be called again to follow the pointer. The methods share
 * no stored pointer to the node; they find it, its layer and its tween handle by the names "tip"
 * and "tips".
 */
#include "zelvane/tools/helpers/zvTip.h"

#include <cmath>

#include "platform/TextLayout.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Fonts.h"
#include "platform/tween/Tweener.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "tarnelle/tnScene.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(zvTip, "zelvane.tools.helpers", 0)

namespace {
/// The size of a one-line text field that sizes itself: the text's box plus the 2-pixel gutter.
void autoSize(zvp::TextField& t) {
    float w = 0, h = 0;
    // The font is looked up with the size rounded to a whole number, while the estimate below uses
    // the exact size.
    if (zvp::Font* f = zvp::g2d::Fonts::shared().font(t.font, t.bold, static_cast<int>(std::lround(t.size)))) {
        const zvp::TextLayout l = zvp::TextLayout::build(*f, t.text);
        w = l.width();
        h = l.height();
    } else {
        // Ten characters at size 16 give 16 * 0.55 * 10 = 88 wide and 19.2 high, before the
        // gutter.
        w = t.size * 0.55f * static_cast<float>(t.text.size());  // no font file: an estimate
        h = t.size * 1.2f;
    }
    t.width = w + 4;
    t.height = h + 4;
}
}  // namespace

void zvTip::bind(zv::Binder<zvTip>& b) {
    // Bound by hand because trailing arguments may be absent or nothing: the arrow is then on and
    // the distance 30.
    b.raw("setup",
          [](zvTip& t, zv::Args a) {
              t.setup(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1] : zv::Value(),
                      a.size() > 2 && !a[2].isNothing() ? a[2].toBool() : true,
                      a.size() > 3 && !a[3].isNothing() ? a[3].toNumber() : 30);
              return zv::Value();
          })
        .ZV_METHOD(zvTip, showTip)
        .ZV_METHOD(zvTip, moveTip);
}

tnSpriteNode* zvTip::node() const { return scene ? scene->get<tnSpriteNode>("tip") : nullptr; }

void zvTip::setup(const std::string& text, const zv::Value& s, bool arrow, double dist) {
    // Anything but a record counts as empty settings, so direction and offset keep the values they
    // already have.
    settings = s.asRecord() ? s.asRecord() : zv::Record();
    if (settings.has("direction")) direction = settings.get("direction").toString();
    if (settings.has("offset")) offset = settings.get("offset").toNumber();
    distance = dist;
    if (!scene) return;
    // The old bubble goes first, because the new node takes the same name.
    if (tnSpriteNode* old = node()) old->release();
    scene->createLayerNode("tips", 10000);

    auto box = std::make_shared<zvp::Sprite>();
    auto field = std::make_shared<zvp::TextField>();
    field->selectable = false;
    field->align = "center";
    field->font = "_sans";
    field->size = 16;
    field->color = 0x000000;
    field->text = text;
    autoSize(*field);
    // The background is 1.1 times as wide as the field, so this centres the text: a field 100 wide
    // starts at 5 on a background of 110.
    field->x = field->width * 0.05f;

    const float w = field->width * 1.1f, h = field->height;
    auto back = std::make_shared<zvp::Shape>();
    back->beginFill(0xFFFFFF, 0.8f);
    back->drawRoundRect(0, 0, w, h, 5);
    if (arrow && (direction == "up" || direction == "down")) {
        // The offset is a fraction of the width: with w = 110 and 0.25 the tip of the triangle is
        // at 55 + 27.5 = 82.5. moveTip shifts the node left by the same share, which keeps the
        // triangle on the pointer.
        const float mid = w / 2 + static_cast<float>(offset) * w;
        // With "up" the bubble stands above the pointer, so the triangle hangs from the bottom
        // edge; with "down" it sits on the top edge.
        const float edge = direction == "up" ? h : 0;
        const float apex = direction == "up" ? h + 4.5f : -4.5f;
        back->drawPolygon({{mid - 6, edge}, {mid + 6, edge}, {mid, apex}});
    }
    box->addChild(back);
    box->addChild(field);
    zvp::DropShadow shadow;
    shadow.distance = 1;
    shadow.angle = 90;
    shadow.color = 0;
    shadow.alpha = 1;
    shadow.blurX = shadow.blurY = 2;
    shadow.strength = 1;
    shadow.quality = 15;
    box->filters = {shadow};
    // Stays invisible during the delay; showTip raises alpha from 0.
    box->alpha = 0;

    tnSpriteNode* n = scene->createSpriteNode("tip");
    if (!n) return;
    n->usingClip(box);
    n->attach("tips");
    // showTip looks this handle up by name, so it has to be added before the delayed call comes
    // due.
    tween()->add(n, "tip");
    moveTip();
    action()->delayMS(250, "showTip");
}

void zvTip::showTip() {
    zvTweenT* t = tween();
    if (zvTweenable* tw = t ? t->get("tip") : nullptr) tw->alpha(0, 1, 1, zvp::ease::quintOut);
}

void zvTip::moveTip() {
    tnSpriteNode* n = node();
    tnLayerNode* layer = tnScene::getLayer("tips");
    if (!n || !layer || !layer->content()) return;
    // The node is placed inside the layer, so the stage position is first converted to the layer's
    // coordinates.
    const zvp::Point p = layer->content()->globalToLocal(tnScene::stage().mousePosition());
    const double w = n->width(), h = n->height(), d = distance, o = offset;
    // Pointer at (200, 100), bubble 100 by 20, distance 30, offset 0: "up" gives x = 150, y = 50.
    // An unknown direction leaves the node where it is.
    if (direction == "up") {
        n->setX(p.x - w / 2 - o * w);
        n->setY(p.y - (h + d));
    } else if (direction == "down") {
        n->setX(p.x - w / 2 - o * w);
        n->setY(p.y + d);
    } else if (direction == "left") {
        n->setX(p.x - w - d);
        n->setY(p.y - h / 2);
    } else if (direction == "right") {
        n->setX(p.x + d);
        n->setY(p.y - h / 2);
    }
}
