#pragma once
// Loads JSON files by URL and hands the parsed value to the element (onJSONLoad), or the text
// itself (onURLLoad); failures and unreadable JSON go to onError after the "json io error" line.
#include "zelvane/tools/helpers/zvURLLoads.h"
#include "zelvane/zvTool.h"

class zvJSONT : public zvTool {
    ZV_CLASS(zvJSONT, zvTool)
public:
    zvJSONT();
    void load(const std::string& url, bool cache = true);
    void loadURL(const std::string& url, bool cache = true);
    /// Constructs the embedded asset and hands it, unparsed, to onJSONLoad at once.
    void embed(const zv::ClassInfo* asset);
    void cancel(zvURLLoader* loader) { loads_.cancel(loader); }
    size_t inFlight() const { return loads_.inFlight(); }
    void onPreRelease() { loads_.clear(); }

private:
    zvURLLoads loads_;
};
