#pragma once
// The one live instance of a debug overlay, held as a checked handle so that it reads as none
// once the overlay is released.
#include <memory>
#include <string>

#include "zelvane/zv.h"

class zvSceneT;
namespace zvp {
class TextField;
}

/// The white counter text of an overlay (drawn with the difference blend), on its centred layer,
/// made on first use and kept for later overlays of that id.
std::shared_ptr<zvp::TextField> zvOverlayCounter(zvSceneT& scene, const std::string& layerId, double weight);

template <class T>
class zvOverlaySlot {
public:
    static T* get() { return value().template as<T>(); }
    /// Makes `o` the live one; an earlier instance goes.
    static void take(T* o) {
        if (T* was = get(); was && was != o) was->release();
        value() = zv::Value(static_cast<const zvObject*>(o));
    }
    static void leave(const T* o) {
        if (get() == o) value() = zv::Value();
    }

private:
    static zv::Value& value() {
        static zv::Value v;
        [[maybe_unused]] static const bool resets = zv::addResetHook([] { value() = zv::Value(); });
        return v;
    }
};
