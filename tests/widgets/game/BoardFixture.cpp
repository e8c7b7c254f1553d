/*
 * Builds a headless game table for widget tests and records the bus messages sent while they run.
 * SetUp loads the game data into the globals, then serves the texture library atlases from memory,
 * then creates the session, the party factory and the journal. That order matters, because the
 * icon names in one atlas are read from the globals. Tests then seat a party, step the manual
 * clock and click hit boxes, and read back journal lines stamped with the clock's time.
 */
#include "BoardFixture.h"

#include "InputEvents.h"
#include "GameBoot.h"

#include <fstream>
#include <sstream>

#include "app/Scene.h"
#include "gamedata/Constants.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "platform/Image.h"
#include "platform/display/DisplayObject.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnSceneNode.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(BoardJournal, "tests.widgets", zv::IListener)

void BoardJournal::bind(zv::Binder<BoardJournal>& b) {
    b.ZV_METHOD(BoardJournal, onShowCard)
        .ZV_METHOD(BoardJournal, onActivePlayerMoved)
        .ZV_METHOD(BoardJournal, onPlaySound)
        .ZV_METHOD(BoardJournal, onLogAction)
        .ZV_METHOD(BoardJournal, onFlowAlert)
        .ZV_METHOD(BoardJournal, onEndTurn)
        .ZV_METHOD(BoardJournal, onActivateTimer)
        .ZV_METHOD(BoardJournal, onBoardsPopulated)
        .ZV_METHOD(BoardJournal, onRepositionDreams)
        .ZV_METHOD(BoardJournal, onReattachPlayers);
}

void BoardJournal::add(const std::string& line) { entries.push_back({line, zv::clock().nowMs()}); }

// Returns copies, so the result stays valid when a test clears `entries` afterwards.
std::vector<std::string> BoardJournal::lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const Entry& e : entries)
        if (e.line.rfind(prefix, 0) == 0) out.push_back(e.line);
    return out;
}

// The comparison is strict: a line stamped exactly at `since` is passed over, so the time of one
// hit can be handed back in to find a later one.
double BoardJournal::timeOf(const std::string& line, double since) const {
    for (const Entry& e : entries)
        if (e.line == line && e.ms > since) return e.ms;
    return -1;
}

// Whole lines are compared, so "PlaySound" alone does not count "PlaySound piece_movement_v2".
size_t BoardJournal::count(const std::string& line) const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.line == line;
    return n;
}

void BoardJournal::onShowCard(const std::string& kind, zv::Value player, zv::Value target) {
    // A value that yields no Player is written as "-", and an absent target adds nothing:
    // "ShowCard deal P1" against "ShowCard dream P1 22".
    auto* p = player.as<Player>();
    add("ShowCard " + kind + " " + (p ? p->playerName() : "-") + (target.isNothing() ? "" : " " + target.toString()));
}

void BoardJournal::onBoardsPopulated(int32_t ratRace, int32_t fastTrack) {
    add("BoardsPopulated " + std::to_string(ratRace) + " " + std::to_string(fastTrack));
}

void MemoryFiles::read(const std::string& path, Done done) {
    tn::FileResult r;
    if (auto f = files.find(path); f != files.end()) {
        r.ok = true;
        r.bytes = f->second;
    } else {
        r.error = "no such file " + path;
    }
    // The answer is fixed now but handed over from the main loop's queue, so `done` does not run
    // inside read(). The lambda is mutable because it moves its captures out.
    zv::MainLoop::post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
}

namespace {
// Only the address is used, as the one owner given for every global set here.
const int kDataOwner = 0;

struct Picture {
    std::string name;
    int w, h;
};

/// The pictures the board and the headers name, at their game sizes.
std::vector<std::pair<std::string, std::vector<Picture>>> atlases(const zv::List& spaces) {
    std::vector<Picture> ui = {{"off_tbl", 40, 40},         {"plr_current_bk", 148, 80}, {"menu_nrm", 48, 48},
                               {"soundOn_nrm", 48, 48},     {"soundOff_nrm", 48, 48},    {"card_btn_back_full", 420, 110},
                               {"popup_bk", 440, 520},      {"popup_btn_bk2", 130, 48}};
    // Six colours with four pictures each add 24 entries to the eight above.
    for (const char* c : {"purple", "green", "orange", "blue", "red", "grey"}) {
        ui.push_back({std::string("plyr_") + c, 36, 44});
        ui.push_back({std::string("plyrActive_") + c, 36, 44});
        ui.push_back({std::string("cheese_") + c, 32, 32});
        ui.push_back({std::string("plr_bk_") + c, 148, 56});
    }
    std::vector<Picture> icons;
    for (const zv::Value& s : spaces.items())
        if (s["icon"].isText()) icons.push_back({s["icon"].text(), 80, 80});
    return {{"ui", ui}, {"board", {{"board", 1024, 760}}}, {"fasttrack", icons}};
}

// One flat page for every atlas: each picture lies at the page's corner.
const std::vector<uint8_t>& page() {
    // Encoded once per process and shared by every atlas and test. The 1024 side must match the
    // page size written in the atlas XML.
    static const std::vector<uint8_t> png = [] {
        zvp::Image img;
        img.width = img.height = 1024;
        img.rgba.assign(size_t(1024) * 1024 * 4, 200);
        return zvp::encodePng(img);
    }();
    return png;
}

void loadShippedData() {
    for (const char* f : {"vocab_en_us", "careers", "smalldeal", "bigdeal", "market", "doodads", "fasttrack"}) {
        std::ifstream in(std::string(ZV_ASSETS_DIR) + "/gamedata/" + f + ".json");
        std::stringstream ss;
        ss << in.rdbuf();
        zv::Value v;
        std::string error;
        ASSERT_TRUE(zvJSONCodec::parse(ss.str(), v, error)) << f << ": " << error;
        // Each top-level key of a file becomes a global of its own; the file's name is not used as
        // a key.
        for (const auto& [key, value] : v.asRecord().entries()) zv::Globals::set(key, value, &kDataOwner);
    }
    // Needs the globals filled by the loop above. The dreams keep the order of the track's spaces,
    // so an index in this list is not a space's position.
    zv::List dreams;
    for (const zv::Value& s : zv::Globals::get("fasttrack")["spaces"].asList().items())
        if (s["type"] == zv::Value("dream")) dreams.push(s);
    zv::Globals::set("dreams", zv::Value(dreams), &kDataOwner);
}
}  // namespace

void BoardFixture::SetUp() {
    FrameworkTest::SetUp();
    // A fixed seed makes random draws repeat from run to run.
    zv::Random::seed(7);
    runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768});
    host = std::make_unique<tnHost>(*runtime);
    zv::runtime().supportsTouch = false;
    // The reader and uploader have to be in place before the first loadTexture below.
    tnGpuTextureLibrary::setFileReader(&reader);
    tnGpuTextureLibrary::setUploader(&gpu);
    app = zv::init<zvApp>();
    loadShippedData();
    zv::create<Scene>();
    for (const auto& [id, pictures] : atlases(zv::Globals::get("fasttrack")["spaces"].asList())) {
        tnGpuTextureLibrary::addTextureAtlasPath(id, id);
        reader.files["./" + id + ".png"] = page();
        std::string xml = "<atlas page=\"p.png\" width=\"1024\" height=\"1024\">";
        for (const Picture& p : pictures)
            xml += "<image name=\"" + p.name + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(p.w) + "\" h=\"" +
                   std::to_string(p.h) + "\"/>";
        xml += "</atlas>";
        reader.files["./" + id + ".xml"].assign(xml.begin(), xml.end());
        tnGpuTextureLibrary::loadTexture(id);
    }
    // Answers from the memory reader arrive only when posted work is drained, so loading needs
    // passes of the loop. The limit of 50 turns a load that never finishes into a failed assertion
    // instead of a hang.
    for (int i = 0; i < 50 && !(tnGpuTextureLibrary::isLoaded("ui") && tnGpuTextureLibrary::isLoaded("board") &&
                                tnGpuTextureLibrary::isLoaded("fasttrack"));
         ++i)
        zv::MainLoop::drainPosted();
    ASSERT_TRUE(tnGpuTextureLibrary::isLoaded("ui") && tnGpuTextureLibrary::isLoaded("fasttrack"));
    zv::create<GameSession>();
    zv::create<PlayerFactory>();
    journal = zv::create<BoardJournal>();
}

void BoardFixture::TearDown() {
    // The app goes first, while host and runtime still exist. The host was built on a reference to
    // the runtime, so it goes before it, and the runtime outlives the base class's teardown as
    // well.
    delete app;
    app = nullptr;
    host.reset();
    FrameworkTest::TearDown();
    runtime.reset();
}

std::vector<Player*> BoardFixture::party(const std::vector<std::string>& seats) {
    // Names follow the seat's place: index 0 becomes "P1". The players are read from the factory
    // straight after the shout, so the party must be built by the time it returns.
    zv::shout(ZV_MSG("PartySet"), partyRecords(seats, [](size_t i) { return "P" + std::to_string(i + 1); }));
    std::vector<Player*> out;
    if (PlayerFactory* f = PlayerFactory::current())
        for (size_t i = 0; i < f->count(); ++i) out.push_back(f->playerAt(i));
    return out;
}

zv::List BoardFixture::players() const {
    PlayerFactory* f = PlayerFactory::current();
    return f ? f->players : zv::List();
}

GameSession* BoardFixture::session() const {
    return dynamic_cast<GameSession*>(GameSession::staticClass().singleton);
}

void BoardFixture::advance(double ms) {
    // Time moves in whole frames of 33.3 ms and may overshoot: advance(50) takes two steps and
    // ends at about 66.7 ms. Zero or less moves nothing.
    for (double t = 0; t < ms; t += 1000.0 / 30) zv::MainLoop::advance(clock, 1000.0 / 30);
}

void BoardFixture::click(float x, float y) { testinput::click(*runtime, *host, x, y); }

std::pair<float, float> BoardFixture::centreOfInput(zvElement* owner, const std::string& id) const {
    tnSceneNode* input = owner ? owner->scene->node("i" + id) : nullptr;
    // The pair {-1, -1} stands for "no such hit box", and clickInput tests for a negative x.
    if (!input || !input->content()) return {-1, -1};
    const zvp::Rect r = input->content()->localBounds();
    // Clicks are given in stage coordinates, so the centre of the local bounds is converted
    // through the node's own transforms.
    const zvp::Point p = input->content()->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
    return {p.x, p.y};
}

bool BoardFixture::clickInput(zvElement* owner, const std::string& id) {
    const auto [x, y] = centreOfInput(owner, id);
    if (x < 0) return false;
    click(x, y);
    return true;
}
