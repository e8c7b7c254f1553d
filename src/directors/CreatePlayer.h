#pragma once
// Gives a new player a random career.
#include "zelvane/zvObject.h"

class CreatePlayer : public zvObject {
    ZV_CLASS(CreatePlayer, zvObject)
public:
    void onRequest(zvObject* requester);
};
