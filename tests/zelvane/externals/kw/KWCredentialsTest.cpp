// The session kept in a real keyring: a Secret Service of its own (gnome-keyring on a private
// session bus, started and stopped by the test), or in memory only where none runs.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "support/FrameworkTest.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/externals/kw/KWCredentials.h"
#include "zelvane/LoaderFixture.h"

namespace {

/// A session bus with a Secret Service, alive for one test (at most a minute).
class PrivateKeyring {
public:
    // Starts the bus and the keyring daemon in a child process and waits for the child to write
    // down the bus address. If the tools are missing or no bus comes up, address() stays empty,
    // and the caller is expected to check that before using the keyring.
    explicit PrivateKeyring(const std::filesystem::path& folder) : folder_(folder) {
        if (std::system("command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
            return;
        std::filesystem::create_directories(folder / "run");
        // A runtime directory has to belong to its user alone under the XDG rules.
        std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
        const std::string f = folder.string();
        // Home, data and runtime directories all lie in the test's folder, which keeps the user's
        // own keyring out of it. The address is written to a temporary name and then renamed, so
        // the reader never sees half a line. The text is built before the fork, leaving the child
        // little to do but exec.
        script_ = "export HOME=" + f + " XDG_RUNTIME_DIR=" + f + "/run XDG_DATA_HOME=" + f +
                  "/data; printf 'keyring-of-this-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >" + f +
                  "/keyring.out 2>&1 & echo \"$DBUS_SESSION_BUS_ADDRESS\" >" + f + "/address.tmp; mv " + f +
                  "/address.tmp " + f + "/address; sleep 60";
        pid_ = ::fork();
        // The child leads a process group of its own, so the destructor can signal shell, bus and
        // daemon together. Parent and child both call setpgid because either may run first.
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
        // At most 250 waits of 20 ms, about five seconds.
        for (int i = 0; i < 250 && address_.empty(); ++i) {
            std::ifstream in(folder / "address");
            std::getline(in, address_);
            if (address_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The service owns its name a moment after its bus is up.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~PrivateKeyring() {
        // Nothing was started, so there is no group to signal and no child to reap.
        if (pid_ <= 0) return;
        ::killpg(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& address() const { return address_; }

private:
    std::filesystem::path folder_;
    std::string script_;
    pid_t pid_ = -1;
    std::string address_;
};

/// Sets an environment variable for one scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        // Copied, because the pointer from getenv may not survive the setenv below.
        if (const char* was = std::getenv(name)) was_ = was;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~Env() {
        if (was_) ::setenv(name_, was_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    // Empty when the variable was not set at all, which the destructor restores by unsetting it; a
    // variable set to "" is kept as such.
    std::optional<std::string> was_;
};

// Starts a load and runs the main loop until the callback has come, since a keyring may answer
// later than the call. False means no answer in time or credentials that are not loaded.
bool loaded(KWCredentials& c) {
    bool ready = false;
    c.load({"sessionID", "sessionToken"}, [&] { ready = true; });
    return pumpUntil([&] { return ready; }) && c.loaded();
}

}  // namespace

class KWCredentialsTest : public FrameworkTest {};

TEST_F(KWCredentialsTest, WithoutAKeyringTheSessionLivesInMemoryOnly) {
    const Env noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // D-Bus clients may look for a bus in the runtime directory when the address is unset, so both
    // variables have to go.
    const Env noRuntime("XDG_RUNTIME_DIR", nullptr);
    {
        KWCredentials c("com.zelvane.tests");
        bool ready = false;
        // Called directly and not through loaded(), whose pumping would hide a callback that comes
        // late.
        c.load({"sessionToken"}, [&] { ready = true; });
        EXPECT_TRUE(ready) << "known at once";
        c.set("sessionToken", "T1");
        EXPECT_EQ(c.get("sessionToken"), "T1");
    }
    KWCredentials again("com.zelvane.tests");
    ASSERT_TRUE(loaded(again));
    EXPECT_EQ(again.get("sessionToken"), "") << "nothing outlives the run";
}

TEST_F(KWCredentialsTest, TheKeyringKeepsTheSessionForTheNextRun) {
    ScratchDir dir;
    // Declared after dir so that it is destroyed first: the daemon stops while its folder still
    // exists.
    PrivateKeyring keyring(dir.path);
    if (keyring.address().empty()) GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
    const Env bus("DBUS_SESSION_BUS_ADDRESS", keyring.address().c_str());
    {
        KWCredentials c("com.zelvane.tests");
        ASSERT_TRUE(loaded(c));
        EXPECT_EQ(c.get("sessionToken"), "");
        c.set("sessionID", "S-1");
        c.set("sessionToken", "U2VjcmV0");
        EXPECT_EQ(c.get("sessionToken"), "U2VjcmV0") << "in effect at once";
        // The get above is answered before this point. Settling first and then draining the posted
        // work lets the log check below see what the main loop had waiting.
        KWCredentials::settle();
        zv::MainLoop::drainPosted();
    }
    ASSERT_FALSE(logged("keyring")) << (logLines.empty() ? "" : logLines.front());
    {
        // A new object, so what it returns comes from the keyring and not from the memory of the
        // one that stored it.
        KWCredentials next("com.zelvane.tests");
        ASSERT_TRUE(loaded(next));
        EXPECT_EQ(next.get("sessionID"), "S-1");
        EXPECT_EQ(next.get("sessionToken"), "U2VjcmV0");
        next.set("sessionToken", "");  // emptied: removed from the keyring
        KWCredentials::settle();
    }
    KWCredentials last("com.zelvane.tests");
    ASSERT_TRUE(loaded(last));
    EXPECT_EQ(last.get("sessionToken"), "");
    // Emptying one key leaves the other in place.
    EXPECT_EQ(last.get("sessionID"), "S-1");
}
