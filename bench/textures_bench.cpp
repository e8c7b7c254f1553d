// Texture pipeline: decoding and uploading one 2048 x 2048 atlas page, and the start-up's three
// texture reports on the atlases the build packed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/TextureLoader.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/Renderer2D.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"
#include "zelvane/zvElement.h"

namespace {

// A page that compresses like packed art: flat panels with edges and a few gradients.
const std::vector<uint8_t>& atlasPng() {
    // Built and compressed on the first call, then shared by both decoding benchmarks. They call
    // this before their loops, so the encoding is not timed.
    static const std::vector<uint8_t> png = [] {
        zvp::Image img;
        img.width = img.height = 2048;
        img.rgba.resize(size_t(2048) * 2048 * 4);
        for (int y = 0; y < 2048; ++y)
            for (int x = 0; x < 2048; ++x) {
                uint8_t* p = &img.rgba[(size_t(y) * 2048 + x) * 4];
                // Gives each 96 x 80 panel its own number, and the casts below wrap it to a byte.
                // At x = 100, y = 170 the cell is 31 + 34 = 65, so red is 325 - 256 = 69.
                const int cell = (x / 96) * 31 + (y / 80) * 17;
                const bool edge = x % 96 < 2 || y % 80 < 2;
                p[0] = edge ? 40 : uint8_t(cell * 5);
                p[1] = edge ? 30 : uint8_t(cell * 3 + (x % 96));
                p[2] = edge ? 60 : uint8_t(cell * 7 + (y % 80));
                // The first column of each panel is fully transparent, so the page carries real
                // alpha and not just opaque pixels.
                p[3] = x % 96 < 1 ? 0 : 255;
            }
        return zvp::encodePng(img);
    }();
    return png;
}

void BM_AtlasDecode2048(benchmark::State& state) {
    const auto& png = atlasPng();
    for (auto _ : state) {
        auto img = zvp::loadImageFromMemory(png.data(), png.size());
        benchmark::DoNotOptimize(img.rgba.data());
    }
    state.counters["png_MiB"] = double(png.size()) / 1048576.0;
}
BENCHMARK(BM_AtlasDecode2048)->Unit(benchmark::kMillisecond);

// Decode and upload to the GPU (offscreen GL on Mesa), as one atlas arrival does.
void BM_AtlasDecodeUpload2048(benchmark::State& state) {
    // Declared before the renderer and the uploader, so the context is destroyed after them. The
    // 64 x 64 target keeps the drawing small beside the 2048 x 2048 upload.
    zvp::HeadlessRuntime rt(zvp::HeadlessOptions{.width = 64, .height = 64, .gl = true});
    if (!rt.hasGl()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    zvp::Renderer2D renderer;
    if (!renderer.init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    tn::RendererTextureUploader uploader(renderer);
    const auto& png = atlasPng();
    for (auto _ : state) {
        auto img = zvp::loadImageFromMemory(png.data(), png.size());
        const auto handle = uploader.upload(img.width, img.height, img.rgba.data(), true);
        renderer.beginFrame(64, 64, rt.screenFramebuffer());  // makes the driver finish the upload
        renderer.drawImage(handle, {0, 0, 64, 64});
        renderer.readPixel(0, 0);
        renderer.endFrame();
        // Frees the texture in every iteration so that pages do not pile up; the cost is inside
        // the measured time.
        uploader.dispose(handle);
    }
}
BENCHMARK(BM_AtlasDecodeUpload2048)->Unit(benchmark::kMillisecond);

std::string dataFolder() {
    std::error_code ec;
    // With the error code passed, a failed read gives an empty path instead of throwing, and the
    // result is then the relative "data/".
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "data").string() + "/";
}

// Drives the start-up as a chain: the "initial_assets" report requests "menu", the "menu" report
// requests "game", and the "game" report sets done. Other ids are ignored.
class BenchStartFlow : public zvElement {
    ZV_CLASS(BenchStartFlow, zvElement)
public:
    void onTextureCreationConfirmed(std::string id) {
        const char* next = id == "initial_assets" ? "menu" : id == "menu" ? "game" : nullptr;
        if (id == "game") done = true;
        if (!next) return;
        tnGpuTextureLibrary::loadTextureGroup(next);
        tnGpuTextureLibrary::reportOnComplete(next);
    }
    bool done = false;
};

// From the creation of TextureLoader to the "game" report, textures kept in memory.
void BM_StartupToGameReport(benchmark::State& state) {
    const std::string data = dataFolder();
    if (!std::filesystem::exists(data + "gamedata/pipeline.xml")) {
        state.SkipWithError("no packed data folder next to the benchmark");
        return;
    }
    for (auto _ : state) {
        // Resetting the engine and building the app are kept out of the time, which starts just
        // before the loader is created.
        state.PauseTiming();
        zv::resetForTests();
        zvLog::setTrace(false);
        auto root = std::make_unique<zvApp>();
        // Created before the loader so that it is already listening when the first report comes.
        // The app's reset ends its use, so the pointer is good for one iteration.
        auto* flow = zvApp::create<BenchStartFlow>();
        TextureLoader::dataPath = data;
        zv::Globals::set("MOUSE_INPUT", true, nullptr);
        state.ResumeTiming();
        zvApp::create<TextureLoader>();
        // Runs posted work without sleeping, for at most 100 passes; a chain still unfinished then
        // is reported as an error.
        for (int i = 0; i < 100 && !flow->done; ++i) zv::MainLoop::drainPosted();
        if (!flow->done) state.SkipWithError("the game report did not come");
        state.PauseTiming();
        root.reset();
        zv::resetForTests();
        state.ResumeTiming();
    }
    // The path is static and would otherwise carry over into later benchmarks.
    TextureLoader::dataPath.clear();
}
BENCHMARK(BM_StartupToGameReport)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_REGISTER(BenchStartFlow, "bench", zv::IListener)
void BenchStartFlow::bind(zv::Binder<BenchStartFlow>& b) { b.ZV_METHOD(BenchStartFlow, onTextureCreationConfirmed); }
