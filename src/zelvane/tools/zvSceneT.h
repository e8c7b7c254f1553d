#pragma once
// The scene tool of every element: the factory of its scene nodes. Nodes come with the scene layer.
#include "zelvane/zvTool.h"

class zvSceneT : public zvTool {
    ZV_CLASS(zvSceneT, zvTool)
};
