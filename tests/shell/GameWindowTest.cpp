// The game's executable in a window of its own (under Xvfb): started as a player starts it, it
// shows the splash, waits until everything is loaded, and a click of the pointer on the window -
// X input events, which reach the game as its runtime's input events - leads on to the party
// set-up on this device, where clicks seat a bot and start the game.
#include <gtest/gtest.h>

// The game's own headers before X11's, whose macros (Bool, None) would clash with them.
#include "app/Launcher.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// The game in a process of its own, its error output (where its log goes) in a file.
class GameProcess {
public:
    GameProcess() : err_((std::filesystem::temp_directory_path() / ("zv_window_" + std::to_string(getpid()) + ".err")).string()) {
        std::vector<std::string> env;
        std::string asan = "ASAN_OPTIONS=";
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (kv.rfind("ASAN_OPTIONS=", 0) == 0) asan = kv + ":";
            else if (kv.rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(kv);
        }
        // The window system's libraries (D-Bus under SDL) keep memory past exit; the game's own
        // leaks are checked by the tests that run it in their process.
        env.push_back(asan + "detect_leaks=0");
        std::vector<char*> envp;
        for (std::string& kv : env) envp.push_back(kv.data());
        envp.push_back(nullptr);
        std::string exe = ZV_GAME_EXE;
        char* argv[] = {exe.data(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, exe.c_str(), &files, nullptr, argv, envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&files);
    }
    ~GameProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(err_);
    }
    bool started() const { return pid_ > 0; }
    std::string log() const { return slurp(err_); }
    /// Waits until the log holds the line; false after the time runs out.
    bool waitFor(const std::string& line, std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    /// Asks the game to close as a desktop does, and gives its exit code (-1: it did not end).
    int close() {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    std::string err_;
    pid_t pid_ = 0;
    bool exited_ = false;
};

/// The largest window on the screen that is shown: the game's.
bool findWindow(Display* d, int& x, int& y, int& w, int& h) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return false;
    int best = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.width * a.height <= best) continue;
        Window child = 0;
        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
        w = a.width;
        h = a.height;
        best = w * h;
    }
    if (children) XFree(children);
    return best > 0;
}

}  // namespace

TEST(GameWindow, StartedFromItsExecutableClicksLeadThroughTheSplashAndThePartySetUpIntoAGame) {
    Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) GTEST_SKIP() << "no display";
    int events = 0, errors = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &events, &errors, &major, &minor)) {
        XCloseDisplay(display);
        GTEST_SKIP() << "the display has no XTEST extension";
    }
    GameProcess game;
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("[Flow] everything is loaded: the splash takes a tap", std::chrono::seconds(60)))
        << game.log();
    EXPECT_EQ(game.log().find("[NextScreen] continue"), std::string::npos) << "nothing before the click";
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(findWindow(display, x, y, w, h));
    EXPECT_GE(w, 800);
    // A player's click in the middle of the window.
    XTestFakeMotionEvent(display, DefaultScreen(display), x + w / 2, y + h / 2, 0);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    // The flow shows the party set-up on this device.
    EXPECT_TRUE(game.waitFor("[NextScreen] continue: SplashScreen -> PartySetupScreen (localHost)", std::chrono::seconds(10)))
        << game.log();
    // A design point of the 1024 x 768 screen, in the window: the design fits the window's height
    // (or a narrow window's width) and stands in its middle.
    const auto clickDesign = [&](double dx, double dy) {
        const double s = std::min(w / 1024.0, h / 768.0);
        const int px = x + static_cast<int>((w - 1024 * s) / 2 + dx * s);
        const int py = y + static_cast<int>((h - 768 * s) / 2 + dy * s);
        XTestFakeMotionEvent(display, DefaultScreen(display), px, py, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    // Seat 2 to a bot (two clicks on its frame), then the Begin tab: a game on this device.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clickDesign(642, 262);
    clickDesign(642, 262);
    clickDesign(862, 674);
    EXPECT_TRUE(game.waitFor("[NextScreen] beginLocalGame: PartySetupScreen -> GameScreen", std::chrono::seconds(10)))
        << game.log();
    XCloseDisplay(display);
    EXPECT_EQ(game.close(), 0) << game.log();
}
