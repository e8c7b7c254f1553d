// A particle system's step on the animation clock with its capacity alive (no drawing).
#include <benchmark/benchmark.h>

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "platform/gpu2d/AnimationClock.h"
#include "platform/gpu2d/Particles.h"

namespace {

// Builds an effect from XML in memory, with its capacity taken from the benchmark argument, and
// hands one particle system to a clock. Creation, start and warm-up come before the timed loop, so
// an iteration costs one clock advance of 1/30 s.
void BM_ParticleStep(benchmark::State& state) {
    const std::string xml = "<e><maxParticles value=\"" + std::to_string(state.range(0)) +
                            "\"/><lifespan value=\"1\" variance=\"0.2\"/><emitAngle value=\"270\" variance=\"30\"/>"
                            "<speed value=\"100\" variance=\"20\"/><gravity x=\"0\" y=\"90\"/>"
                            "<radialAcceleration value=\"5\"/><tangentialAcceleration value=\"5\"/></e>";
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    auto ps = std::make_shared<zvp::g2d::ParticleSystem>(zvp::g2d::ParticleEffect::read(doc), zvp::g2d::Picture{});
    zvp::g2d::AnimationClock clock;
    clock.add(ps);
    ps->start();
    // 60 steps of 1/30 s make 2 s, well past the lifespan of 1 s with its variance of 0.2, so the
    // ramp-up stays out of the figure.
    for (int i = 0; i < 60; ++i) clock.advanceTime(1.0 / 30);  // filled to its capacity
    for (auto _ : state) {
        clock.advanceTime(1.0 / 30);
        benchmark::DoNotOptimize(ps->numParticles());
    }
    state.counters["alive"] = ps->numParticles();
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
