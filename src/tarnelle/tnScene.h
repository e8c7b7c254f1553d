#pragma once
// The scene facade: stage, layers and node ids.
#include "zelvane/zvObject.h"

class tnScene : public zvObject {
    ZV_CLASS(tnScene, zvObject)
public:

};
