#pragma once
// Loads XML documents by URL and hands them to the element (onXMLLoad) as a zvXMLDoc created
// under this tool, or the text itself (onURLLoad); failures and malformed XML go to onError after
// the "xml io error" line.
#include "zelvane/tools/helpers/zvURLLoads.h"
#include "zelvane/tools/helpers/zvXMLDoc.h"
#include "zelvane/zvTool.h"

class zvXMLT : public zvTool {
    ZV_CLASS(zvXMLT, zvTool)
public:
    zvXMLT();
    void load(const std::string& url, bool cache = true);
    void loadURL(const std::string& url, bool cache = true);
    /// Parses the embedded asset's text (its operation "text", else its text form) and hands the
    /// document to onXMLLoad at once.
    void embed(const zv::ClassInfo* asset);
    void cancel(zvURLLoader* loader) { loads_.cancel(loader); }
    size_t inFlight() const { return loads_.inFlight(); }
    void onPreRelease() { loads_.clear(); }

private:
    zvURLLoads loads_;
};
