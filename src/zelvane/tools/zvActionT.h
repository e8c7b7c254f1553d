#pragma once
// Delayed calls of the element's own operations by name, counted in milliseconds or ticks.
#include "zelvane/zvTool.h"

class zvActionT : public zvTool {
    ZV_CLASS(zvActionT, zvTool)
public:
    void delayMS(double ms, const std::string& method, zv::Args args = {});
    void delayS(double s, const std::string& method, zv::Args args = {});
    void delayF(double ticks, const std::string& method, zv::Args args = {});
    template <class... A>
    void delayMSWith(double ms, const std::string& method, A&&... a) {
        const zv::Values v = zv::packArgs(std::forward<A>(a)...);
        delayMS(ms, method, zv::Args(v.data(), v.size()));
    }
    /// Drops this tool's pending calls of that method, whatever their arguments.
    void cancel(const std::string& method);
    void clear();
    void onPause();
    void onResume();
    size_t pending() const;
};
