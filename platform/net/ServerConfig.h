#pragma once
// The game-server client's settings, read from server-config.xml (root GameServerConfig, one child
// element per key).
#include <cstdint>
#include <optional>
#include <string>

namespace zvp {

struct ServerConfig {
    std::string ip;
    int port = 5151;
    std::string zone;
    bool debug = false;
    int httpPort = 8080;
    bool useHttpTunnel = true;
    int httpTunnelPollingRate = 500;
    /// Speak TLS on both ports and check the server's certificate against `tlsCaFile` (the
    /// system's trusted roots when empty) and its name against `ip`.
    bool tls = false;
    std::string tlsCaFile;

    /// Reads the settings from XML text; nothing (and `error`) when it is no such document or a
    /// value does not fit its key.
    static std::optional<ServerConfig> parse(const std::string& xml, std::string& error);
    /// Reads the file; nothing (and `error`) when it cannot be read or parsed.
    static std::optional<ServerConfig> load(const std::string& path, std::string& error);
};

}  // namespace zvp
