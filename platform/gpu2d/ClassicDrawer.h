#pragma once
// Draws the classic display list (shapes and text fields) through the renderer, over whatever the
// frame holds already; the runtime draws it above every GPU layer.
#include "platform/Renderer2D.h"
#include "platform/display/DisplayObject.h"

namespace zvp::g2d {

/// Draws `root` and its children in stage pixels into the renderer's current frame.
void drawClassic(Renderer2D& renderer, const DisplayObject& root, int width, int height);
/// Draws one object and its children under a given parent transform into a frame (or render
/// target) of that size.
void drawClassicObject(Renderer2D& renderer, const DisplayObject& object, const Matrix& parent, int width, int height);

}  // namespace zvp::g2d
