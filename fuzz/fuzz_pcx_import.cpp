// Arbitrary bytes as a PCX picture, imported into an elevation file. When
// the import succeeds the output must be exactly the header and one sample
// per pixel of the picture's window.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/pcx_import.h"
#include "fuzz_support.h"
#include "support/headless.h"

namespace {

int headerWord(const uint8_t* data, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(data[offset] | data[offset + 1] << 8));
}

// A picture that ends early still yields its whole window (every missing
// sample 255); a small input may so claim gigabytes. Such windows are
// skipped: they test nothing the small ones do not.
constexpr long largestWindow = 1L << 16;
constexpr long largestDecoding = 1L << 20;
// Every line updates the progress window.
constexpr long mostLines = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    long width = 0, length = 0;
    if (size >= 128) {
        width = long{headerWord(data, 8)} - headerWord(data, 4) + 1;
        length = long{headerWord(data, 10)} - headerWord(data, 6) + 1;
        const long bytesPerLine = static_cast<uint16_t>(headerWord(data, 66));
        if (width > 0 && length > 0 &&
            (width * length > largestWindow || (bytesPerLine + 64) * length > largestDecoding ||
             length > mostLines))
            return 0;
    }
    writeFuzzFile("PICTURE.PCX", data, size);
    // The encoding byte is not looked at by the import: it picks the sample size.
    const int16_t dataSize = size > 2 && (data[2] & 1) ? 2 : 1;
    static const std::string picture = scratchPath("PICTURE.PCX");
    static const std::string output = scratchPath("temp.raw");
    const int16_t result = importPcx(picture.c_str(), output.c_str(), dataSize);
    if (result == 1) {
        const auto expected = 8 + static_cast<std::uintmax_t>(width * length * dataSize);
        if (std::filesystem::file_size(output) != expected) std::abort();
    } else if (result != 0) {
        std::abort();
    }
    return 0;
}
