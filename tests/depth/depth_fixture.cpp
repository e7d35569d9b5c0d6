/*
 * Turns small in-memory meshes into the bytes of several 3D file formats, and turns meshes into
 * full depth maps for tests to compare. The STL and OBJ writers walk the mesh directly, while both
 * glTF forms share one binary buffer and one JSON builder and differ only in where that buffer is
 * stored. Nothing is kept between calls, so the same mesh gives the same bytes each time.
 */
#include "depth_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace depthtest {

namespace {

// Appends the low byte first whatever the host's byte order, so 0x4E4F534A comes out as 4A 53 4F
// 4E, the letters JSON.
void putWord(std::string& out, uint32_t word) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(word >> (8 * k) & 0xFF));
}
void putFloat(std::string& out, float value) {
    uint32_t word;
    // Copies the bit pattern; a cast would convert the value to an integer instead.
    std::memcpy(&word, &value, sizeof word);
    putWord(out, word);
}

// Nine significant digits are enough for a 32-bit float to survive the trip through text
// unchanged.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The points as floats, then the indices as 32-bit words.
std::string bufferOf(const Mesh& mesh) {
    std::string bytes;
    for (const Point3& p : mesh.points)
        putFloat(bytes, p.x), putFloat(bytes, p.y), putFloat(bytes, p.z);
    for (const auto& t : mesh.triangles)
        for (const uint32_t corner : t) putWord(bytes, corner);
    return bytes;
}

// The uri text is pasted straight after the byteLength number, so it must be empty or start with a
// comma. Both views use 12 bytes per element: three 4-byte floats per point, three 4-byte indices
// per triangle. The index view therefore starts where the points end, matching the layout of
// bufferOf.
std::string gltfJson(const Mesh& mesh, const std::string& uri, std::size_t bufferBytes) {
    const Box3 box = boundingBox(mesh.points);
    const std::size_t pointBytes = mesh.points.size() * 12;
    return std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)") +
           R"("nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)" +
           R"("buffers":[{"byteLength":)" + std::to_string(bufferBytes) + uri + "}]," +
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" +
           std::to_string(pointBytes) + R"(},{"buffer":0,"byteOffset":)" +
           std::to_string(pointBytes) + R"(,"byteLength":)" +
           std::to_string(mesh.triangles.size() * 12) + "}]," +
           R"("accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":)" +
           std::to_string(mesh.points.size()) + R"(,"min":[)" + number(box.low.x) + "," +
           number(box.low.y) + "," + number(box.low.z) + R"(],"max":[)" + number(box.high.x) + "," +
           number(box.high.y) + "," + number(box.high.z) + "]}," +
           R"({"bufferView":1,"componentType":5125,"type":"SCALAR","count":)" +
           std::to_string(mesh.triangles.size() * 3) + "}]}";
}

// Packs three bytes into 24 bits and emits four 6-bit digits, with = for absent bytes. The single
// byte 0x4D gives group 0x4D0000, digits 19 and 16, hence TQ==.
std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        // Going through uint8_t keeps bytes above 0x7F from sign-extending into the other bits.
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])) << 16;
        if (k + 1 < bytes.size())
            group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[k + 1])) << 8;
        if (k + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[k + 2]);
        const std::size_t present = std::min<std::size_t>(3, bytes.size() - k);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += present > 1 ? digits[group >> 6 & 63] : '=';
        out += present > 2 ? digits[group & 63] : '=';
    }
    return out;
}

} // namespace

// Reads one row per call, top index first, into consecutive slices of width floats; the header's
// length becomes the map's height.
DepthMap readAll(DepthRows& rows) {
    DepthMap map{rows.header.width, rows.header.length, {}};
    map.depths.resize(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height));
    for (int y = 0; y < map.height; ++y)
        rows.readDepths(map.depths.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width));
    return map;
}

DepthMap render(const Mesh& mesh, const DepthView& view) {
    Projection projection;
    std::string why;
    // A failed projection is recorded with its reason, but EXPECT does not stop the function.
    EXPECT_TRUE(projectMesh(mesh, view, projection, why)) << why;
    DepthRows rows(mesh, std::move(projection));
    return readAll(rows);
}

// An 80-byte header, a count, then 50 bytes per triangle: normal 12, corners 36, attribute 2. Two
// triangles make 184 bytes.
std::string binaryStl(const Mesh& mesh) {
    std::string bytes(80, '\0');
    putWord(bytes, static_cast<uint32_t>(mesh.triangles.size()));
    for (const auto& t : mesh.triangles) {
        for (int k = 0; k < 3; ++k) putFloat(bytes, 0);
        for (const uint32_t c : t)
            putFloat(bytes, mesh.points[c].x), putFloat(bytes, mesh.points[c].y),
                putFloat(bytes, mesh.points[c].z);
        bytes += std::string(2, '\0');
    }
    return bytes;
}

std::string asciiStl(const Mesh& mesh) {
    std::string text = "solid test\n";
    for (const auto& t : mesh.triangles) {
        text += "facet normal 0 0 0\n outer loop\n";
        for (const uint32_t c : t) {
            const Point3& p = mesh.points[c];
            text += "  vertex " + number(p.x) + " " + number(p.y) + " " + number(p.z) + "\n";
        }
        text += " endloop\nendfacet\n";
    }
    return text + "endsolid test\n";
}

std::string objText(const Mesh& mesh) {
    std::string text = "# test\no shape\n";
    for (const Point3& p : mesh.points)
        text += "v " + number(p.x) + " " + number(p.y) + " " + number(p.z) + "\n";
    // OBJ counts vertices from 1, hence the added one.
    for (const auto& t : mesh.triangles)
        text += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " +
                std::to_string(t[2] + 1) + "\n";
    return text;
}

std::string gltfText(const Mesh& mesh) {
    const std::string buffer = bufferOf(mesh);
    return gltfJson(mesh,
                    R"(,"uri":"data:application/octet-stream;base64,)" + base64(buffer) + "\"",
                    buffer.size());
}

// Chunk lengths include the padding to 4 bytes, and an empty binary omits its chunk entirely. JSON
// of 5 bytes and binary of 6 both pad to 8, giving a total of 12 + 8 + 8 + 8 + 8 = 44.
std::string glbOf(const std::string& jsonText, const std::string& binaryChunk) {
    std::string json = jsonText, binary = binaryChunk;
    while (json.size() % 4) json += ' ';
    while (binary.size() % 4) binary += '\0';
    std::string bytes = "glTF";
    putWord(bytes, 2);
    putWord(bytes,
            static_cast<uint32_t>(12 + 8 + json.size() + (binary.empty() ? 0 : 8 + binary.size())));
    putWord(bytes, static_cast<uint32_t>(json.size()));
    putWord(bytes, 0x4E4F534A); // JSON
    bytes += json;
    if (!binary.empty()) {
        putWord(bytes, static_cast<uint32_t>(binary.size()));
        putWord(bytes, 0x004E4942); // BIN
        bytes += binary;
    }
    return bytes;
}

std::string glbBytes(const Mesh& mesh) {
    const std::string buffer = bufferOf(mesh);
    // With no uri, the buffer refers to the BIN chunk.
    return glbOf(gltfJson(mesh, "", buffer.size()), buffer);
}

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode prevents newline translation, and the temporary stream flushes and closes at the
    // end of the statement, so the file can be read on return.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace depthtest
