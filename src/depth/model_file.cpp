/*
 * Turns a path into a mesh: the name's ending picks a format, the file's bytes are mapped or read,
 * and the loader for that format fills the mesh through a builder. A regular file with content is
 * mapped and the loader works straight on the mapping; an empty one goes through a plain read into
 * a vector. Both ways meet in one step that works out the folder, runs the loader and turns the
 * builder's fault into a message starting with the path. The mapping has to last until the loader
 * returns.
 */
#include "depth/model_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "depth/gltf_loader.h"
#include "depth/obj_loader.h"
#include "depth/stl_loader.h"

namespace {

constexpr uint8_t glbMagic[4] = {'g', 'l', 'T', 'F'};

// The size check comes first because text.end() minus the ending's length would otherwise point
// before the text. Characters go through unsigned char since tolower is undefined for most
// negative values, which a plain char can hold in a non-ASCII name.
bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Closes the descriptor on every way out.
struct OpenFile {
    int descriptor;
    ~OpenFile() {
        if (descriptor >= 0) ::close(descriptor);
    }
};

} // namespace

ModelFormat modelFormatOf(std::string_view path) {
    if (endsWithIgnoringCase(path, ".obj")) return ModelFormat::obj;
    if (endsWithIgnoringCase(path, ".stl")) return ModelFormat::stl;
    if (endsWithIgnoringCase(path, ".gltf")) return ModelFormat::gltf;
    if (endsWithIgnoringCase(path, ".glb")) return ModelFormat::glb;
    return ModelFormat::none;
}

bool readWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes,
                   std::string& why) {
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat status {};
    // fstat runs only on an open descriptor, and errno still belongs to whichever of the two calls
    // failed.
    if (file.descriptor < 0 || ::fstat(file.descriptor, &status) != 0) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        why = path + " is not a file";
        return false;
    }
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        why = path + " is larger than " + std::to_string(limit >> 20) + " MB";
        return false;
    }
    // The buffer takes the size fstat gave and the loop fills exactly that much, so bytes added to
    // the file afterwards are not read.
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.descriptor, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 here means the file ended before its stated size; errno says nothing about
        // that, so the message gives no reason.
        if (n <= 0) {
            why = "cannot read " + path + (n < 0 ? std::string(": ") + std::strerror(errno) : "");
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool loadModelBytes(ModelFormat format, std::span<const uint8_t> bytes, const std::string& folder,
                    MeshBuilder& builder) {
    // A GLB is known by its magic whatever its name says.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), glbMagic, 4) == 0) format = ModelFormat::glb;
    bool loaded = false;
    switch (format) {
    case ModelFormat::obj:
        loaded = loadObj({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, builder);
        break;
    case ModelFormat::stl:
        loaded = loadStl(bytes, builder);
        break;
    case ModelFormat::gltf:
    case ModelFormat::glb:
        loaded = loadGltf(bytes, format == ModelFormat::glb, folder, builder);
        break;
    case ModelFormat::none:
        return builder.fail("not a model file (.obj, .stl, .gltf or .glb)");
    }
    if (loaded && builder.mesh.triangles.empty()) return builder.fail("no triangles");
    return loaded && !builder.failed();
}

namespace {

// The model in the file's bytes, its fault said with the file's name.
bool loadFromBytes(const std::string& path, std::span<const uint8_t> bytes, Mesh& mesh,
                   std::string& why) {
    // A bare name such as cup.gltf has an empty parent path, which becomes the current folder;
    // models/cup.gltf gives models.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    MeshBuilder builder{mesh, {}};
    if (loadModelBytes(modelFormatOf(path), bytes, folder, builder)) return true;
    why = path + ": " + builder.fault;
    // A loader can stop halfway, so what it had added by then is dropped rather than left with the
    // caller.
    mesh = {};
    return false;
}

} // namespace

bool loadModelFile(const std::string& path, Mesh& mesh, std::string& why) {
    // Mapped rather than copied: its pages are the file's, read once in
    // order and given back to the kernel as the mesh grows, so a model need
    // not cost its file's size and its mesh's at once.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat status {};
    if (file.descriptor < 0 || ::fstat(file.descriptor, &status) != 0) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // mmap refuses a length of zero, so an empty file cannot take the path below.
    if (!S_ISREG(status.st_mode) || status.st_size == 0) {
        // Nothing to map (a pipe, a device, an empty file): read as it comes.
        std::vector<uint8_t> bytes;
        if (!readWholeFile(path, modelFileLimit, bytes, why)) return false;
        return loadFromBytes(path, bytes, mesh, why);
    }
    if (static_cast<unsigned long long>(status.st_size) > modelFileLimit) {
        why = path + " is larger than " + std::to_string(modelFileLimit >> 20) + " MB";
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor, 0);
    if (mapped == MAP_FAILED) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    // The result is held in a variable so that the pages are unmapped on success and failure
    // alike, once the loader has finished with them.
    const bool loaded = loadFromBytes(path, {static_cast<const uint8_t*>(mapped), size}, mesh, why);
    ::munmap(mapped, size);
    return loaded;
}
