// Runs a fuzz target without libFuzzer: over its seeds and over seeded mutations of them, or over
// the files named on the command line. The compilers of the ordinary builds use it as a test.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
        return 0;
    }
    std::vector<std::vector<uint8_t>> seeds = ZV_FUZZ_SEEDS();
    std::mt19937 rng(20240601);
    size_t runs = 0;
    for (const auto& s : seeds) {
        LLVMFuzzerTestOneInput(s.data(), s.size());
        ++runs;
        for (int m = 0; m < 3000; ++m) {
            std::vector<uint8_t> b = s;
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits && !b.empty(); ++e) {
                const size_t at = rng() % b.size();
                switch (rng() % 4) {
                    case 0: b[at] = static_cast<uint8_t>(rng()); break;
                    case 1: b.erase(b.begin() + static_cast<long>(at)); break;
                    case 2: b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
                    default: b.resize(at); break;
                }
            }
            LLVMFuzzerTestOneInput(b.data(), b.size());
            ++runs;
        }
    }
    std::printf("%zu inputs ran\n", runs);
    return 0;
}
