/*
 * Produces triangle meshes in two ways: built-in shapes computed from formulas, and OBJ files read
 * from disk. The shapes span -0.5 to 0.5 about the origin and are put together from shared helpers
 * that append to a MeshData, with triangles counter-clockwise seen from outside. A file passes
 * through a size limit, a check of its number words, tinyobjloader, and a check of the values it
 * returned, before its corners are copied out as separate vertices. The caller's mesh is replaced
 * at the very end, so a failed load leaves it as it was.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include <tiny_obj_loader.h>

namespace bh {

namespace {

// One step is 22.5 degrees.
constexpr int kRoundSegments = 16;  // around a cylinder, cone or sphere
// Keep this even: RoundBody splits the body at ring kSphereRings / 2, which is the equator (5 of
// 10, 90 degrees from the top) only when the division is exact.
constexpr int kSphereRings = 10;

// Appends four vertices of its own for each quad, so neighbouring faces share none and edges keep
// their hard normals. Indices are offset by the vertices already present, so quads can be added to
// a mesh in progress.
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // a b c d counter-clockwise seen from the side the normal points to.
    auto base = static_cast<uint32_t>(m.Vertices.size());
    m.Vertices.push_back({a, n, {0, 0}});
    m.Vertices.push_back({b, n, {1, 0}});
    m.Vertices.push_back({c, n, {1, 1}});
    m.Vertices.push_back({d, n, {0, 1}});
    // Splits along the diagonal a-c. Both triangles keep the order of the corners, so they face
    // the same way.
    m.Indices.insert(m.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});       // +z
    AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});  // -z
    AddQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});       // +x
    AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});  // -x
    AddQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});       // +y
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});  // -y
    return m;
}

// Lies in the xz plane with a single side, facing up; seen from below, its triangles are
// clockwise.
MeshData Plane() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return m;
}

// Point i on a circle, counter-clockwise seen from above because z is negated: i = 0 lies on +x, i
// = 4 on -z. The index is not wrapped here; callers that need the closing column to match the
// first exactly pass i % kRoundSegments.
Vec3 Around(int i, float radius, float y) {
    float a = 2.0f * kPi * static_cast<float>(i) / kRoundSegments;
    return {std::cos(a) * radius, y, -std::sin(a) * radius};
}

// A flat disc facing up (+1) or down (-1).
void AddDisc(MeshData& m, float y, float radius, float facing) {
    auto centre = static_cast<uint32_t>(m.Vertices.size());
    Vec3 n{0, facing, 0};
    m.Vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i < kRoundSegments; ++i) {
        Vec3 p = Around(i, radius, y);
        // The texture is laid flat over the disc from above. With radius 0.5 the coordinates just
        // fill 0..1.
        m.Vertices.push_back({p, n, {0.5f + p.x, 0.5f - p.z}});
    }
    for (int i = 0; i < kRoundSegments; ++i) {
        // The modulo closes the fan: for i = 15, a is the last rim vertex and b the first again.
        uint32_t a = centre + 1 + i, b = centre + 1 + (i + 1) % kRoundSegments;
        if (facing > 0)
            m.Indices.insert(m.Indices.end(), {centre, a, b});
        else
            m.Indices.insert(m.Indices.end(), {centre, b, a});
    }
}

MeshData Cylinder() {
    MeshData m;
    // Sides with their own vertices, so the rim stays sharp.
    for (int i = 0; i <= kRoundSegments; ++i) {
        Vec3 p = Around(i % kRoundSegments, 0.5f, 0);
        Vec3 n = Vec3{p.x, 0, p.z}.Normalized();
        float u = static_cast<float>(i) / kRoundSegments;
        // The loop runs to 16 inclusive, giving 17 columns. The last repeats the first position
        // with u = 1; without it the final segment would run its texture backwards from 15/16 to
        // 0.
        m.Vertices.push_back({{p.x, -0.5f, p.z}, n, {u, 0}});
        m.Vertices.push_back({{p.x, 0.5f, p.z}, n, {u, 1}});
    }
    for (uint32_t i = 0; i < kRoundSegments; ++i) {
        // Column i holds its bottom vertex at 2i and its top at 2i + 1. These indices start from
        // 0, so the sides have to be added before the discs.
        uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        m.Indices.insert(m.Indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    AddDisc(m, 0.5f, 0.5f, 1);
    AddDisc(m, -0.5f, 0.5f, -1);
    return m;
}

MeshData Cone() {
    MeshData m;
    // The side normal tilts up by the slope: radius 0.5 over height 1.
    const float slope = 0.5f;
    for (int i = 0; i < kRoundSegments; ++i) {
        Vec3 p0 = Around(i, 0.5f, -0.5f), p1 = Around(i + 1, 0.5f, -0.5f);
        // The sum of the two rim points, not their average; only its direction matters, since y is
        // scaled by the same length before normalizing.
        Vec3 mid = Around(i, 0.5f, 0) + Around(i + 1, 0.5f, 0);
        Vec3 n = Vec3{mid.x, slope * mid.Length(), mid.z}.Normalized();
        auto base = static_cast<uint32_t>(m.Vertices.size());
        float u = static_cast<float>(i) / kRoundSegments;
        m.Vertices.push_back({p0, (Vec3{p0.x, slope * 0.5f, p0.z}).Normalized(), {u, 0}});
        m.Vertices.push_back(
            {p1, (Vec3{p1.x, slope * 0.5f, p1.z}).Normalized(), {u + 1.0f / kRoundSegments, 0}});
        // Each segment gets its own tip vertex, because one shared tip could not carry a normal
        // for every side. It uses the direction and the u halfway between its two rim points.
        m.Vertices.push_back({{0, 0.5f, 0}, n, {u + 0.5f / kRoundSegments, 1}});
        m.Indices.insert(m.Indices.end(), {base, base + 1, base + 2});
    }
    AddDisc(m, -0.5f, 0.5f, -1);
    return m;
}

// A sphere of radius 0.5 split at its equator, the upper half lifted by `stretch` and the lower
// half lowered by it (a band between them), then scaled in y by `ySquash`. Stretch 0 and squash 1
// give the sphere.
MeshData RoundBody(float stretch, float ySquash) {
    MeshData m;
    const int half = kSphereRings / 2;
    struct Ring {
        float phi, lift;
    };
    std::vector<Ring> rings;
    for (int k = 0; k <= kSphereRings; ++k) {
        float phi = kPi * static_cast<float>(k) / kSphereRings;  // from the top
        if (k < half)
            rings.push_back({phi, stretch});
        else if (k > half)
            rings.push_back({phi, -stretch});
        else {
            rings.push_back({phi, stretch});
            // Doubling the equator ring creates the straight band between the halves. The sphere
            // skips it, which would be a band of no height: it has 11 rings, the capsule 12.
            if (stretch > 0) rings.push_back({phi, -stretch});
        }
    }
    const auto count = static_cast<int>(rings.size());
    for (int r = 0; r < count; ++r) {
        float ny = std::cos(rings[r].phi);
        // For the capsule (stretch 0.5, squash 0.5) the top is (0.5 + 0.5) * 0.5 = 0.5 and the
        // upper equator ring (0 + 0.5) * 0.5 = 0.25.
        float y = (0.5f * ny + rings[r].lift) * ySquash;
        for (int i = 0; i <= kRoundSegments; ++i) {
            Vec3 dir = Around(i % kRoundSegments, std::sin(rings[r].phi), 0);
            Vec3 p{dir.x * 0.5f, y, dir.z * 0.5f};
            // A surface scaled by s in y has its normals scaled by 1 / s in y.
            Vec3 n = Vec3{dir.x, ny / ySquash, dir.z}.Normalized();
            m.Vertices.push_back(
                {p, n, {static_cast<float>(i) / kRoundSegments, 1.0f - static_cast<float>(r) / (count - 1)}});
        }
    }
    const uint32_t row = kRoundSegments + 1;
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(count); ++r) {
        for (uint32_t i = 0; i < kRoundSegments; ++i) {
            // Seen from outside, a is top left, b top right, c bottom left and d bottom right. In
            // the first band a and b meet at the pole, in the last c and d do.
            uint32_t a = r * row + i, b = a + 1, c = a + row, d = c + 1;
            // Rows run top to bottom; columns counter-clockwise seen from above. Triangles that
            // collapse at the poles are dropped.
            if (r != 0) m.Indices.insert(m.Indices.end(), {a, c, b});
            if (r + 2 != static_cast<uint32_t>(count)) m.Indices.insert(m.Indices.end(), {b, c, d});
        }
    }
    return m;
}

}  // namespace

MeshData MakePrimitiveMesh(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box:
            return Box();
        case PrimitiveShape::Cylinder:
            return Cylinder();
        case PrimitiveShape::Sphere:
            return RoundBody(0, 1);
        case PrimitiveShape::Capsule:
            // Built as radius 0.5 caps on a band of height 1 (total 2), then halved in y: at a
            // size of 1 x 2 x 1 it is a true capsule.
            return RoundBody(0.5f, 0.5f);
        case PrimitiveShape::Cone:
            return Cone();
        case PrimitiveShape::Plane:
            return Plane();
    }
    // Reached by a value that matches no enumerator, such as one cast from a number; it gets the
    // box.
    return Box();
}

namespace {

// The first line of an OBJ text whose vertex ("v": position, then an optional colour), normal
// ("vn") or texture coordinate ("vt") holds a word that is no finite number within a float, or a
// colour outside 0..1: "line N: ..."; empty when none does.
std::string ObjNumberProblem(std::string_view text) {
    size_t line = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(start, end - start);
        // Steps past the newline. Blank lines are counted too, so the reported number matches what
        // a text editor shows.
        start = end + 1;
        ++line;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        auto words = [&l]() {
            std::vector<std::string_view> out;
            for (size_t i = 0; i < l.size();) {
                while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
                size_t j = i;
                while (j < l.size() && l[j] != ' ' && l[j] != '\t') ++j;
                if (j > i) out.push_back(l.substr(i, j - i));
                i = j;
            }
            return out;
        }();
        if (words.empty()) continue;
        const std::string_view kind = words[0];
        const char* what = kind == "v"    ? "vertex"
                           : kind == "vn" ? "normal"
                           : kind == "vt" ? "texture coordinate"
                                          : nullptr;
        if (!what) continue;
        for (size_t k = 1; k < words.size(); ++k) {
            const std::string_view w = words[k];
            if (w[0] == '#') break;
            double v = 0;
            // from_chars does not accept a leading plus sign, so it is stepped over.
            const char* first = w.data() + (w[0] == '+' ? 1 : 0);
            auto r = std::from_chars(first, w.data() + w.size(), v);
            // The whole word has to be used up: "1.5x" parses as 1.5 but stops before the x, and
            // is refused.
            const bool number = r.ec == std::errc{} && r.ptr == w.data() + w.size();
            const std::string at = "line " + std::to_string(line) + ": ";
            const std::string shown = std::string(w.substr(0, 24)) + (w.size() > 24 ? "..." : "");
            if (!number || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                return at + "the " + what + " holds '" + shown + "', not a finite number";
            // Words 1 to 3 are the position; any word from the fourth on is held to the colour
            // range.
            if (kind == "v" && k >= 4 && !(v >= 0 && v <= 1))
                return at + "has a vertex colour outside 0..1 (" + shown + ")";
        }
    }
    return {};
}

}  // namespace

bool LoadObjMesh(const std::filesystem::path& file, MeshData& out, std::string* error) {
    // Messages have no subject ("cannot be read", "holds no faces"), leaving the caller to put the
    // file's name in front. A null error pointer is allowed.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot be read");
    if (size > kMaxMeshFileBytes)
        return fail("is " + std::to_string(size >> 20) + " MB (at most " +
                    std::to_string(kMaxMeshFileBytes >> 20) + " MB)");
    std::ifstream read(file, std::ios::binary);
    std::stringstream text;
    text << read.rdbuf();
    if (!read && !read.eof()) return fail("cannot be read");
    // The OBJ reader takes a word it cannot read as a number ("nan", "inf", "1e39", "x") for 0, so
    // the numbers of every vertex, normal and texture coordinate line are read here first.
    if (std::string why = ObjNumberProblem(text.str()); !why.empty()) return fail(why);
    std::istringstream in(text.str());
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // No material reader: materials come from the game's own files, never from the mesh's.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, nullptr, true))
        return fail("is not a readable OBJ mesh" +
                    (err.empty() ? std::string() : " (" + err.substr(0, err.find('\n')) + ")"));
    MeshData m;
    // A corner with an unusable index is counted and given the origin, so the loop can finish and
    // the error can state the total.
    auto vertex = [&](const tinyobj::index_t& i, int& bad) -> Vec3 {
        if (i.vertex_index < 0 || static_cast<size_t>(3 * i.vertex_index + 2) >= attrib.vertices.size()) {
            ++bad;
            return {};
        }
        return {attrib.vertices[3 * i.vertex_index], attrib.vertices[3 * i.vertex_index + 1],
                attrib.vertices[3 * i.vertex_index + 2]};
    };
    for (float v : attrib.vertices)
        if (!std::isfinite(v)) return fail("has a vertex position that is not a finite number");
    for (float v : attrib.normals)
        if (!std::isfinite(v)) return fail("has a normal that is not a finite number");
    for (float v : attrib.texcoords)
        if (!std::isfinite(v)) return fail("has a texture coordinate that is not a finite number");
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    for (float v : attrib.colors)
        if (!(v >= 0.0f && v <= 1.0f)) return fail("has a vertex colour outside 0..1");
    // With one colour triple for each position triple, the same offset serves both arrays.
    // Otherwise every corner stays white.
    const bool coloured = attrib.colors.size() == attrib.vertices.size();
    int bad = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        const auto& idx = shape.mesh.indices;
        // LoadObj was asked to triangulate (its last argument), so three indices in a row make one
        // face.
        for (size_t f = 0; f + 2 < idx.size(); f += 3) {
            Vec3 p[3];
            for (int k = 0; k < 3; ++k) p[k] = vertex(idx[f + k], bad);
            // The face's own normal, from the winding of its corners: (0,0,0), (1,0,0), (0,1,0)
            // gives +z. It is used for corners whose normal index is absent or out of range,
            // which, unlike a bad vertex index, does not fail the load.
            Vec3 flat = Cross(p[1] - p[0], p[2] - p[0]).Normalized();
            for (int k = 0; k < 3; ++k) {
                const tinyobj::index_t& i = idx[f + k];
                Vec3 n = flat;
                if (i.normal_index >= 0 &&
                    static_cast<size_t>(3 * i.normal_index + 2) < attrib.normals.size())
                    n = Vec3{attrib.normals[3 * i.normal_index], attrib.normals[3 * i.normal_index + 1],
                             attrib.normals[3 * i.normal_index + 2]}
                            .Normalized();
                Vec2 uv{};
                if (i.texcoord_index >= 0 &&
                    static_cast<size_t>(2 * i.texcoord_index + 1) < attrib.texcoords.size())
                    uv = {attrib.texcoords[2 * i.texcoord_index], attrib.texcoords[2 * i.texcoord_index + 1]};
                bh::Color tint = bh::Color::White();
                if (coloured && i.vertex_index >= 0 &&
                    static_cast<size_t>(3 * i.vertex_index + 2) < attrib.colors.size()) {
                    const auto c = static_cast<size_t>(3 * i.vertex_index);
                    tint = {attrib.colors[c], attrib.colors[c + 1], attrib.colors[c + 2], 1};
                }
                // Taken before the push, so it is the index of the vertex about to be added.
                // Corners are not merged: 100 triangles give 300 vertices, each free to have its
                // own normal and texture coordinate.
                m.Indices.push_back(static_cast<uint32_t>(m.Vertices.size()));
                m.Vertices.push_back({p[k], n, uv, tint});
            }
        }
    }
    if (bad) return fail("has " + std::to_string(bad) + " face corners that name no vertex");
    if (m.Indices.empty()) return fail("holds no faces");
    out = std::move(m);
    return true;
}

// Measured from the mesh's origin, not from its middle, so a mesh modelled off-centre gets a
// larger radius. The unit box gives about 0.87, an empty mesh 0.
float MeshRadius(const MeshData& mesh) {
    float r = 0;
    for (const MeshVertex& v : mesh.Vertices) r = std::max(r, v.Position.Length());
    return r;
}

// Upright in the xy plane and facing +z, unlike Plane, which lies flat.
MeshData MakeQuadMesh() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, 1});
    return m;
}

}  // namespace bh
