// Build tool: turns rendered pictures into a header that embeds them in the game, each one a JPEG
// byte array (pictures without transparency compress far better so, and the game decodes JPEG and
// PNG alike). Usage: zv_embed_pictures OUT.h NAMESPACE NAME=picture.png [NAME=picture.png ...]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// stb calls this several times per picture, each time with the next piece of the JPEG. The context
// is the vector that main passes in, so appending in call order rebuilds the whole file.
void collect(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.h NAMESPACE NAME=picture.png...\n", argv[0]);
        return 2;
    }
    std::string text = "// Made by the build (tools/content/embed_pictures.cpp); edit the SVG it is rendered from.\n"
                       "#pragma once\n\nnamespace " + std::string(argv[2]) + " {\n";
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only the first equals sign splits, so a path may hold more of them: a=b=c.png gives the
        // name a and the path b=c.png.
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "%s: expected NAME=picture.png, got %s\n", argv[0], arg.c_str());
            return 2;
        }
        const std::string name = arg.substr(0, eq), path = arg.substr(eq + 1);
        int w = 0, h = 0, n = 0;
        // The final 3 makes stb deliver RGB whatever the file holds, dropping any alpha. The
        // encoder below must be told the same 3, since it walks the buffer by that pixel size.
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!pixels) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], path.c_str(), stbi_failure_reason());
            return 1;
        }
        std::vector<unsigned char> jpeg;
        const int ok = stbi_write_jpg_to_func(collect, &jpeg, w, h, 3, pixels, 90);
        // Freed before the result is tested, so the failure path releases the pixels too.
        stbi_image_free(pixels);
        if (!ok) {
            std::fprintf(stderr, "%s: cannot encode %s\n", argv[0], path.c_str());
            return 1;
        }
        text += "// " + std::to_string(w) + " x " + std::to_string(h) + "\ninline constexpr unsigned char " + name +
                "[] = {";
        // The longest piece is a line break, three digits and a comma, six bytes with the
        // terminator.
        char hex[8];
        for (size_t b = 0; b < jpeg.size(); ++b) {
            std::snprintf(hex, sizeof hex, "%s%u,", b % 24 == 0 ? "\n" : "", jpeg[b]);
            text += hex;
        }
        text += "\n};\n";
    }
    text += "}  // namespace " + std::string(argv[2]) + "\n";
    // Opened only once every picture is encoded, so a bad input leaves an earlier header
    // untouched.
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    return out ? 0 : 1;
}
