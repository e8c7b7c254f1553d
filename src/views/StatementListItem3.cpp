#include "views/StatementListItem3.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(StatementListItem3, "views", 0)

namespace {
/// A rule across 92 % of the row from 6 %, fully opaque, at y.
void fullRule(tnGpuQuadNode* rule, double width, double y) {
    if (!rule || !rule->quad()) return;
    rule->setQuadSize(0.92 * width, rule->quad()->quadHeight);
    rule->setX(0.06 * width);
    rule->setY(y);
    rule->setAlpha(1);
}
}  // namespace

void StatementListItem3::bind(zv::Binder<StatementListItem3>&) {}

ListItem* StatementListItem3::setup(int32_t id, const zv::Value& item) {
    StatementListItem::setup(id, item);
    embolden(label());
    embolden(label2());
    const double w = frameWidth();
    const double h = rowHeight();
    fullRule(scene->get<tnGpuQuadNode>("line"), w, (id + 1) * h);
    const zv::Record r = item.asRecord();
    if (!(r && r.get("skipLine2").toBool())) fullRule(scene->get<tnGpuQuadNode>("line2"), w, id * h);
    return this;
}
