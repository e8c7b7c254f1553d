/*
 * Passes each delta straight through from the static clock at the moment of the call. Nothing is
 * cached, so the tools of different elements read the same clock.
 */
#pragma once
// The clock's deltas, for elements.
#include "zelvane/zvTool.h"
#include "zelvane/core/zvTime.h"

class zvTimeT : public zvTool {
    ZV_CLASS(zvTimeT, zvTool)
public:
    double deltaT() const { return zvTime::deltaT(); }
    double realDeltaT() const { return zvTime::realDeltaT(); }
    double instantDeltaT() const { return zvTime::instantDeltaT(); }
    double instantRealDeltaT() const { return zvTime::instantRealDeltaT(); }
    double fixedDeltaT() const { return zvTime::fixedDeltaT(); }
    double fixedDeltaTS() const { return zvTime::fixedDeltaTS(); }
    double deltaTS() const { return zvTime::deltaTS(); }
    // Empty because the tool adds no fields of its own.
    void onRecycle() {}
};
