#pragma once
// A debug overlay (see the console's command debug): one text field in the classic layer "OBJS",
// refreshed on every frame-clock tick while the state "OBJSUpdate" is active.
#include <memory>
#include <string>

#include "zelvane/zvElement.h"

namespace zvp {
class TextField;
}

class zvObjectList : public zvElement {
    ZV_CLASS(zvObjectList, zvElement)
public:
    /// The live overlay of this kind, or null.
    static zvObjectList* instance();
    void onCreate();
    void onPreRelease();
    void onRelease();
    void onOBJSUpdate();
    const std::shared_ptr<zvp::TextField>& field() const { return field_; }

private:
    std::shared_ptr<zvp::TextField> field_;
};
