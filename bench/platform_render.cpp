// Hot paths of the platform layer: laying out a label, and a frame of many batched quads offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Font.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Renderer2D.h"
#include "platform/TextLayout.h"

namespace {

// Times two independent paths: building one wrapped, centred paragraph from a loaded font, and
// drawing a grid of small images into an offscreen frame up to its presentation. Both do their
// set-up before the timed loop. When the machine lacks the font file or a GL context they skip
// with an error, so no figure is reported for work that was not done.
void BM_PlatformTextLayoutParagraph(benchmark::State& state) {
    auto font = zvp::Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    zvp::TextStyle style;
    style.wrapWidth = 300;
    style.align = zvp::HAlign::Center;
    const char* text =
        "You bought 100 shares of OK4U at 5 each. Денежный поток растёт: passive income 1 200, expenses 3 "
        "450.";
    for (auto _ : state) benchmark::DoNotOptimize(zvp::TextLayout::build(*font, text, style));
}
BENCHMARK(BM_PlatformTextLayoutParagraph);

void BM_PlatformFrameOfQuads(benchmark::State& state) {
    zvp::HeadlessRuntime rt({.width = 1024, .height = 768, .gl = true});
    if (!rt.hasGl()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    // Created after the runtime, whose GL context it draws with, and as the later local it is
    // destroyed before that runtime.
    auto r = std::make_unique<zvp::Renderer2D>();
    if (!r->init()) {
        state.SkipWithError("renderer does not start");
        return;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    const zvp::TextureId atlas = r->createTexture(1, 1, white);
    const int quads = static_cast<int>(state.range(0));
    zvp::FrameStats stats;
    for (auto _ : state) {
        r->beginFrame(1024, 768, rt.screenFramebuffer());
        for (int i = 0; i < quads; ++i) {
            // 64 quads at a 16-pixel pitch span the frame's 1024 pixels: quad 70 lands in column 6
            // of row 1, at (96, 16). 2000 quads take 32 rows, 512 of the 768 pixels.
            r->drawImage(atlas, {float(i % 64) * 16, float(i / 64) * 16, 12, 12}, {0, 0, 1, 1},
                         {200, 100, 50, 255});
        }
        stats = r->endFrame();
        rt.present();  // waits for the GPU (llvmpipe) to finish
    }
    // stats is overwritten by each frame, so both counters describe the last frame and not a sum.
    state.counters["drawCalls"] = stats.batches;
    state.counters["vertices"] = stats.vertices;
}
BENCHMARK(BM_PlatformFrameOfQuads)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
