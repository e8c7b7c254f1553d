/*
 * Attaching to a new creator revives a released list, but empty.
 */
#include "zelvane/zvArray.h"

void zvArray::setCreator(zvHolder* c) {
    detach();
    if (!c) return;
    attach(c);
    released = false;
}

void zvArray::release() {
    if (released) return;
    released = true;
    items.clear();
    entries.clear();
    detach();
}
