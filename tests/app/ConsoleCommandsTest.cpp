// The developer commands of the console and the touch gesture that opens and closes it, reached as
// a developer reaches them: lines typed at the console's prompt and fingers on the stage.
#include <gmock/gmock.h>

#include <memory>

#include "app/ConsoleCommands.h"
#include "platform/HeadlessRuntime.h"
#include "tarnelle/debug/tnConsolePanel.h"
#include "tarnelle/tnHost.h"
#include "tarnelle/tnScene.h"
#include "support/FrameworkTest.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvSettings.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zv.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Hears what the developer commands and the gesture send; answers whether the game is local.
class ConsoleListener : public zvObject {
    ZV_CLASS(ConsoleListener, zvObject)
public:
    // Messages in the order they came, an argument after a colon, as in "SetCash:2500.5"; tests
    // clear it before a line so that a comparison covers that line alone.
    std::vector<std::string> seen;
    bool localGame = true;
    void onConnectLobby() { seen.push_back("ConnectLobby"); }
    void onTestExtension() { seen.push_back("TestExtension"); }
    void onConsoleRoll(zv::Value steps) { seen.push_back("ConsoleRoll:" + steps.toString()); }
    void onSetCash(zv::Value amount) { seen.push_back("SetCash:" + amount.toString()); }
    void onClearExpenses() { seen.push_back("ClearExpenses"); }
    void onOpenConsole() { seen.push_back("OpenConsole"); }
    void onCloseConsole() { seen.push_back("CloseConsole"); }
    bool onGetGameType() { return localGame; }
};
ZV_REGISTER(ConsoleListener, "tests.app", zv::IListener)
void ConsoleListener::bind(zv::Binder<ConsoleListener>& b) {
    b.ZV_METHOD(ConsoleListener, onConnectLobby)
        .ZV_METHOD(ConsoleListener, onTestExtension)
        .ZV_METHOD(ConsoleListener, onConsoleRoll)
        .ZV_METHOD(ConsoleListener, onSetCash)
        .ZV_METHOD(ConsoleListener, onClearExpenses)
        .ZV_METHOD(ConsoleListener, onOpenConsole)
        .ZV_METHOD(ConsoleListener, onCloseConsole)
        .ZV_METHOD(ConsoleListener, onGetGameType);
}

// Sends real input events through a headless runtime, so a test sees what a key or finger leads
// to. boot() builds the objects, and a test may call it again for other settings.
class ConsoleCommandsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        boot(true);
    }
    void TearDown() override {
        // The host goes before the app, and the runtime last of all, because the host was built on
        // a reference to it.
        host.reset();
        delete app;
        app = nullptr;
        FrameworkTest::TearDown();
        runtime.reset();
    }
    /// A device with or without touch input, booted with the codes of the shipped settings unless
    /// another tap code is given.
    void boot(bool touch, const std::string& tapCode = "2, 5, 1, 4", const std::string& accessCode = "2514") {
        // A second boot in a test first takes down what SetUp built, host before app as in
        // TearDown; on the first boot app is still null and this is skipped.
        if (app) {
            host.reset();
            delete app;
            zv::resetForTests();
            // Clock and log observer are given again after the reset, so that the new app runs on
            // the test's clock and answer() still finds its lines in logLines.
            zv::setClock(&clock);
            zvLog::setObserver([this](const std::string& l) { logLines.push_back(l); });
        }
        std::string error;
        // An empty code stands for a settings file that does not name it.
        std::string xml = "<Settings>";
        if (!accessCode.empty()) xml += "<consoleAccessCode>" + accessCode + "</consoleAccessCode>";
        if (!tapCode.empty()) xml += "<consoleTapCode>" + tapCode + "</consoleTapCode>";
        // Parsed before ConsoleCommands is created below, so the codes are in place by then; a
        // failed parse leaves boot() here with nothing new built.
        ASSERT_TRUE(zvSettings::parse(xml + "</Settings>", error));
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .touch = touch});
        host = std::make_unique<tnHost>(*runtime);
        zv::runtime().supportsTouch = touch;
        app = zv::init<zvApp>();
        heard = zv::create<ConsoleListener>();
        commands = zv::create<ConsoleCommands>();
    }
    /// Types a line at the console's prompt and presses Enter.
    void enter(const std::string& line) {
        // Key 192 toggles the console, so it must be closed when this starts; with the console
        // open, this stroke would shut it and the text would miss the prompt.
        send(key(192));  // opens the console
        zvp::Event text;
        text.type = zvp::EventType::TextInput;
        text.text = line;
        send(text);
        send(key(13));
        send(key(192));
    }
    static zvp::Event key(int code) {
        zvp::Event e;
        e.type = zvp::EventType::KeyDown;
        e.keyCode = code;
        return e;
    }
    void send(const zvp::Event& e) {
        runtime->inject(e);
        host->pumpEvents();
    }
    /// The console's answer to the last line entered (the line after its echo).
    std::string answer() const {
        // Goes backwards so that the newest echo counts; testing i before lowering it keeps the
        // unsigned index from wrapping. With "> roll 7" as the last line there is nothing after it
        // and the result is an empty text, meaning no reply; after "> setCash" it is the line that
        // follows.
        for (size_t i = logLines.size(); i-- > 0;)
            if (logLines[i].rfind("> ", 0) == 0) return i + 1 < logLines.size() ? logLines[i + 1] : std::string();
        // Kept apart from the empty text, which means that the line was echoed and drew no reply.
        return "(no echo)";
    }
    std::string run(const std::string& line) {
        // Drops earlier output, so an old echo cannot pass for this line's answer and later checks
        // of logLines see this run alone.
        logLines.clear();
        enter(line);
        return answer();
    }
    void finger(int id, bool down) {
        zvp::Event e;
        e.type = down ? zvp::EventType::TouchDown : zvp::EventType::TouchUp;
        e.touchId = id;
        e.x = 100.0f + 40.0f * static_cast<float>(id);
        e.y = 300;
        send(e);
    }
    /// `n` fingers down, then all lifted.
    void tap(int n) {
        // All fingers go down before one lifts, as a tap counts the fingers held together: tap(2)
        // sends down 1, down 2, up 1, up 2 and enters a 2 in the code.
        for (int i = 1; i <= n; ++i) finger(i, true);
        for (int i = 1; i <= n; ++i) finger(i, false);
    }
    std::vector<std::string> gestures() const {
        std::vector<std::string> out;
        for (const std::string& s : heard->seen)
            if (s == "OpenConsole" || s == "CloseConsole") out.push_back(s);
        return out;
    }
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    ConsoleListener* heard = nullptr;
    ConsoleCommands* commands = nullptr;
};

TEST_F(ConsoleCommandsTest, TheAccessCodeUnlocksTheDeveloperCommandsOnce) {
    const char* developer[] = {"testConnection", "testExtension", "roll", "ft", "setCash", "clearExpenses"};
    EXPECT_EQ(run("roll 3"), "\tCommand \"roll\" Not Found!") << "locked until the code is given";
    for (const char* wrong : {"test", "test 1234", "test 25140", "test \"2514\""}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(run(wrong), "password incorrect");
        EXPECT_FALSE(commands->cheat);
        for (const char* d : developer) EXPECT_FALSE(zvCommandManager::GetInstance().hasCommand(d)) << d;
    }
    EXPECT_EQ(run("test 2514"), "--test mode on--");
    EXPECT_TRUE(commands->cheat);
    for (const char* d : developer) EXPECT_TRUE(zvCommandManager::GetInstance().hasCommand(d)) << d;
    // The right code is refused once it has been used, so the developer commands are not
    // registered a second time.
    EXPECT_EQ(run("test(2514)"), "password incorrect") << "unlocked once for the run";
    EXPECT_FALSE(logged("duplicate command"));
    // The code typed never shows in the console or its output.
    for (const std::string& l : logLines) EXPECT_EQ(l.find("2514"), std::string::npos) << l;
    EXPECT_TRUE(logged("> test(****)"));
}

TEST_F(ConsoleCommandsTest, EachCommandSendsItsMessagesInOrder) {
    ASSERT_EQ(run("test 2514"), "--test mode on--");
    struct Case {
        const char* line;
        std::vector<std::string> messages;
        const char* reply;
    };
    // roll cuts its number to a whole one (3.9 gives 3) and takes a missing or unreadable number
    // as 0. setCash keeps fractions and reads 0x10 as 16, but without a number it sends nothing
    // and replies instead. An empty reply means that nothing was printed after the echo.
    for (const Case& c : {Case{"testConnection", {"ConnectLobby"}, ""},
                          Case{"testExtension", {"TestExtension"}, ""},
                          Case{"roll 7", {"ConsoleRoll:7"}, ""},
                          Case{"roll(3.9)", {"ConsoleRoll:3"}, ""},
                          Case{"roll", {"ConsoleRoll:0"}, ""},
                          Case{"roll seven", {"ConsoleRoll:0"}, ""},
                          Case{"ft", {"ClearExpenses", "SetCash:100000", "ConsoleRoll:2"}, ""},
                          Case{"setCash 2500.5", {"SetCash:2500.5"}, ""},
                          Case{"setCash(0x10)", {"SetCash:16"}, ""},
                          Case{"setCash", {}, "setCash needs an amount, a number"},
                          Case{"setCash lots", {}, "setCash needs an amount, a number"},
                          Case{"clearExpenses", {"ClearExpenses"}, ""}}) {
        SCOPED_TRACE(c.line);
        heard->seen.clear();
        const std::string reply = run(c.line);
        EXPECT_EQ(heard->seen, c.messages);
        EXPECT_EQ(reply, c.reply);
    }
}

TEST_F(ConsoleCommandsTest, DeveloperCommandsAreRefusedDuringNetworkPlay) {
    ASSERT_EQ(run("test 2514"), "--test mode on--");
    // The commands stay unlocked and are refused when run, so a change of the game's kind counts
    // from the next line on.
    heard->localGame = false;
    for (const char* line : {"testConnection", "testExtension", "roll 3", "ft", "setCash 5", "clearExpenses"}) {
        SCOPED_TRACE(line);
        heard->seen.clear();
        EXPECT_EQ(run(line), "developer commands are off during network play");
        EXPECT_THAT(heard->seen, IsEmpty());
    }
    heard->localGame = true;
    heard->seen.clear();
    run("roll 3");
    EXPECT_THAT(heard->seen, ElementsAre("ConsoleRoll:3"));
}

TEST_F(ConsoleCommandsTest, TheTapCodeOpensTheConsoleWithinTheLastFourTaps) {
    tap(1);  // a wrong first tap shifts out of the window
    // After these the last four taps are 1, 2, 5, 1, which is no match; the 4 pushes the first 1
    // out and leaves 2, 5, 1, 4.
    for (int n : {2, 5, 1}) tap(n);
    EXPECT_THAT(gestures(), IsEmpty());
    tap(4);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole"));
    EXPECT_THAT(commands->codeList, ElementsAre(2, 5, 1, 4));
    EXPECT_TRUE(tnConsolePanel::instance()->isOpen());
    // The code's own five-finger tap closes it again before the rest of the code opens it anew.
    for (int n : {2, 5, 1, 4}) tap(n);
    // The 5 that closed the console is still recorded as a tap; otherwise the list would end 4, 2,
    // 1, 4 and the console would stay closed.
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole", "CloseConsole", "OpenConsole"));
}

TEST_F(ConsoleCommandsTest, TheCodeTappedWhileTheConsoleIsOpenDoesNothing) {
    // This code has no 5, since a five-finger tap would close the open console halfway through the
    // second round.
    boot(true, "2, 3, 1, 4");
    for (int n : {2, 3, 1, 4}) tap(n);
    ASSERT_THAT(gestures(), ElementsAre("OpenConsole"));
    for (int n : {2, 3, 1, 4}) tap(n);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole"));
}

TEST_F(ConsoleCommandsTest, CodesThatMatchOnlyPartlyOpenNothing) {
    // In turn: a wrong last tap, the code without its first tap, the right run begun one tap too
    // late, and the code backwards.
    for (const std::vector<int>& taps : std::vector<std::vector<int>>{{2, 5, 1, 3}, {5, 1, 4}, {2, 2, 5, 1}, {4, 1, 5, 2}}) {
        SCOPED_TRACE(taps.size());
        for (int n : taps) tap(n);
        EXPECT_THAT(gestures(), IsEmpty());
        // Without this tap, 2, 2, 5, 1 followed by the next case's first 4 would complete 2, 5, 1,
        // 4 and open the console.
        tap(3);  // leaves no half code behind for the next case
    }
}

TEST_F(ConsoleCommandsTest, AFifthFingerClosesTheConsoleAtOnceAndOnlyOnce) {
    for (int n : {2, 5, 1, 4}) tap(n);
    ASSERT_THAT(gestures(), ElementsAre("OpenConsole"));
    for (int i = 1; i <= 4; ++i) finger(i, true);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole"));
    finger(5, true);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole", "CloseConsole")) << "before any finger lifts";
    // The fifth finger already closed the console, so a sixth sends no second CloseConsole.
    finger(6, true);
    for (int i = 1; i <= 6; ++i) finger(i, false);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole", "CloseConsole"));
    EXPECT_EQ(commands->codeList.back(), 6) << "the tap counts every finger down before the first lifted";
    EXPECT_FALSE(commands->openFlag);
    // Closed: five fingers are an ordinary tap of 5.
    tap(5);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole", "CloseConsole"));
    EXPECT_EQ(commands->codeList.back(), 5);
}

TEST_F(ConsoleCommandsTest, AConsoleClosedFromTheKeyboardKeepsTheFlagUntilFiveFingers) {
    for (int n : {2, 5, 1, 4}) tap(n);
    ASSERT_TRUE(tnConsolePanel::instance()->isOpen());
    send(key(192));  // the keyboard closes it; the gesture does not know
    EXPECT_FALSE(tnConsolePanel::instance()->isOpen());
    EXPECT_TRUE(commands->openFlag);
    tap(5);  // only clears the flag: the console is closed already
    // CloseConsole goes out although the panel was already shut: the gesture goes by openFlag and
    // not by the panel.
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole", "CloseConsole"));
    EXPECT_FALSE(commands->openFlag);
    EXPECT_FALSE(tnConsolePanel::instance()->isOpen());
    for (int n : {2, 5, 1, 4}) tap(n);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole", "CloseConsole", "OpenConsole"));
    EXPECT_TRUE(tnConsolePanel::instance()->isOpen());
}

TEST_F(ConsoleCommandsTest, WithoutTouchInputThereIsNoGestureAndTheCommandsWorkAlike) {
    boot(false);
    for (int n : {2, 5, 1, 4}) tap(n);
    tap(5);
    EXPECT_THAT(gestures(), IsEmpty());
    EXPECT_THAT(commands->codeList, IsEmpty());
    EXPECT_EQ(run("test 2514"), "--test mode on--");
    heard->seen.clear();
    run("ft");
    EXPECT_THAT(heard->seen, ElementsAre("ClearExpenses", "SetCash:100000", "ConsoleRoll:2"));
}

TEST_F(ConsoleCommandsTest, BothCodesAreSettingsWithTheShippedValuesAsDefaults) {
    // Empty arguments leave both elements out of the settings, so the codes that work below are
    // the built-in ones.
    boot(true, "", "");
    for (int n : {2, 5, 1, 4}) tap(n);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole"));
    tap(5);  // closed again, for the prompt below
    EXPECT_EQ(run("test 2514"), "--test mode on--");

    boot(true, "3, 1, 2, 2", "9876");
    for (int n : {2, 5, 1, 4}) tap(n);
    EXPECT_THAT(gestures(), IsEmpty());
    for (int n : {3, 1, 2, 2}) tap(n);
    EXPECT_THAT(gestures(), ElementsAre("OpenConsole"));
    tap(5);
    EXPECT_EQ(run("test 2514"), "password incorrect");
    EXPECT_EQ(run("test 9876"), "--test mode on--");
}

TEST(ConsoleTapCodeTest, ReadsFourFingerCounts) {
    struct Case {
        const char* text;
        std::vector<int32_t> code;
    };
    // Exactly four counts above zero are read, with or without spaces after the commas. Too few,
    // too many, a letter, a zero, a negative or no text at all give an empty code and not a
    // partial one.
    for (const Case& c : {Case{"2, 5, 1, 4", {2, 5, 1, 4}}, Case{"3,3,3,3", {3, 3, 3, 3}}, Case{"2 5 1", {}},
                          Case{"2, 5, 1, 4, 4", {}}, Case{"2, 5, x, 4", {}}, Case{"0, 5, 1, 4", {}}, Case{"", {}},
                          Case{"2, -5, 1, 4", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConsoleCommands::readTapCode(c.text), c.code);
    }
}
