#pragma once
// What the JSON and XML tools share: their list of loads in flight, the cache-busting query, and
// the order of callbacks and log lines when a load completes or fails.
#include <string>
#include <utility>
#include <vector>

#include "zelvane/tools/helpers/zvURLLoader.h"

class zvTool;

class zvURLLoads : public zvURLLoader::Client {
public:
    /// Parses loaded text on the worker thread (false and a message on bad text) ...
    using Parse = zvURLLoader::Prepare;
    /// ... and turns the parsed result into the value handed to the element, on the main thread.
    using Finish = zv::Value (*)(zvTool& tool, std::shared_ptr<void> parsed);

    zvURLLoads(zvTool& tool, const char* errorLine, zv::Symbol onLoad, Parse parse, Finish finish)
        : tool_(tool), errorLine_(errorLine), onLoad_(onLoad), parse_(parse), finish_(finish) {}

    /// `raw`: the text itself goes to onURLLoad instead of the parsed value to onLoad.
    void load(const std::string& url, bool cache, bool raw);
    void cancel(zvURLLoader* loader);
    /// Closes every load in flight; none of them delivers anything afterwards.
    void clear();
    size_t inFlight() const { return loads_.size(); }

    /// The URL with "c=" and the current time in milliseconds since the Unix epoch, after "?" or,
    /// when the URL already has a query, after "&".
    static std::string uncached(const std::string& url);
    /// The record handed to callbacks: type, url, text (the failure's text) and target (the loader).
    static zv::Record event(const char* type, zvURLLoader* loader, const std::string& text);

    void loaderDone(zvURLLoader* loader, const std::string& text) override;
    void loaderPrepared(zvURLLoader* loader, std::shared_ptr<void> parsed) override;
    void loaderFailed(zvURLLoader* loader, const std::string& message) override;

private:
    void fail(zvURLLoader* loader, const std::string& message);
    zvTool& tool_;
    const char* errorLine_;
    zv::Symbol onLoad_;
    Parse parse_;
    Finish finish_;
    std::vector<std::pair<zvURLLoader*, bool>> loads_;  // loader, raw
};
