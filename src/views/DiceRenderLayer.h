#pragma once
// The display object of the GPU layer "3d": whenever the 2D frame draws it, the 3D scene is drawn
// again at that point of the layer order, over the board and under the cards. It has no picture,
// size or input of its own, and ignores the drawing state and alpha it is handed.
#include "platform/gpu2d/Display.h"

class DiceRenderLayer : public zvp::g2d::Node {
  public:
    DiceRenderLayer();
    /// Puts a render layer into the GPU layer "3d"; false when that layer does not exist yet.
    static bool attachToLayer();

  protected:
    void drawSelf(zvp::g2d::Painter&, const zvp::Matrix&, float, zvp::BlendMode) override;
};
