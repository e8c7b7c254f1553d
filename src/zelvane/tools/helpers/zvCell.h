#pragma once
// One cell of a grid: its column and row, its tile, and its neighbours looked up on first read.
#include "zelvane/zvElement.h"

class zvGridT;

class zvCell : public zvElement {
    ZV_CLASS(zvCell, zvElement)
public:
    int32_t x = 0;  // column
    int32_t y = 0;  // row
    void setup(int32_t column, int32_t row, const zv::ClassInfo* tileType);
    zvElement* tile() const;
    void changeTile(zvElement* tile);
    /// The cell's grid tool (its creator).
    zvGridT* grid() override;
    void onGridSetup(int32_t columns, int32_t rows);

    zvCell* up_left() { return neighbour(0, -1, -1); }
    zvCell* up() { return neighbour(1, 0, -1); }
    zvCell* up_right() { return neighbour(2, 1, -1); }
    zvCell* left() { return neighbour(3, -1, 0); }
    zvCell* right() { return neighbour(4, 1, 0); }
    zvCell* down_left() { return neighbour(5, -1, 1); }
    zvCell* down() { return neighbour(6, 0, 1); }
    zvCell* down_right() { return neighbour(7, 1, 1); }
    void onRelease();

private:
    zvCell* neighbour(int i, int dx, int dy);
    zvCell* neighbours_[8] = {};
};
