// An online game end to end: the game server and game processes on loopback. The host opens a
// locked room of three seats; a guest's wrong password is refused and the right one admitted; a
// second guest joins; a fourth process is refused as the room is full; the guests declare
// themselves ready and the host starts; a seeded game runs with every turn, throw and card decided
// on its own device and mirrored on the others; chat lines reach every device; one guest is
// killed mid-game and the others log its leave and play on to the end, where both hold the same
// board and the same winner. Every process and every wait is bounded.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/ServerProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// One game process with its output file.
class Device {
public:
    Device(const std::string& name, const fs::path& folder, std::vector<std::string> args) : out_(folder / (name + ".out")) {
        std::vector<std::string> all{ZV_ONLINE_DEVICE, "--name", name, "--data", folder.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (out_.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, all[0].c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Device() { kill(); }
    bool started() const { return pid_ > 0; }
    std::string out() const { return slurp(out_); }
    /// The last lines of its log.
    std::string log() const {
        const std::string l = slurp(out_.string() + ".err");
        return l.size() > 3000 ? l.substr(l.size() - 3000) : l;
    }
    bool said(const std::string& part) const { return out().find(part) != std::string::npos; }
    size_t count(const std::string& part) const {
        const std::string o = out();
        size_t n = 0;
        for (size_t at = o.find(part); at != std::string::npos; at = o.find(part, at + 1)) ++n;
        return n;
    }
    /// The line that begins with `head`, without it.
    std::string line(const std::string& head) const {
        std::istringstream in(out());
        for (std::string l; std::getline(in, l);)
            if (l.rfind(head, 0) == 0) return l.substr(head.size());
        return "";
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    /// Waits at most `bound` for the exit; the exit code, or -1.
    int wait(std::chrono::milliseconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    fs::path out_;
    pid_t pid_ = -1;
};

bool until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class OnlineGameTest : public ::testing::Test {
public:
    /// Every device ends the same way, on the same board (every player on the same space of the
    /// same track with the same passive income and total expenses), with the same counts of
    /// bankruptcy and the same winner; a player who left stays on the board.
    void expectSameEnd(const Device& a, const Device& b, const std::string& gone) {
        for (const char* head : {"END ", "BOARD", "BANKRUPT", "WINNER "}) {
            SCOPED_TRACE(head);
            EXPECT_FALSE(a.line(head).empty());
            EXPECT_EQ(a.line(head), b.line(head)) << outputs();
        }
        EXPECT_THAT(a.line("BOARD"), ::testing::HasSubstr(gone + ":"));
        EXPECT_THAT(a.line("BANKRUPT"), ::testing::HasSubstr(gone + ":-1"));
    }

protected:
    void SetUp() override {
        server = std::make_unique<zvs::ServerProcess>(zvs::serverExecutable());
        ASSERT_TRUE(server->ok()) << server->log();
        folder = fs::temp_directory_path() / ("zv_online_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "server-config.xml")
            << "<GameServerConfig><ip>127.0.0.1</ip><port>" << server->port() << "</port><zone>Zelvane</zone>"
            << "<httpPort>" << server->httpPort() << "</httpPort><httpTunnelPollingRate>20</httpTunnelPollingRate>"
            << "</GameServerConfig>";
    }
    void TearDown() override {
        devices.clear();
        if (server) server->stop();
        if (!HasFailure()) fs::remove_all(folder);
    }
    Device& start(const std::string& name, std::vector<std::string> args) {
        devices.push_back(std::make_unique<Device>(name, folder, std::move(args)));
        EXPECT_TRUE(devices.back()->started()) << name;
        return *devices.back();
    }
    std::string outputs() const {
        std::string all;
        for (const auto& d : devices) all += "----\n" + d->out() + "-- log\n" + d->log();
        return all + "---- server\n" + server->log();
    }
    std::unique_ptr<zvs::ServerProcess> server;
    fs::path folder;
    std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(OnlineGameTest, AHostTwoGuestsAndALateComerPlayAGameToItsEnd) {
    const std::vector<std::string> room = {"--room", "Friday", "--password", "sesame", "--seconds", "200", "--turns", "1500"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), room.begin(), room.end());
        return more;
    };
    const std::string go = (folder / "start").string();
    Device& host = start("Hana", with({"--role", "host", "--seats", "3", "--seed", "11", "--start-file", go}));
    ASSERT_TRUE(until([&] { return host.said("SEATED 0"); }, 30s)) << outputs();
    // Here the guests come one after another, each seated before the next asks; joining together
    // is the next test's.

    Device& ann = start("Ann", with({"--role", "guest", "--wrong-password", "guess", "--seed", "12"}));
    ASSERT_TRUE(until([&] { return ann.said("SEATED") && host.said("GUEST Ann"); }, 15s)) << outputs();
    EXPECT_TRUE(ann.said("REFUSED password")) << "the wrong password first";
    Device& bob = start("Bob", with({"--role", "guest", "--seed", "13"}));
    ASSERT_TRUE(until([&] { return bob.said("SEATED") && host.said("GUEST Bob"); }, 15s)) << outputs();

    Device& late = start("Cy", with({"--role", "guest", "--seed", "14"}));
    ASSERT_TRUE(until([&] { return late.said("REFUSED"); }, 15s)) << outputs();
    EXPECT_TRUE(late.said("REFUSED gameFull")) << late.out();
    EXPECT_EQ(late.wait(5s), 0);
    std::ofstream(go) << "go";

    // Everyone ready: the host starts, and every device begins the same game.
    ASSERT_TRUE(until([&] { return host.said("BEGIN") && ann.said("BEGIN") && bob.said("BEGIN"); }, 20s)) << outputs();
    EXPECT_TRUE(host.said("START"));
    // Seated in the order they came, alike on every device.
    for (const Device* d : {&host, &ann, &bob}) EXPECT_EQ(d->line("SEATS"), " 0:Hana 1:Ann 2:Bob") << outputs();
    EXPECT_EQ(host.line("BEGIN "), ann.line("BEGIN "));
    EXPECT_EQ(host.line("BEGIN "), bob.line("BEGIN "));
    EXPECT_THAT(host.line("BEGIN "), ::testing::AllOf(::testing::HasSubstr("Hana"), ::testing::HasSubstr("Ann"),
                                                      ::testing::HasSubstr("Bob")));
    // The chat: every device hears the two others.
    auto heard = [](const Device& d, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!d.said(std::string("CHAT ") + n + ": hello from " + n)) return false;
        return true;
    };
    EXPECT_TRUE(until([&] {
        return heard(host, {"Ann", "Bob"}) && heard(ann, {"Hana", "Bob"}) && heard(bob, {"Hana", "Ann"});
    }, 15s)) << outputs();

    // Some turns, then one guest is gone for good; the others log it and play on.
    // Bob goes while the host's own player takes its turn.
    ASSERT_TRUE(until([&] {
        const std::string o = host.out();
        const size_t last = o.rfind("TURN ");
        return host.count("TURN ") >= 12 && last != std::string::npos && o.compare(last, o.find('\n', last) - last, "TURN") > 0 &&
               o.substr(last, o.find('\n', last) - last).find(" Hana") != std::string::npos;
    }, 60s)) << outputs();
    bob.kill();
    ASSERT_TRUE(until([&] { return host.said("LEFT") && ann.said("LEFT"); }, 15s)) << outputs();
    ASSERT_TRUE(until([&] { return host.said("WINNER") && ann.said("WINNER"); }, 200s)) << outputs();
    expectSameEnd(host, ann, "Bob");
    EXPECT_EQ(host.wait(10s), 0);
    EXPECT_EQ(ann.wait(10s), 0);
}

// Two guests join at the same moment: the server seats them in the order their seat records reach
// it, and every device shows that seating. The pieces take the board's time, so a mirrored move can
// still be on its way when its turn has passed on. Then one guest dies in the middle of its own
// turn; the others take its turn over and play to the end.
TEST_F(OnlineGameTest, GuestsJoiningTogetherSitAlikeEverywhereAndOneGoneInItsTurnHoldsNobodyUp) {
    const std::vector<std::string> room = {"--room", "Sunday", "--seconds", "200", "--turns", "1500", "--waits", "on"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), room.begin(), room.end());
        return more;
    };
    Device& host = start("Hana", with({"--role", "host", "--seats", "3", "--seed", "21"}));
    ASSERT_TRUE(until([&] { return host.said("SEATED 0"); }, 30s)) << outputs();
    const std::string go = (folder / "join").string();
    Device& ann = start("Ann", with({"--role", "guest", "--seed", "22", "--start-file", go}));
    Device& bob = start("Bob", with({"--role", "guest", "--seed", "23", "--start-file", go, "--vanish-on-turn", "10"}));
    // Both have the room in their lists before either asks to join.
    ASSERT_TRUE(until([&] { return ann.said("LISTED") && bob.said("LISTED"); }, 15s)) << outputs();
    std::ofstream(go) << "go";

    ASSERT_TRUE(until([&] { return host.said("BEGIN") && ann.said("BEGIN") && bob.said("BEGIN"); }, 30s)) << outputs();
    EXPECT_THAT(host.line("SEATS"), ::testing::AllOf(::testing::HasSubstr(" 0:Hana"), ::testing::HasSubstr("Ann"),
                                                     ::testing::HasSubstr("Bob")));
    EXPECT_EQ(host.line("SEATS"), ann.line("SEATS")) << outputs();
    EXPECT_EQ(host.line("SEATS"), bob.line("SEATS")) << outputs();

    ASSERT_TRUE(until([&] { return bob.said("VANISH"); }, 60s)) << outputs();
    ASSERT_TRUE(until([&] { return host.said("LEFT") && ann.said("LEFT"); }, 15s)) << outputs();
    ASSERT_TRUE(until([&] { return host.said("WINNER") && ann.said("WINNER"); }, 200s)) << outputs();
    expectSameEnd(host, ann, "Bob");
    EXPECT_EQ(host.wait(10s), 0);
    EXPECT_EQ(ann.wait(10s), 0);
}

}  // namespace
