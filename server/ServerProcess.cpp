/*
 * Runs the server as a child process and watches it from outside. The constructor spawns it with
 * standard output on a pipe and standard error in a temporary file, then reads the ports from the
 * ready line; a start that fails or is too slow leaves the port at 0. A live child is marked by a
 * positive pid_, which stop() resets once the child is reaped. Memory and CPU time come from the
 * child's /proc entries, so they need it still running.
 */
#include "server/ServerProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace zvs {

namespace {
std::string tempLogPath() {
    char name[] = "/tmp/zelvane_server_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}
}  // namespace

ServerProcess::ServerProcess(const std::string& exe, std::vector<std::string> args, std::chrono::milliseconds ready)
    : logPath_(tempLogPath()) {
    auto has = [&](const char* prefix) {
        for (const auto& a : args)
            if (a.rfind(prefix, 0) == 0) return true;
        return false;
    };
    if (!has("--port=")) args.push_back("--port=0");
    if (!has("--http-port=")) args.push_back("--http-port=0");
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, logPath_.c_str(), O_WRONLY | O_TRUNC, 0600);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end, or read() would never see the end of the pipe when
    // the child dies early.
    close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    // The ready line: "zelvane_server zone Z on ADDRESS port P http H".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + ready;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    const size_t at = line.find(" port ");
    // A line ending in port 5151 http 8080 gives 5151 and 8080; without the word port both stay 0
    // and ok() is false.
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " port %d http %d", &port_, &httpPort_);
}

ServerProcess::~ServerProcess() {
    stop();
    std::remove(logPath_.c_str());
}

int ServerProcess::stop(std::chrono::milliseconds bound) {
    // Makes a second call, such as the destructor's after an explicit stop, do nothing.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // An end by signal is reported as a shell does it: SIGTERM, 15, gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    // Waits without a bound: SIGKILL can't be caught, and the child has to be reaped or it stays a
    // zombie.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

std::string ServerProcess::log() const {
    std::ifstream in(logPath_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long ServerProcess::residentBytes() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> kb;
            return kb * 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

double ServerProcess::cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name in parentheses may itself hold spaces and brackets, so fields are counted
    // from the last one. Two characters on is field 3, the state; 14 and 15 are user and system
    // time in clock ticks.
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream f(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && f >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string serverExecutable() { return ZV_SERVER_EXE; }

int closedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 has the kernel pick a free port, which getsockname then reads back.
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace zvs
