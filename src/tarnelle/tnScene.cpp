#include "tarnelle/tnScene.h"

ZV_REGISTER(tnScene, "tarnelle", 0)

void tnScene::bind(zv::Binder<tnScene>&) {}
