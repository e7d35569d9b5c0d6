// Arbitrary bytes as a model file (glTF: JSON, or a GLB by its magic), loaded and rendered.
#include "fuzz_depth_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzModel(ModelFormat::gltf, data, size);
    return 0;
}
