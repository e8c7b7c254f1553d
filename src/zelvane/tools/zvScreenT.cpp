/*
 * Runs the process-wide screen flow: one current screen, widgets over it and a single modal. State
 * lives in one shared record rather than in the tool, so each element's tool sees the same screen,
 * and only the controller element may change it. A screen has to be set by change before show or
 * hide will do anything. Both change and show get their instance through obtain, which reuses a
 * live singleton before building a new one. Widgets are reached as a group through the "widget"
 * tag, which is how a modal disables them and how hiding it enables them again.
 */
#include "zelvane/tools/zvScreenT.h"

#include "zelvane/core/ObjectTable.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvScreenT, "zelvane.tools", zv::IRecyclable)

namespace {
// Held as checked handles: a released screen or modal reads as none.
struct Shared {
    zv::Value controller, current, modal;
};
Shared& shared() {
    static Shared s;
    return s;
}
zvElement* el(const zv::Value& v) { return v.as<zvElement>(); }
const zv::Symbol& disableSym() {
    static const zv::Symbol s = zv::Symbol::intern("disable");
    return s;
}
const zv::Symbol& enableSym() {
    static const zv::Symbol s = zv::Symbol::intern("enable");
    return s;
}
}  // namespace

namespace {
zvElement* changeTo(zvScreenT& t, const zv::ClassInfo* screen) { return screen ? t.change(*screen) : nullptr; }
zvElement* showWidget(zvScreenT& t, const zv::ClassInfo* widget) { return widget ? t.show(*widget) : nullptr; }
}  // namespace

void zvScreenT::bind(zv::Binder<zvScreenT>& b) {
    b.method<&zvScreenT::current>("current")
        .method<&changeTo>("change")
        .method<&showWidget>("show")
        .raw("hide",
             [](zvScreenT& t, zv::Args a) {
                 // No argument, or nothing, hides the tool's own element; a class hides its live
                 // instance, and an element hides itself. Other values are only logged.
                 if (a.empty() || a[0].isNothing()) t.hide();
                 else if (const zv::ClassInfo* c = a[0].asClass()) t.hide(*c);
                 else if (auto* e = a[0].as<zvElement>()) t.hide(e);
                 else t.log("Error: you cannot hide a", a[0]);
                 return zv::Value();
             })
        .ZV_METHOD(zvScreenT, onRecycle);
}

zvElement* zvScreenT::current() { return el(shared().current); }
zvElement* zvScreenT::controller() { return el(shared().controller); }
zvElement* zvScreenT::currentModal() { return el(shared().modal); }
void zvScreenT::resetForTests() { shared() = Shared(); }

// Looks for the live singleton of the class first and creates one under the given holder only when
// there is none. The flag tells which happened.
zvElement* zvScreenT::obtain(const zv::ClassInfo& cls, zvHolder* under, bool& constructed) {
    zvObject* live = zvFactory::singletonOf(cls);
    constructed = live == nullptr;
    zvObject* o = live ? live : zvFactory::create(&cls, under);
    auto* e = zv::objectAs<zvElement>(o);
    // An object built here that is not an element has no use and is released; a singleton that was
    // already live is left alone.
    if (!e && o && constructed) o->release();
    return e;
}

zvElement* zvScreenT::change(const zv::ClassInfo& screen) {
    Shared& s = shared();
    zvElement* me = element();
    // The first caller takes the controller role. The handle is checked, so once that element is
    // released the role is free for the next caller.
    if (!controller()) s.controller = zv::Value(static_cast<zvObject*>(me));
    if (controller() != me) {
        log("Error: you are attempting a screen change with a class other than your screen controller");
        return nullptr;
    }
    bool constructed = false;
    // A class that is not a screen, or one that gives no element, leaves the present screen up,
    // and the caller gets that screen back.
    zvElement* next = screen.is(zv::IGUIScreen) ? obtain(screen, me, constructed) : nullptr;
    if (!next) return current();
    if (zvElement* cur = current()) {
        // The old screen is hidden, not released, so a later change can find it again as a live
        // singleton. Its modal does not outlast it: it is released and the handle cleared before
        // the next screen is shown.
        cur->hide();
        if (zvElement* m = currentModal()) m->release();
        s.modal = zv::Value();
    }
    s.current = zv::Value(static_cast<zvObject*>(next));
    next->show();
    return next;
}

zvElement* zvScreenT::show(const zv::ClassInfo& cls) {
    Shared& s = shared();
    if (!current()) {
        log("Error: you cannot show anything until there is a screen to show it on");
        return nullptr;
    }
    if (cls.is(zv::IGUIWidget)) {
        bool constructed = false;
        zvElement* w = obtain(cls, element(), constructed);
        if (!w) return nullptr;
        w->enable();
        // Showing a widget again reuses the instance, and add ignores a tag already carried, so it
        // is listed once and gets one call per announcement.
        w->tag()->add("widget");
        return w;
    }
    if (cls.is(zv::IGUIModalWidget)) {
        // Compared by class: asking for the modal that is already up gives null and disturbs
        // nothing.
        if (zvElement* m = currentModal(); m && &m->classInfo() == &cls) return nullptr;
        bool constructed = false;
        zvElement* m = obtain(cls, element(), constructed);
        if (!m) return nullptr;
        // Sent only once the new modal exists, so a failed creation leaves the widgets enabled.
        // The modal is not given the "widget" tag here, so this call does not disable it through
        // that tag.
        element()->tag()->announceArgs("widget", disableSym(), {});
        if (zvElement* old = currentModal()) old->release();
        s.modal = zv::Value(static_cast<zvObject*>(m));
        return m;
    }
    // Not a widget: nothing is constructed for it, and nothing is shown.
    log("Error: you cannot show a", cls);
    return nullptr;
}

void zvScreenT::hide(const zv::ClassInfo& cls) {
    if (!current()) {
        log("Error: you cannot hide anything if there is no screen");
        return;
    }
    if (cls.is(zv::IGUIWidget) || cls.is(zv::IGUIModalWidget)) {
        // Only a live instance is hidden; none is made for the purpose.
        if (auto* live = zv::objectAs<zvElement>(zvFactory::singletonOf(cls))) hide(live);
        return;
    }
    log("Error: you cannot hide a", cls);
}

void zvScreenT::hide(zvElement* w) {
    Shared& s = shared();
    if (!current()) {
        log("Error: you cannot hide anything if there is no screen");
        return;
    }
    if (!w) return;
    const zv::ClassInfo& cls = w->classInfo();
    if (cls.is(zv::IGUIWidget)) {
        w->release();
    } else if (cls.is(zv::IGUIModalWidget)) {
        // A modal that is not the current one is ignored; enabling the widgets for it would undo
        // the disabling done by the modal still shown.
        if (w != currentModal()) return;
        element()->tag()->announceArgs("widget", enableSym(), {});
        // Cleared before the release, so code run by the release already finds no current modal.
        s.modal = zv::Value();
        w->release();
    } else {
        log("Error: you cannot hide a", zv::Value(static_cast<zvObject*>(w)));
    }
}

void zvScreenT::hide() { hide(element()); }
