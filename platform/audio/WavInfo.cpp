/*
 * Walks the chunks of a RIFF/WAVE image in memory, takes the sample layout from the format chunk
 * and the byte count from the data chunk, and derives the playing time from both. The format has
 * to come before the data, where the walk ends.
 */
#include "platform/audio/WavInfo.h"

#include <cstdint>
#include <cstring>

namespace zvp {
namespace {
// The top byte is widened before its shift, as 0x80 and above would not fit a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

double WavInfo::lengthMs() const {
    // 16-bit stereo has 4 bytes a frame, so 176400 bytes at 44100 Hz last 1000 ms.
    const double frameBytes = double(channels) * (bitsPerSample / 8);
    if (sampleRate == 0 || frameBytes == 0) return 0;
    return double(dataBytes) / frameBytes / sampleRate * 1000.0;
}

std::optional<WavInfo> readWavInfo(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
    WavInfo info;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t chunk = le32(p + at + 4);
        const unsigned char* body = p + at + 8;
        const size_t avail = size - at - 8;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            if (chunk < 16 || avail < 16) return std::nullopt;
            info.channels = le16(body + 2);
            info.sampleRate = le32(body + 4);
            info.bitsPerSample = le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            // A declared size larger than the image is cut to the bytes present.
            info.dataBytes = chunk < avail ? chunk : avail;
            return info;
        }
        // Chunks are padded to an even size; stop on sizes that run past the end.
        const size_t step = 8 + size_t(chunk) + (chunk & 1);
        // Comparing with what remains avoids overflow in at + step. A 5-byte chunk steps 8 + 5 + 1
        // = 14.
        if (step > size - at) break;
        at += step;
    }
    return std::nullopt;
}

}  // namespace zvp
