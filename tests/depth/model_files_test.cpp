// The model files: one pot written in every format (binary and ASCII STL,
// OBJ, glTF, GLB) gives the very same map; what a hostile or damaged file
// declares is refused with its reason before it costs memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "depth/model_file.h"
#include "depth/sample_shapes.h"
#include "depth_fixture.h"
#include "support/scratch_directory.h"

namespace {

using namespace depthtest;

// The span borrows the string's bytes without copying them, so the string must outlive it; in
// faultOf the parameter lives through the whole load.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The bytes as a model of the format; the fault ("" when loaded).
std::string faultOf(ModelFormat format, const std::string& bytes, Mesh* loaded = nullptr,
                    const std::string& folder = "") {
    Mesh mesh;
    // The builder fills `mesh` in place and gathers the reason of a refusal, so the mesh must
    // outlive it.
    MeshBuilder builder{mesh, {}};
    const bool ok = loadModelBytes(format, bytesOf(bytes), folder, builder);
    // Every load made here also checks that the two answers agree: true with an empty fault, or
    // false with a reason. A refusal without a reason would otherwise pass for a load, as callers
    // compare the fault with "".
    EXPECT_EQ(ok, builder.fault.empty()) << builder.fault;
    // Copied whether or not the load succeeded, so a caller checks the fault before trusting the
    // mesh.
    if (loaded) *loaded = mesh;
    return builder.fault;
}

TEST(DepthModelFiles, EveryFormatGivesTheSameMap) {
    const Mesh pot = teapotMesh();
    DepthView view;
    view.width = 240;
    view.rotateDegrees = {-70, 0, 25};
    // The reference comes from the mesh itself, never written to a format, so a mistake shared by
    // all the formats would still show.
    const DepthMap expected = render(pot, view);
    const struct {
        const char* name;
        ModelFormat format;
        std::string bytes;
    } files[] = {
        {"binary STL", ModelFormat::stl, binaryStl(pot)},
        {"ASCII STL", ModelFormat::stl, asciiStl(pot)},
        {"OBJ", ModelFormat::obj, objText(pot)},
        {"glTF", ModelFormat::gltf, gltfText(pot)},
        {"GLB", ModelFormat::glb, glbBytes(pot)},
    };
    for (const auto& file : files) {
        Mesh mesh;
        ASSERT_EQ(faultOf(file.format, file.bytes, &mesh), "") << file.name;
        // Triangles are compared and not points: an STL has no shared points, each triangle
        // carries its own three corners.
        EXPECT_EQ(mesh.triangles.size(), pot.triangles.size()) << file.name;
        // No tolerance: the text formats must carry coordinates closely enough that not one 16-bit
        // depth changes.
        EXPECT_EQ(render(mesh, view).depths, expected.depths) << file.name;
    }
}

// The ending decides, in either case of letters and with any folder before it; an ending that is
// no model's gives none.
TEST(DepthModelFiles, FormatByNameAndGlbByItsMagic) {
    EXPECT_EQ(modelFormatOf("a/Shark.STL"), ModelFormat::stl);
    EXPECT_EQ(modelFormatOf("x.obj"), ModelFormat::obj);
    EXPECT_EQ(modelFormatOf("x.gltf"), ModelFormat::gltf);
    EXPECT_EQ(modelFormatOf("x.GLB"), ModelFormat::glb);
    EXPECT_EQ(modelFormatOf("x.png"), ModelFormat::none);
    // A GLB named .gltf is still read as one.
    EXPECT_EQ(faultOf(ModelFormat::gltf, glbBytes(boxMesh({0, 0, 0}, {1, 1, 1}))), "");
}

// Nodes place their meshes with their transforms, each place its own copy.
TEST(DepthModelFiles, GltfNodesPlaceTheirMeshes) {
    const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
    std::string json = gltfText(box);
    // This must match what gltfText writes to the letter. If it does not, find gives npos and
    // replace throws std::out_of_range.
    const std::string nodes = R"("scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}])";
    // Node 0 moves the box by 5, to x 5..6. Node 1 has no mesh but doubles its child, node 2, to
    // 0..2 on each axis. Together they span x 0..6 and y 0..2, with 2 x 12 = 24 triangles; a high
    // y of 1 would mean the parent's scale never reached the child.
    json.replace(json.find(nodes), nodes.size(),
                 R"("scenes":[{"nodes":[0,1]}],"nodes":[{"mesh":0,"translation":[5,0,0]},)"
                 R"({"children":[2],"scale":[2,2,2]},{"mesh":0}])");
    Mesh mesh;
    ASSERT_EQ(faultOf(ModelFormat::gltf, json, &mesh), "");
    ASSERT_EQ(mesh.triangles.size(), 24u);
    const Box3 placed = boundingBox(mesh.points);
    EXPECT_EQ(placed.low.x, 0);
    EXPECT_EQ(placed.high.x, 6);
    EXPECT_EQ(placed.high.y, 2);
}

// Changes the first occurrence only, in its own copy of the text. When `from` is missing the test
// fails, but the text comes back unchanged so the table of cases can still be built.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// An 80-byte header, the count with its low byte first (4000000000 is 00 28 6B EE), then 50 bytes
// for each triangle really there. A count of 3 over 2 triangles makes 184 bytes where 234 are
// declared.
std::string stlDeclaring(uint32_t count, std::size_t triangles) {
    std::string bytes = binaryStl(boxMesh({0, 0, 0}, {1, 1, 1})).substr(0, 80);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(count >> (8 * k) & 0xFF));
    return bytes + std::string(triangles * 50, '\1');
}

// The GLB of a box with its first point's x (the binary chunk's first
// float) made `value`.
std::string glbWithCoordinate(float value) {
    std::string glb = glbBytes(boxMesh({0, 0, 0}, {1, 1, 1}));
    // The JSON chunk's length stands after the 12-byte file header, low byte first. The casts to
    // uint8_t keep a byte above 127 from turning negative; three bytes suffice for JSON under 16
    // MiB.
    const std::size_t json = static_cast<uint8_t>(glb[12]) | static_cast<uint8_t>(glb[13]) << 8 |
                             static_cast<std::size_t>(static_cast<uint8_t>(glb[14])) << 16;
    // Past the 20 bytes of file and chunk header, the JSON, and the binary chunk's own 8-byte
    // header.
    std::memcpy(&glb[20 + json + 8], &value, sizeof value);
    return glb;
}

std::string stlWithCoordinate(float value) {
    Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
    // Set in the mesh before writing, so every triangle using this point carries the value.
    box.points[3].y = value;
    return binaryStl(box);
}

TEST(DepthModelFiles, HostileFilesAreRefusedWithTheirReason) {
    const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
    // The box has 8 points and 36 indices, so its buffer is 8 x 12 + 36 x 4 = 240 bytes. The glTF
    // cases below look for these numbers in the text.
    const std::string gltf = gltfText(box), glb = glbBytes(box);
    std::string manyValues;
    // With the closing 0 added in the table this is 2000001 numbers, over the limit by themselves
    // however the containers are counted.
    for (int k = 0; k < 2'000'000; ++k) manyValues += "0,";
    std::string hugeFace = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
    // Every corner is the valid index 1, so only their number can be the reason for refusal.
    for (int k = 0; k < 10'000'000; ++k) hugeFace += " 1";
    // Most cases spoil one thing in a file otherwise sound. The "solid" header text is 22
    // characters, hence substr(22), which keeps the count at byte 80. In OBJ, -1 is the latest
    // point, so with three points -3 is the first and -4 lies before it. A glTF count of 7 leaves
    // index 7 without a point.
    const struct {
        const char* name;
        ModelFormat format;
        std::string bytes;
        const char* reason; // a part of the one line
    } cases[] = {
        {"empty STL", ModelFormat::stl, "", "too short"},
        {"count beyond the bytes", ModelFormat::stl, stlDeclaring(4'000'000'000u, 3),
         "declares 4000000000 triangles"},
        {"count of one too many", ModelFormat::stl, stlDeclaring(3, 2), "declares 3 triangles"},
        {"NaN", ModelFormat::stl, stlWithCoordinate(NAN), "not a finite number"},
        {"infinity", ModelFormat::stl, stlWithCoordinate(-INFINITY), "not a finite number"},
        {"ASCII cut short", ModelFormat::stl, "solid x\nfacet normal 0 0 0\nouter loop\nvertex 1 2",
         "not a number"},
        {"binary saying solid, its count wrong", ModelFormat::stl,
         "solid, says the header" + stlDeclaring(16, 2).substr(22), "declares 16 triangles"},
        {"ASCII without facets", ModelFormat::stl, "solid x\nendsolid x\n", "no triangles"},
        {"OBJ index beyond", ModelFormat::obj, "v 0 0 0\nv 1 0 0\nf 1 2 3\n",
         "corner 3 is not one of the 2 points"},
        {"OBJ index before the first", ModelFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n",
         "corner -4"},
        {"OBJ index zero", ModelFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "corner 0"},
        {"OBJ face of ten million corners", ModelFormat::obj, hugeFace, "more than 255 corners"},
        {"OBJ coordinate beyond a float", ModelFormat::obj,
         "v 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not a finite number"},
        {"OBJ NaN", ModelFormat::obj, "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "not a finite number"},
        {"OBJ infinity", ModelFormat::obj, "v 0 -inf 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "not a finite number at line 1"},
        {"OBJ a word for a coordinate", ModelFormat::obj, "v 0 0 zero\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "coordinate is not a number"},
        {"OBJ a point short of a coordinate", ModelFormat::obj,
         "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "coordinate is not a number"},
        {"OBJ not a number", ModelFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 two 3\n",
         "is not an index"},
        {"glTF 2 GB buffer", ModelFormat::gltf,
         replaced(gltf, R"("byteLength":)" + std::to_string(box.points.size() * 12 + 36 * 4),
                  R"("byteLength":2147483648)"),
         "uri"},
        {"glTF accessor beyond its view", ModelFormat::gltf,
         replaced(gltf, R"("count":8)", R"("count":800000000)"), "declares 800000000 elements"},
        {"glTF index beyond the points", ModelFormat::gltf,
         replaced(gltf, R"("count":8)", R"("count":7)"), "is not one of the"},
        {"glTF buffer outside the folder", ModelFormat::gltf,
         replaced(gltf,
                  gltf.substr(gltf.find(R"("uri":")"), gltf.find("\"}]", gltf.find(R"("uri":")")) +
                                                           1 - gltf.find(R"("uri":")")),
                  R"("uri":"../../../etc/passwd")"),
         "outside the model's folder"},
        {"glTF node cycle", ModelFormat::gltf,
         replaced(gltf, R"("nodes":[{"mesh":0}])", R"("nodes":[{"mesh":0,"children":[0]}])"),
         "cycle"},
        {"glTF node not there", ModelFormat::gltf,
         replaced(gltf, R"("scenes":[{"nodes":[0]}])", R"("scenes":[{"nodes":[7]}])"),
         "not in the file"},
        {"GLB NaN", ModelFormat::glb, glbWithCoordinate(NAN), "not a finite number"},
        {"GLB infinity", ModelFormat::glb, glbWithCoordinate(INFINITY), "not a finite number"},
        {"GLB chunk beyond the file", ModelFormat::glb,
         glb.substr(0, 12) + std::string("\xFF\xFF\x00\x00", 4) + glb.substr(16),
         "Invalid glTF binary"},
        {"GLB length beyond the file", ModelFormat::glb, glb.substr(0, glb.size() - 8),
         "Invalid glTF binary"},
        {"GLB buffer beyond its chunk", ModelFormat::glb,
         glbOf(
             replaced(gltf.substr(0, gltf.find(R"(,"uri")")) + gltf.substr(gltf.find("\"}],") + 1),
                      R"("byteLength":)", R"("byteLength":9)"),
             std::string(8, '\0')),
         "byteLength"},
        {"glTF of millions of JSON values", ModelFormat::gltf,
         replaced(gltf, R"("asset":)", R"("extras":[)" + manyValues + R"(0],"asset":)"),
         "more than 2000000 values"},
        {"not JSON", ModelFormat::gltf, "{\"asset\":", "parse error"},
        {"no format", ModelFormat::none, "anything", "not a model file"},
    };
    for (const auto& c : cases) {
        // The folder gives the "../../../etc/passwd" uri something to climb out of.
        const std::string fault = faultOf(c.format, c.bytes, nullptr, "/tmp/models");
        // A file wrongly accepted fails here too: its fault is "", which contains none of the
        // reasons.
        EXPECT_NE(fault.find(c.reason), std::string::npos) << c.name << ": " << fault;
        EXPECT_EQ(fault.find('\n'), std::string::npos) << c.name << ": " << fault;
        // Holds for the inputs of many megabytes as well, so a message must not quote the file at
        // length.
        EXPECT_LT(fault.size(), 200u) << c.name << ": " << fault;
    }
}

// A .gltf's buffer in a file beside it is read; the file must be there.
TEST(DepthModelFiles, GltfBufferBesideTheModel) {
    ScratchDirectory scratch("mirl-depth");
    const auto in = [&](const char* name) { return (scratch.path() / name).string(); };
    const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
    std::string gltf = gltfText(box);
    const std::size_t uri = gltf.find(R"("uri":")");
    // From the key through the closing quote: the search stops on that quote, + 1 takes it in, and
    // - uri turns the position into a length.
    const std::string dataUri = gltf.substr(uri, gltf.find("\"}]", uri) + 1 - uri);
    const std::string glb = glbBytes(box);
    // The GLB's binary chunk is the buffer's bytes.
    const std::size_t jsonBytes = static_cast<uint8_t>(glb[12]) | static_cast<uint8_t>(glb[13])
                                                                      << 8;
    writeFile(in("box.bin"), glb.substr(20 + jsonBytes + 8));
    // The uri is relative, which glTF resolves against the model's own folder.
    writeFile(in("box.gltf"), replaced(gltf, dataUri, R"("uri":"box.bin")"));
    Mesh mesh;
    std::string why;
    ASSERT_TRUE(loadModelFile(in("box.gltf"), mesh, why)) << why;
    EXPECT_EQ(mesh.triangles.size(), 12u);
    std::filesystem::remove(in("box.bin"));
    EXPECT_FALSE(loadModelFile(in("box.gltf"), mesh, why));
    // Searching backwards from position 0 can match only at the start: the reason must open with
    // the model's path, even though the file that is gone is its buffer.
    EXPECT_EQ(why.rfind(in("box.gltf") + ": ", 0), 0u) << why;
}

} // namespace
