/*
 * Restyles the row after the base setup has run; an item that is no record, such as "left$amount",
 * gets both texts bold.
 */
#include "views/StatementListItem2.h"

#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"

ZV_REGISTER(StatementListItem2, "views", 0)

void StatementListItem2::bind(zv::Binder<StatementListItem2>&) {}

ListItem* StatementListItem2::setup(int32_t id, const zv::Value& item) {
    StatementListItem::setup(id, item);
    embolden(label());
    const zv::Record r = item.asRecord();
    if (!r || r.get("amount").isNothing()) embolden(label2());
    return this;
}
