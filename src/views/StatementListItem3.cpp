/*
 * Emboldens both texts after the base setup and stretches the row's two rules to its full width.
 */
#include "views/StatementListItem3.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"

ZV_REGISTER(StatementListItem3, "views", 0)

namespace {
/// A rule across 92 % of the row from 6 %, fully opaque, at y.
void fullRule(zvp::g2d::Quad* rule, double width, double y) {
    // A row without this rule is left alone.
    if (!rule) return;
    rule->quadWidth = static_cast<float>(0.92 * width);
    rule->x = static_cast<float>(0.06 * width);
    rule->y = static_cast<float>(y);
    rule->alpha = 1;
}
}  // namespace

void StatementListItem3::bind(zv::Binder<StatementListItem3>&) {}

ListItem* StatementListItem3::setup(int32_t id, const zv::Value& item) {
    StatementListItem::setup(id, item);
    embolden(label());
    embolden(label2());
    const double w = frameWidth();
    const double h = rowHeight();
    // With id 3 and a row height of 20, the lower rule lies at 80 and the upper at 60.
    fullRule(line(), w, (id + 1) * h);
    const zv::Record r = item.asRecord();
    // Text items carry no skipLine2 and so get the upper rule.
    if (!(r && r.get("skipLine2").toBool())) fullRule(line2(), w, id * h);
    return this;
}
