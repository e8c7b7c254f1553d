#pragma once
// The report service of our own, run as a separate process on 127.0.0.1 for one test: a free port,
// a self-signed certificate made at its start (its keys never leave that process), a run bounded
// in time, stopped when the test ends. What it answered is read from its output and its reports.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

class ReportServiceProcess {
public:
    static constexpr const char* kAppId = "ZELVANE-TESTS-000001";

    /// `reports`: where the service stores what it accepts ("" for a file in `folder`).
    ReportServiceProcess(const std::filesystem::path& folder, std::vector<std::string> extra = {},
                         std::string reports = "")
        : folder_(folder), output_(folder / "service.out"), cert_(folder / "service-cert.pem"),
          reports_(reports.empty() ? (folder / "reports.jsonl").string() : reports) {
        std::filesystem::create_directories(folder);
        std::filesystem::remove(output_);
        std::filesystem::remove(cert_);
        std::vector<std::string> args = {ZV_REPORT_SERVICE, "--port=0", "--self-signed=" + cert_.string(),
                                         std::string("--app-id=") + kAppId, "--reports=" + reports_,
                                         "--run-seconds=120"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (!std::freopen(output_.c_str(), "w", stdout)) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::regex listening("listening on ([0-9]+)");
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < until) {
            std::smatch m;
            const std::string out = text(output_);
            if (std::regex_search(out, m, listening) && std::filesystem::exists(cert_)) port_ = std::stoi(m[1]);
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ReportServiceProcess() { stop(); }
    ReportServiceProcess(const ReportServiceProcess&) = delete;
    ReportServiceProcess& operator=(const ReportServiceProcess&) = delete;

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool started() const { return port_ != 0; }
    std::string url() const { return "https://localhost:" + std::to_string(port_); }
    std::string certificate() const { return cert_.string(); }
    /// The request lines it logged, "POST /api/postanything 200 reports=3" and the like.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        std::istringstream in(text(output_));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("POST ", 0) == 0 || line.rfind("GET ", 0) == 0) out.push_back(line);
        return out;
    }
    /// The paths asked, with their status: "publickey 200", "postanything 403" ...
    std::vector<std::string> asked() const {
        std::vector<std::string> out;
        for (const std::string& r : requests()) {
            std::istringstream in(r);
            std::string method, path, status;
            in >> method >> path >> status;
            out.push_back(path.substr(path.rfind('/') + 1) + " " + status);
        }
        return out;
    }
    /// The reports it stored, oldest first.
    std::vector<nlohmann::json> reports() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(text(reports_));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

private:
    static std::string text(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_, output_, cert_;
    std::string reports_;
    pid_t pid_ = -1;
    int port_ = 0;
};
