#include "zelvane/tools/zvAssetT.h"

#include "zelvane/core/zvMainLoop.h"

ZV_REGISTER(zvAssetT, "zelvane.tools", 0)

namespace {
std::vector<zv::Record>& allLoaders() {
    static std::vector<zv::Record> l;
    return l;
}
}  // namespace

void zvAssetT::bind(zv::Binder<zvAssetT>& b) {
    b.ZV_METHOD(zvAssetT, loadCodeAsset).ZV_METHOD(zvAssetT, started).ZV_METHOD(zvAssetT, completed);
}

zv::Record zvAssetT::loadCodeAsset(const std::string& url) {
    ++started_;
    zv::Record loader{{"url", zv::Value(url)}};
    allLoaders().push_back(loader);
    // A failure is a runtime event like any load outcome: it comes later, on the main loop.
    zv::MainLoop::post([url] { zv::log("zvAssetT load error", "loading code is not supported. URL: " + url); });
    return loader;
}

const std::vector<zv::Record>& zvAssetT::loaders() { return allLoaders(); }
void zvAssetT::resetForTests() { allLoaders().clear(); }
