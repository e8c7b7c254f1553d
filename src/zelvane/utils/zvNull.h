#pragma once
// The one null object. Code that goes on with it leaves a trail of log lines instead of failing.
#include "zelvane/zvObject.h"

class zvNull : public zvObject {
    ZV_CLASS(zvNull, zvObject)
public:
    static zvNull* instance();
    static void reset();

    zv::Value getProperty(std::string_view name);
    void setProperty(std::string_view name, const zv::Value& v);
    bool hasProperty(std::string_view name);
    bool deleteProperty(std::string_view name);
    zv::Value callProperty(zv::Symbol name, zv::Args args);
    std::string toString() const override { return "NULL"; }
    /// Its value is the null object itself.
    zvNull* valueOf() { return this; }

    zvNull();
};
