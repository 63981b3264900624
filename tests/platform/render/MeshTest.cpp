/*
 * Checks the triangle meshes the renderer is fed, both the shapes built in code and the OBJ files
 * read by LoadObjMesh. Winding is judged by one rule throughout: the cross product of two edges
 * must point the same way as the sum of the three vertex normals. InwardFaces holds that rule for
 * loaded files and trusts their indices, while the primitive and damage tests check indices
 * themselves. The later tests run over the real content folder, so they depend on the files found
 * there as well as on the loader.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

#include "support/TempDir.h"

namespace bh {
namespace {

// Every primitive: fits the unit box, valid indices, unit normals, and triangles that wind
// counter-clockwise seen from outside (their face normal agrees with the vertex normals).
TEST(PrimitiveMeshes, FitTheUnitBoxAndFaceOutward) {
    const PrimitiveShape shapes[] = {PrimitiveShape::Box,    PrimitiveShape::Cylinder,
                                     PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                     PrimitiveShape::Cone,   PrimitiveShape::Plane};
    for (PrimitiveShape shape : shapes) {
        SCOPED_TRACE(static_cast<int>(shape));
        MeshData m = MakePrimitiveMesh(shape);
        // An empty mesh would leave lo and hi at their start values and make the bounds checks
        // below meaningless, so the test stops here.
        ASSERT_FALSE(m.Vertices.empty());
        // The triangle loop below reads i + 1 and i + 2 without testing for the end, which is
        // sound only for whole triples.
        ASSERT_EQ(m.Indices.size() % 3, 0u);
        // The start values lie far outside the unit box and the wrong way round, so the first
        // vertex replaces all of them.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const MeshVertex& v : m.Vertices) {
            lo = {std::min(lo.x, v.Position.x), std::min(lo.y, v.Position.y), std::min(lo.z, v.Position.z)};
            hi = {std::max(hi.x, v.Position.x), std::max(hi.y, v.Position.y), std::max(hi.z, v.Position.z)};
            EXPECT_NEAR(v.Normal.Length(), 1.0f, 1e-4f);
            EXPECT_GE(v.Uv.x, -1e-5f);
            EXPECT_LE(v.Uv.x, 1 + 1e-5f);
        }
        // Touches the box's faces: a Size of (2, 3, 4) really is 2 x 3 x 4.
        EXPECT_NEAR(lo.x, -0.5f, 1e-4f);
        EXPECT_NEAR(hi.x, 0.5f, 1e-4f);
        EXPECT_NEAR(lo.z, -0.5f, 1e-4f);
        EXPECT_NEAR(hi.z, 0.5f, 1e-4f);
        // The plane has no thickness: it lies at y = 0, where every other shape reaches half a
        // unit up and down.
        if (shape == PrimitiveShape::Plane) {
            EXPECT_NEAR(lo.y, 0, 1e-6f);
            EXPECT_NEAR(hi.y, 0, 1e-6f);
        } else {
            EXPECT_NEAR(lo.y, -0.5f, 1e-4f);
            EXPECT_NEAR(hi.y, 0.5f, 1e-4f);
        }
        // Wrongly wound triangles are counted and judged once at the end, so a failure tells how
        // many there are instead of stopping at the first.
        int inward = 0;
        for (size_t i = 0; i < m.Indices.size(); i += 3) {
            // The vector's operator[] does no range check, so each index is proved valid before it
            // is used.
            ASSERT_LT(m.Indices[i], m.Vertices.size());
            ASSERT_LT(m.Indices[i + 1], m.Vertices.size());
            ASSERT_LT(m.Indices[i + 2], m.Vertices.size());
            const MeshVertex& a = m.Vertices[m.Indices[i]];
            const MeshVertex& b = m.Vertices[m.Indices[i + 1]];
            const MeshVertex& c = m.Vertices[m.Indices[i + 2]];
            // The length of this cross product is twice the triangle's area, so two edges of
            // length 1 at a right angle give 1. Corners that coincide or lie on one line give
            // about 0, and then there is no direction to compare below.
            Vec3 face = Cross(b.Position - a.Position, c.Position - a.Position);
            ASSERT_GT(face.Length(), 1e-7f) << "a degenerate triangle at " << i / 3;
            // Only the sign matters, so the three normals are added without averaging. A result of
            // exactly 0 counts as inward.
            if (Dot(face, a.Normal + b.Normal + c.Normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

// The mesh is stored squeezed into the unit box, so a cap is round only after the height is
// stretched back. The topmost vertex at y = 0.5 becomes 1.0, and with the cap centre at 0.5 that
// leaves a distance of 0.5.
TEST(PrimitiveMeshes, CapsuleIsRoundAtItsDesignedSize) {
    // At a size of 1 x 2 x 1 the caps are half-spheres of radius 0.5: every cap vertex lies
    // 0.5 from its cap's centre.
    MeshData m = MakePrimitiveMesh(PrimitiveShape::Capsule);
    for (const MeshVertex& v : m.Vertices) {
        Vec3 p{v.Position.x, v.Position.y * 2, v.Position.z};
        // The small margin keeps the rim, where band and cap meet at a height of 0.5, among the
        // checked vertices. There the distance to the centre is simply the horizontal radius.
        if (std::fabs(p.y) < 0.5f - 1e-4f) continue;  // the straight band
        Vec3 centre{0, p.y > 0 ? 0.5f : -0.5f, 0};
        EXPECT_NEAR(Distance(p, centre), 0.5f, 1e-4f);
    }
}

// Outward faces: each triangle's winding agrees with its vertex normals.
int InwardFaces(const MeshData& m) {
    // Returns 0 for a mesh that faces outward everywhere. Indices are not compared with the vertex
    // count, so call this only on a mesh that loaded successfully.
    int inward = 0;
    // The sum on the left keeps an empty index list from wrapping below zero, and one or two
    // leftover indices are skipped.
    for (size_t i = 0; i + 2 < m.Indices.size(); i += 3) {
        const MeshVertex& a = m.Vertices[m.Indices[i]];
        const MeshVertex& b = m.Vertices[m.Indices[i + 1]];
        const MeshVertex& c = m.Vertices[m.Indices[i + 2]];
        // A triangle without area has a zero cross product and therefore counts as inward too.
        if (Dot(Cross(b.Position - a.Position, c.Position - a.Position), a.Normal + b.Normal + c.Normal) <= 0)
            ++inward;
    }
    return inward;
}

TEST(MeshFiles, ObjFacesAreTriangulatedWithTheirNormalsAndCoordinates) {
    testing::TempDir dir;
    // A square facing up (one four-cornered face) with texture coordinates, and a triangle
    // without normals, which gets a flat one.
    auto file = dir.Write("tile.obj",
                          "mtllib ignored.mtl\n"
                          "v -0.5 0 0.5\nv 0.5 0 0.5\nv 0.5 0 -0.5\nv -0.5 0 -0.5\n"
                          "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 1 0\n"
                          "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                          "v 0 1 0\nv 1 1 0\nv 0 2 0\n"
                          "f 5 6 7\n");
    MeshData m;
    std::string why;
    ASSERT_TRUE(LoadObjMesh(file, m, &why)) << why;
    // The square splits into two triangles with 6 indices, and the separate triangle adds 3.
    EXPECT_EQ(m.Indices.size(), 9u);
    // The checks by position rely on the square's corners filling entries 0 to 5 and the
    // triangle's starting at 6, so a loader that shared corners between triangles would need other
    // checks here.
    EXPECT_EQ(m.Vertices[0].Normal, (Vec3{0, 1, 0}));
    for (int i = 0; i < 6; ++i) {
        // Each corner keeps its own texture coordinate, however the square is split.
        const MeshVertex& v = m.Vertices[i];
        // The formula restates the file's pairing: the corner at x = -0.5, z = 0.5 gives (0, 0),
        // and the one at x = 0.5, z = -0.5 gives (1, 1).
        EXPECT_EQ(v.Uv, (Vec2{v.Position.x + 0.5f, 0.5f - v.Position.z}));
    }
    // The edges run along +x and +y from the first corner, and their cross product is +z.
    EXPECT_NEAR(m.Vertices[6].Normal.z, 1.0f, 1e-6f) << "flat normal of the triangle";
    EXPECT_EQ(InwardFaces(m), 0);
    // The vertex (0, 2, 0) is the farthest from the origin. The square's corners are only about
    // 0.71 away.
    EXPECT_NEAR(MeshRadius(m), 2.0f, 1e-6f);

    // The text is a std::string because one case holds zero bytes, which would end a plain C
    // string early. The last field is a part of the reason that must appear.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // 1e999 overflows even a double, while 1e39 fits a double but exceeds the largest float, about
    // 3.4e38. Both must be refused, as must the spelled-out forms of infinity and NaN in either
    // letter case.
    const Case cases[] = {
        {"empty.obj", "# nothing here\n", "no faces"},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", "no faces"},
        {"dangling.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "name no vertex"},
        {"huge.obj", "v 1e999 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not a finite number"},
        {"bad normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1e999\nf 1//1 2//1 3//1\n",
         "not a finite number"},
        {"colour.obj", "v 0 0 0 1 0.5 3\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "colour outside 0..1"},
        {"garbage.obj", std::string("\x7f\x45\x4c\x46\x02\x01\x00\x00\xff\xfe", 10), "no faces"},
        {"cut short.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2", "no faces"},
        // Words the OBJ reader would take for 0: refused with their line.
        {"nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n",
         "line 2: the vertex holds 'nan', not a finite number"},
        {"inf.obj", "v 0 0 0\nv 1 0 0\nv 0 -inf 0\nf 1 2 3\n", "line 3: the vertex holds '-inf'"},
        {"beyond a float.obj", "v 0 0 1e39\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "line 1: the vertex holds '1e39'"},
        {"nan normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 NaN 1\nf 1//1 2//1 3//1\n",
         "line 4: the normal holds 'NaN'"},
        {"inf texture coordinate.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt infinity 0\nf 1/1 2/1 3/1\n",
         "line 4: the texture coordinate holds 'infinity'"},
        {"nan colour.obj", "v 0 0 0 nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "line 1: the vertex holds 'nan'"},
        {"colour over 1.obj", "v 0 0 0\r\nv 1 0 0 0 2 0\r\nv 0 1 0\r\nf 1 2 3\r\n",
         "line 2: has a vertex colour outside 0..1 (2)"},
        {"a word.obj", "v 0 0 0\nv 1 zero 0\nv 0 1 0\nf 1 2 3\n", "line 2: the vertex holds 'zero'"},
    };
    for (const Case& c : cases) {
        // A fresh mesh and reason for each case keep the words of an earlier refusal from
        // satisfying the search below.
        MeshData bad;
        std::string reason;
        EXPECT_FALSE(LoadObjMesh(dir.Write(c.name, c.text), bad, &reason)) << c.name;
        EXPECT_NE(reason.find(c.says), std::string::npos) << c.name << ": " << reason;
    }
    MeshData none;
    EXPECT_FALSE(LoadObjMesh(dir / "missing.obj", none, &why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
}

TEST(MeshFiles, VertexColoursPaintTheCorners) {
    testing::TempDir dir;
    // Colours after the position (the common OBJ extension); a file without them is white.
    auto file = dir.Write("two.obj", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
    MeshData m;
    std::string why;
    ASSERT_TRUE(LoadObjMesh(file, m, &why)) << why;
    ASSERT_EQ(m.Vertices.size(), 3u);
    // The file gives three colour numbers, so the alpha of 1 comes from the loader.
    EXPECT_EQ(m.Vertices[0].Tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(m.Vertices[1].Tint, (Color{0, 1, 0, 1}));
    EXPECT_EQ(m.Vertices[2].Tint, (Color{0, 0, 1, 1}));
    MeshData plain;
    ASSERT_TRUE(LoadObjMesh(dir.Write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), plain, &why))
        << why;
    for (const MeshVertex& v : plain.Vertices) EXPECT_EQ(v.Tint, Color::White());
}

// Every mesh file a content file names (the models tools/models/make_models.py writes, and the
// older meshes): it exists below the content folder, loads, faces the way its normals say, and
// has smooth normals of unit length.
TEST(MeshFiles, EveryMeshTheContentNamesLoads) {
    namespace fs = std::filesystem;
    const fs::path content = BRIDGEHEAD_CONTENT_DIR;
    // The raw string needs its own delimiter because the pattern itself contains a closing bracket
    // followed by a quote. Group 1 is the path between the quotes, and an empty path does not
    // match.
    const std::regex field(R"re("Mesh":\s*"([^"]+)")re");
    // A set loads each mesh once, however many content files name it.
    std::set<std::string> named;
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The extra brackets around the first argument keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The matches point into text, so each name is copied out before text goes away at the end
        // of the round.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator();
             ++it)
            named.insert((*it)[1].str());
    }
    // Without this a wrong folder or a renamed field would let the test pass having loaded
    // nothing.
    ASSERT_FALSE(named.empty()) << "the default level draws models";
    for (const std::string& name : named) {
        SCOPED_TRACE(name);
        MeshData m;
        std::string why;
        ASSERT_TRUE(LoadObjMesh(content / name, m, &why)) << why;
        EXPECT_EQ(InwardFaces(m), 0);
        for (const MeshVertex& v : m.Vertices) ASSERT_NEAR(v.Normal.Length(), 1.0f, 1e-3f);
    }
}

// Damaged copies of a real model (cut short, bytes overwritten with what OBJ lines are made of,
// lines repeated): each either loads into a mesh whose indices and numbers are sound, or is
// refused with a reason. None crashes.
TEST(MeshFiles, DamagedModelsLoadSoundOrAreRefused) {
    std::ifstream in(std::string(BRIDGEHEAD_CONTENT_DIR) + "/models/Commander_Head.obj", std::ios::binary);
    const std::string model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open reads as empty, and the remainders by text.size() below would
    // then divide by zero.
    ASSERT_GT(model.size(), 1000u);
    testing::TempDir dir;
    // The fixed seed repeats the same damage on every run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 random(18);
    const std::string alphabet = " fvnt/0123456789.-e\n#";
    int refused = 0, loaded = 0;
    for (int round = 0; round < 600; ++round) {
        std::string text = model;
        // The 600 rounds split evenly, 200 for each kind of damage.
        switch (round % 3) {
            case 0:
                // The remainder is below the old size, so at least one byte is lost and the text
                // may even end up empty.
                text.resize(random() % text.size());
                break;
            case 1:
                for (int k = 0; k < 20; ++k)
                    text[random() % text.size()] = alphabet[random() % alphabet.size()];
                break;
            default: {
                // The copied piece runs from a random place through its newline, or for at most 40
                // characters when no newline follows. It can start and land in the middle of a
                // line, so lines get spliced as well as repeated.
                const size_t at = random() % text.size(), end = text.find('\n', at);
                text.insert(random() % text.size(),
                            text.substr(at, end == std::string::npos ? 40 : end - at + 1));
            }
        }
        MeshData m;
        std::string why;
        if (!LoadObjMesh(dir.Write("damaged.obj", text), m, &why)) {
            EXPECT_FALSE(why.empty()) << "round " << round;
            ++refused;
            continue;
        }
        ++loaded;
        ASSERT_EQ(m.Indices.size() % 3, 0u) << "round " << round;
        for (uint32_t i : m.Indices) ASSERT_LT(i, m.Vertices.size()) << "round " << round;
        for (const MeshVertex& v : m.Vertices) {
            ASSERT_TRUE(std::isfinite(v.Position.x) && std::isfinite(v.Position.y) &&
                        std::isfinite(v.Position.z))
                << "round " << round;
            // A NaN fails every comparison, so this range test refuses it without a separate
            // isfinite.
            ASSERT_TRUE(v.Tint.r >= 0 && v.Tint.r <= 1 && v.Tint.g >= 0 && v.Tint.g <= 1 && v.Tint.b >= 0 &&
                        v.Tint.b <= 1)
                << "round " << round;
        }
    }
    // Both outcomes must occur, or one half of the checks above would never have run.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

TEST(MeshFiles, TheGamesMeshesLoadAndFaceOutward) {
    for (const char* name : {"meshes/Rock.obj"}) {
        SCOPED_TRACE(name);
        MeshData m;
        std::string why;
        ASSERT_TRUE(LoadObjMesh(std::string(BRIDGEHEAD_CONTENT_DIR) + "/" + name, m, &why)) << why;
        EXPECT_EQ(InwardFaces(m), 0);
        // A corner of the unit box lies at the square root of 0.75 from its centre, about 0.866,
        // which the limit rounds up.
        EXPECT_LE(MeshRadius(m), 0.87f) << "within the unit box's corners, so Size means what it says";
    }
}

}  // namespace
}  // namespace bh
