/*
 * Cuts a node's picture to a band of rows by rewriting its corner texture coordinates and its
 * height.
 */
#include "widgets/game/PictureRows.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"

void PictureRows::show(tnGpuSpriteNode* node, float from, float to) {
    zvp::g2d::Image* img = node ? node->image() : nullptr;
    if (!img) return;
    // The picture's whole height, whatever band it shows now.
    const float band = img->texCoords[2].y - img->texCoords[0].y;
    // With 100 units shown between v 0.25 and 0.75, the whole picture is 100 / 0.5 = 200 units
    // tall.
    const float full = band != 0 ? img->imageHeight / band : img->imageHeight;
    if (full <= 0 || to <= from) return;
    const float v0 = from / full, v1 = to / full;
    img->texCoords[0] = {0, v0};
    img->texCoords[1] = {1, v0};
    img->texCoords[2] = {0, v1};
    img->texCoords[3] = {1, v1};
    img->imageHeight = to - from;
}
