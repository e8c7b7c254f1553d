#pragma once
// A grid of cells, each holding a tile that it made.
#include <vector>

#include "zelvane/zvTool.h"

class zvCell;

class zvGridT : public zvTool {
    ZV_CLASS(zvGridT, zvTool)
public:
    void init(int32_t columns, int32_t rows, const zv::ClassInfo* tileType);
    zvCell* getCell(int32_t column, int32_t row) const;
    void swapCells(zvCell* a, zvCell* b);
    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    void onRelease() { cells_.clear(); }

private:
    int32_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<zvCell*>> cells_;  // rows of columns
};
