#pragma once
// The web service's credentials (its session id and token): held in memory for the run and, where
// the desktop runs a keyring, kept there between runs; never in a plain store or the log. The
// keyring is asked on a worker thread of its own, in order, and its answers come back on the main
// loop; a value written takes effect at once, whatever the keyring does with it later.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KWCredentials {
public:
    /// `application` names this program's entries in the keyring.
    explicit KWCredentials(std::string application);
    ~KWCredentials();
    KWCredentials(const KWCredentials&) = delete;
    KWCredentials& operator=(const KWCredentials&) = delete;

    /// Reads the kept values of these names; `ready` runs once they are known (at once without a
    /// keyring, else later on the main loop). A second call only replaces `ready`.
    void load(const std::vector<std::string>& names, std::function<void()> ready);
    bool loaded() const;
    /// The value ("" when none).
    const std::string& get(const std::string& name) const;
    void set(const std::string& name, const std::string& value);

    /// Whether a keyring is asked at all (on unless turned off; tests turn it off).
    static void useKeyring(bool on);
    static bool keyringUsed();
    /// Waits until the keyring has done everything asked of it so far (tests).
    static void settle();
    static void resetForTests();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
