#include "zelvane/zvTool.h"

#include "zelvane/zvElement.h"

ZV_REGISTER(zvTool, "zelvane", 0)

void zvTool::bind(zv::Binder<zvTool>& b) {
    b.method<&zvTool::element>("element");
}

zvElement* zvTool::element() const { return zv::objectAs<zvElement>(creator()); }

void zvTool::setHandle(const std::string& h) {
    handle_ = h;
    if (zvElement* e = element()) e->enterTool(h, this);
}

void zvTool::leaveTable() {
    if (handle_.empty()) return;
    // A tool released on its own leaves its element's order too, so the element never reaches it again.
    if (zvElement* e = element()) e->forgetTool(handle_, this);
    handle_.clear();
}

void zvTool::_release() {
    leaveTable();
    zvObject::_release();
}

void zvTool::_recycle() {
    leaveTable();
    zvObject::_recycle();
}
