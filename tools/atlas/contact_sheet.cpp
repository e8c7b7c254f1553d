// zv_contact_sheet: review sheets of the packed atlases. For every atlas description in a folder it
// cuts each picture out of the page and writes an SVG that shows them at game size with their names
// (tinted pictures also in the six seat colours), for rsvg-convert to render. Prints each page's size
// and texture-memory estimate, and their total.
//
//   zv_contact_sheet <texture folder> <tinted list> <output folder>
//
// writes <output folder>/contact_<atlas>.svg and the cut pictures under <output folder>/<atlas>/.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A player colour as 0xRRGGBB. The name becomes part of the tinted picture's file name.
struct Seat {
    const char* name;
    uint32_t rgb;
};
// The order matters: it is the order of the copies in a cell, and the first entry is the one used
// when a picture gets a single tinted copy.
const Seat kSeats[] = {{"purple", 0x775478}, {"green", 0xA8B240}, {"orange", 0xDB753C},
                       {"blue", 0x769BA3},   {"red", 0xEE4136},   {"grey", 0x81888F}};

// A rectangle in page pixels, measured from the top left corner. main checks that it lies inside
// the page before anything is cut.
struct Picture {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool tinted = false;
};

// Four bytes a pixel with no padding between rows, so pixel (x, y) starts at byte (y * w + x) * 4.
struct Page {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

// Gives the smallest power of two that is not below v: 1000 becomes 1024, and 1024 stays. A page
// of 2048 x 1000 is thus estimated at 4 x 2 x 1.5 = 12 MiB.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// The texture library's estimate: (w / 512) x (h / 512) x 1.5 MiB on power-of-two sides.
double estimateMiB(int w, int h) { return nextPowerOfTwo(w) / 512.0 * (nextPowerOfTwo(h) / 512.0) * 1.5; }

std::string xmlEscape(const std::string& s) {
    std::string out;
    // Each character is looked at once, so the ampersands added here are not escaped again.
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

// File names of the cut pictures: the picture's name with anything but letters, digits, '_' and '.'
// replaced, so hrefs need no quoting.
std::string fileName(const std::string& name) {
    std::string out;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold. "hat/red 2" becomes "hat-red-2".
    for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') ? c : '-';
    return out;
}

// Tinted entries: "atlas name" or "atlas prefix*"; '#' starts a comment.
struct TintRule {
    std::string atlas, name;
    bool prefix = false;
};

// Reads two words from each line and ignores anything after them; a line with fewer is skipped. If
// the file cannot be opened the list is empty, and no picture is tinted.
std::vector<TintRule> readTintRules(const fs::path& file) {
    std::vector<TintRule> rules;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        TintRule r;
        if (!(words >> r.atlas >> r.name)) continue;
        // The star is removed and remembered as a flag. A star alone leaves an empty prefix, which
        // matches each picture of that atlas.
        if (!r.name.empty() && r.name.back() == '*') {
            r.prefix = true;
            r.name.pop_back();
        }
        rules.push_back(r);
    }
    return rules;
}

// The atlas name must match exactly. Searching backwards from position 0 can match only at the
// start, which makes rfind a prefix test.
bool isTinted(const std::vector<TintRule>& rules, const std::string& atlas, const std::string& name) {
    for (const TintRule& r : rules)
        if (r.atlas == atlas && (r.prefix ? name.rfind(r.name, 0) == 0 : name == r.name)) return true;
    return false;
}

// Copies the rectangle and multiplies its colours by the tint, keeping alpha. White leaves the
// picture as it is; a channel of 200 under 0x77 (119) becomes 200 * 119 / 255 = 93. The rectangle
// must lie inside the page, since nothing is checked here.
bool writeCut(const Page& page, const Picture& p, uint32_t tint, const fs::path& path) {
    std::vector<unsigned char> px(static_cast<size_t>(p.w) * p.h * 4);
    const int tr = (tint >> 16) & 255, tg = (tint >> 8) & 255, tb = tint & 255;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // The source steps by the page's width, the target by the picture's own.
            const unsigned char* s = &page.rgba[(static_cast<size_t>(p.y + y) * page.w + p.x + x) * 4];
            unsigned char* d = &px[(static_cast<size_t>(y) * p.w + x) * 4];
            d[0] = static_cast<unsigned char>(s[0] * tr / 255);
            d[1] = static_cast<unsigned char>(s[1] * tg / 255);
            d[2] = static_cast<unsigned char>(s[2] * tb / 255);
            d[3] = s[3];
        }
    return stbi_write_png(path.c_str(), p.w, p.h, 4, px.data(), p.w * 4) != 0;
}

// Splits a long name at underscores into lines of about `chars` characters.
std::vector<std::string> labelLines(const std::string& name, size_t chars) {
    // The list starts with one empty line, so an empty name still takes up a line in the layout.
    std::vector<std::string> lines{""};
    size_t start = 0;
    while (start < name.size()) {
        size_t cut = name.find('_', start);
        const std::string part = name.substr(start, cut == std::string::npos ? std::string::npos : cut + 1 - start);
        // Underscores stay at the end of their part. With 9 characters, "red_card_back" gives
        // "red_card_" and "back". A part longer than the limit is not broken, and the first one
        // does not leave an empty line above it.
        if (!lines.back().empty() && lines.back().size() + part.size() > chars) lines.emplace_back();
        lines.back() += part;
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return lines;
}

// Returns the exit code, so main can report and stop in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "zv_contact_sheet: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: zv_contact_sheet <texture folder> <tinted list> <output folder>");
    const fs::path textures = argv[1], out = argv[3];
    const std::vector<TintRule> rules = readTintRules(argv[2]);
    std::vector<fs::path> descriptions;
    for (const auto& e : fs::directory_iterator(textures))
        if (e.path().extension() == ".xml") descriptions.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the printed table the same from run to
    // run.
    std::sort(descriptions.begin(), descriptions.end());
    if (descriptions.empty()) return fail("no atlas descriptions in " + textures.string());
    fs::create_directories(out);

    double total = 0;
    for (const fs::path& xmlPath : descriptions) {
        pugi::xml_document doc;
        if (!doc.load_file(xmlPath.c_str())) return fail("cannot read " + xmlPath.string());
        const pugi::xml_node root = doc.child("atlas");
        std::string atlas = xmlPath.stem().string();
        // Drops a "-sd" ending so that the tint list and the output names use the plain atlas
        // name. The size test keeps a file called just "-sd" from ending up with an empty name.
        if (atlas.size() > 3 && atlas.compare(atlas.size() - 3, 3, "-sd") == 0) atlas.resize(atlas.size() - 3);
        Page page;
        int channels = 0;
        const fs::path pagePath = textures / root.attribute("page").as_string();
        // Asks for four channels whatever the file holds, which is what the Page layout relies on;
        // `channels` only receives the file's own count.
        unsigned char* data = stbi_load(pagePath.c_str(), &page.w, &page.h, &channels, 4);
        if (!data) return fail("cannot read " + pagePath.string());
        page.rgba.assign(data, data + static_cast<size_t>(page.w) * page.h * 4);
        stbi_image_free(data);

        std::vector<Picture> pictures;
        for (const pugi::xml_node img : root.children("image")) {
            Picture p{img.attribute("name").as_string(), img.attribute("x").as_int(), img.attribute("y").as_int(),
                      img.attribute("w").as_int(), img.attribute("h").as_int()};
            // Guards the unchecked indexing in writeCut. A missing width or height reads as 0 and
            // is refused here too.
            if (p.w <= 0 || p.h <= 0 || p.x < 0 || p.y < 0 || p.x + p.w > page.w || p.y + p.h > page.h)
                return fail(atlas + ": " + p.name + " lies outside its page");
            p.tinted = isTinted(rules, atlas, p.name);
            pictures.push_back(p);
        }

        const fs::path cutDir = out / atlas;
        // Empties the atlas's folder so that cuts of pictures no longer in the atlas do not
        // linger. Anything else stored there is lost as well.
        fs::remove_all(cutDir);
        fs::create_directories(cutDir);
        const double mib = estimateMiB(page.w, page.h);
        total += mib;

        // Cells in rows: the picture on a checkerboard, its tinted copies beside it, the name below.
        const int sheetW = std::max(1600, std::min(2200, page.w + 48));
        const int pad = 12, labelLine = 14;
        // Collected separately because the sheet's height belongs in the opening tag but is known
        // only after the last row is placed.
        std::ostringstream body;
        int x = pad, y = 64, rowH = 0;
        for (const Picture& p : pictures) {
            const std::string file = fileName(p.name);
            if (!writeCut(page, p, 0xFFFFFF, cutDir / (file + ".png"))) return fail("cannot write " + file);
            // Tinted pictures up to 120 wide get six copies, wider ones a single copy to save
            // room. A width of 100 takes 7 * 100 + 6 * 6 = 736, a width of 300 takes 2 * 300 + 6 =
            // 606.
            const int tints = p.tinted ? (p.w <= 120 ? 6 : 1) : 0;
            const int gap = 6;
            const int picsW = p.w * (1 + tints) + gap * tints;
            // Narrow pictures still get a label width of 150, so a line holds at least 21
            // characters.
            const auto lines = labelLines(p.name, static_cast<size_t>(std::max(picsW, 150) / 7));
            const int cellW = std::max(picsW, 150) + 8;
            const int cellH = p.h + 10 + labelLine * static_cast<int>(lines.size()) + 6;
            // The cell would cross the right margin, so a new row starts below the tallest cell of
            // the current one.
            if (x + cellW > sheetW - pad) {
                x = pad;
                y += rowH + pad;
                rowH = 0;
            }
            body << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << cellW << "\" height=\"" << cellH
                 << "\" rx=\"6\" fill=\"#FFFFFF\" fill-opacity=\"0.06\"/>\n";
            // Copy 0 is the untinted cut already written above; the others are written as they are
            // placed.
            for (int t = 0; t <= tints; ++t) {
                const int px = x + 4 + t * (p.w + gap);
                // Relative to the SVG, which lies in the output folder. The same text joined to
                // that folder is therefore also the path to write.
                std::string href = atlas + "/" + file + ".png";
                if (t > 0) {
                    const Seat& seat = kSeats[tints == 1 ? 0 : t - 1];
                    href = atlas + "/" + file + "." + seat.name + ".png";
                    if (!writeCut(page, p, seat.rgb, out / href)) return fail("cannot write " + href);
                }
                body << "  <rect x=\"" << px << "\" y=\"" << y + 4 << "\" width=\"" << p.w << "\" height=\"" << p.h
                     << "\" fill=\"url(#checker)\"/>\n"
                     << "  <image x=\"" << px << "\" y=\"" << y + 4 << "\" width=\"" << p.w << "\" height=\"" << p.h
                     << "\" xlink:href=\"" << href << "\"/>\n";
            }
            // SVG text is placed by its baseline, so the first label sits most of a line height
            // below the picture.
            int ly = y + 4 + p.h + 4 + labelLine - 3;
            for (const std::string& l : lines) {
                body << "  <text x=\"" << x + 4 << "\" y=\"" << ly << "\">" << xmlEscape(l) << "</text>\n";
                ly += labelLine;
            }
            x += cellW + pad;
            rowH = std::max(rowH, cellH);
        }
        // y is still the top of the last row, so that row's height has to be added.
        const int sheetH = y + rowH + pad;

        std::ofstream svg(out / ("contact_" + atlas + ".svg"), std::ios::binary);
        char head[160];
        // A very long name is cut off at the buffer's size. Escaping happens after this, so the
        // cut cannot split an escape sequence.
        std::snprintf(head, sizeof head, "%s: %zu pictures, page %d x %d, %.2f MiB", atlas.c_str(), pictures.size(),
                      page.w, page.h, mib);
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
            << sheetW << "\" height=\"" << sheetH << "\">\n"
            << "  <defs><pattern id=\"checker\" width=\"16\" height=\"16\" patternUnits=\"userSpaceOnUse\">"
               "<rect width=\"16\" height=\"16\" fill=\"#6E6A78\"/><rect width=\"8\" height=\"8\" fill=\"#5C5866\"/>"
               "<rect x=\"8\" y=\"8\" width=\"8\" height=\"8\" fill=\"#5C5866\"/></pattern></defs>\n"
            << "  <rect width=\"100%\" height=\"100%\" fill=\"#2B2833\"/>\n"
            << "  <text x=\"12\" y=\"36\" font-family=\"Liberation Sans\" font-weight=\"bold\" font-size=\"24\" "
               "fill=\"#F4EEDC\">"
            << xmlEscape(head) << "</text>\n"
            << "  <g font-family=\"Liberation Sans\" font-size=\"12\" fill=\"#E6DCC2\">\n"
            << body.str() << "  </g>\n</svg>\n";
        // A failed open or write leaves the stream in a failed state, so one test here covers the
        // statements above.
        if (!svg) return fail("cannot write the sheet of " + atlas);
        std::printf("%-14s %4d x %-4d %6.2f MiB  %zu pictures\n", atlas.c_str(), page.w, page.h, mib, pictures.size());
    }
    std::printf("%-14s %18.2f MiB after start-up (every atlas loaded)\n", "total", total);
    return 0;
}
