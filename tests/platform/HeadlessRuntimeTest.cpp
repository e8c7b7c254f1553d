/*
 * Exercises the platform layer without a window: a runtime's events, stage size and posted work,
 * the parsing of launch arguments, the mapping of SDL keys and events, and UTF-8 conversion. The
 * runtime tests drive it from outside by injecting, resizing or posting, then read the outcome
 * back; events come from polling, while posted work runs in a drain of its own. The SDL tests fill
 * in raw SDL_Event values by hand and hand them to the translator, so no SDL event loop is needed.
 * Each test builds its own runtime or translator, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/HeadlessRuntime.h"
#include "platform/KeyCodes.h"
#include "platform/LaunchParams.h"
#include "platform/SdlEventTranslator.h"
#include "platform/Utf8.h"

using namespace zvp;

namespace {

// Leaves the queue empty, so a later call returns only what the steps in between caused. Tests
// lean on this to check one step at a time.
std::vector<Event> drainEvents(IRuntime& rt) {
    std::vector<Event> out;
    Event e;
    while (rt.pollEvent(e)) out.push_back(e);
    return out;
}

Event keyEvent(EventType type, int code) {
    Event e;
    e.type = type;
    e.keyCode = code;
    return e;
}

}  // namespace

TEST(HeadlessRuntime, EventsComeOutInTheOrderInjected) {
    HeadlessRuntime rt;
    Event down;
    down.type = EventType::MouseDown;
    down.button = MouseButton::Left;
    down.x = 10;
    down.y = 20;
    rt.inject(down);
    rt.inject(keyEvent(EventType::KeyDown, key::Enter));
    Event text;
    text.type = EventType::TextInput;
    text.text = "ж";
    rt.inject(text);

    const auto events = drainEvents(rt);
    // ASSERT rather than EXPECT: the indexing below would read past the end of a shorter vector.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, EventType::MouseDown);
    EXPECT_EQ(events[0].button, MouseButton::Left);
    EXPECT_FLOAT_EQ(events[0].y, 20);
    EXPECT_EQ(events[1].keyCode, 13);
    EXPECT_EQ(events[2].text, "ж");
    Event none;
    EXPECT_FALSE(rt.pollEvent(none));
}

TEST(HeadlessRuntime, ResizeReportsSizeAndOrientationFlips) {
    HeadlessRuntime rt({.width = 1024, .height = 768});
    EXPECT_EQ(rt.orientation(), Orientation::Landscape);

    rt.setStageSize(2048, 768);  // still landscape: resize only
    auto events = drainEvents(rt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Resize);
    EXPECT_EQ(events[0].width, 2048);
    EXPECT_EQ(rt.stageSize(), (Size{2048, 768}));

    // 600 is less than 800, so the stage turns to portrait and a second event follows. Resize must
    // come before OrientationChange.
    rt.setStageSize(600, 800);
    events = drainEvents(rt);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EventType::Resize);
    EXPECT_EQ(events[1].type, EventType::OrientationChange);
    EXPECT_EQ(events[1].orientation, Orientation::Portrait);

    rt.setStageSize(600, 800);  // same size: nothing
    EXPECT_TRUE(drainEvents(rt).empty());

    // The stage must be portrait before this step: from a landscape stage a square one would flip
    // nothing and give the Resize alone.
    rt.setStageSize(700, 700);  // a square stage is landscape
    events = drainEvents(rt);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].orientation, Orientation::Landscape);
}

TEST(HeadlessRuntime, PostedWorkRunsOnDrainInOrderAndNotBefore) {
    HeadlessRuntime rt;
    std::vector<int> ran;
    rt.post([&] { ran.push_back(1); });
    rt.post([&] {
        ran.push_back(2);
        rt.post([&] { ran.push_back(3); });  // posted while draining: waits for the next drain
    });
    EXPECT_TRUE(ran.empty());
    // Posted work counts as something to wake for, and waiting does not consume it: the drain
    // below still finds both tasks.
    EXPECT_TRUE(rt.waitEvent(1000));  // ready at once
    // The count is 2, not 3, because a drain runs only what was queued when it began. Work that
    // posts more work therefore cannot keep a drain going.
    EXPECT_EQ(rt.drainPosted(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(rt.drainPosted(), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rt.drainPosted(), 0);
}

TEST(HeadlessRuntime, WaitReturnsAtOnceWhenQueuedAndTimesOutWhenIdle) {
    HeadlessRuntime rt;
    // A timeout of 0 just looks and returns; with nothing queued the answer is false.
    EXPECT_FALSE(rt.waitEvent(0));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(rt.waitEvent(30));
    // Asks for 25 ms of the 30 requested, which leaves slack for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(25));

    rt.inject(keyEvent(EventType::KeyUp, 65));
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_TRUE(rt.waitEvent(5000));
    // The bound sits far below the 5000 ms timeout, so a wait that overlooked the queued event
    // would fail here, while a slow machine still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(1000));
}

TEST(HeadlessRuntime, PostFromAnotherThreadWakesAPendingWait) {
    HeadlessRuntime rt;
    std::atomic<int> value{0};
    std::thread worker([&] {
        // The pause lets the main thread enter its wait first. Should the post win the race
        // anyway, the wait finds it queued and the test still holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rt.post([&] { value = 42; });
    });
    const auto t0 = std::chrono::steady_clock::now();
    const bool woke = rt.waitEvent(10000);
    const auto waited = std::chrono::steady_clock::now() - t0;
    // Joined before the checks, since the worker uses rt and value by reference.
    worker.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(value.load(), 0);  // work runs only on the main thread's drain
    rt.drainPosted();
    EXPECT_EQ(value.load(), 42);
}

TEST(HeadlessRuntime, ManyThreadsPostWithoutLosingWork) {
    HeadlessRuntime rt;
    std::atomic<int> sum{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) rt.post([&] { sum += 1; });
        });
    }
    int drained = 0;
    // Draining overlaps with the posting, and the loop ends once 4 x 250 = 1000 tasks have run.
    while (drained < 1000) {
        rt.waitEvent(100);
        drained += rt.drainPosted();
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(drained, 1000);
    EXPECT_EQ(sum.load(), 1000);
}

TEST(HeadlessRuntime, QuitCursorTextInputAndDeviceFacts) {
    HeadlessRuntime rt({.dpi = 132, .touch = true, .mouse = false, .canQuit = false});
    EXPECT_FALSE(rt.requestQuit());  // this device cannot quit by itself
    EXPECT_TRUE(drainEvents(rt).empty());
    rt.setCanQuit(true);
    // A granted request does no more than queue a Quit event; acting on it is left to whoever
    // polls.
    EXPECT_TRUE(rt.requestQuit());
    auto events = drainEvents(rt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Quit);

    EXPECT_FLOAT_EQ(rt.dpi(), 132);
    EXPECT_TRUE(rt.hasTouch());
    EXPECT_FALSE(rt.hasMouse());
    EXPECT_FALSE(rt.hasGl());
    rt.setCursor(Cursor::Hand);
    EXPECT_EQ(rt.cursor(), Cursor::Hand);
    rt.setKeepAwake(true);
    EXPECT_TRUE(rt.keepAwake());
    rt.startTextInput(10, 20, 300, 40);
    EXPECT_TRUE(rt.textInputActive());
    EXPECT_EQ(rt.textInputRect().width, 300);
    rt.stopTextInput();
    EXPECT_FALSE(rt.textInputActive());
}

TEST(ProcessMemory, ReportsWhatTheProcessHolds) {
    const MemoryFigures before = processMemory();
    // Exact figures differ between runs and systems, so both bounds are loose and catch only a
    // zero or absurd value.
    EXPECT_GT(before.totalBytes, 1024u * 1024u);
    EXPECT_LT(before.freeBytes, before.totalBytes * 4);
}

TEST(LaunchParams, ParsesKeyValueArguments) {
    // The first entry is the program name and appears in neither result. An argument needs two
    // dashes and a non-empty key to become a value, so "--=x", "--" and "-x=1" stay positional.
    const char* argv[] = {"game",    "--path=./data/", "--userID=1234", "--gameHandle=a=b",
                          "--debug", "loose",          "--=x",          "--",
                          "-x=1",    "--path=./other/"};
    const LaunchParams p = LaunchParams::parse(10, argv);
    EXPECT_EQ(p.get("path"), "./other/");  // the last one wins
    EXPECT_EQ(p.get("userID"), "1234");
    EXPECT_EQ(p.get("gameHandle"), "a=b");  // only the first '=' splits
    EXPECT_EQ(p.get("debug"), "true");
    EXPECT_FALSE(p.has("x"));
    EXPECT_EQ(p.get("missing", "fallback"), "fallback");
    // path, userID, gameHandle and debug: the repeated path counts once.
    EXPECT_EQ(p.values().size(), 4u);
    EXPECT_EQ(p.positional(), (std::vector<std::string>{"loose", "--=x", "--", "-x=1"}));
}

TEST(LaunchParams, EmptyValueIsKeptAndNoArgumentsGiveNothing) {
    // This overload takes the arguments alone, with no program name in front to skip.
    const LaunchParams p = LaunchParams::parse({"--userID="});
    EXPECT_TRUE(p.has("userID"));
    // The fallback is for absent keys only; a key given with an empty value keeps it.
    EXPECT_EQ(p.get("userID", "x"), "");
    EXPECT_TRUE(LaunchParams::parse(1, std::vector<const char*>{"game"}.data()).values().empty());
}

TEST(KeyCodes, PhysicalKeysMapToRuntimeCodes) {
    // Both Enter keys share 13, yet the keypad's 0 gives 96 where the digit row's gives 48.
    const struct {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_DOWN, 40},   {SDL_SCANCODE_PAGEUP, 33},   {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_GRAVE, 192}, {SDL_SCANCODE_A, 65},        {SDL_SCANCODE_Z, 90},
        {SDL_SCANCODE_0, 48},      {SDL_SCANCODE_9, 57},        {SDL_SCANCODE_F1, 112},
        {SDL_SCANCODE_KP_0, 96},   {SDL_SCANCODE_ESCAPE, 27},   {SDL_SCANCODE_BACKSPACE, 8},
        {SDL_SCANCODE_LSHIFT, 16}, {SDL_SCANCODE_SPACE, 32},    {SDL_SCANCODE_APPLICATION, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runtimeKeyCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    // Left and right variants of a modifier fold into one flag.
    EXPECT_EQ(keyModsFromSdl(KMOD_LSHIFT | KMOD_RCTRL), ModShift | ModCtrl);
}

// Holds a translator set to a window of 800 x 600 units over 1600 x 1200 pixels. The translator
// lives as long as one test, so state it keeps between calls to run() shows up in the results.
class SdlTranslation : public ::testing::Test {
  protected:
    void SetUp() override { tr.setSizes({800, 600}, {1600, 1200}); }  // a 2x high-DPI window
    std::vector<Event> run(const SDL_Event& e) {
        std::vector<Event> out;
        tr.translate(e, out);
        return out;
    }
    SdlEventTranslator tr;
};

TEST_F(SdlTranslation, PointerPositionsAreInStagePixels) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    e.button.y = 50;
    e.button.clicks = 2;
    auto out = run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, EventType::MouseDown);
    EXPECT_EQ(out[0].button, MouseButton::Right);
    // Mouse positions arrive in window units and are scaled by 1600 / 800 = 2, so (100, 50)
    // becomes (200, 100).
    EXPECT_FLOAT_EQ(out[0].x, 200);
    EXPECT_FLOAT_EQ(out[0].y, 100);
    EXPECT_EQ(out[0].clicks, 2);

    e = {};
    e.type = SDL_FINGERMOTION;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so they multiply the pixel size: 0.25
    // x 1600 = 400 and 0.5 x 1200 = 600.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    out = run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, EventType::TouchMove);
    EXPECT_EQ(out[0].touchId, 7);
    EXPECT_FLOAT_EQ(out[0].x, 400);
    EXPECT_FLOAT_EQ(out[0].y, 600);

    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.0f;
    // A flipped wheel reports the opposite sign, which the translator turns back: 1 becomes -1.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    out = run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].wheelY, -1.0f);
}

TEST_F(SdlTranslation, KeysTextAndQuit) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_GRAVE;
    e.key.keysym.sym = SDLK_BACKQUOTE;
    e.key.keysym.mod = KMOD_LSHIFT;
    e.key.repeat = 1;
    auto out = run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].keyCode, 192);
    EXPECT_EQ(out[0].mods, ModShift);
    EXPECT_TRUE(out[0].repeat);

    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Щ");
    out = run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Щ");

    e = {};
    e.type = SDL_QUIT;
    out = run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, EventType::Quit);

    e = {};
    e.type = SDL_USEREVENT;  // the loop's wake-up: nothing for the game
    EXPECT_TRUE(run(e).empty());
}

TEST_F(SdlTranslation, MinimiseAndRestoreGiveOneBackgroundAndOneReturn) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    std::vector<EventType> types;
    // Each of the first two pairs tells of the same change twice, and the second telling must add
    // nothing. Five window events thus give three, and the order of this list matters.
    for (auto w : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED,
                   SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_LOST}) {
        e.window.event = static_cast<Uint8>(w);
        for (const Event& ev : run(e)) types.push_back(ev.type);
    }
    EXPECT_EQ(types,
              (std::vector<EventType>{EventType::Background, EventType::Return, EventType::FocusLost}));
}

TEST_F(SdlTranslation, ResizeGivesPixelsAndOrientationChange) {
    std::vector<Event> out;
    // The fixture starts in landscape, so this size also flips the orientation. The event carries
    // the pixel width, 600, not the window's 300.
    tr.resized({300, 600}, {600, 1200}, 5, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, EventType::Resize);
    EXPECT_EQ(out[0].width, 600);
    EXPECT_EQ(out[0].height, 1200);
    EXPECT_EQ(out[1].type, EventType::OrientationChange);
    EXPECT_EQ(out[1].orientation, Orientation::Portrait);
    EXPECT_EQ(tr.stage(), (Size{600, 1200}));
    out.clear();
    tr.resized({300, 600}, {600, 1200}, 6, out);  // unchanged: nothing
    EXPECT_TRUE(out.empty());
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(decodeUtf8("Aж€😀"), (std::u32string{U'A', U'ж', U'€', U'😀'}));
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    EXPECT_EQ(decodeUtf8("a\xFF"
                         "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong slash
    // These are the first two bytes of the three-byte "€". Each stray byte gets its own U+FFFD,
    // not one for the whole sequence.
    EXPECT_EQ(decodeUtf8("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD}));  // cut short
    EXPECT_EQ(encodeUtf8(decodeUtf8("Денежный поток")), "Денежный поток");
}
