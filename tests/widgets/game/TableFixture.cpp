/*
 * Drives the real game screen inside tests, on a headless runtime and a clock the test moves by
 * hand. A start call boots the game and opens the screen; after that, input helpers build events
 * and pass them through one send function, which injects them and advances the clock. A listener
 * turns some of the game's broadcasts into text lines that tests can count. Drawing stores an
 * image in the fixture, and pixel checks read that stored image, so a draw must come first.
 */
#include "widgets/game/TableFixture.h"

#include "widgets/game/GameBoot.h"

#include <thread>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "models/TimerInput.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/gpu2d/Framework.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnSceneNode.h"
#include "widgets/game/CardWidget.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/tools/zvStatesT.h"

ZV_REGISTER(TableRecorder, "tests.widgets.game", zv::IListener)

void TableRecorder::bind(zv::Binder<TableRecorder>& b) {
    b.ZV_METHOD(TableRecorder, onSpectateCard)
        .ZV_METHOD(TableRecorder, onSendQueueCard)
        .ZV_METHOD(TableRecorder, onShowSheet)
        .ZV_METHOD(TableRecorder, onPlaySound)
        .ZV_METHOD(TableRecorder, onCardClick)
        .ZV_METHOD(TableRecorder, onGetCard)
        .ZV_METHOD(TableRecorder, onShowPayday)
        .ZV_METHOD(TableRecorder, onLogAction)
        .ZV_METHOD(TableRecorder, onEndTurn)
        .ZV_METHOD(TableRecorder, onSetupHeader)
        .ZV_METHOD(TableRecorder, onCreatePlayerPieces)
        .ZV_METHOD(TableRecorder, onSpecialStockEvent)
        .ZV_METHOD(TableRecorder, onShowCard);
}

// Kind and id become one line: "deed" and 7 give "SpectateCard deed 7". Tests match this text, so
// a change of wording or spacing breaks their counts.
void TableRecorder::onSpectateCard(const std::string& kind, zv::Value id) {
    seen.push_back("SpectateCard " + kind + " " + std::to_string(id.toInt()));
}

void TableRecorder::onSendQueueCard(const std::string& kind, zv::Value id) {
    seen.push_back("SendQueueCard " + kind + " " + std::to_string(id.toInt()));
}

// The third argument is left out of the line, so clicks that differ only in it count as equal.
void TableRecorder::onCardClick(const std::string& kind, const std::string& button, zv::Value) {
    seen.push_back("CardClick " + kind + " " + button);
}

// Counts whole-line matches, not prefixes: "CardClick deed" does not match "CardClick deed buy".
size_t TableRecorder::count(const std::string& line) const { return std::count(seen.begin(), seen.end(), line); }

// Returns false when GL was asked for but the runtime has none. In that case the game is not
// booted and no screen is opened, so the caller must stop there.
bool TableFixture::start(bool gl, int width, int height, bool touch) {
    FrameworkTest::SetUp();
    buildRoot = std::filesystem::path(ZV_DATA_DIR).parent_path();  // the build folder
    // Kept so that TearDown can restore it, since the working directory belongs to the whole
    // process.
    cwd = std::filesystem::current_path();
    std::filesystem::current_path(buildRoot);  // the textures are read from the app folder
    zvURLLoader::setDataRoot(buildRoot.string());
    zv::runtime().launchParams["path"] = "data";
    runtime = std::make_unique<zvp::HeadlessRuntime>(
        zvp::HeadlessOptions{.width = width, .height = height, .gl = gl, .touch = touch, .mouse = !touch});
    host = std::make_unique<tnHost>(*runtime);
    zv::runtime().supportsTouch = touch;
    app = zv::init<zvApp>();
    if (gl && !runtime->hasGl()) return false;
    // A fixed seed, set before the boot, makes random draws from zv::Random repeat from run to
    // run.
    zv::Random::seed(20240601);
    rec = zv::create<TableRecorder>();
    flow = zv::create<zvElement>();  // the screen controller
    EXPECT_TRUE(bootGame(clock, *host)) << "the data and the textures load";
    const BoardTracks& board = BoardTracks::game();
    zv::shout(ZV_MSG("BoardsPopulated"), board.size(false), board.size(true));
    screen_ = dynamic_cast<GameScreen*>(flow->screen()->change(GameScreen::staticClass()));
    EXPECT_NE(screen_, nullptr);
    // Drops the lines recorded during boot and the screen change, so a test starts from an empty
    // log.
    rec->clear();
    return true;
}

// Order matters here: the app goes before the host, and the runtime goes last because it holds the
// GL context. The launch parameters are process-wide and would otherwise reach the next test.
void TableFixture::TearDown() {
    CardWidget::setAmountDialogSupport(-1);
    zv::runtime().launchParams.clear();
    delete app;
    app = nullptr;
    host.reset();
    FrameworkTest::TearDown();  // frees the scene's GL objects while the context still exists
    runtime.reset();
    if (!cwd.empty()) std::filesystem::current_path(cwd);
}

// Seats get names by position: index 0 is "Ann", index 1 is "Bnn". With begin false the party is
// set but BeginGame is not sent.
void TableFixture::party(const std::vector<std::string>& seats, bool begin) {
    zv::shout(ZV_MSG("PartySet"), partyRecords(seats, [](size_t i) { return std::string(1, static_cast<char>('A' + i)) + "nn"; }));
    if (begin) zv::shout(ZV_MSG("BeginGame"), false);
}

Player* TableFixture::player(size_t i) const {
    const PlayerFactory* f = PlayerFactory::current();
    return f ? f->playerAt(i) : nullptr;
}

CardWidget* TableFixture::card() const { return GameScreen::card(); }

// An empty string also stands for "no card", so callers need no null check.
std::string TableFixture::state() const {
    const CardWidget* w = card();
    return w ? w->activeState() : std::string();
}

void TableFixture::advance(double ms) { zv::MainLoop::advance(clock, ms, [this] { host->pumpEvents(); }); }

namespace {
// Fills both the mouse and the touch fields, so one helper serves clicks and taps.
zvp::Event pointer(zvp::EventType type, float x, float y) {
    zvp::Event e;
    e.type = type;
    e.button = zvp::MouseButton::Left;
    e.clicks = 1;
    e.touchId = 1;
    e.x = x;
    e.y = y;
    return e;
}
}  // namespace

void TableFixture::clickAt(float x, float y) {
    send({pointer(zvp::EventType::MouseDown, x, y), pointer(zvp::EventType::MouseUp, x, y)});
}

void TableFixture::tapAt(float x, float y) {
    send({pointer(zvp::EventType::TouchDown, x, y), pointer(zvp::EventType::TouchUp, x, y)});
}

// Converts two opposite corners to stage coordinates and subtracts them. Local bounds of 10 by 20
// at the origin, scaled by 2 and placed at (100, 50), give x 100, y 50, w 20, h 40. Empty or
// mirrored content yields a size that is not positive, hence false; the outputs have been written
// by then.
bool TableFixture::stageRect(tnSceneNode* n, float& x, float& y, float& w, float& h) const {
    if (!n || !n->content()) return false;
    const zvp::DisplayObject& c = *n->content();
    const zvp::Rect lb = c.localBounds();
    const zvp::Point a = c.localToGlobal({lb.x, lb.y});
    const zvp::Point b = c.localToGlobal({lb.x + lb.width, lb.y + lb.height});
    x = a.x;
    y = a.y;
    w = b.x - a.x;
    h = b.y - a.y;
    return w > 0 && h > 0;
}

// True means a click was sent, not that the game reacted to it. A button that cannot be pressed
// gets no input at all.
bool TableFixture::clickNode(const std::string& id) {
    CardWidget* w = card();
    if (!w || !w->pressable(id)) return false;
    return clickOn(w->scene->node("i" + id));
}

// All events of one call go in before the clock moves, by about 33.3 ms, or one frame at 30 per
// second. A press and its release therefore share one step.
void TableFixture::send(std::initializer_list<zvp::Event> events) {
    for (const zvp::Event& e : events) runtime->inject(e);
    advance(1000.0 / 30);
}

void TableFixture::type(const std::string& text) {
    zvp::Event e;
    e.type = zvp::EventType::TextInput;
    e.text = text;
    send({e});
}

// Aims at the centre: x 100 with w 20 clicks at 110.
bool TableFixture::clickOn(tnSceneNode* n) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!stageRect(n, x, y, w, h)) return false;
    clickAt(x + w / 2, y + h / 2);
    return true;
}

void TableFixture::retype(tnSceneNode* field, const std::string& text) {
    // A failed ASSERT leaves only this function; the calling test runs on with the field
    // unchanged.
    ASSERT_TRUE(clickOn(field));
    // Ctrl+A selects the old text so that the typed text replaces it.
    key('A', zvp::ModCtrl);
    type(text);
}

void TableFixture::key(int keyCode, uint16_t mods) {
    zvp::Event e;
    e.type = zvp::EventType::KeyDown;
    e.keyCode = keyCode;
    e.mods = mods;
    zvp::Event up = e;
    up.type = zvp::EventType::KeyUp;
    send({e, up});
}

void TableFixture::drawFrame() {
    if (tn3DScene::scene()) tn3DScene::drawFrame();
    else tnGpuScene::nextFrame();
    zvp::g2d::Framework* f = tnGpuScene::framework();
    // Without a renderer the previous image stays in frame_.
    if (!f || !f->renderer()) return;
    zvp::Renderer2D& r = *f->renderer();
    const zvp::Size s = runtime->stageSize();
    r.beginFrame(s.width, s.height, runtime->screenFramebuffer());
    frame_ = zvp::captureImage(r);
    r.endFrame();
}

std::string TableFixture::screenshot(const std::string& name) {
    drawFrame();
    const std::filesystem::path dir = buildRoot / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    std::string error;
    // A failed write marks the test as failed, yet the path is still returned.
    EXPECT_TRUE(zvp::writePng(path, frame_, &error)) << error;
    return path;
}

// Returns 0xRRGGBB without alpha: bytes 255, 128, 0 give 0xFF8000. Points outside the image return
// 0, the same value as black.
uint32_t TableFixture::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) return 0;
    // Four bytes per pixel, row by row: in an image 100 wide, (3, 2) starts at byte 812.
    const size_t i = (static_cast<size_t>(y) * frame_.width + x) * 4;
    return (uint32_t(frame_.rgba[i]) << 16) | (uint32_t(frame_.rgba[i + 1]) << 8) | frame_.rgba[i + 2];
}
