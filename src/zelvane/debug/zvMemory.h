#pragma once
// A debug overlay (see the console's command debug): one text field in the classic layer "MEM",
// refreshed on every frame-clock tick while the state "MEMUpdate" is active.
#include <memory>
#include <string>

#include "zelvane/zvElement.h"

namespace zvp {
class TextField;
}

class zvMemory : public zvElement {
    ZV_CLASS(zvMemory, zvElement)
public:
    /// The live overlay of this kind, or null.
    static zvMemory* instance();
    void onCreate();
    void onPreRelease();
    void onRelease();
    void onMEMUpdate();
    const std::shared_ptr<zvp::TextField>& field() const { return field_; }
    /// The text for a count of bytes: MiB floored to two decimals, shortest form, then "MB".
    static std::string memoryText(uint64_t bytes);

private:
    std::shared_ptr<zvp::TextField> field_;
};
