/*
 * Builds the panel once, under two containers: one for what is drawn and one for the field and the
 * press blocker. open() and close() attach and detach the two containers and keep open_ in step,
 * so the nodes and the typed text outlive a closing. Buttons and keys both end in confirm() or
 * cancel(), which do nothing unless open_ is set, close the panel and then call the creator by
 * method name. Changes of the field go through onChange, which also keeps the prompt in step.
 */
#include "widgets/game/AmountDialog.h"

#include <algorithm>

#include "app/Scene.h"
#include "app/Vocab.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "widgets/game/PictureRows.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(AmountDialog, "widgets.game", 0)

void AmountDialog::bind(zv::Binder<AmountDialog>& b) {
    b.ZV_METHOD(AmountDialog, onCreate)
        .ZV_METHOD(AmountDialog, onRelease)
        .ZV_METHOD(AmountDialog, onClick)
        .ZV_METHOD(AmountDialog, onTouchBegin)
        .ZV_METHOD(AmountDialog, onChange)
        .ZV_METHOD(AmountDialog, confirm)
        .ZV_METHOD(AmountDialog, cancel)
        .ZV_METHOD(AmountDialog, isOpen)
        .ZV_METHOD(AmountDialog, amount);
}

namespace {
constexpr uint32_t kInk = 0x2E2440;
constexpr uint32_t kPlum = 0x573664;
constexpr uint32_t kMoney = 0x3F8F5A;
constexpr uint32_t kOrange = 0xDB753C;
// The panel is the card's paper made shorter: its top and foot with the corners as they are, the
// band between them pressed to fit, so that the paper's light runs on without a seam.
constexpr float kCardHeight = 520;
// Height of the strips at the top and the foot of the paper that are drawn unscaled.
constexpr float kCorner = 40;

// Makes a centred text in a box of w by h. The node comes back unattached; the caller attaches it.
tnGpuTextNode* label(zvSceneT* s, const char* id, const std::string& text, double x, double y, double w, double h,
                     double size, uint32_t color, bool bold, const char* vAlign = "center") {
    auto* t = s->createGpuTextNode(id);
    t->usingText(text, w, h,
                 zv::Record{{"fontName", bold ? "Helvetica Bold" : "Helvetica"},
                            {"fontSize", size},
                            {"color", color},
                            {"bold", bold},
                            {"hAlign", "center"},
                            {"vAlign", vAlign}});
    t->setX(x);
    t->setY(y);
    return t;
}
}  // namespace

// Centres on the wider of the two stage widths, the same width that the dimming quad and the
// blocker cover. A stage 1240 wide gives (1240 - 440) / 2 = 400.
double AmountDialog::left() const { return (std::max<double>(Scene::SCALED_WIDTH, Scene::SCENE_WIDTH) - kWidth) / 2; }
double AmountDialog::top() const { return (Scene::SCENE_HEIGHT - kHeight) / 2; }

void AmountDialog::onCreate() {
    zvSceneT* s = scene;
    auto* gpu = s->createGpuTransformNode("amountPanel");
    auto* classic = s->createTransformNode("amountInput");
    s->defaultTransform = zvSceneT::Parent::of(gpu);
    s->defaultInputTransform = zvSceneT::Parent::of(classic);
    const double x = left(), y = top();

    // Everything under the panel dims and takes no press while it is open.
    auto* dim = s->createGpuQuadNode("amountDim");
    dim->setColor(kInk);
    dim->setWidth(std::max<double>(Scene::SCALED_WIDTH, Scene::SCENE_WIDTH));
    dim->setHeight(Scene::SCENE_HEIGHT);
    dim->setAlpha(0.45);
    dim->attach();
    // The quad above only draws. This invisible rectangle lies on the input side, and it is
    // attached before the field so that the field comes after it.
    auto* blocker = s->createShapeNode("amountBlocker");
    blocker->asRect(std::max<double>(Scene::SCALED_WIDTH, Scene::SCENE_WIDTH), Scene::SCENE_HEIGHT, 0xFFFFFF, 0);
    blocker->attach(classic);

    // Without the atlas the sprites are still made and placed, just with no texture, so the texts,
    // the field and the names that press() looks for stay the same.
    const bool art = tnGpuTextureLibrary::isLoaded("ui");
    struct Band {
        const char* id;
        float from, to, y, scale;
    };
    // The middle gets what the two corners leave: 340 - 80 = 260. Its source strip is 520 - 80 =
    // 440 high, so it is scaled by 260 / 440, about 0.59. The foot starts at 340 - 40 = 300, where
    // the middle ends.
    const float middle = static_cast<float>(kHeight) - 2 * kCorner;
    const Band bands[] = {
        {"amountPaperTop", 0, kCorner, 0, 1},
        {"amountPaperMiddle", kCorner, kCardHeight - kCorner, kCorner, middle / (kCardHeight - 2 * kCorner)},
        {"amountPaperFoot", kCardHeight - kCorner, kCardHeight, static_cast<float>(kHeight) - kCorner, 1},
    };
    for (const Band& band : bands) {
        auto* paper = s->createGpuSpriteNode(band.id);
        if (art) {
            paper->usingTextureFromLibraryAtlas("ui", "popup_bk");
            PictureRows::show(paper, band.from, band.to);
        }
        paper->setScaleY(band.scale);
        paper->setX(x)->setY(y + band.y);
        paper->attach();
    }

    label(s, "amountTitle", "", x + 30, y + 30, kWidth - 60, 34, 24, kInk, true)->attach();
    label(s, "amountMessage", "", x + 30, y + 70, kWidth - 60, 70, 16, kPlum, false, "top")->attach();
    auto* box = s->createGpuSpriteNode("amountBox");
    if (art) box->usingTextureFromLibraryAtlas("ui", "txtbox_lg");
    box->setX(x + 60)->setY(y + 154);
    box->attach();
    label(s, "amountPrompt", "", x + 70, y + 160, 300, 32, 16, 0xA0A0A0, false)->attach();

    auto* f = s->createNativeTextNode("amountField");
    f->usingText("", zv::Record{{"fontFamily", "Helvetica"}, {"fontSize", 24.0}, {"color", kInk}, {"textAlign", "center"}});
    // The field's own background has alpha 0, so the box sprite and the grey prompt show through
    // it.
    f->asRect(300, 34, 0xFFFFFF, 0);
    f->setX(x + 70)->setY(y + 159);
    f->onlyNumbers()->maxChars(kMaxDigits)->enableInput();
    f->change();
    f->attach(classic);
    if (zvp::NativeTextField* nf = f->field()) {
        // Enter confirms and Escape cancels, as in a dialog of the system.
        nf->addListener(zvp::NativeTextEventType::KeyDown, [this](const zvp::NativeTextEvent& e) {
            // Confirming or cancelling blurs and detaches this very field, so the call is handed
            // to the action tool by name and not made inside the field's key handler.
            if (!open_) return;
            if (e.keyCode == 13) action()->delayF(0, "confirm");
            else if (e.keyCode == 27) action()->delayF(0, "cancel");
        });
    }

    for (const auto& [id, text, color, bx] :
         {std::tuple{"amountOk", Vocab::copy("ok"), kMoney, 60.0}, std::tuple{"amountCancel", Vocab::copy("cancel"), kOrange, 250.0}}) {
        auto* b = s->createGpuSpriteNode(id);
        if (art) b->usingTextureFromLibraryAtlas("ui", "popup_btn_bk2");
        b->setX(x + bx)->setY(y + 244);
        b->attach();
        b->autoInput();
        label(s, (std::string(id) + "Text").c_str(), text, x + bx + 10, y + 244, 110, 44, 20, color, true)->attach();
    }
    // Attached last, once the whole panel is built. Creating the dialog therefore shows it
    // already, with empty texts until open() fills them.
    gpu->attach("gpuUI3");
    classic->attach("input");
    open_ = true;
}

void AmountDialog::onRelease() { open_ = false; }

// Null when there is no scene or no such node; callers check before use.
tnNativeTextNode* AmountDialog::field() const { return scene ? scene->get<tnNativeTextNode>("amountField") : nullptr; }

void AmountDialog::open(const std::string& title, const std::string& message, const std::string& prompt,
                        const std::string& text) {
    if (auto* t = scene->get<tnGpuTextNode>("amountTitle")) t->setText(title);
    if (auto* t = scene->get<tnGpuTextNode>("amountMessage")) t->setText(message);
    if (auto* t = scene->get<tnGpuTextNode>("amountPrompt")) t->setText(prompt);
    if (auto* n = scene->node("amountPanel")) n->attach("gpuUI3");
    if (auto* n = scene->node("amountInput")) n->attach("input");
    // The text goes in before showPrompt() runs, because the prompt's visibility is read from the
    // field.
    if (tnNativeTextNode* f = field()) {
        f->setText(text);
        if (zvp::NativeTextField* nf = f->field()) nf->focus();
    }
    open_ = true;
    showPrompt();
}

void AmountDialog::close() {
    // Lowered first, so that whatever the blur or the detaching sets off finds the dialog closed.
    open_ = false;
    if (tnNativeTextNode* f = field(); f && f->field()) f->field()->blur();
    if (auto* n = scene->node("amountPanel")) n->detach();
    if (auto* n = scene->node("amountInput")) n->detach();
}

std::string AmountDialog::amount() const {
    const tnNativeTextNode* f = field();
    return f ? f->text() : std::string();
}

void AmountDialog::showPrompt() {
    if (auto* p = scene->get<tnGpuTextNode>("amountPrompt")) p->setVisible(amount().empty());
}

void AmountDialog::onClick(zvObject* target, zv::Value) {
    if (target) press(target->name);
}

// A press may arrive both as a touch and as a click. The first one closes the dialog, and press()
// then drops the second because open_ is down. Touches other than the primary one are ignored.
void AmountDialog::onTouchBegin(zvObject* target, zv::Value event) {
    if (target && event["isPrimaryTouchPoint"].toBool()) press(target->name);
}

void AmountDialog::press(const std::string& name) {
    if (!open_) return;
    if (name == "amountOk") confirm();
    else if (name == "amountCancel") cancel();
}

void AmountDialog::onChange(zvObject*, zv::Value) {
    // The prompt follows the field even while the dialog is closed; the owner hears of changes
    // only while it is open.
    showPrompt();
    if (open_) tellOwner("amountTyped", zv::Value(amount()));
}

void AmountDialog::confirm() {
    if (!open_) return;
    shout(ZV_MSG("PlaySound"), "click");
    // Closed before the owner is told, so the owner may open the dialog again from its handler.
    // The field keeps its text, so amount() can still be read there.
    close();
    tellOwner("amountConfirmed");
}

void AmountDialog::cancel() {
    if (!open_) return;
    shout(ZV_MSG("PlaySound"), "click");
    close();
    tellOwner("amountCancelled");
}

void AmountDialog::tellOwner(const char* method, const zv::Value& arg) {
    zvObject* owner = creator();
    // With no creator the event is dropped.
    if (!owner) return;
    const zv::Symbol m = zv::Symbol::intern(method);
    if (arg.isAbsent()) owner->call(m);
    else owner->call(m, arg);
}
