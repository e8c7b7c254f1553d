/*
 * Ties a place in a grid to the tile on it by two links, "tile" from the cell and "cell" back from
 * the tile. `setup` can make the first tile, `changeTile` swaps it and then tells the new one, and
 * `neighbour` keeps what it looked up in the grid until `onRelease`.
 */
#include "zelvane/tools/helpers/zvCell.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvGridT.h"
#include "zelvane/tools/zvLinkT.h"

ZV_REGISTER(zvCell, "zelvane.tools.helpers", 0)

void zvCell::bind(zv::Binder<zvCell>& b) {
    b.method<&zvCell::grid>("grid")
        .method<&zvCell::tile>("tile")
        .ZV_METHOD(zvCell, onGridSetup)
        .ZV_METHOD(zvCell, onRelease);
}

zvGridT* zvCell::grid() { return dynamic_cast<zvGridT*>(creator()); }
zvElement* zvCell::tile() const { return link ? link->get("tile").as<zvElement>() : nullptr; }

void zvCell::setup(int32_t column, int32_t row, const zv::ClassInfo* tileType) {
    x = column;
    y = row;
    if (!tileType) return;
    auto* t = dynamic_cast<zvElement*>(zvFactory::create(tileType, this));
    if (!t) return;
    link->add(t, "tile");
    t->link->change(this, "cell");
}

void zvCell::changeTile(zvElement* t) {
    // The old tile's back link goes only if it still names this cell; a tile already placed in
    // another cell keeps its new link.
    if (zvElement* old = tile())
        if (old->link && old->link->target("cell") == this) old->link->remove("cell");
    link->remove("tile");
    if (!t) return;
    link->add(t, "tile");
    t->link->change(this, "cell");
    static const zv::Symbol onCellChange = zv::Symbol::intern("onCellChange");
    t->callMethod(onCellChange);
}

void zvCell::onGridSetup(int32_t columns, int32_t rows) {
    static const zv::Symbol s = zv::Symbol::intern("onGridSetup");
    if (zvElement* t = tile()) t->call(s, columns, rows);
}

zvCell* zvCell::neighbour(int i, int dx, int dy) {
    // `i` must always stand for the same offset, as only the first cell found is kept. A null
    // result is looked up again.
    if (!neighbours_[i])
        if (zvGridT* g = grid()) neighbours_[i] = g->getCell(x + dx, y + dy);
    return neighbours_[i];
}

void zvCell::onRelease() {
    for (auto*& n : neighbours_) n = nullptr;
}
