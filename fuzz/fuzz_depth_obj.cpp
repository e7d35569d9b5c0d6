// Arbitrary bytes as a model file (Wavefront OBJ), loaded and rendered.
#include "fuzz_depth_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzModel(ModelFormat::obj, data, size);
    return 0;
}
