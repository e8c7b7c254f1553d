/*
 * Each load puts a new loader and its raw flag in loads_, and a prepared result counts only while
 * its loader is still listed there. The text is parsed, or kept as it is, on a worker; the result
 * comes back on the main thread to loaderPrepared, which calls the element, or the load ends in
 * fail. Both retire the loader through cancel, after the success callback but before the failure
 * one.
 */
#include "zelvane/tools/helpers/zvURLLoads.h"

#include <algorithm>
#include <chrono>

#include "zelvane/core/zvFactory.h"
#include "zelvane/zvElement.h"
#include "zelvane/zvTool.h"

namespace {
// A raw load hands its text over as it is: moved into the value, never copied.
bool keepText(std::string& text, std::shared_ptr<void>& out, std::string&) {
    // loaderPrepared casts this pointer back to zv::Value for a raw load, so the type made here
    // and that cast must change together.
    out = std::make_shared<zv::Value>(std::move(text));
    return true;
}
}  // namespace

void zvURLLoads::load(const std::string& url, bool cache, bool raw) {
    auto* loader = static_cast<zvURLLoader*>(zvFactory::create(&zvURLLoader::staticClass(), &tool_));
    if (!loader) return;
    // Listed before the start, because loaderPrepared drops the result of a loader it cannot find.
    loads_.emplace_back(loader, raw);
    loader->start(cache ? url : uncached(url), this, raw ? &keepText : parse_);
}

void zvURLLoads::cancel(zvURLLoader* loader) {
    auto it = std::find_if(loads_.begin(), loads_.end(), [&](const auto& p) { return p.first == loader; });
    if (it == loads_.end()) return;
    loads_.erase(it);
    loader->close();
    loader->release();
}

void zvURLLoads::clear() {
    // The list is emptied before the first release, so code that runs during a release finds no
    // entry to cancel a second time.
    auto loads = std::move(loads_);
    loads_.clear();
    for (auto& [loader, raw] : loads) {
        loader->close();
        if (!loader->isReleased()) loader->release();
    }
}

// A local file is still found with the added query, since resolvePath cuts the path at "?":
// "a.json?c=1700000000000" reads a.json.
std::string zvURLLoads::uncached(const std::string& url) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const char sep = url.find('?') == std::string::npos ? '?' : '&';
    return url + sep + "c=" + std::to_string(ms);
}

zv::Record zvURLLoads::event(const char* type, zvURLLoader* loader, const std::string& text) {
    zv::Record e;
    e.set("type", zv::Value(type));
    e.set("url", zv::Value(loader->url()));
    e.set("text", zv::Value(text));
    e.set("target", zv::Value(static_cast<zvObject*>(loader)));
    return e;
}

void zvURLLoads::loaderDone(zvURLLoader* loader, const std::string& text) {
    loaderPrepared(loader, std::make_shared<zv::Value>(text));
}

void zvURLLoads::loaderPrepared(zvURLLoader* loader, std::shared_ptr<void> parsed) {
    auto it = std::find_if(loads_.begin(), loads_.end(), [&](const auto& p) { return p.first == loader; });
    if (it == loads_.end()) return;
    const bool raw = it->second;
    zvElement* element = tool_.element();
    // Held in a local so that it can be asked after the callback, when the members of this object
    // may be gone.
    const zv::Value handle(static_cast<zvObject*>(loader));
    const zv::Record ev = event("complete", loader, "");
    if (raw) {
        const zv::Value text = parsed ? std::move(*std::static_pointer_cast<zv::Value>(parsed)) : zv::Value("");
        if (element) element->call(ZV_SYM("onURLLoad"), text, zv::Value(ev));
    } else {
        // Bad content failed on the worker already: it is a failed load, not something for the
        // element to choke on.
        const zv::Value value = finish_(tool_, std::move(parsed));
        if (value.isAbsent()) {
            fail(loader, "nothing parsed");
            return;
        }
        if (element) element->call(onLoad_, value, zv::Value(ev));
    }
    // The callback may have released the element and with it this tool and the loader.
    if (handle.asObject()) cancel(loader);
}

void zvURLLoads::loaderFailed(zvURLLoader* loader, const std::string& message) { fail(loader, message); }

void zvURLLoads::fail(zvURLLoader* loader, const std::string& message) {
    const std::string text = message + ". URL: " + loader->url();
    // Built before cancel, which releases the loader whose URL it reads. The element is called
    // last, since its callback may release the tool.
    const zv::Record ev = event("ioError", loader, text);
    cancel(loader);
    zv::log(errorLine_, text);
    if (zvElement* element = tool_.element()) element->call(ZV_SYM("onError"), zv::Value(ev));
}
