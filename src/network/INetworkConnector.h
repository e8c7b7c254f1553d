#pragma once
// What the rest of the game may ask of the link to the game server besides its bus messages.
class INetworkConnector {
public:
    virtual ~INetworkConnector() = default;
    /// Network play on; the settings file is read and the client connects.
    virtual void Connect() = 0;
};
