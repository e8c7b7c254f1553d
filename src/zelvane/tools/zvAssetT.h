#pragma once
// Packaged code assets. Loading code into the running program is not something this game does:
// every load is counted as started and fails with the "zvAssetT load error" line, so the batch
// never completes and onAssetsLoaded does not come for it.
#include <string>
#include <vector>

#include "zelvane/zvTool.h"

class zvAssetT : public zvTool {
    ZV_CLASS(zvAssetT, zvTool)
public:
    /// Counts a started load and gives the loader record (url), kept in the process-wide list.
    zv::Record loadCodeAsset(const std::string& url);
    int32_t started() const { return started_; }
    int32_t completed() const { return completed_; }
    /// Every code load started in this run.
    static const std::vector<zv::Record>& loaders();
    static void resetForTests();

private:
    int32_t started_ = 0;
    int32_t completed_ = 0;
};
