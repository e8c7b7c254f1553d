/*
 * Maps link names to zvLink objects that are created with the target rather than with this tool.
 * add enters a link and then sets it up, remove releases it, and forget is how a link takes its
 * own entry out of the map.
 */
#include "zelvane/tools/zvLinkT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvLink.h"

ZV_REGISTER(zvLinkT, "zelvane.tools", zv::IRecyclable)

void zvLinkT::bind(zv::Binder<zvLinkT>& b) {
    b.method<&zvLinkT::add>("add", false)
        .method<&zvLinkT::change>("change", false)
        .method<&zvLinkT::remove>("remove")
        .method<&zvLinkT::get>("get")
        .ZV_METHOD(zvLinkT, onRelease)
        .ZV_METHOD(zvLinkT, onRecycle);
}

zvObject* zvLinkT::add(zvObject* target, const std::string& linkName, bool hard) {
    if (!target) return nullptr;
    // A name in use keeps its first link. The new target is still returned, so the result does not
    // tell whether a link was made.
    if (links_.count(linkName)) {
        log("[LINK] link name already used", linkName);
        return target;
    }
    auto* l = static_cast<zvLink*>(zvFactory::create(&zvLink::staticClass(), target));
    if (!l) return target;
    links_[linkName] = l;
    l->setup(this, target, linkName, hard);
    return target;
}

void zvLinkT::change(zvObject* target, const std::string& linkName, bool hard) {
    // The old entry must be gone before add runs, or add would refuse the name as used. With a
    // null target, change therefore only removes.
    remove(linkName);
    add(target, linkName, hard);
}

void zvLinkT::remove(const std::string& linkName) {
    auto it = links_.find(linkName);
    if (it != links_.end()) it->second->release();
}

zv::Value zvLinkT::get(const std::string& linkName) const {
    auto it = links_.find(linkName);
    // An unknown name gives an absent value, not an error.
    return it == links_.end() ? zv::Value() : zv::Value(it->second->target());
}

void zvLinkT::forget(const std::string& linkName, zvLink* l) {
    auto it = links_.find(linkName);
    // The pointer is compared as well as the name, so a late call from an old link cannot erase a
    // newer link of the same name.
    if (it != links_.end() && it->second == l) links_.erase(it);
}

void zvLinkT::onRelease() { onRecycle(); }

void zvLinkT::onRecycle() {
    // Release every link, so no target keeps a link of a gone element.
    while (!links_.empty()) {
        zvLink* l = links_.begin()->second;
        l->release();
        links_.erase(links_.begin()->first);
    }
}
