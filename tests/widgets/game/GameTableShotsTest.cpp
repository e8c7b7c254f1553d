// A game of six bots on the game's own data and atlases, drawn in the offscreen window at 1024 x 768
// with the board and the headers: screenshots at the start, on the fast track and mid-game with
// pieces on both tracks, each checked for the pieces standing on their spaces and clear of the
// board's texts. The rule engine's headless bot dialog answers the cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "support/BotDialog.h"
#include "widgets/game/GameBoot.h"
#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnHost.h"
#include "widgets/game/BoardWidget.h"
#include "widgets/game/HeaderWidget.h"
#include "support/FrameworkTest.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "tarnelle/tools/zvSceneT.h"

namespace {

/// What the game screen, the dice and the off-line connector do around the board and the headers:
/// the pieces and badges built when the board is set up, paydays paid, dice thrown from the seeded
/// generator, turns passed on at once, the game begun once the party is made. It also loads the
/// texture groups one after the other, as the start-up does.
class OffscreenTable : public zvElement {
    ZV_CLASS(OffscreenTable, zvElement)
public:
    static OffscreenTable* live;
    void onCreate() { live = this; }
    void onRelease() { live = nullptr; }
    bool texturesReady = false;
    std::string ending;
    void onTextureCreationConfirmed(const std::string& report) {
        const char* next = report == "initial_assets" ? "menu" : report == "menu" ? "game" : nullptr;
        if (!next) {
            texturesReady = report == "game";
            return;
        }
        tnGpuTextureLibrary::loadTextureGroup(next);
        tnGpuTextureLibrary::reportOnComplete(next);
    }
    void onPartyCreated(zv::List) { shout(ZV_MSG("BeginGame"), false); }
    void onSetupBoard() {
        const zv::List players = PlayerFactory::current()->players;
        shout(ZV_MSG("SetupHeader"), players);
        shout(ZV_MSG("CreatePlayerPieces"), players);
    }
    void onShowCard(const std::string& kind, zv::Value, zv::Value) {
        if (kind == "payday" || kind == "moneyfluxday") shout(ZV_MSG("ShowPayday"), kind == "moneyfluxday");
        if (kind == "dreamwin" || kind == "passivewin" || kind == "gameover") ending = kind;
    }
    void onMathRollDie(int32_t dice) { roll(dice); }
    void onRollDie3D(int32_t dice) { roll(dice); }
    void onRequestNextPlayer() { shout(ZV_MSG("NextPlayer")); }

private:
    void roll(int32_t dice) {
        int32_t sum = 0;
        for (int32_t i = 0; i < dice; ++i) sum += irand(1, 6);
        shout(ZV_MSG("RollDie"), sum);
        shout(ZV_MSG("RollResult"), sum);
    }
};

/// The table's backdrop, as the game background shows it.
class BoardBackdrop : public zvElement {
    ZV_CLASS(BoardBackdrop, zvElement)
public:
    void onCreate() {
        scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
    }
};

class BoardShotApp : public zvApp {
public:
    using zvApp::zvApp;
    void onCreate() override {
        zv::create<OffscreenTable>();
        createGameParts();
    }
};

const uint32_t kSeatColours[6] = {0x775478, 0xA8B240, 0xDB753C, 0x769BA3, 0xEE4136, 0x81888F};

}  // namespace

OffscreenTable* OffscreenTable::live = nullptr;
ZV_REGISTER(OffscreenTable, "tests.widgets", zv::IListener)
void OffscreenTable::bind(zv::Binder<OffscreenTable>& b) {
    b.ZV_METHOD(OffscreenTable, onCreate)
        .ZV_METHOD(OffscreenTable, onRelease)
        .ZV_METHOD(OffscreenTable, onTextureCreationConfirmed)
        .ZV_METHOD(OffscreenTable, onPartyCreated)
        .ZV_METHOD(OffscreenTable, onSetupBoard)
        .ZV_METHOD(OffscreenTable, onShowCard)
        .ZV_METHOD(OffscreenTable, onMathRollDie)
        .ZV_METHOD(OffscreenTable, onRollDie3D)
        .ZV_METHOD(OffscreenTable, onRequestNextPlayer);
}
ZV_REGISTER(BoardBackdrop, "tests.widgets", 0)
void BoardBackdrop::bind(zv::Binder<BoardBackdrop>& b) { b.ZV_METHOD(BoardBackdrop, onCreate); }

class GameTableShotsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cwd = std::filesystem::current_path();
        // The game reads its data folder from the folder it runs in.
        build = std::filesystem::path(ZV_DATA_DIR).parent_path();
        std::filesystem::current_path(build);
        zvURLLoader::setDataRoot(build.string());
        zv::runtime().launchParams["path"] = "data";
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = true});
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        host = std::make_unique<tnHost>(*runtime);
        zv::runtime().supportsTouch = false;
        app = zv::init<BoardShotApp>();
        ASSERT_TRUE(run([] { return standIn() && standIn()->texturesReady && !zv::Globals::get("fasttrack").isNothing(); },
                        60000))
            << "the data and the atlases did not load";
    }
    void TearDown() override {
        delete app;
        app = nullptr;
        host.reset();
        runtime.reset();
        zv::runtime().launchParams.clear();
        if (!cwd.empty()) std::filesystem::current_path(cwd);
        FrameworkTest::TearDown();
    }
    static OffscreenTable* standIn() { return OffscreenTable::live; }
    /// Frame ticks of the manual clock until `done`, with real time for the loaders' workers.
    bool run(const std::function<bool()>& done, double ms) {
        for (double t = 0; t < ms && !done(); t += 1000.0 / 30) {
            zv::MainLoop::advance(clock, 1000.0 / 30, [this] { host->pumpEvents(); });
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    zvp::Image shot(const std::string& name) {
        host->invalidate();
        host->frame();
        const zvp::Image img = zvp::captureImage(*tnGpuScene::framework()->renderer());
        const std::string path = (build / ("board_" + name + ".png")).string();
        EXPECT_TRUE(zvp::writePng(path, img)) << path;
        std::printf("saved %s\n", path.c_str());
        return img;
    }
    std::vector<Player*> players() const {
        std::vector<Player*> out;
        if (PlayerFactory* f = PlayerFactory::current())
            for (size_t i = 0; i < f->count(); ++i) out.push_back(f->playerAt(i));
        return out;
    }
    size_t onFastTrack() const {
        size_t n = 0;
        for (Player* p : players()) n += p->fastTrack() && p->bankruptCount() >= 0;
        return n;
    }
    static BoardWidget* board() {
        return dynamic_cast<BoardWidget*>(zvFactory::singletonOf(BoardWidget::staticClass()));
    }
    tnGpuAnimatedSpriteNode* pieceOf(const Player* p) const {
        return board()->scene->get<tnGpuAnimatedSpriteNode>("playerIcon" + std::to_string(p->id()));
    }
    size_t piecesShown() const {
        size_t n = 0;
        for (Player* p : players())
            if (auto* piece = pieceOf(p)) n += piece->gpuParent() != nullptr;
        return n;
    }
    /// Every piece on the board stands at its space's point plus its seat, in its seat colour, and
    /// covers no label of the rat race. The top one of a pile shows its colour.
    void checkPieces(const zvp::Image& img) {
        BoardWidget* board = this->board();
        ASSERT_NE(board, nullptr);
        for (Player* p : players()) {
            SCOPED_TRACE(p->playerName());
            auto* piece = pieceOf(p);
            ASSERT_NE(piece, nullptr);
            if (p->bankruptCount() < 0) continue;
            EXPECT_TRUE(piece->gpuParent()) << "every player still in the game has a piece on the board";
            tnSceneNode* space = board->spaceNode(p->fastTrack(), static_cast<int32_t>(p->boardPosition()));
            ASSERT_NE(space, nullptr);
            EXPECT_LT(std::hypot(piece->x() - space->x(), piece->y() - space->y()), 23) << "on its space";
            // The seat colour shows in the middle of the piece's picture, unless a piece drawn
            // later stands over it.
            bool covered = false;
            const auto& siblings = piece->gpuParent()->children();
            for (auto it = std::find(siblings.begin(), siblings.end(), piece->gpuContent()); it != siblings.end(); ++it)
                if (*it != piece->gpuContent() && std::hypot((*it)->x - piece->gpuContent()->x, (*it)->y - piece->gpuContent()->y) < 20)
                    covered = true;
            if (covered) continue;
            const uint32_t c = kSeatColours[p->id() - 1];
            bool found = false;
            for (int dy = -10; dy <= 10 && !found; ++dy)
                for (int dx = -8; dx <= 8 && !found; ++dx) {
                    const int x = static_cast<int>(piece->x()) + dx, y = static_cast<int>(piece->y()) + dy;
                    if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                    const uint8_t* px = img.pixel(x, y);
                    found = std::abs(px[0] - int(c >> 16 & 255)) < 40 && std::abs(px[1] - int(c >> 8 & 255)) < 40 &&
                            std::abs(px[2] - int(c & 255)) < 40;
                }
            EXPECT_TRUE(found) << "piece drawn at " << piece->x() << ", " << piece->y();
            // Pieces end above the label strips of the rat race.
            for (size_t i = 0; i < board->ratraceNodes().size(); ++i) {
                tnSceneNode* label = board->scene->node("spaceLabel" + std::to_string(i));
                const bool overX = piece->x() + 18 > label->x() && piece->x() - 18 < label->x() + 90;
                const bool overY = piece->y() + 22 > label->y() && piece->y() - 22 < label->y() + 18;
                EXPECT_FALSE(overX && overY) << "covers the label of rat-race space " << i;
            }
        }
    }

    std::filesystem::path cwd, build;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    bool started = false;
};

TEST_F(GameTableShotsTest, SixBotsPlayOnTheBoardWithTheirBadgesAndThePiecesStandOnTheirSpaces) {
    zv::Random::seed(11);
    zv::create<BoardBackdrop>();
    zv::create<BoardWidget>();
    zv::create<HeaderWidget>();
    auto* bots = zv::create<BotDialog>();
    bots->waitMS = 300;
    zv::List seats;
    for (size_t i = 0; i < 6; ++i) {
        PlayerSlot s;
        s.slotStatus = "bot";
        s.color = static_cast<int32_t>(Constants::COLORARRAY[i]);
        s.slotIndex = static_cast<int32_t>(i);
        s.playerId = 100 + static_cast<int32_t>(i);
        s.dreamId = static_cast<int32_t>(i * 3);
        s.dream = zv::Globals::get("dreams")[i * 3]["id"].toString();
        s.playerName = "";
        seats.push(zv::Value(s.toRecord()));
    }
    started = true;
    zv::shout(ZV_MSG("PartySet"), seats);
    ASSERT_EQ(players().size(), 6u);
    // Each piece comes onto the board with its player's first turn.
    ASSERT_TRUE(run([&] { return piecesShown() == 6; }, 600000));
    run([] { return false; }, 2500);
    checkPieces(shot("start"));

    ASSERT_TRUE(run([&] { return onFastTrack() >= 1 || !standIn()->ending.empty(); }, 3.0e6))
        << "no bot reached the fast track";
    ASSERT_TRUE(standIn()->ending.empty()) << "the game ended before anyone left the rat race";
    // Once the first one has moved on the fast track.
    Player* first = nullptr;
    for (Player* p : players())
        if (p->fastTrack()) first = p;
    const uint32_t entered = first->boardPosition();
    run([&] { return first->boardPosition() != entered || !standIn()->ending.empty(); }, 120000);
    run([] { return false; }, 2500);
    checkPieces(shot("fasttrack"));

    ASSERT_TRUE(run([&] { return onFastTrack() >= 2 || !standIn()->ending.empty(); }, 3.0e6));
    run([] { return false; }, 2500);
    const zvp::Image mid = shot("midgame");
    checkPieces(mid);
    size_t rat = 0;
    for (Player* p : players()) rat += !p->fastTrack() && p->bankruptCount() >= 0;
    EXPECT_GT(rat, 0u) << "pieces on both tracks";
    EXPECT_GT(onFastTrack(), 0u);
}

TEST_F(GameTableShotsTest, TheExitTabAndTheTimerTabComeDownOverTheHeaderAtTheTapsOfAPlayer) {
    zv::create<BoardBackdrop>();
    zv::create<BoardWidget>();
    auto* header = zv::create<HeaderWidget>();
    zv::List seats;
    for (size_t i = 0; i < 4; ++i) {
        PlayerSlot s;
        s.slotStatus = i == 0 ? "player" : i == 1 ? "remote" : "bot";
        s.color = static_cast<int32_t>(Constants::COLORARRAY[i]);
        s.slotIndex = static_cast<int32_t>(i);
        s.playerId = 100 + static_cast<int32_t>(i);
        s.dreamId = static_cast<int32_t>(i);
        s.dream = zv::Globals::get("dreams")[i]["id"].toString();
        s.playerName = i == 0 ? "Ann" : i == 1 ? "Ben" : "";
        seats.push(zv::Value(s.toRecord()));
    }
    started = true;
    zv::shout(ZV_MSG("PartySet"), seats);
    GameSession::onlineGameSession = true;  // the timer tab belongs to online play
    run([] { return false; }, 2000);
    // The menu button, pressed as a player presses it.
    auto tap = [this, header](const std::string& id) {
        tnSceneNode* input = header->scene->node("i" + id);
        ASSERT_TRUE(input && input->content()) << id;
        const zvp::Rect r = input->content()->localBounds();
        const zvp::Point p = input->content()->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
        zvp::Event e;
        e.x = p.x;
        e.y = p.y;
        for (zvp::EventType t : {zvp::EventType::MouseMove, zvp::EventType::MouseDown, zvp::EventType::MouseUp}) {
            e.type = t;
            e.button = zvp::MouseButton::Left;
            e.clicks = 1;
            runtime->inject(e);
        }
        host->pumpEvents();
    };
    // A payday over the first piece, as it pops up.
    zv::shout(ZV_MSG("ShowPaydayAmount"), 1, 1250.0);
    run([] { return false; }, 400);
    shot("payday");
    tap("menu");
    run([] { return false; }, 700);
    ASSERT_EQ(header->tabState(), "onscreen");
    shot("exit_tab");
    tap("exitButton2");
    run([] { return false; }, 700);
    ASSERT_EQ(header->tabState(), "offscreen");
    zv::shout(ZV_MSG("ShowSkipCard"));
    run([] { return false; }, 3600);
    ASSERT_EQ(header->tabState(), "timerOnscreen");
    EXPECT_EQ(header->scene->get<tnGpuTextNode>("timerCounter")->text(), "12");
    shot("timer_tab");
}
