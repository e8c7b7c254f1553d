#pragma once
// A band of rows of the picture a GPU image node shows: a card or a banner cut to the size a
// screen needs, its corners and edges kept where the band keeps them.
class tnGpuSpriteNode;

class PictureRows {
public:
    /// Shows the rows [from, to) of the node's picture (in its own units); nothing for an empty range
    /// or a node without a picture.
    static void show(tnGpuSpriteNode* node, float from, float to);
};
