#pragma once
// The desktop's keyring: the Secret Service on the session bus, through libsecret. Secrets are
// kept under the application's name and a key, encrypted at rest by the keyring. Every call
// blocks (a bus round trip, perhaps the keyring's unlock prompt): call it off the main thread.
#include <optional>
#include <string>

namespace zvp {

class Keyring {
public:
    /// Whether a session bus is configured at all; without one nothing is tried (no bus is
    /// started on the way).
    static bool reachable();
    /// The secret, "" when none is kept; nothing, with the reason, when the keyring cannot be asked.
    static std::optional<std::string> lookup(const std::string& application, const std::string& key, std::string& error);
    /// Keeps the secret (an empty one removes it); false, with the reason, when the keyring refuses.
    static bool store(const std::string& application, const std::string& key, const std::string& secret,
                      std::string& error);
};

}  // namespace zvp
