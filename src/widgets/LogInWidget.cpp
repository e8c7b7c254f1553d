/*
 * Lays out the login card as a column of three captioned buttons and answers their presses.
 * onCreate calls buildCard first, because the column is measured from the title it makes. The
 * log-in button opens the native credentials dialog, whose answer comes back by name to
 * credentialsDismissed and is only logged.
 */
#include "widgets/LogInWidget.h"

#include "app/Scene.h"
#include "app/Vocab.h"
#include "platform/NativeMobileExtension.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(LogInWidget, "widgets", zv::IGUIWidget)

namespace {
const zvp::CredentialsRequest kDialog{"Log In", "Log In With Kestwick", "Log In", "Cancel"};
}  // namespace

void LogInWidget::bind(zv::Binder<LogInWidget>& b) {
    b.ZV_METHOD(LogInWidget, onCreate).ZV_METHOD(LogInWidget, credentialsDismissed);
}

void LogInWidget::onCreate() {
    buildCard("login");
    tnGpuTextNode* t = title();
    const double first = t ? t->y() + 2 * t->height() : 0;
    addButton("registerBtn", "register", "register", first);
    const tnSceneNode* b = scene->node("registerBtn");
    // The spacing is taken from the first button, which must therefore exist already. With the
    // title at y 100 and 40 high, the column starts at 180; buttons 50 high then stand at 180, 280
    // and 380. A missing title or button counts as 0.
    const double step = 2 * (b ? b->height() : 0);
    addButton("logInBtn", "logIn", "kwLog", first + step);
    addButton("fbBtn", "fb", "fbLog", first + 2 * step);
}

void LogInWidget::addButton(const std::string& id, const std::string& captionId, const std::string& captionKey,
                            double y) {
    tnGpuSpriteNode* button = scene->createGpuSpriteNode(id)->usingTextureFromLibraryAtlas("ui", "popup_btn_bk2");
    button->setWidth(2 * button->width());
    // Centred after the width is doubled: a 150-unit texture becomes 300 wide and, in the
    // 1024-unit design, starts at 362. The caption takes the same box, so its centred text falls
    // in the middle of the button.
    button->setX(Scene::SCENE_WIDTH / 2.0 - button->width() / 2);
    button->setY(y);
    button->attach();
    button->autoInput();
    tnSceneNode* caption = scene->createGpuTextNode(captionId)->usingText(Vocab::copy("login", captionKey),
                                                                        button->width(), button->height(), captionFormat(0x573562));
    caption->setX(button->x());
    caption->setY(button->y());
    caption->attach();
}

void LogInWidget::pressed(const std::string& name) {
    if (name == "registerBtn") {
        log("register");
        shout(ZV_MSG("FlowAlert"), "register");
    } else if (name == "logInBtn") {
        log("kestwick login");
        zvp::NativeMobileExtension* ext = zvp::NativeMobileExtension::instance();
        // Without the extension or device support the press ends here, with nothing shown.
        if (!zvp::NativeMobileExtension::isSupported() || !ext) return;
        log("logging in with the native credentials dialog");
        // The dialog may outlive the widget: the answer goes to it only while it lives.
        const zv::Value self(static_cast<zvObject*>(this));
        ext->showCredentialsDialog(kDialog, [self](const std::string& label) {
            // The call goes by name, so credentialsDismissed has to stay listed in bind under this
            // spelling.
            static const zv::Symbol dismissed = zv::Symbol::intern("credentialsDismissed");
            if (zvObject* w = self.asObject()) w->call(dismissed, label);
        });
    } else if (name == "fbBtn") {
        log("fb login");
    }
}

void LogInWidget::credentialsDismissed(const std::string& label) {
    if (label == kDialog.acceptLabel) log("credentials dialog accepted; nothing is sent");
}
