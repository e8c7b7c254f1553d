// zelvane_load: drives the game server (started here as its own process on loopback) with many
// rooms of six clients relaying turns, and reports relayed messages per second, relay latency, the
// server's memory per room and its CPU use.
//
//   zelvane_load [--rooms=1000] [--seconds=10] [--rate=5] [--threads=4]
//
// Each room's clients share one client thread. Every 1/rate seconds the player whose turn it is
// sends the turn's next message (dice, move, log line, totals: broadcast; the hand-over: announced),
// and after five the turn passes on. The log line carries its send time; the receivers take the
// time off when it arrives. Exits non-zero when a client could not get in or a relayed message was
// lost.
#include <utility>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/ServerClient.h"
#include "server/ServerProcess.h"

namespace {
namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using E = zvp::ServerEvent::Type;

struct Options {
    int rooms = 1000;
    double seconds = 10;
    double rate = 5;
    int threads = 4;
};

bool parse(int argc, char** argv, Options& o) {
    double rooms = o.rooms, threads = o.threads;
    const std::pair<const char*, double*> keys[] = {
        {"--rooms=", &rooms}, {"--seconds=", &o.seconds}, {"--rate=", &o.rate}, {"--threads=", &threads}};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool known = false;
        for (const auto& [prefix, out] : keys) {
            if (a.rfind(prefix, 0) != 0) continue;
            const std::string v = a.substr(std::strlen(prefix));
            const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
            known = r.ec == std::errc() && r.ptr == v.data() + v.size();
        }
        if (!known) {
            std::fprintf(stderr, "usage: zelvane_load [--rooms=N] [--seconds=S] [--rate=PER_ROOM_PER_S] [--threads=N]\n");
            return false;
        }
    }
    o.rooms = static_cast<int>(rooms);
    o.threads = static_cast<int>(threads);
    return o.rooms > 0 && o.rooms <= 3000 && o.seconds > 0 && o.rate > 0 && o.threads > 0 && o.threads <= 64;
}

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Counters {
    std::atomic<int> loggedIn{0};
    std::atomic<int> joined{0};
    std::atomic<int> failed{0};
    std::atomic<bool> relaying{false};
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> expected{0};
    std::atomic<uint64_t> received{0};
};

/// The messages of one turn, in order: the dice, the move, the log line, the totals, the hand-over.
constexpr int kTurn = 5;

/// Sends message `i` of a turn; true when it is announced (to the sender too).
bool turnMessage(int i, zvp::ServerClient& c) {
    zvp::ServerObject p;
    switch (i) {
        case 0:
            p.putText("commandType", "applyRoll3D").putInt("dice1", 3).putInt("dice2", 0).putInt("dice3", 0);
            break;
        case 1: p.putText("commandType", "applyRoll").putInt("rollValue", 3); break;
        case 2: p.putText("commandType", "logGameEvent").putText("eventText", std::to_string(nowNs())); break;
        case 3:
            p.putText("commandType", "updateActivePlayer")
                .putFloat("activePassiveIncome", 1250.5)
                .putFloat("activeTotalExpenses", 3000)
                .putFloat("activeBankruptCount", 0)
                .putFloat("activeDownsizeCount", 0);
            break;
        default:
            p.putText("commandType", "nextTurn");
            c.sendExtensionRequest("announce", p);
            return true;
    }
    c.sendExtensionRequest("broadcast", p);
    return false;
}

/// One client thread: its io_context, its rooms' clients and the latencies it measured.
struct Lane {
    asio::io_context io{1};
    std::vector<std::unique_ptr<zvp::ServerClient>> clients;
    std::vector<int64_t> latencies;
    std::thread thread;
};

std::string roomName(int room) { return "load-" + std::to_string(room) + "{{0.1.17}}"; }

void wire(Lane& lane, zvp::ServerClient& c, Counters& n, const std::string& name) {
    c.setListener([&lane, &c, &n, name](const zvp::ServerEvent& e) {
        switch (e.type) {
            case E::Connection:
                if (!e.success) ++n.failed;
                else c.login(name, "", "Zelvane");
                break;
            case E::Login: ++n.loggedIn; break;
            case E::LoginError: ++n.failed; break;
            case E::RoomJoin: ++n.joined; break;
            case E::RoomJoinError:
            case E::RoomCreationError: ++n.failed; break;
            case E::ExtensionResponse:
                if (!n.relaying.load(std::memory_order_relaxed)) break;
                n.received.fetch_add(1, std::memory_order_relaxed);
                // The log line of a turn carries its send time.
                if (e.command == "logGameEvent") {
                    const std::string* t = e.params.getText("eventText");
                    int64_t sentAt = 0;
                    if (t) std::from_chars(t->data(), t->data() + t->size(), sentAt);
                    lane.latencies.push_back(nowNs() - sentAt);
                }
                break;
            default: break;
        }
    });
    c.setLogger([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

double percentile(std::vector<int64_t>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return static_cast<double>(v[k]) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    // Six thousand sockets on each side: lift the file limit to what the system allows; the
    // server inherits it.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    const int clientsWanted = o.rooms * 6;
    if (lim.rlim_cur < static_cast<rlim_t>(clientsWanted + 64)) {
        std::fprintf(stderr, "zelvane_load: %d clients need more open files than the limit of %lu\n", clientsWanted,
                     static_cast<unsigned long>(lim.rlim_cur));
        return 2;
    }
    // A room relays at most a few dozen frames a second per user; the default rate cap stays.
    zvs::ServerProcess server(zvs::serverExecutable());
    if (!server.ok()) {
        std::fprintf(stderr, "zelvane_load: the server did not start\n%s", server.log().c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long rssBase = server.residentBytes();

    zvp::ServerConfig cfg;
    cfg.ip = "127.0.0.1";
    cfg.port = server.port();
    cfg.httpPort = server.httpPort();
    cfg.zone = "Zelvane";
    cfg.useHttpTunnel = false;

    // The server hands every joining user its seats as objects of the game's seat class.
    zvp::ServerObject::registerClass("PlayerSlot");
    Counters n;
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int t = 0; t < o.threads; ++t) lanes.push_back(std::make_unique<Lane>());
    for (int r = 0; r < o.rooms; ++r) {
        Lane& lane = *lanes[static_cast<size_t>(r % o.threads)];
        for (int k = 0; k < 6; ++k) {
            auto c = std::make_unique<zvp::ServerClient>(lane.io);
            c->setConfig(cfg);
            wire(lane, *c, n, "Obs" + std::to_string(r) + "_" + std::to_string(k));
            lane.clients.push_back(std::move(c));
        }
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& lane : lanes) {
        guards.push_back(asio::make_work_guard(lane->io));
        lane->thread = std::thread([&io = lane->io] { io.run(); });
    }
    auto onLane = [&](Lane& lane, std::function<void()> f) { asio::post(lane.io, std::move(f)); };

    auto stopLanes = [&] {
        for (auto& g : guards) g.reset();
        for (auto& lane : lanes) lane->io.stop();
        for (auto& lane : lanes)
            if (lane->thread.joinable()) lane->thread.join();
    };
    auto laneOf = [&](int room) -> Lane& { return *lanes[static_cast<size_t>(room % o.threads)]; };
    auto clientOf = [&](int room, int k) {
        return laneOf(room).clients[static_cast<size_t>(room / o.threads) * 6 + static_cast<size_t>(k)].get();
    };

    // Rooms fill in waves, as players come: a wave's users log in, one of each six makes the room,
    // the others join it. So the lobby (which hears of every room) never holds everyone at once.
    const auto t0 = Clock::now();
    constexpr int kWave = 20;
    for (int first = 0; first < o.rooms; first += kWave) {
        const int last = std::min(o.rooms, first + kWave);
        for (int r = first; r < last; ++r)
            for (int k = 0; k < 6; ++k) onLane(laneOf(r), [c = clientOf(r, k)] { c->connect(); });
        const bool in = waitFor([&] { return n.loggedIn.load() + n.failed.load() >= last * 6; }, std::chrono::seconds(60));
        for (int r = first; in && r < last; ++r) {
            onLane(laneOf(r), [c = clientOf(r, 0), r] {
                zvp::RoomSettings s;
                s.name = roomName(r);
                s.maxUsers = 6;
                c->createRoom(s);
            });
        }
        const bool made = in && waitFor([&] { return n.joined.load() >= first * 6 + (last - first); }, std::chrono::seconds(60));
        for (int r = first; made && r < last; ++r)
            for (int k = 1; k < 6; ++k) onLane(laneOf(r), [c = clientOf(r, k), r] { c->joinRoom(roomName(r), ""); });
        const bool full = made && waitFor([&] { return n.joined.load() >= last * 6; }, std::chrono::seconds(60));
        if (!full || n.failed.load() > 0) {
            std::fprintf(stderr, "zelvane_load: %d of %d clients logged in, %d got into their rooms, %d failed\n",
                         n.loggedIn.load(), last * 6, n.joined.load(), n.failed.load());
            stopLanes();
            return 1;
        }
    }
    const double loginSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rssRooms = server.residentBytes();

    // The relay: every lane sends for its rooms on a timer of its own.
    n.relaying = true;
    const double cpu0 = server.cpuSeconds();
    const auto relayStart = Clock::now();
    const auto relayEnd = relayStart + std::chrono::microseconds(static_cast<int64_t>(o.seconds * 1e6));
    const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 / o.rate));
    std::vector<std::shared_ptr<asio::steady_timer>> timers;
    std::vector<std::unique_ptr<std::function<void()>>> steps;
    for (size_t t = 0; t < lanes.size(); ++t) {
        Lane* lane = lanes[t].get();
        auto timer = std::make_shared<asio::steady_timer>(lane->io);
        timers.push_back(timer);
        const size_t roomsHere = lane->clients.size() / 6;
        // Rooms of a lane start spread over one period, so that sends do not come in bursts.
        auto nextSend = std::make_shared<std::vector<Clock::time_point>>(roomsHere);
        auto turn = std::make_shared<std::vector<int>>(roomsHere, 0);
        for (size_t r = 0; r < roomsHere; ++r)
            (*nextSend)[r] = relayStart + period * static_cast<int64_t>(r) / static_cast<int64_t>(std::max<size_t>(1, roomsHere));
        steps.push_back(std::make_unique<std::function<void()>>());
        std::function<void()>* step = steps.back().get();
        *step = [lane, timer, nextSend, turn, relayEnd, period, &n, step] {
            const auto now = Clock::now();
            if (now >= relayEnd) return;
            for (size_t r = 0; r < nextSend->size(); ++r) {
                if ((*nextSend)[r] > now) continue;
                (*nextSend)[r] += period;
                // The player whose turn it is sends the turn's messages one after another.
                const int player = (*turn)[r] / kTurn;
                const int message = (*turn)[r] % kTurn;
                (*turn)[r] = ((*turn)[r] + 1) % (6 * kTurn);
                zvp::ServerClient& c = *lane->clients[r * 6 + static_cast<size_t>(player)];
                const bool all = turnMessage(message, c);
                n.sent.fetch_add(1, std::memory_order_relaxed);
                n.expected.fetch_add(all ? 6 : 5, std::memory_order_relaxed);
            }
            timer->expires_after(std::chrono::milliseconds(2));
            timer->async_wait([step](const boost::system::error_code& ec) {
                if (!ec) (*step)();
            });
        };
        asio::post(lane->io, [step] { (*step)(); });
    }
    std::this_thread::sleep_until(relayEnd);
    const double cpu1 = server.cpuSeconds();
    const double relaySeconds = std::chrono::duration<double>(Clock::now() - relayStart).count();
    // What is still on its way arrives.
    waitFor([&] { return n.received.load() >= n.expected.load(); }, std::chrono::seconds(5));
    n.relaying = false;
    const uint64_t sent = n.sent.load(), expected = n.expected.load(), received = n.received.load();

    stopLanes();
    std::vector<int64_t> all;
    for (auto& lane : lanes) all.insert(all.end(), lane->latencies.begin(), lane->latencies.end());
    const double p50 = percentile(all, 0.50), p99 = percentile(all, 0.99), pmax = percentile(all, 1.0);
    server.stop();

    std::printf("rooms %d, clients %d (all in their rooms within %.1f s)\n", o.rooms, clientsWanted, loginSeconds);
    std::printf("relayed messages per second: %.0f (sent %.0f/s, %llu of %llu deliveries arrived)\n",
                static_cast<double>(received) / relaySeconds, static_cast<double>(sent) / relaySeconds,
                static_cast<unsigned long long>(received), static_cast<unsigned long long>(expected));
    std::printf("relay latency (the turns' log lines): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", p50, p99, pmax);
    std::printf("server memory: %.1f MB at start, %.1f MB with the rooms: %.1f KB per room\n", rssBase / 1e6,
                rssRooms / 1e6, static_cast<double>(rssRooms - rssBase) / 1024.0 / o.rooms);
    std::printf("server CPU while relaying: %.1f%% of one core\n", 100.0 * (cpu1 - cpu0) / relaySeconds);
    return received == expected ? 0 : 1;
}
