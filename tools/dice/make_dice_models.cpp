// Writes the game's three die models, dice1.obj to dice3.obj, into the folder given: a cube of edge 1
// centred on the origin with rounded edges and corners, and its pips as shallow dimples, each die in
// its own colour. In the unrotated pose 2 points up (+y), 5 down, 6 along +x, 1 along -x, 3 along +z
// and 4 along -z. The game draws a model ten times its size.
//
// Usage: zv_dice_models OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl3d/Math3D.h"

using zvp::gl3d::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalf = 0.5f;      // half the edge
constexpr float kRound = 0.12f;    // radius of the rounded edges
constexpr int kRoundSteps = 2;     // segments per 45 degrees of an edge's bend
constexpr float kPipGrid = 0.26f;  // distance of the outer pips from the face centre
constexpr float kPipRadius = 0.085f;
constexpr float kAceRadius = 0.13f;  // the lone pip of the 1 is larger, as on real dice
constexpr float kPipLift = 0.002f;   // pips sit just above the face, clear of depth fighting
constexpr int kPipSegments = 12;
constexpr float kDimpleTilt = 0.6f;  // radians the normal leans inwards at a pip's rim

struct Style {
    uint32_t body, pips;
    float bodySpecular, bodyShininess, pipSpecular, pipShininess;
};
// d1 red, d2 paper, d3 deep water blue, from the art direction's palette (loss red, paper with ink
// pips, a darker water); glossy as lacquered dice are.
const Style kStyles[3] = {
    {0xC8372D, 0xF4EEDC, 0.35f, 40, 0.25f, 24},
    {0xF4EEDC, 0x2E2440, 0.30f, 40, 0.35f, 48},
    {0x2C679A, 0xF4EEDC, 0.35f, 40, 0.25f, 24},
};

/// A face: its value, outward normal and two tangents with u x v = n.
struct Face {
    int value;
    Vec3 n, u, v;
};
const Face kFaces[6] = {
    {2, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {5, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {6, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {3, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {4, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

/// Where the pips of a value lie, in face units along u and v.
std::vector<std::pair<float, float>> pipsOf(int value) {
    const float g = kPipGrid;
    switch (value) {
        case 1:
            return {{0, 0}};
        case 2:
            return {{-g, -g}, {g, g}};
        case 3:
            return {{-g, -g}, {0, 0}, {g, g}};
        case 4:
            return {{-g, -g}, {-g, g}, {g, -g}, {g, g}};
        case 5:
            return {{-g, -g}, {-g, g}, {0, 0}, {g, -g}, {g, g}};
        default:
            return {{-g, -g}, {-g, 0}, {-g, g}, {g, -g}, {g, 0}, {g, g}};
    }
}

float clampf(float x, float lo, float hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

/// One part of the model: vertices with normals and triangles, written as an OBJ object.
struct Part {
    std::vector<Vec3> positions, normals;
    std::vector<uint32_t> triangles;
    uint32_t add(const Vec3& p, const Vec3& n) {
        positions.push_back(p);
        normals.push_back(n.normalized());
        return static_cast<uint32_t>(positions.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { triangles.insert(triangles.end(), {a, b, c}); }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

/// The rounded cube: each face a grid, dense where it bends, every point pushed onto the surface at
/// the rounding radius around the inner cube.
Part body() {
    Part part;
    const float inner = kHalf - kRound;
    std::vector<float> grid;
    for (int k = kRoundSteps; k >= 0; --k)
        grid.push_back(-(inner + kRound * std::tan(kPi / 4 * k / kRoundSteps)));
    for (int k = 0; k <= kRoundSteps; ++k)
        grid.push_back(inner + kRound * std::tan(kPi / 4 * k / kRoundSteps));
    const size_t g = grid.size();
    for (const Face& f : kFaces) {
        std::vector<uint32_t> index(g * g);
        for (size_t i = 0; i < g; ++i)
            for (size_t j = 0; j < g; ++j) {
                const Vec3 p = f.n * kHalf + f.u * grid[i] + f.v * grid[j];
                const Vec3 q{clampf(p.x, -inner, inner), clampf(p.y, -inner, inner),
                             clampf(p.z, -inner, inner)};
                const Vec3 out = (p - q).normalized();
                index[i * g + j] = part.add(q + out * kRound, out);
            }
        for (size_t i = 0; i + 1 < g; ++i)
            for (size_t j = 0; j + 1 < g; ++j)
                part.quad(index[i * g + j], index[(i + 1) * g + j], index[(i + 1) * g + j + 1],
                          index[i * g + j + 1]);
    }
    return part;
}

/// Every pip a disc, a fan round its centre; the normals lean inwards towards the rim, so the light
/// shades it as a dimple.
Part pips() {
    Part part;
    for (const Face& f : kFaces) {
        const float radius = f.value == 1 ? kAceRadius : kPipRadius;
        for (const auto& [a, b] : pipsOf(f.value)) {
            const Vec3 centre = f.n * (kHalf + kPipLift) + f.u * a + f.v * b;
            const uint32_t c = part.add(centre, f.n);
            uint32_t rim[kPipSegments];
            for (int s = 0; s < kPipSegments; ++s) {
                const float angle = 2 * kPi * s / kPipSegments;
                const Vec3 radial = f.u * std::cos(angle) + f.v * std::sin(angle);
                rim[s] = part.add(centre + radial * radius,
                                  f.n * std::cos(kDimpleTilt) - radial * std::sin(kDimpleTilt));
            }
            for (int s = 0; s < kPipSegments; ++s) part.tri(c, rim[s], rim[(s + 1) % kPipSegments]);
        }
    }
    return part;
}

void write(std::ofstream& out, const char* name, const Part& part, uint32_t colour, float specular,
           float shininess, uint32_t& base) {
    char line[160];
    std::snprintf(line, sizeof line, "o %s\nusemtl 0x%06X %.2f %.0f\n", name, colour, specular, shininess);
    out << line;
    for (const Vec3& p : part.positions) {
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        out << line;
    }
    for (const Vec3& n : part.normals) {
        std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", n.x, n.y, n.z);
        out << line;
    }
    for (size_t i = 0; i < part.triangles.size(); i += 3) {
        const uint32_t a = base + part.triangles[i] + 1, b = base + part.triangles[i + 1] + 1,
                       c = base + part.triangles[i + 2] + 1;
        std::snprintf(line, sizeof line, "f %u//%u %u//%u %u//%u\n", a, a, b, b, c, c);
        out << line;
    }
    base += static_cast<uint32_t>(part.positions.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const Part cube = body(), dots = pips();
    for (int die = 0; die < 3; ++die) {
        const Style& s = kStyles[die];
        const std::filesystem::path file = folder / ("dice" + std::to_string(die + 1) + ".obj");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "# die " << die + 1 << ": rest pose 2 +y, 5 -y, 6 +x, 1 -x, 3 +z, 4 -z; edge 1\n";
        uint32_t base = 0;
        write(out, "body", cube, s.body, s.bodySpecular, s.bodyShininess, base);
        write(out, "pips", dots, s.pips, s.pipSpecular, s.pipShininess, base);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
