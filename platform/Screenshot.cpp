/*
 * Reads a rectangle of the renderer's target back into an Image, turns its premultiplied colour
 * into straight colour, and can pass the result on to the PNG writer.
 */
#include "platform/Screenshot.h"

namespace zvp {

Image captureImage(Renderer2D& renderer, int x, int y, int width, int height) {
    Image img;
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    img.rgba = renderer.readPixels(x, y, width, height);
    // Framebuffers hold premultiplied colour; pictures keep it straight.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        const unsigned a = img.rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // channel above its alpha would pass 255, hence the clamp.
            const unsigned v = (img.rgba[i + c] * 255u + a / 2) / a;
            img.rgba[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
    return img;
}

Image captureImage(Renderer2D& renderer) {
    return captureImage(renderer, 0, 0, renderer.surfaceWidth(), renderer.surfaceHeight());
}

bool saveScreenshot(Renderer2D& renderer, const std::string& path, std::string* error) {
    return writePng(path, captureImage(renderer), error);
}

}  // namespace zvp
