// A plot allocates nothing: the row buffer is the only memory it works in.
// The test binary's operator new counts what is asked for while a plot runs.
// The replaced operators are malloc and free underneath; once inlined, the
// compiler sees free meeting a new-expression and would warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstdlib>
#include <new>

#include "engine/random_generator.h"
#include "engine_fixture.h"

namespace {
bool countingAllocations = false;
long allocations = 0;
} // namespace

// Every plain form is replaced, so that each allocation and its release
// meet the same malloc and free (the sanitizers check the pairing).
namespace {
void* countedAllocation(std::size_t size) {
    if (countingAllocations) ++allocations;
    return std::malloc(size ? size : 1);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* memory = countedAllocation(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = countedAllocation(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace enginetest {
namespace {

using AllocationTest = EngineTest;

TEST_F(AllocationTest, PlottingAllocatesNothingForDisplaysOrPrinters) {
    const auto map = makeMap(640, 300, [](int x, int y) { return (x ^ y) & 0xFF; });
    writeFile("plot.raw", elevationBytes(640, 300, 1, 255, map));
    for (const uint8_t printer : std::initializer_list<uint8_t>{0, 1})
        for (const PlotAlgorithm algorithm : {PlotAlgorithm::classic, PlotAlgorithm::symmetric}) {
            openDisplay(svga256DriverNumber, 2);
            isPrinter = printer;
            plotSettings.maxColors = 256;
            FILE* file = dos::fopen("plot.raw", "rb");
            ASSERT_NE(file, nullptr);
            readElevationHeader(file, &elevationHeader);
            seedGenerator(5);
            // The graphics library's call log (a test facility) grows on its own.
            graphicsCallLog().reserve(graphicsCallLog().size() + 64);
            allocations = 0;
            countingAllocations = true;
            FileRows rows(file, elevationHeader);
            const PlotRecipe recipe = settingsRecipe(64, 20, algorithm);
            const int16_t result = plotStereogramRows(rows, recipe);
            countingAllocations = false;
            dos::fclose(file);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(allocations, 0)
                << "printer " << int{printer} << " algorithm " << static_cast<int>(algorithm);
        }
}

} // namespace
} // namespace enginetest
