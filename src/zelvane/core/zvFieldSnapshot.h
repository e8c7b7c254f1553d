#pragma once
// The field snapshot of auto-recyclable classes: the first instance of such a class records its
// public fields as they stand during its creation, and every recycled instance gets them back
// (a record or list as a fresh empty one), so that it comes out of the pool like a new object.
// Both steps log what they do.
#include "zelvane/core/ClassInfo.h"

class zvObject;

class zvFieldSnapshot {
public:
    /// At creation: records the class's fields unless it has a snapshot already.
    static void take(zvObject& object);
    /// At recycling: puts the recorded values back.
    static void restore(zvObject& object);
    /// Whether the class has its snapshot.
    static bool taken(const zv::ClassInfo& cls);
    static void resetForTests();
};
