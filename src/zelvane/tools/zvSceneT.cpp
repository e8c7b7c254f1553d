/*
 * Registers the scene tool for recycling; its bind exposes no methods by name.
 */
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(zvSceneT, "zelvane.tools", zv::IRecyclable)

void zvSceneT::bind(zv::Binder<zvSceneT>&) {}
