/*
 * Turns model text into meshes, one line at a time. Positions and normals gather in lists for the
 * whole file, while faces fill the geometry of the open part. A new part name or material closes
 * that part through flush(), which hangs it as a mesh under the given node. loadModel() reads a
 * file and passes its text to parseModel().
 */
#include "platform/gl3d/ModelLoader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace zvp::gl3d {
namespace {

// Returns false so that a caller can report and leave in one statement.
bool fail(std::string* error, int line, const std::string& what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// An index of a face corner: 1-based, or negative from the end.
bool resolve(long v, size_t count, size_t& out) {
    // With 8 entries, 1 gives 0 and -1 gives 7, while 0, 9 and -9 are refused.
    if (v > 0 && static_cast<size_t>(v) <= count) out = static_cast<size_t>(v - 1);
    else if (v < 0 && static_cast<size_t>(-v) <= count) out = count - static_cast<size_t>(-v);
    else return false;
    return true;
}

}  // namespace

// Unknown tags are skipped. After a failure the parts already flushed stay in the node, and the
// part still open is dropped.
bool parseModel(std::string_view text, Object3D& into, std::string* error) {
    std::vector<Vec3> positions, normals;
    std::shared_ptr<Geometry> g;
    Material material;
    std::string partName;
    std::map<std::pair<size_t, long>, uint32_t> shared;  // (position, normal) -> vertex of the part
    // Closes the open part; one without faces leaves no mesh. The shared map is emptied because
    // its vertex numbers count within one geometry.
    auto flush = [&] {
        shared.clear();
        if (g && !g->indices.empty()) {
            auto mesh = std::make_shared<Mesh>(g, material);
            mesh->name = partName;
            into.addChild(mesh);
        }
        g.reset();
    };
    std::istringstream in{std::string(text)};
    std::string lineText;
    int lineNo = 0;
    while (std::getline(in, lineText)) {
        ++lineNo;
        // Extraction treats a trailing carriage return as whitespace, so both kinds of line ending
        // parse alike.
        std::istringstream ls(lineText);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            Vec3 p;
            if (!(ls >> p.x >> p.y >> p.z)) return fail(error, lineNo, "bad " + tag);
            (tag == "v" ? positions : normals).push_back(p);
        } else if (tag == "o" || tag == "g") {
            // Must come before the new name is read, as the mesh being closed takes the old one.
            flush();
            ls >> partName;
        } else if (tag == "usemtl") {
            std::string c;
            ls >> c;
            // The faces read so far keep the old material. The part name stays, so one part may
            // yield several meshes of that name.
            flush();
            // White stands in for a name that is no readable hexadecimal colour.
            unsigned rgb = 0xFFFFFF;
            if (c.size() > 2 && c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
                auto r = std::from_chars(c.data() + 2, c.data() + c.size(), rgb, 16);
                if (r.ec != std::errc()) rgb = 0xFFFFFF;
            }
            material = Material::flat(rgb);
            float specular = 0, shininess = 0;  // optional: the highlight's strength and tightness
            if (ls >> specular) material.specular = std::max(specular, 0.0f);
            if (ls >> shininess && shininess > 0) material.shininess = shininess;
        } else if (tag == "f") {
            std::vector<std::pair<size_t, long>> corners;  // position index, normal index (-1: none)
            std::string c;
            while (ls >> c) {
                long vi = 0, ni = 0;
                const size_t s1 = c.find('/');
                try {
                    // Corners may be v, v/t, v//n or v/t/n: "3/7/2" gives vi 3 and ni 2, and the
                    // middle number is not read.
                    vi = std::stol(c.substr(0, s1));
                    if (s1 != std::string::npos) {
                        const size_t s2 = c.find('/', s1 + 1);
                        if (s2 != std::string::npos && s2 + 1 < c.size()) ni = std::stol(c.substr(s2 + 1));
                    }
                } catch (const std::exception&) {
                    return fail(error, lineNo, "bad face corner " + c);
                }
                size_t pi = 0, nIdx = 0;
                if (!resolve(vi, positions.size(), pi)) return fail(error, lineNo, "vertex index out of range");
                long n = -1;
                // A ni of 0 means the corner named no normal, so -1 marks it for the face normal.
                if (ni != 0) {
                    if (!resolve(ni, normals.size(), nIdx)) return fail(error, lineNo, "normal index out of range");
                    n = static_cast<long>(nIdx);
                }
                corners.emplace_back(pi, n);
            }
            if (corners.size() < 3) return fail(error, lineNo, "a face needs three corners");
            if (!g) g = std::make_shared<Geometry>();
            // Taken from the first three corners; if they lie on one line the result is the zero
            // vector.
            const Vec3 fn = (positions[corners[1].first] - positions[corners[0].first])
                                .cross(positions[corners[2].first] - positions[corners[0].first])
                                .normalized();
            // Corners with the same position and normal are one vertex of the part (drawn once).
            std::vector<uint32_t> at;
            for (const auto& [pi, ni] : corners) {
                if (ni >= 0) {
                    if (auto it = shared.find({pi, ni}); it != shared.end()) {
                        at.push_back(it->second);
                        continue;
                    }
                }
                const Vec3& p = positions[pi];
                const Vec3 nn = ni >= 0 ? normals[static_cast<size_t>(ni)] : fn;
                // The count before the insert is the new vertex's number. Corners using the face
                // normal are not entered in shared, since that normal belongs to this face alone.
                at.push_back(static_cast<uint32_t>(g->vertexCount()));
                if (ni >= 0) shared[{pi, ni}] = at.back();
                g->vertices.insert(g->vertices.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z});
            }
            // A fan around the first corner: four corners give (0, 1, 2) and (0, 2, 3). This
            // covers the face properly when it is convex.
            for (size_t i = 1; i + 1 < at.size(); ++i) g->indices.insert(g->indices.end(), {at[0], at[i], at[i + 1]});
        }
    }
    // No tag follows the last part, so it is closed here.
    flush();
    return true;
}

// The path becomes the node's name. An empty file gives a node without children, not an error.
std::shared_ptr<Object3D> loadModel(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    auto node = std::make_shared<Object3D>();
    node->name = path;
    if (!parseModel(ss.str(), *node, error)) return nullptr;
    return node;
}

}  // namespace zvp::gl3d
