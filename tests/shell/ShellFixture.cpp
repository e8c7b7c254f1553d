/*
 * Boots the app without a window on a manual clock and drives it with synthetic input, while a
 * journal object records chosen messages as text lines. There are two ways in: a bare app with
 * made-up atlases and dreams, on which startFlow builds the scene and flow, or the real game run
 * from its own folder through bootGame. Both go through boot, and the runtime, the host and the
 * app must be created in that order and released in reverse. The journal lines are shared by all
 * journal objects, so they are cleared between boots.
 */
#include "ShellFixture.h"

#include "InputEvents.h"
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Flow.h"
#include "app/Launcher.h"
#include "app/Scene.h"
#include "app/qz_android.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "platform/display/DisplayObject.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnSceneNode.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(ShellJournal, "tests", zv::IListener)

void ShellJournal::bind(zv::Binder<ShellJournal>& b) {
    // Just the messages bound here reach the journal; a new one needs its handler added to this
    // list.
    b.ZV_METHOD(ShellJournal, onNextScreenReady)
        .ZV_METHOD(ShellJournal, onPlaySound)
        .ZV_METHOD(ShellJournal, onFlowAlert)
        .ZV_METHOD(ShellJournal, onCleanupGame)
        .ZV_METHOD(ShellJournal, onConnect)
        .ZV_METHOD(ShellJournal, onNewGame)
        .ZV_METHOD(ShellJournal, onSetLocalHotseat)
        .ZV_METHOD(ShellJournal, onPreStart)
        .ZV_METHOD(ShellJournal, onServerGameStart)
        .ZV_METHOD(ShellJournal, onPartySet)
        .ZV_METHOD(ShellJournal, onPartyCreated)
        .ZV_METHOD(ShellJournal, onBeginGame)
        .ZV_METHOD(ShellJournal, onUpdatePlayerName);
}

// Writes one line for the whole party, each seat as status and name, for instance "PartySet
// player:Ann empty:2". Names are not quoted, so a name with a space reads as "player:Player 1".
void ShellJournal::onPartySet(zv::List seats) {
    std::string line = "PartySet";
    for (const zv::Value& s : seats.items()) line += " " + s["slotStatus"].toString() + ":" + s["playerName"].toString();
    lines().push_back(line);
}

// One list for the whole process. It outlives the journal objects, which lets a test read it after
// the app has gone, but also means it must be cleared explicitly.
std::vector<std::string>& ShellJournal::lines() {
    static std::vector<std::string> l;
    return l;
}

// Compares whole lines, so "PlaySound" alone does not count "PlaySound click".
size_t ShellJournal::count(const std::string& line) const {
    return static_cast<size_t>(std::count(lines().begin(), lines().end(), line));
}

namespace {

/// The game's document class with the journal listening before any service of the Launcher, so
/// that it records a chain of messages in the order they are sent.
class JournalledGame : public qz_android {
public:
    using qz_android::qz_android;
    void onCreate() override {
        // Must come before the base call, which starts the services: a listener created later
        // would record a nested message before the one that caused it.
        journal = zv::create<ShellJournal>();
        qz_android::onCreate();
    }
    ShellJournal* journal = nullptr;
};

struct Picture {
    const char* name;
    int w, h;
};
struct AtlasSpec {
    const char* id;
    const char* group;  // "" for the two the library loads at its start
    std::vector<Picture> pictures;
};
// Atlases with an empty group are loaded directly by startFlow; the others are only assigned to
// "menu" or "game" and wait until their group is asked for.
const std::vector<AtlasSpec>& atlases() {
    static const std::vector<AtlasSpec> a = {
        {"loadingscreen", "", {{"loadingscreen", 1024, 768}, {"loadBar", 400, 24}}},
        {"background_01", "", {{"bkg_01", 1024, 768}}},
        {"ui", "menu",
         {{"lg_button_nrm", 300, 90}, {"lg_button_down", 300, 90}, {"gameMode_passAndPlay_on", 80, 80},
          {"gameMode_passAndPlay_off", 80, 80}, {"gameMode_online_on", 80, 80}, {"gameMode_online_off", 80, 80},
          {"popup_btn_bk2", 130, 48}, {"dream_backs", 140, 180}, {"create_tab", 200, 60}, {"play_white", 24, 28},
          {"box", 220, 60}, {"player_male_white", 48, 48}, {"player_bot_white", 48, 48}, {"plus", 48, 48},
          {"X_closed", 48, 48}, {"txtbox_xs", 180, 40}, {"txtbox_lg", 320, 44}, {"popbtn_smgld_nrmR", 48, 48},
          {"card_btn_back_full", 420, 110}}},
        {"ui2", "menu", {{"main_sheet", 940, 500}}},
        {"fasttrack", "menu", {{"dream_a", 80, 80}, {"dream_b", 80, 80}, {"dream_c", 80, 80}}},
        {"board", "game", {{"board", 1024, 760}}},
    };
    return a;
}

// One flat page for every atlas: each picture lies at the page's corner.
const std::vector<uint8_t>& page() {
    // Encoded once and reused for every atlas. All bytes are 200, alpha included, so each picture
    // looks the same wherever it is cut out.
    static const std::vector<uint8_t> png = [] {
        zvp::Image img;
        img.width = img.height = 1024;
        img.rgba.assign(size_t(1024) * 1024 * 4, 200);
        return zvp::encodePng(img);
    }();
    return png;
}

zv::Value shippedVocab() {
    // Parsed on first use and kept for the process, so a parse error is reported in the first test
    // that asks for it and not again in later ones.
    static const zv::Value vocab = [] {
        std::ifstream in(std::string(ZV_DATA_DIR) + "/gamedata/vocab_en_us.json");
        std::stringstream ss;
        ss << in.rdbuf();
        zv::Value v;
        std::string error;
        if (!zvJSONCodec::parse(ss.str(), v, error)) ADD_FAILURE() << "vocabulary: " << error;
        return v["vocab"];
    }();
    return vocab;
}

}  // namespace

void ShellFixture::SetUp() {
    FrameworkTest::SetUp();
    ShellJournal::lines().clear();
    boot(1024, 768, false);
}

// The host refers to the runtime, so the runtime goes last, after the app and the host have been
// shut down.
void ShellFixture::TearDown() {
    shutdown();
    FrameworkTest::TearDown();
    runtime.reset();
}

void ShellFixture::boot(int width, int height, bool gl, bool game) {
    runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = width, .height = height, .gl = gl});
    host = std::make_unique<tnHost>(*runtime);
    zv::runtime().supportsTouch = false;
    // Counts the request and still passes it on. The function holds a pointer to this fixture,
    // which is why shutdown removes it.
    zv::runtime().requestQuit = [this] {
        ++quits;
        return runtime->requestQuit();
    };
    if (game) {
        // The game's own loaders, files and (with GL) textures.
        auto* game = static_cast<JournalledGame*>(zv::init<JournalledGame>());
        app = game;
        // The game makes its journal while it is being created; a new one is made only if that has
        // not happened by now.
        bus = game->journal ? game->journal : zv::create<ShellJournal>();
        return;
    }
    // In the bare app, textures come from the in-memory reader and go to the test's uploader, so
    // no image files are needed.
    tnGpuTextureLibrary::setFileReader(&reader);
    tnGpuTextureLibrary::setUploader(&gpu);
    app = zv::init<zvApp>();
    zv::Globals::set("vocab", shippedVocab(), nullptr);
    zv::List dreams;
    // These records have an icon and a type but no "id", so checks that compare a dream's id need
    // the real game's data.
    for (const char* icon : {"dream_a", "dream_b", "dream_c"}) {
        zv::Record d;
        d.set("icon", icon);
        d.set("type", "dream");
        dreams.push(d);
    }
    zv::Globals::set("dreams", dreams, nullptr);
    bus = zv::create<ShellJournal>();
}

// Deletes the app while its host still exists, then undoes the global settings and returns to the
// folder the test started in. Calling it twice does no harm: the pointers are null and the saved
// folder is empty the second time.
void ShellFixture::shutdown() {
    delete app;
    app = nullptr;
    host.reset();
    zv::runtime().requestQuit = nullptr;
    zv::runtime().launchParams.clear();
    if (!cwd_.empty()) {
        std::filesystem::current_path(cwd_);
        cwd_.clear();
    }
}

void ShellFixture::clean() {
    shutdown();
    // The reset comes after the app is gone, and the clock and log observer are set again after
    // the reset so that the next boot has them.
    zv::resetForTests();
    zv::setClock(&clock);
    zvLog::setObserver([this](const std::string& l) { logLines.push_back(l); });
    ShellJournal::lines().clear();
    runtime.reset();
}

void ShellFixture::reboot(int width, int height, bool gl) {
    clean();
    boot(width, height, gl);
}

Flow* ShellFixture::readyFlow() {
    Flow* flow = startFlow();
    zv::shout("DataLoaded");
    deliverGroup();
    deliverGroup();
    return flow;
}

void ShellFixture::bootGame(const std::filesystem::path& gameFolder, const std::string& dataFolder, int width,
                            int height, bool gl, const std::function<void()>& beforeBoot) {
    // Has to come first: it restores the working folder and clears the launch parameters. The
    // folder saved next is then the original one even when a game was booted before, and the path
    // set below is not wiped.
    clean();
    // The game reads its files from the folder it runs in.
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(gameFolder);
    zvURLLoader::setDataRoot(gameFolder.string());
    zv::runtime().launchParams["path"] = dataFolder;
    // Runs after the reset, so what it sets survives, and before the app exists, so start-up can
    // already see it.
    if (beforeBoot) beforeBoot();
    boot(width, height, gl, true);
}

// The limit is in manual time, so 1000 ms is about 30 ticks. The condition is tested before each
// tick and once more at the end, so it should have no side effects.
bool ShellFixture::runUntil(const std::function<bool()>& done, double ms) {
    for (double t = 0; t < ms && !done(); t += 1000.0 / 30) {
        zv::MainLoop::advance(clock, 1000.0 / 30, [this] { host->pumpEvents(); });
        // A short real pause in each tick, because loading real files may need actual time that
        // the manual clock does not give.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void ShellFixture::registerPictures() {
    for (const AtlasSpec& a : atlases()) {
        tnGpuTextureLibrary::addTextureAtlasPath(a.id, a.id);
        // Each atlas is registered under its id and gets two files in the reader, for "ui" these
        // are "./ui.png" and "./ui.xml".
        reader.put(std::string("./") + a.id + ".png", page());
        std::string xml = "<atlas page=\"p.png\" width=\"1024\" height=\"1024\">";
        for (const Picture& p : a.pictures)
            xml += "<image name=\"" + std::string(p.name) + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(p.w) + "\" h=\"" +
                   std::to_string(p.h) + "\"/>";
        reader.put(std::string("./") + a.id + ".xml", xml + "</atlas>");
        if (*a.group) tnGpuTextureLibrary::addTextureToGroup(a.id, a.group);
    }
}

// The pictures are registered before anything can ask for them. The start-up atlases are then
// requested and delivered, and only after that is "initial_assets" asked to report, so the flow
// finds them loaded.
Flow* ShellFixture::startFlow() {
    registerPictures();
    zv::create<Scene>();
    Flow* flow = zv::create<Flow>();
    for (const AtlasSpec& a : atlases())
        if (!*a.group) tnGpuTextureLibrary::loadTexture(a.id);
    reader.deliverPending();
    tnGpuTextureLibrary::reportOnComplete("initial_assets");
    return flow;
}

// Rounds up to whole ticks of 33.3 ms: 34 gives two, 0 gives none. Unlike runUntil it pumps no
// host events and does not wait in real time.
void ShellFixture::advance(double ms) {
    for (double t = 0; t < ms; t += 1000.0 / 30) zv::MainLoop::advance(clock, 1000.0 / 30);
}

void ShellFixture::click(float x, float y) { testinput::click(*runtime, *host, x, y); }

void ShellFixture::type(const std::string& text) { testinput::type(*runtime, *host, text); }

void ShellFixture::hitKey(int keyCode, uint16_t mods) { testinput::key(*runtime, *host, keyCode, mods); }

zvp::Image ShellFixture::shoot(const std::string& name) {
    // Marks the picture as out of date, so that the frame is drawn even if nothing has changed
    // since the last one.
    host->invalidate();
    host->frame();
    zvp::Image shot = zvp::captureImage(*tnGpuScene::framework()->renderer());
    EXPECT_TRUE(zvp::writePng((buildFolder() / (name + ".png")).string(), shot));
    return shot;
}

// Packs the pixel as 0xRRGGBB and drops the alpha: the bytes 0x77, 0x54, 0x78 become 0x775478.
uint32_t ShellFixture::rgb(const zvp::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// Input nodes are named after their visible node with an "i" in front, "inextBtn" for "nextBtn".
std::pair<float, float> ShellFixture::centreOfInput(zvElement* owner, const std::string& id) const {
    return centreOfNode(owner, "i" + id);
}

std::pair<float, float> ShellFixture::centreOfNode(zvElement* owner, const std::string& id) const {
    tnSceneNode* node = owner && owner->scene ? owner->scene->node(id) : nullptr;
    if (!node || !node->content()) {
        ADD_FAILURE() << "no node " << id << " on the stage";
        return {-1, -1};
    }
    // The bounds need not start at 0, so their origin is part of the centre. Converting to global
    // coordinates then takes in every parent's offset, such as the shift on a wide stage.
    const zvp::Rect r = node->content()->localBounds();
    const zvp::Point p = node->content()->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
    return {p.x, p.y};
}
