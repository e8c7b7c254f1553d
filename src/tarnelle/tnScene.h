#pragma once
// The scene facade: stage, layers and node ids.
#include "zelvane/zvElement.h"

class tnScene : public zvElement {
    ZV_CLASS(tnScene, zvElement)
public:

};
