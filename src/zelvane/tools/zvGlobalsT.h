#pragma once
// Access to the process-wide globals: an entry belongs to the globals tool that set it last.
#include "zelvane/zvTool.h"

class zvGlobalsT : public zvTool {
    ZV_CLASS(zvGlobalsT, zvTool)
public:
    void set(const std::string& key, const zv::Value& value = zv::Value(nullptr));
    zv::Value get(const std::string& key) const;
    /// Deletes every key this tool still owns.
    void clear();
    void onRelease() { clear(); }
    void onRecycle() { clear(); }
};
