// The game server's frames: any bytes as a frame either way, and as a polling body; a frame that is
// taken must encode again to one that decodes the same.
#include <cstdlib>

#include "platform/net/WireFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvp::ServerObject::registerClass("PlayerSlot");
    const std::span<const uint8_t> bytes(data, size);
    for (zvp::FrameDirection dir : {zvp::FrameDirection::ToServer, zvp::FrameDirection::ToClient}) {
        std::string error;
        const auto f = zvp::WireFrame::decode(bytes, dir, error);
        if (!f) continue;
        const zvp::Bytes again = zvp::WireFrame::encode(*f);
        const auto g = zvp::WireFrame::decode(again, dir, error);
        if (!g || g->kind != f->kind || !(g->body == f->body)) std::abort();
    }
    std::vector<std::span<const uint8_t>> frames;
    zvp::WireFrame::splitTunnel(bytes, frames);
    for (auto fr : frames) {
        if (fr.size() > zvp::WireFrame::kMaxFrameBytes || fr.data() < data || fr.data() + fr.size() > data + size)
            std::abort();
    }
    return 0;
}
