// Writes the seeds of the game server's fuzz targets (fuzz/corpus/frame and server_object).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSeeds.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FRAME_DIR OBJECT_DIR\n", argv[0]);
        return 2;
    }
    // Files are named by list position, seed0 upwards, so a new run overwrites the same names. If
    // a list gets shorter, files with higher numbers from an earlier run stay in the folder,
    // because nothing is deleted here.
    auto write = [](const std::filesystem::path& dir, const std::vector<std::vector<uint8_t>>& seeds) {
        std::filesystem::create_directories(dir);
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(dir / ("seed" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        }
    };
    write(argv[1], frameSeeds());
    write(argv[2], objectSeeds());
    return 0;
}
