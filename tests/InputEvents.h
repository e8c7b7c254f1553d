#pragma once
// A player's input as the runtime delivers it: a left click at a stage point (the pointer moved
// there first), typed text and a key stroke, each pumped through the host at once.
#include <cstdint>
#include <string>

#include "platform/HeadlessRuntime.h"
#include "tarnelle/tnHost.h"

namespace testinput {

inline void click(zvp::HeadlessRuntime& runtime, tnHost& host, float x, float y) {
    zvp::Event e;
    e.type = zvp::EventType::MouseMove;
    e.x = x;
    e.y = y;
    runtime.inject(e);
    e.type = zvp::EventType::MouseDown;
    e.button = zvp::MouseButton::Left;
    e.clicks = 1;
    runtime.inject(e);
    e.type = zvp::EventType::MouseUp;
    runtime.inject(e);
    host.pumpEvents();
}

inline void type(zvp::HeadlessRuntime& runtime, tnHost& host, const std::string& text) {
    zvp::Event e;
    e.type = zvp::EventType::TextInput;
    e.text = text;
    runtime.inject(e);
    host.pumpEvents();
}

inline void key(zvp::HeadlessRuntime& runtime, tnHost& host, int keyCode, uint16_t mods) {
    zvp::Event e;
    e.type = zvp::EventType::KeyDown;
    e.keyCode = keyCode;
    e.mods = mods;
    runtime.inject(e);
    e.type = zvp::EventType::KeyUp;
    runtime.inject(e);
    host.pumpEvents();
}

}  // namespace testinput
