// The game server's typed objects: any bytes as an object; an object that is taken must encode again
// to one that decodes equal, field types included.
#include <cstdlib>

#include "platform/net/ServerObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvp::ServerObject::registerClass("PlayerSlot");
    std::string error;
    const auto o = zvp::ServerObject::fromMsgpack(std::span<const uint8_t>(data, size), error);
    if (!o) return 0;
    const auto back = zvp::ServerObject::fromMsgpack(o->toMsgpack(), error);
    if (!back || !(*back == *o)) std::abort();
    (void)o->describe();
    return 0;
}
