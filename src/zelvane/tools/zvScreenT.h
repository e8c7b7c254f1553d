#pragma once
// The screen controller: one current screen for the whole process, widgets shown on it, and at
// most one modal widget that disables the widgets while it is shown. The first element that
// changes the screen becomes the controller for the rest of the run.
#include "zelvane/zvTool.h"

class zvScreenT : public zvTool {
    ZV_CLASS(zvScreenT, zvTool)
public:
    static zvElement* current();
    static zvElement* controller();
    static zvElement* currentModal();
    /// Gives the current screen after the change, or null when the caller is not the controller.
    zvElement* change(const zv::ClassInfo& screen);
    /// Gives the widget (or modal widget) shown, or null.
    zvElement* show(const zv::ClassInfo& widget);
    void hide(const zv::ClassInfo& widget);
    void hide(zvElement* widget);
    /// Hides the element of this tool itself.
    void hide();
    void onRecycle() {}
    static void resetForTests();

private:
    zvElement* obtain(const zv::ClassInfo& cls, zvHolder* under, bool& constructed);
};
