// Runs a fuzz target without libFuzzer, as a test of the ordinary builds: over the files of its
// seed folder and over seeded mutations of each.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Exits with 2 on wrong usage, 1 when the folder holds no files and 0 after a full run. The
// target's return value is ignored, so a failing input shows only when the target itself stops the
// process.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& f : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(f.path(), std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 1;
    }
    // The fixed seed repeats the same random numbers on each run, but directory order is
    // unspecified, so which file gets which mutations can differ between machines.
    std::mt19937 rng(20240601);
    size_t runs = 0;
    for (const auto& s : seeds) {
        LLVMFuzzerTestOneInput(s.data(), s.size());
        ++runs;
        for (int m = 0; m < 3000; ++m) {
            // Starts again from the seed, so edits do not pile up across the 3000 rounds.
            std::vector<uint8_t> b = s;
            const int edits = 1 + static_cast<int>(rng() % 4);
            // An erase or a cut to length 0 can empty the buffer; stopping then avoids a modulo by
            // zero.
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
