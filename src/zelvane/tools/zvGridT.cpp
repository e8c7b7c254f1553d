/*
 * Builds a grid of zvCell objects and gives access to them by column and row. init creates and
 * sets up the cells and then whispers onGridSetup; swapCells exchanges tiles while the cells stay
 * in place.
 */
#include "zelvane/tools/zvGridT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvCell.h"

ZV_REGISTER(zvGridT, "zelvane.tools", 0)

void zvGridT::bind(zv::Binder<zvGridT>& b) {
    b.method<&zvGridT::init>("init")
        .method<&zvGridT::getCell>("getCell", -1, -1)
        .method<&zvGridT::swapCells>("swapCells")
        .ZV_METHOD(zvGridT, onRelease);
}

void zvGridT::init(int32_t columns, int32_t rows, const zv::ClassInfo* tileType) {
    // Negative sizes become 0, which gives an empty grid.
    columns_ = std::max(0, columns);
    rows_ = std::max(0, rows);
    // Indexed by row first: 3 columns and 2 rows make two vectors of three.
    cells_.assign(rows_, std::vector<zvCell*>(columns_, nullptr));
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c) {
            auto* cell = static_cast<zvCell*>(zvFactory::create(&zvCell::staticClass(), this));
            cells_[r][c] = cell;
            cell->setup(c, r, tileType);
        }
    static const zv::Symbol s = zv::Symbol::intern("onGridSetup");
    // Sent after the loops, so a receiver finds every cell set up.
    whisper(s, columns_, rows_);
}

zvCell* zvGridT::getCell(int32_t column, int32_t row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return nullptr;
    return cells_[row][column];
}

void zvGridT::swapCells(zvCell* a, zvCell* b) {
    if (!a || !b) return;
    // Both tiles are read before either cell changes, or the second would get its own tile back.
    zvElement* ta = a->tile();
    zvElement* tb = b->tile();
    a->changeTile(tb);
    b->changeTile(ta);
}
