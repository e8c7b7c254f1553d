/*
 * Registers a test listener for texture events and binds its three handlers by name.
 */
#include "support/TextureFixture.h"

ZV_REGISTER(TextureEvents, "tests", zv::IListener)

void TextureEvents::bind(zv::Binder<TextureEvents>& b) {
    b.ZV_METHOD(TextureEvents, onTextureCreationConfirmed)
        .ZV_METHOD(TextureEvents, onTextureGroupLoaded)
        .ZV_METHOD(TextureEvents, onTextureCreationProgress);
}
