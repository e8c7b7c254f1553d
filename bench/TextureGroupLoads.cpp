/*
 * Registers the listener and binds its texture handler by name.
 */
#include "TextureGroupLoads.h"

ZV_REGISTER(TextureGroupLoads, "bench", zv::IListener)
void TextureGroupLoads::bind(zv::Binder<TextureGroupLoads>& b) { b.ZV_METHOD(TextureGroupLoads, onTextureCreationConfirmed); }
