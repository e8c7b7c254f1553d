// The game's executable in a process of its own, as a player starts it from a shell.
#include <gtest/gtest.h>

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

// Runs the built executable as a child process and judges it by its exit code, its two output
// streams and its running time. runGame() does the work: it prepares environment and arguments,
// sends the child's output to temporary files, polls until the child ends or the time is up, and
// returns a GameRun. The tests differ in the arguments, the variables they take out of the
// environment and whether they ask the game to close. The window test is skipped where no display
// is set.
extern char** environ;

namespace {

// What one run leaves behind. exitCode also stays -1 when the process could not be started; a
// child ended by a signal gives 128 plus the signal number.
struct GameRun {
    int exitCode = -1;  // -1: killed for running too long
    std::string out, err;
    double seconds = 0;
};

// A file that cannot be opened reads as an empty string, so polling before the child has written
// anything does no harm.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game with the arguments, the environment less `unset`, for at most `limit`; once its
// error output shows `closeOn`, the game is asked to close (as a desktop's close does).
GameRun runGame(const std::vector<std::string>& args, const std::vector<std::string>& unset,
                std::chrono::seconds limit = std::chrono::seconds(90), const std::string& closeOn = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        bool drop = false;
        // The "=" is part of the comparison, so only the whole name matches at the start: DISPLAY
        // drops "DISPLAY=:0" but keeps "WAYLAND_DISPLAY=...".
        for (const std::string& u : unset) drop |= kv.rfind(u + "=", 0) == 0;
        if (!drop) env.push_back(kv);
    }
    // These arrays only point into the strings of env and all, so both vectors must be complete
    // before the pointers are taken and must outlive the spawn. Each array ends with a null
    // pointer, as posix_spawn requires.
    std::vector<char*> envp, argv;
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    std::string exe = ZV_GAME_EXE;
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Process id and test name keep test programs running side by side apart. Runs within one test
    // share the name, which works because they follow one another and the files are truncated on
    // opening.
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("zv_game_" + std::to_string(getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                 .string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GameRun run;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // posix_spawn returns the error number itself, 0 meaning success. It takes the path as given,
    // without a search through PATH.
    if (posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&files);
        ADD_FAILURE() << "cannot start " << exe;
        return run;
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    bool closing = false;
    for (;;) {
        // The whole error output is read again on each round until the text appears; closing makes
        // sure the signal is sent once only.
        if (!closeOn.empty() && !closing && slurp(base + ".err").find(closeOn) != std::string::npos) {
            kill(pid, SIGTERM);  // SDL turns it into the window's quit event
            closing = true;
        }
        // With WNOHANG the call returns 0 while the child runs and its pid once it has ended. A
        // child ended by SIGTERM (15) would give 143. The end is checked before the time limit, so
        // a child that has finished by now is not counted as late.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() - t0 > limit) {
            // SIGKILL cannot be caught, so the blocking wait that follows returns and leaves no
            // zombie. exitCode keeps its -1.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Read only after the child has ended, so nothing it wrote is missed.
    run.out = slurp(base + ".out");
    run.err = slurp(base + ".err");
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
    return run;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(GameProcess, WithoutADisplayTheHeadlessRunEndsByItself) {
    // SDL_VIDEODRIVER goes as well, so that no driver named in the tester's environment decides
    // instead of the missing display.
    const GameRun r = runGame({}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    ASSERT_NE(r.exitCode, -1) << "still running after " << r.seconds << " s";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "no window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless"))
        << r.err;
    EXPECT_TRUE(has(r.out, "[Flow] everything is loaded: the splash takes a tap"))
        << "the start-up ran to its end:\n" << r.out;
    EXPECT_FALSE(has(r.err, "ALSA lib")) << "no sound device is probed without a window";
}

TEST(GameProcess, CommandLineProblemsStopTheGameWithOneMessageEach) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> err;
    } cases[] = {
        {{"--bogus"}, 2, {"zelvane_game: unknown option \"--bogus\"", "Run zelvane_game --help for the options."}},
        {{"--path"}, 2, {"zelvane_game: --path needs a value, as in --path=DATA_FOLDER"}},
        {{"--path=nowhere"}, 2, {"zelvane_game: --path=nowhere: there is no folder "}},
        {{"--path=../data"}, 2, {"zelvane_game: --path=../data is refused: '..' would leave the game's folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const GameRun r = runGame(c.args, {}, std::chrono::seconds(30));
        EXPECT_EQ(r.exitCode, c.exitCode);
        for (const std::string& line : c.err) EXPECT_TRUE(has(r.err, line)) << r.err;
        // Two line ends in all: the message and the hint. The first case names both texts, the
        // others only their message, so for them this count is what covers the second line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one problem, one line, and the hint:\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << "nothing started:\n" << r.out;
    }
}

TEST(GameProcess, HelpPrintsTheUsageAndStops) {
    const GameRun r = runGame({"--help"}, {}, std::chrono::seconds(30));
    EXPECT_EQ(r.exitCode, 0);
    // The usage must open the standard output; rfind from position 0 finds the text only there.
    EXPECT_EQ(r.out.rfind("Usage: zelvane_game [options]", 0), 0u) << r.out;
    EXPECT_TRUE(has(r.out, "--path=DATA_FOLDER"));
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(GameProcessWindow, AWindowWithoutASoundCardSaysSoInOneLineAndClosesCleanly) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    const std::string ready = "[Flow] everything is loaded: the splash takes a tap";
    // The text to wait for is sought in the error output only. Until it appears the game is not
    // asked to close, and without it the run would end at the 60 seconds with -1.
    const GameRun r = runGame({}, {"SDL_VIDEODRIVER"}, std::chrono::seconds(60), ready);
    ASSERT_NE(r.exitCode, -1) << "still running after " << r.seconds << " s";
    // A plain 0 means the game took the signal as a request to close and left normally; had the
    // signal ended it, this would be 143.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, ready)) << r.err;
    EXPECT_FALSE(has(r.err, "ALSA lib")) << r.err;
    EXPECT_FALSE(has(r.err, "no window")) << r.err;
    std::istringstream lines(r.err);
    int sound = 0;
    // Adds 1 for each line that begins with "no sound". None at all is accepted too, as the
    // machine may have a sound card.
    for (std::string l; std::getline(lines, l);) sound += l.rfind("no sound", 0) == 0;
    EXPECT_LE(sound, 1) << r.err;
}
