// The implementations of Debian's tinyobjloader and tinygltf, compiled
// here from their headers (both are made to be used so): their shared
// libraries would bring the shared C++ runtime into a program that links
// its own. glTF's images are never decoded (no stb_image), its JSON is
// nlohmann's. The libraries' own code is built without our warnings.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
