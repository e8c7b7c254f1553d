// Pointer moves over a classic display list of many input rectangles.
#include <benchmark/benchmark.h>

#include "platform/display/Stage.h"

namespace {

// Sweeps the pointer along y = 400 in steps of 7 over a grid of 25 by 20 rectangles, where only
// row 10 (y 380 to 414) lies in its path.
void BM_PointerMoveOver500Rects(benchmark::State& state) {
    zvp::Stage stage(1024, 768);
    std::vector<std::shared_ptr<zvp::Shape>> rects;
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        auto s = std::make_shared<zvp::Shape>();
        s->x = static_cast<float>((i % 25) * 40);
        s->y = static_cast<float>((i / 25) * 38);
        s->beginFill(0, 0);
        s->drawRect(0, 0, 36, 34);
        s->addListener(zvp::PointerEventType::RollOver, [&hits](zvp::PointerEvent&) { ++hits; });
        stage.addChild(s);
        rects.push_back(s);
    }
    float x = 0;
    for (auto _ : state) {
        // The sweep reaches 1001, then restarts at 0, so the rollovers keep coming.
        x = x > 1000 ? 0 : x + 7;
        stage.mouseMove(x, 400);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_PointerMoveOver500Rects);

}  // namespace
