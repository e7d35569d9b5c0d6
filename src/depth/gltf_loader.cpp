/*
 * Reads a glTF model from memory and merges its triangles into the builder's mesh. loadGltf first
 * bounds the size of the JSON, then lets the library parse it with file access confined by the
 * callbacks, and last walks the scene. addNode carries the accumulated transform down the tree and
 * hands each primitive to addPrimitive, which checks its accessors through elementsOf before
 * reading a byte of them. A fault is recorded in the builder and passed up as false, which ends
 * the load; points and triangles added before it stay in the mesh.
 */
#include "depth/gltf_loader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "depth/model_file.h"

namespace {

// The most nodes placed while walking a scene: far more than any real
// scene, few enough that a hostile graph costs nothing.
constexpr std::size_t nodeVisitLimit = 1'000'000;

using Matrix = std::array<double, 16>; // column-major, as glTF writes it
// Column-major, so the element at (row, column) is m[column * 4 + row] and a translation sits in
// 12, 13 and 14.
constexpr Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The product a * b, which applies b to a point first and a second; swapping the arguments changes
// the placement.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

// The node's own transform: its matrix, or translation * rotation * scale.
Matrix localTransform(const tinygltf::Node& node) {
    // A node with a full matrix uses it alone; its scale, rotation and translation are then not
    // looked at.
    if (node.matrix.size() == 16) {
        Matrix m;
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    Matrix m = identity;
    // Steps of 5 run down the diagonal: elements 0, 5 and 10.
    if (node.scale.size() == 3)
        for (int k = 0; k < 3; ++k) m[k * 5] = node.scale[k];
    if (node.rotation.size() == 4) {
        // The quaternion is stored x, y, z, w and taken to be of unit length, as it is not
        // normalised here. For a quarter turn about z, z = w = 0.7071, the first column becomes 0,
        // 1, 0: the x axis turns onto y.
        const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2],
                     w = node.rotation[3];
        const Matrix r{1 - 2 * (y * y + z * z),
                       2 * (x * y + z * w),
                       2 * (x * z - y * w),
                       0,
                       2 * (x * y - z * w),
                       1 - 2 * (x * x + z * z),
                       2 * (y * z + x * w),
                       0,
                       2 * (x * z + y * w),
                       2 * (y * z - x * w),
                       1 - 2 * (x * x + y * y),
                       0,
                       0,
                       0,
                       0,
                       1};
        // The scale is already in m, so it acts before the rotation.
        m = multiply(r, m);
    }
    // Up to here the last column is still 0, 0, 0, 1, so writing the translation into it equals
    // multiplying by it from the left, and it is neither scaled nor rotated.
    if (node.translation.size() == 3)
        for (int k = 0; k < 3; ++k) m[12 + k] = node.translation[k];
    return m;
}

// An accessor's elements, checked to lie inside its view and buffer.
struct Elements {
    // Points into the model's own buffer, so it is valid only while the model lives and its
    // buffers stay unchanged.
    const uint8_t* first = nullptr;
    std::size_t count = 0;
    // Bytes from the start of one element to the start of the next, which may exceed the element's
    // size when attributes are interleaved.
    std::size_t stride = 0;
    int componentType = 0;
};

// Follows the chain accessor, buffer view, buffer, checking each index before it is used, and
// fills elements only when the whole range lies in the data. The caller names the element type and
// component types it can decode, so that its later raw reads match the layout.
bool elementsOf(const tinygltf::Model& model, int index, int type,
                std::initializer_list<int> componentTypes, const char* what, MeshBuilder& builder,
                Elements& elements) {
    const std::string name = std::string("the ") + what + " accessor";
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
        return builder.fail(name + " " + std::to_string(index) + " is not in the file");
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
    // Sparse elements are kept apart as replacements, which a plain walk by stride would miss.
    if (accessor.sparse.isSparse) return builder.fail(name + " is sparse (not read here)");
    if (accessor.type != type || std::find(componentTypes.begin(), componentTypes.end(),
                                           accessor.componentType) == componentTypes.end())
        return builder.fail(name + " has elements of a kind not read here");
    // A negative index means that no view was given, and is refused like one out of range.
    if (accessor.bufferView < 0 ||
        static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size())
        return builder.fail(name + "'s buffer view is not in the file");
    const tinygltf::BufferView& view =
        model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
        return builder.fail(name + "'s buffer is not in the file");
    const std::vector<unsigned char>& data =
        model.buffers[static_cast<std::size_t>(view.buffer)].data;
    const int componentBytes =
        tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const std::size_t elementBytes = static_cast<std::size_t>(componentBytes * components);
    // A stride of 0 means tightly packed: 12 bytes for a point of three floats.
    const std::size_t stride = view.byteStride != 0 ? view.byteStride : elementBytes;
    // Compared by subtraction, as offset plus length could wrap around and pass.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        return builder.fail(name + "'s view reaches past its buffer");
    if (stride < elementBytes) return builder.fail(name + "'s stride is shorter than its elements");
    if (accessor.count > 0) {
        // How many elements fit, where the last needs only its own bytes and not a full stride. A
        // view of 100 bytes, offset 4, elements of 12 and stride 16 gives 84 / 16 + 1 = 6, the
        // sixth ending at byte 96. The second test catches an offset so large that the sum in the
        // first wraps.
        const std::size_t room =
            view.byteLength < accessor.byteOffset + elementBytes ||
                    accessor.byteOffset > view.byteLength
                ? 0
                : (view.byteLength - accessor.byteOffset - elementBytes) / stride + 1;
        if (accessor.count > room)
            return builder.fail(name + " declares " + std::to_string(accessor.count) +
                                " elements, its view holds " + std::to_string(room));
    }
    elements = {data.data() + view.byteOffset + accessor.byteOffset, accessor.count, stride,
                accessor.componentType};
    return true;
}

// Requires k below indices.count, which is not tested here. The wider types are copied out with
// memcpy because the buffer gives no promise of alignment.
std::size_t indexAt(const Elements& indices, std::size_t k) {
    const uint8_t* at = indices.first + k * indices.stride;
    switch (indices.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return at[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    // Only unsigned int is left here, as addPrimitive lets elementsOf accept just the three
    // unsigned types.
    default: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    }
}

// Appends one primitive, its points moved by m. A mesh placed by two nodes is appended twice, once
// for each transform. True also when there is nothing to draw; false only after a fault.
bool addPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                  const Matrix& m, MeshBuilder& builder) {
    // A negative mode means none was given, for which glTF's default is triangles.
    const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN)
        return true; // points and lines have no surface
    const auto position = primitive.attributes.find("POSITION");
    // Without positions there is nothing to place, which is not counted as a fault.
    if (position == primitive.attributes.end()) return true;
    Elements points, indices;
    if (!elementsOf(model, position->second, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT},
                    "POSITION", builder, points))
        return false;
    const bool indexed = primitive.indices >= 0;
    if (indexed &&
        !elementsOf(model, primitive.indices, TINYGLTF_TYPE_SCALAR,
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                    "indices", builder, indices))
        return false;
    const std::size_t corners = indexed ? indices.count : points.count;
    // Corners left over are dropped: 10 corners make 3 separate triangles, or 8 in a strip or fan.
    // Below 3 corners the subtraction would wrap, so it is guarded.
    const std::size_t triangles = mode == TINYGLTF_MODE_TRIANGLES ? corners / 3
                                  : corners >= 3                  ? corners - 2
                                                                  : 0;
    // Checked before the points are copied, so that a primitive beyond the limits is refused at
    // once.
    if (!builder.reserve(points.count, triangles)) return false;
    // The primitive's indices count from its own first point, so they are shifted by the points
    // already merged: with 100 there, its index 3 becomes 103.
    const std::size_t first = builder.mesh.points.size();
    for (std::size_t k = 0; k < points.count; ++k) {
        float p[3];
        std::memcpy(p, points.first + k * points.stride, sizeof p);
        // Transformed in double, so that the rounding to float happens once, in the builder.
        const double x = p[0], y = p[1], z = p[2];
        if (!builder.addPoint(m[0] * x + m[4] * y + m[8] * z + m[12],
                              m[1] * x + m[5] * y + m[9] * z + m[13],
                              m[2] * x + m[6] * y + m[10] * z + m[14]))
            return false;
    }
    const auto corner = [&](std::size_t k) -> std::size_t {
        const std::size_t index = indexed ? indexAt(indices, k) : k;
        // Out of range stays out of range (the builder refuses it).
        return index < points.count ? first + index : std::numeric_limits<std::size_t>::max();
    };
    // From corners 0 to 4 a fan gives (0,1,2), (0,2,3), (0,3,4) and a strip (0,1,2), (1,2,3),
    // (2,3,4).
    for (std::size_t t = 0; t < triangles; ++t) {
        const bool added =
            mode == TINYGLTF_MODE_TRIANGLES
                ? builder.addTriangle(corner(3 * t), corner(3 * t + 1), corner(3 * t + 2))
            : mode == TINYGLTF_MODE_TRIANGLE_FAN
                ? builder.addTriangle(corner(0), corner(t + 1), corner(t + 2))
                : builder.addTriangle(corner(t), corner(t + 1), corner(t + 2));
        if (!added) return false;
    }
    return true;
}

// Places a node and then its children, depth first. A child shared by several parents is placed
// once for each, and visits is one count for the whole scene, passed by reference.
bool addNode(const tinygltf::Model& model, int index, const Matrix& parent, std::size_t depth,
             std::size_t& visits, MeshBuilder& builder) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size())
        return builder.fail("a node " + std::to_string(index) + " that is not in the file");
    // A path longer than the number of nodes must repeat one, so the depth test finds cycles. The
    // visit count stops graphs that merely multiply: twenty nodes, each naming the next one twice,
    // would come to 1,048,575 visits.
    if (++visits > nodeVisitLimit || depth > model.nodes.size())
        return builder.fail("a node graph with a cycle or too many placements");
    const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
    // The parent goes on the left, so a point passes through the node's own transform first and
    // its ancestors' after.
    const Matrix m = multiply(parent, localTransform(node));
    if (node.mesh >= 0) {
        if (static_cast<std::size_t>(node.mesh) >= model.meshes.size())
            return builder.fail("a node's mesh " + std::to_string(node.mesh) +
                                " is not in the file");
        for (const tinygltf::Primitive& primitive :
             model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            if (!addPrimitive(model, primitive, m, builder)) return false;
    }
    for (const int child : node.children)
        if (!addNode(model, child, m, depth + 1, visits, builder)) return false;
    return true;
}

// The library reads the JSON into a tree of values, each some tens of
// bytes: a JSON part of millions of small numbers would cost gigabytes for
// a file of a few hundred megabytes. Real scenes have some thousands of
// values (the geometry is in the buffers; a data URI is one value).
constexpr std::size_t jsonValueLimit = 2'000'000;

// How many values the JSON text has, at most: its separators and
// brackets outside strings, counted.
std::size_t jsonValues(std::span<const uint8_t> text) {
    // Starts at 1 for the outermost value. The text {"a":[1,2]} counts 5: this one, the brace, the
    // colon, the bracket and the comma.
    std::size_t values = 1;
    bool inString = false, escaped = false;
    for (const uint8_t c : text) {
        if (inString) {
            // An escaped character is skipped whole, so that \" does not end the string and let
            // the commas inside it be counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        values += c == ',' || c == '[' || c == '{' || c == ':';
    }
    return values;
}

// A GLB's JSON chunk, as far as the file holds it (its header is checked
// by the library).
constexpr std::size_t glbHeaderBytes = 12, chunkHeaderBytes = 8;
std::span<const uint8_t> glbJson(std::span<const uint8_t> bytes) {
    // Too short for both headers: the empty span leaves the refusal to the library.
    if (bytes.size() < glbHeaderBytes + chunkHeaderBytes) return {};
    const uint8_t* at = bytes.data() + glbHeaderBytes;
    // The chunk's length is stored lowest byte first; each byte is widened before its shift so
    // that no bits are lost.
    const std::size_t length = std::size_t{at[0]} | std::size_t{at[1]} << 8 |
                               std::size_t{at[2]} << 16 | std::size_t{at[3]} << 24;
    const std::size_t room = bytes.size() - glbHeaderBytes - chunkHeaderBytes;
    // The declared length is cut to the bytes really there, as nothing has checked it yet.
    return bytes.subspan(glbHeaderBytes + chunkHeaderBytes, std::min(length, room));
}

// Files beside the model, and only there.
struct Folder {
    // Without a closing slash, as fileBeside adds one; empty means that no file may be read.
    std::string path;
    // Why a file was turned down, set by the callbacks and read by loadGltf once the library has
    // failed.
    std::string refused;
};

// The slash belongs to the compared prefix, so that folder models does not admit models2/a.bin. A
// step up anywhere in the path is refused, and so is a zero byte, at which a C file call would end
// the name.
bool fileBeside(const std::string& path, const Folder& folder) {
    return !folder.path.empty() &&
           path.compare(0, folder.path.size() + 1, folder.path + "/") == 0 &&
           path.find("/../") == std::string::npos && path.find('\0') == std::string::npos;
}

// The callbacks reach the folder through user_data, so it must outlive the loader's use of them.
tinygltf::FsCallbacks besideTheModel(Folder& folder) {
    tinygltf::FsCallbacks callbacks{};
    callbacks.FileExists = [](const std::string& path, void* data) {
        Folder& beside = *static_cast<Folder*>(data);
        if (fileBeside(path, beside)) return tinygltf::FileExists(path, nullptr);
        beside.refused = beside.path.empty() ? "a buffer in another file (none is read here)"
                                             : "a buffer outside the model's folder";
        return false;
    };
    // The path is left as it stands, so that the name checked is the name opened.
    callbacks.ExpandFilePath = [](const std::string& path, void*) { return path; };
    callbacks.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* err,
                                 const std::string& path, void* data) {
        Folder& beside = *static_cast<Folder*>(data);
        // Tested again, so that the read does not rely on FileExists having been asked first.
        if (!fileBeside(path, beside)) {
            beside.refused = "a buffer outside the model's folder";
            return false;
        }
        std::string why;
        if (readWholeFile(path, modelFileLimit, *out, why)) return true;
        beside.refused = why;
        if (err) *err += why;
        return false;
    };
    callbacks.WriteWholeFile = [](std::string*, const std::string&,
                                  const std::vector<unsigned char>&, void*) { return false; };
    callbacks.user_data = &folder;
    return callbacks;
}

// The library's first complaint, one line of a readable length (it may
// quote a whole data URI).
constexpr std::size_t longestComplaint = 160;
std::string firstLine(std::string text) {
    // Cut at the line's end first, then by length: a longer line keeps 160 characters and gains
    // three dots.
    if (const std::size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
    if (text.size() > longestComplaint) text = text.substr(0, longestComplaint) + "...";
    return text;
}

} // namespace

bool loadGltf(std::span<const uint8_t> bytes, bool binary, const std::string& folder,
              MeshBuilder& builder) {
    // The library takes the length as an unsigned int, so a larger one would be cut short by the
    // cast below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max())
        return builder.fail("larger than a glTF file can be");
    // Counted before the library sees the text, since its tree of values is built during the
    // parse.
    if (jsonValues(binary ? glbJson(bytes) : bytes) > jsonValueLimit)
        return builder.fail("a JSON part of more than " + std::to_string(jsonValueLimit) +
                            " values");
    tinygltf::TinyGLTF loader;
    Folder beside{folder, {}};
    loader.SetFsCallbacks(besideTheModel(beside));
    // Reports success without decoding, so that a texture's format cannot make the load fail.
    loader.SetImageLoader([](tinygltf::Image*, int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    tinygltf::Model model;
    std::string error, warning;
    const auto size = static_cast<unsigned int>(bytes.size());
    const bool loaded =
        binary
            ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(), size, folder)
            : loader.LoadASCIIFromString(&model, &error, &warning,
                                         reinterpret_cast<const char*>(bytes.data()), size, folder);
    if (!loaded) {
        // A refusal by the callbacks names the cause more closely than the library's own message,
        // so it goes first.
        if (!beside.refused.empty()) return builder.fail(beside.refused);
        return builder.fail(error.empty() ? "not a glTF file" : firstLine(error));
    }
    std::size_t visits = 0;
    if (model.scenes.empty()) {
        // No scene: every mesh where it stands.
        for (std::size_t k = 0; k < model.meshes.size(); ++k)
            for (const tinygltf::Primitive& primitive : model.meshes[k].primitives)
                if (!addPrimitive(model, primitive, identity, builder)) return false;
        return true;
    }
    // A negative default means none was named, and the first scene is taken.
    const std::size_t scene =
        model.defaultScene >= 0 ? static_cast<std::size_t>(model.defaultScene) : 0;
    if (scene >= model.scenes.size()) return builder.fail("the default scene is not in the file");
    // Each root starts from the identity at depth 0, while visits runs on from one root to the
    // next.
    for (const int node : model.scenes[scene].nodes)
        if (!addNode(model, node, identity, 0, visits, builder)) return false;
    return true;
}
