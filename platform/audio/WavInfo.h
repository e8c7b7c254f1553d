#pragma once
// The few facts of a RIFF/WAVE file that the stand-in backend needs.
#include <cstddef>
#include <optional>

namespace zvp {

struct WavInfo {
    unsigned sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    size_t dataBytes = 0;
    double lengthMs() const;
};

/// Reads the header of a PCM WAV image; none when it is not one.
std::optional<WavInfo> readWavInfo(const void* data, size_t size);

}  // namespace zvp
