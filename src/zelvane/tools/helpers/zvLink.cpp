#include "zelvane/tools/helpers/zvLink.h"

#include "zelvane/tools/zvLinkT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvLink, "zelvane.tools.helpers", zv::IRecyclable)

void zvLink::bind(zv::Binder<zvLink>& b) { b.ZV_METHOD(zvLink, onRecycle); }

void zvLink::setup(zvLinkT* owner, zvObject* target, const std::string& linkName, bool hard) {
    owner_ = owner;
    target_ = target;
    hard_ = hard;
    name = linkName;
    if (hard)
        if (zvElement* e = owner->element()) e->setLinkedField(linkName, zv::Value(target));
}

void zvLink::onRecycle() {
    // Undo the link: the tool forgets the name and a hard link clears the element's field.
    if (owner_) {
        if (hard_)
            if (zvElement* e = owner_->element()) e->setLinkedField(name, zv::Value(nullptr));
        owner_->forget(name, this);
    }
    owner_ = nullptr;
    target_ = nullptr;
    hard_ = false;
}
