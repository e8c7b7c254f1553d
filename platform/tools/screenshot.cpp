// Opens the real window, draws a few quads and lines of text, and saves the frame as a PNG.
// Usage: zvp_screenshot [out.png] [font.ttf]   (under Xvfb: xvfb-run -a zvp_screenshot shot.png)
#include <cstdio>
#include <string>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Renderer2D.h"
#include "platform/SdlRuntime.h"
#include "platform/TextLayout.h"

// Every stage that can fail prints its reason to stderr and ends with exit code 1; only a PNG that
// was written gives 0. Both arguments are optional, and the font path falls back to a usual Linux
// place of DejaVu Sans.
int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "screenshot.png";
    const std::string fontPath = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string error;
    zvp::SdlOptions options;
    options.width = 640;
    options.height = 360;
    options.title = "zvp screenshot";
    auto rt = zvp::SdlRuntime::create(options, &error);
    if (!rt) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    zvp::Renderer2D r;
    if (!r.init(&error)) {
        std::fprintf(stderr, "no renderer: %s\n", error.c_str());
        return 1;
    }
    auto font = zvp::Font::load(fontPath, 28, &error);
    if (!font) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Pending events are taken and dropped first. The stage size is read once afterwards, so that
    // the frame, the read-back and the PNG agree on it.
    zvp::Event e;
    while (rt->pollEvent(e)) {
    }
    const zvp::Size s = rt->stageSize();
    r.beginFrame(s.width, s.height, rt->screenFramebuffer());
    r.clear({255, 255, 255, 255});
    r.fillRect({20, 20, 200, 120}, zvp::Rgba::fromHex(0x573664));
    r.fillRect({120, 80, 200, 120}, zvp::Rgba::fromHex(0xE8A33D, 0.7f));
    // The black ground makes the additive sum plain to see: where the next two squares overlap (x
    // 420 to 480, y 80 to 140), 0x3050C0 and 0xC03030 add up to 0xF080F0.
    r.fillRect({340, 10, 220, 200}, {0, 0, 0, 255});
    r.setBlendMode(zvp::BlendMode::Add);
    r.fillRect({360, 20, 120, 120}, zvp::Rgba::fromHex(0x3050C0));
    r.fillRect({420, 80, 120, 120}, zvp::Rgba::fromHex(0xC03030));
    r.setBlendMode(zvp::BlendMode::Normal);
    // The clip ends at x = 320 while the text may run to 600 before it wraps, so this line can be
    // cut; the same text is drawn again below without a clip for comparison.
    r.pushClip({20, 230, 300, 100});
    zvp::TextStyle style;
    style.wrapWidth = 600;
    zvp::TextLayout::build(*font, "Cashflow: 1 200 $ / Денежный поток", style).draw(r, *font, 20, 230, {20, 20, 20, 255});
    r.popClip();
    zvp::TextLayout::build(*font, "Cashflow: 1 200 $ / Денежный поток", style).draw(r, *font, 20, 290, {20, 20, 120, 255});
    const zvp::FrameStats stats = r.endFrame();
    zvp::Image img;
    img.width = s.width;
    img.height = s.height;
    // Read before present, as a back buffer's content cannot be relied on after a swap.
    img.rgba = r.readPixels(0, 0, s.width, s.height);
    rt->present();
    if (!zvp::writePng(out, img, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %dx%d, %d samples, %d draw calls, %d vertices, %d texture binds\n", out.c_str(), s.width,
                s.height, rt->multisampleSamples(), stats.batches, stats.vertices, stats.textureBinds);
    return 0;
}
