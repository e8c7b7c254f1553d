#pragma once
// The on-screen console element.
#include "zelvane/zvObject.h"

class zvConsole : public zvObject {
    ZV_CLASS(zvConsole, zvObject)
public:

};
