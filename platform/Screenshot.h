#pragma once
// Pictures of what the renderer drew: its current target read back with straight alpha, and saved as
// PNG (screenshots, and golden pictures in tests).
#include <string>

#include "platform/Image.h"
#include "platform/Renderer2D.h"

namespace zvp {

Image captureImage(Renderer2D& renderer, int x, int y, int width, int height);
Image captureImage(Renderer2D& renderer);  // the whole current target
bool saveScreenshot(Renderer2D& renderer, const std::string& path, std::string* error = nullptr);

}  // namespace zvp
