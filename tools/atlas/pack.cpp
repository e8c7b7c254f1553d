// zv_atlas_pack: packs the PNG pictures of one folder into a power-of-two atlas page and writes the
// atlas description beside it. Deterministic: the same pictures give the same bytes.
//
//   zv_atlas_pack <input folder> <output base> [--padding N] [--extrude N] [--max N]
//
// writes <output base>.png and <output base>.xml. Sub-texture names are the file names without
// ".png", listed sorted by name. Each picture is surrounded by `extrude` pixels copied from its own
// edge (so smoothing never samples a neighbour) and `padding` transparent pixels, except along the
// page's edge where a picture that would not fit otherwise may touch it. The page is the smallest
// power of two (wide or square) that holds everything.
//
// Description format:
//   <atlas page="ui-sd.png" width="1024" height="512">
//     <image name="logo" x="2" y="2" w="200" h="80"/>
//   </atlas>
// An image may carry fx, fy, fw, fh: the untrimmed frame (offset of the picture inside it and the
// frame's size); this packer does not trim, so it writes none.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
    std::string name;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    int x = 0, y = 0;  // placement of the picture itself (inside its border)
};

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool contains(const Rect& a, const Rect& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

// MaxRects with the best-short-side rule, in the given order; false when the pictures do not fit.
// Each picture takes a cell of its size plus `border` on every side. With `edges` the cells may run
// `border` pixels past the page's edges: a picture may touch the edge, where the GPU's clamp to the
// edge stands in for the extruded border and no neighbour can bleed in.
bool place(std::vector<Picture*>& order, int width, int height, int border, bool edges) {
    const int grow = edges ? 2 * border : 0;
    std::vector<Rect> free = {{0, 0, width + grow, height + grow}};
    for (Picture* p : order) {
        const int w = p->w + 2 * border, h = p->h + 2 * border;
        const Rect* best = nullptr;
        int bestShort = 0, bestLong = 0;
        for (const Rect& f : free) {
            if (w > f.w || h > f.h) continue;
            const int s = std::min(f.w - w, f.h - h), l = std::max(f.w - w, f.h - h);
            // Ties go to the top-left cell so the layout depends on nothing but the pictures.
            if (!best || s < bestShort || (s == bestShort && (l < bestLong || (l == bestLong &&
                (f.y < best->y || (f.y == best->y && f.x < best->x)))))) {
                best = &f;
                bestShort = s;
                bestLong = l;
            }
        }
        if (!best) return false;
        const Rect cell{best->x, best->y, w, h};
        p->x = cell.x + (edges ? 0 : border);
        p->y = cell.y + (edges ? 0 : border);

        std::vector<Rect> next;
        for (const Rect& f : free) {
            if (cell.x >= f.x + f.w || cell.x + cell.w <= f.x || cell.y >= f.y + f.h || cell.y + cell.h <= f.y) {
                next.push_back(f);
                continue;
            }
            if (cell.x > f.x) next.push_back({f.x, f.y, cell.x - f.x, f.h});
            if (cell.x + cell.w < f.x + f.w) next.push_back({cell.x + cell.w, f.y, f.x + f.w - cell.x - cell.w, f.h});
            if (cell.y > f.y) next.push_back({f.x, f.y, f.w, cell.y - f.y});
            if (cell.y + cell.h < f.y + f.h) next.push_back({f.x, cell.y + cell.h, f.w, f.y + f.h - cell.y - cell.h});
        }
        free.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j)
                inside = i != j && contains(next[j], next[i]) && (!contains(next[i], next[j]) || j < i);
            if (!inside) free.push_back(next[i]);
        }
    }
    return true;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zv_atlas_pack: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: zv_atlas_pack <input folder> <output base> [--padding N] [--extrude N] [--max N]");
    const fs::path input = argv[1];
    const std::string base = argv[2];
    int padding = 2, extrude = 1, maxSide = 4096;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (opt == "--padding") padding = std::max(0, v);
        else if (opt == "--extrude") extrude = std::max(0, v);
        else if (opt == "--max") maxSide = std::max(1, v);
        else return fail("unknown option " + opt);
    }

    std::vector<Picture> pictures;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(input, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        Picture p;
        p.name = entry.path().stem().string();
        int channels = 0;
        unsigned char* data = stbi_load(entry.path().c_str(), &p.w, &p.h, &channels, 4);
        if (!data) return fail("cannot read " + entry.path().string() + ": " + stbi_failure_reason());
        p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
        pictures.push_back(std::move(p));
    }
    if (ec) return fail("cannot list " + input.string() + ": " + ec.message());
    if (pictures.empty()) return fail("no PNG pictures in " + input.string());
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });

    // Largest first; the stable sort keeps names in order among equals, so the folder's order never matters.
    std::vector<Picture*> order;
    for (auto& p : pictures) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Picture* a, const Picture* b) {
        const int as = std::max(a->w, a->h), bs = std::max(b->w, b->h);
        if (as != bs) return as > bs;
        return a->w * a->h > b->w * b->h;
    });

    // The smallest page (by area, then squarer) that holds everything.
    const int border = extrude + (padding + 1) / 2;
    std::vector<std::pair<int, int>> sizes;  // power-of-two pages, wide or square
    for (int w = 1; w <= maxSide; w *= 2)
        for (int h = 1; h <= w; h *= 2) sizes.emplace_back(w, h);
    std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        const long long aa = 1LL * a.first * a.second, ba = 1LL * b.first * b.second;
        if (aa != ba) return aa < ba;
        return a.first - a.second < b.first - b.second;
    });
    // On each page size the pictures first keep their border all round; only where that does not fit
    // may they touch the page's edge (a full-screen picture then takes a page of its own size).
    int width = 0, height = 0;
    for (auto [w, h] : sizes) {
        if (place(order, w, h, border, false) || place(order, w, h, border, true)) {
            width = w;
            height = h;
            break;
        }
    }
    if (width == 0) return fail("pictures of " + input.string() + " do not fit one " + std::to_string(maxSide) + " page");

    std::vector<unsigned char> page(static_cast<size_t>(width) * height * 4, 0);
    auto put = [&](int x, int y, const unsigned char* px) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::memcpy(&page[(static_cast<size_t>(y) * width + x) * 4], px, 4);
    };
    for (const Picture& p : pictures) {
        for (int y = -extrude; y < p.h + extrude; ++y) {
            const int sy = std::clamp(y, 0, p.h - 1);
            for (int x = -extrude; x < p.w + extrude; ++x) {
                const int sx = std::clamp(x, 0, p.w - 1);
                put(p.x + x, p.y + y, &p.rgba[(static_cast<size_t>(sy) * p.w + sx) * 4]);
            }
        }
    }

    const fs::path pngPath = base + ".png";
    fs::create_directories(pngPath.parent_path(), ec);
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(pngPath.c_str(), width, height, 4, page.data(), width * 4))
        return fail("cannot write " + pngPath.string());

    std::ofstream xml(base + ".xml", std::ios::binary);
    xml << "<atlas page=\"" << xmlEscape(pngPath.filename().string()) << "\" width=\"" << width << "\" height=\""
        << height << "\">\n";
    for (const Picture& p : pictures)
        xml << "  <image name=\"" << xmlEscape(p.name) << "\" x=\"" << p.x << "\" y=\"" << p.y << "\" w=\"" << p.w
            << "\" h=\"" << p.h << "\"/>\n";
    xml << "</atlas>\n";
    if (!xml) return fail("cannot write " + base + ".xml");
    return 0;
}
