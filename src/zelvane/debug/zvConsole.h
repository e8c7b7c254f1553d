#pragma once
// The on-screen console element.
#include "zelvane/zvElement.h"

class zvConsole : public zvElement {
    ZV_CLASS(zvConsole, zvElement)
public:

};
