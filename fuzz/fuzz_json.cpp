// JSON text from a file or a store: parsing must never crash, what parses must write and read
// back to the same text, and the checks of game data must hold on any parsed record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gamedata/GameDataCheck.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zv::Value v;
    std::string error;
    if (!zvJSONCodec::parse(text, v, error)) return 0;
    std::string once, twice;
    if (!zvJSONCodec::stringify(v, once, error)) return 0;  // too deep to write: refused, not looped
    zv::Value back;
    if (!zvJSONCodec::parse(once, back, error) || !zvJSONCodec::stringify(back, twice, error) || once != twice)
        std::abort();
    if (const zv::Record r = v.asRecord())
        for (const char* step : {"vocab", "careers", "bigdeal", "smalldeal", "market", "doodads", "fasttrack"})
            (void)GameDataCheck::check(step, r);
    return 0;
}
