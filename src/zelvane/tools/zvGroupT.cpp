/*
 * Keeps a list of smart pointers, one for each add, and calls operations by name on their targets.
 * Each pointer is created with the member, not the group, and reports through pointerGone when it
 * goes. The element hears onGroupEmpty when the last pointer leaves that way.
 */
#include "zelvane/tools/zvGroupT.h"

#include <algorithm>

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvSmartPointer.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvGroupT, "zelvane.tools", zv::IRecyclable)

namespace {
zv::Values announceByName(zvGroupT& g, const std::string& op, zv::Args rest) {
    // An empty name gives an empty reply list without calling a member.
    return op.empty() ? zv::Values() : g.announceArgs(zv::Symbol::intern(op), rest);
}
}  // namespace

void zvGroupT::bind(zv::Binder<zvGroupT>& b) {
    b.method<&zvGroupT::add>("add")
        .method<&zvGroupT::remove>("remove")
        .method<&zvGroupT::count>("count")
        .method<&zvGroupT::members>("members")
        .method<&announceByName>("announce")
        .ZV_METHOD(zvGroupT, onRelease)
        .ZV_METHOD(zvGroupT, onRecycle);
}

void zvGroupT::add(zvObject* member) {
    if (!member) return;
    auto* p = static_cast<zvSmartPointer*>(zvFactory::create(&zvSmartPointer::staticClass(), member));
    if (!p) return;
    p->setup(this, member);
    // Duplicates are not filtered: adding a member twice makes count 2, and remove then takes out
    // one entry.
    members_.push_back(p);
}

void zvGroupT::remove(zvObject* member) {
    for (zvSmartPointer* p : members_)
        if (p->target() == member) {
            // Releasing changes members_, so the loop must end here and not step on.
            p->release();  // the pointer takes itself out of the group
            return;
        }
}

std::vector<zvObject*> zvGroupT::members() const {
    std::vector<zvObject*> out;
    for (zvSmartPointer* p : members_) out.push_back(p->target());
    return out;
}

zv::Values zvGroupT::announceArgs(zv::Symbol op, zv::Args args) {
    zv::Values replies;
    // Walks a copy of the list, so an operation that adds or removes members does not break the
    // iteration.
    for (zvObject* m : members()) {
        zv::Value r = m->callMethod(op, args);
        // Silent members are left out, so replies cannot be matched to members by index.
        if (!r.isNothing()) replies.push_back(std::move(r));
    }
    return replies;
}

void zvGroupT::pointerGone(zvSmartPointer* p) {
    auto it = std::find(members_.begin(), members_.end(), p);
    // An unknown pointer is ignored, so a repeated report cannot send onGroupEmpty again.
    if (it == members_.end()) return;
    members_.erase(it);
    static const zv::Symbol onGroupEmpty = zv::Symbol::intern("onGroupEmpty");
    if (members_.empty())
        if (zvElement* e = element()) e->callMethod(onGroupEmpty);
}

void zvGroupT::empty() {
    // Pointers are detached first and the list is then cleared directly, without the onGroupEmpty
    // call in pointerGone.
    for (zvSmartPointer* p : members_) p->leaveGroup();
    members_.clear();
}
