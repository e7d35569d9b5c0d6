// The graphics library: driver numbers and their drivers, initgraph and
// closegraph, the error state, clipping and the two drawing operations.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/graphics_driver.h"

namespace {

constexpr int driverNumberCount = 32;

// Built-in driver names and the numbers they are known by.
struct BuiltInDriver {
    const char* name;
    int number;
};
constexpr std::array<BuiltInDriver, 3> builtInDrivers{{
    {"SVGA256", svga256DriverNumber},
    {"HERC", hercDriverNumber},
    {"SVGA16", svga16DriverNumber},
}};

std::array<GraphicsDriver*, driverNumberCount> driverByNumber{};
std::array<std::string, driverNumberCount> userDriverNames{};
int nextUserDriverNumber = firstUserDriverNumber;
std::vector<GraphicsDriver*> driverFiles;

GraphicsDriver* openDriver = nullptr;
int lastError = grOk;
int fillColour = 0;
int fillPattern = SOLID_FILL;
int errorTextCode = grOk;
const char* errorText = nullptr;

bool sameName(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// Colours reach the driver as their low 8 bits, taken modulo the device's count.
// The open device's extent and its colour of each 8-bit colour, settled at
// initgraph so that putpixel asks the driver nothing but to set the dot.
int openWidth = 0;
int openHeight = 0;
std::array<uint8_t, 256> deviceColourOf{};

void settleOpenDevice(const FrameBuffer& frame) {
    openWidth = frame.width;
    openHeight = frame.height;
    for (int low = 0; low < 256; ++low)
        deviceColourOf[low] = static_cast<uint8_t>(frame.colours > 0 ? low % frame.colours : low);
}

uint8_t deviceColour(int colour) {
    return deviceColourOf[colour & 0xFF];
}

GraphicsCallObserver callObserver = nullptr;

void noteCall(const char* operation, int a = 0, int b = 0, int c = 0, int d = 0) {
    if (callObserver) callObserver(operation, a, b, c, d);
}

} // namespace

void setGraphicsCallObserver(GraphicsCallObserver observer) {
    callObserver = observer;
}

void provideDriverFile(GraphicsDriver* driver) {
    for (GraphicsDriver*& known : driverFiles)
        if (sameName(known->name(), driver->name())) {
            known = driver;
            return;
        }
    driverFiles.push_back(driver);
}

GraphicsDriver* openGraphicsDriver() {
    return openDriver;
}

int registerfarbgidriver(GraphicsDriver* image) {
    if (!image) return grInvalidDriver;
    for (const BuiltInDriver& builtIn : builtInDrivers)
        if (sameName(builtIn.name, image->name())) {
            driverByNumber[builtIn.number] = image;
            return builtIn.number;
        }
    return grInvalidDriver;
}

int installuserdriver(const char* name, int (*)()) {
    for (int number = firstUserDriverNumber; number < nextUserDriverNumber; ++number)
        if (sameName(userDriverNames[number].c_str(), name)) return number;
    if (nextUserDriverNumber >= driverNumberCount) return grError;
    userDriverNames[nextUserDriverNumber] = name;
    return nextUserDriverNumber++;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
    const int number = *graphdriver;
    const int mode = *graphmode;
    noteCall("initgraph", number, mode);
    if (openDriver) closegraph();
    errorText = nullptr;

    GraphicsDriver* driver = nullptr;
    if (number > 0 && number < driverNumberCount) {
        driver = driverByNumber[number];
        if (!driver && !userDriverNames[number].empty()) {
            for (GraphicsDriver* file : driverFiles)
                if (sameName(file->name(), userDriverNames[number].c_str())) driver = file;
            if (!driver) {
                lastError = grFileNotFound;
                *graphdriver = grFileNotFound;
                return;
            }
        }
    }
    if (!driver) {
        lastError = grNotDetected;
        *graphdriver = grNotDetected;
        return;
    }
    const int result = driver->open(mode);
    if (result != grOk) {
        lastError = result;
        *graphdriver = result;
        return;
    }
    openDriver = driver;
    settleOpenDevice(driver->frame());
    lastError = grOk;
    fillColour = driver->frame().colours - 1;
    fillPattern = SOLID_FILL;
}

void closegraph() {
    noteCall("closegraph");
    if (!openDriver) return;
    GraphicsDriver* driver = openDriver;
    openDriver = nullptr;
    const int result = driver->close();
    if (result != grOk) lastError = result;
}

int graphresult() {
    const int result = lastError;
    lastError = grOk;
    return result;
}

void setGraphicsErrorText(int code, const char* text) {
    errorTextCode = code;
    errorText = text;
}

const char* grapherrormsg(int errorcode) {
    if (errorText && errorcode == errorTextCode) return errorText;
    switch (errorcode) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "(BGI) graphics not installed";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grFileNotFound:
        return "Device driver file not found";
    case grInvalidDriver:
        return "Invalid device driver file";
    case grNoLoadMem:
        return "Not enough memory to load driver";
    case grNoScanMem:
        return "Out of memory in scan fill";
    case grNoFloodMem:
        return "Out of memory in flood fill";
    case grFontNotFound:
        return "Font file not found";
    case grNoFontMem:
        return "Not enough memory to load font";
    case grInvalidMode:
        return "Invalid graphics mode for selected driver";
    case grError:
        return "Graphics error";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFont:
        return "Invalid font file";
    case grInvalidFontNum:
        return "Invalid font number";
    case grInvalidVersion:
        return "Invalid File Version Number";
    default:
        return "Graphics error";
    }
}

int getmaxx() {
    return openDriver ? openDriver->frame().width - 1 : 0;
}
int getmaxy() {
    return openDriver ? openDriver->frame().height - 1 : 0;
}
int getmaxcolor() {
    return openDriver ? openDriver->frame().colours - 1 : 0;
}

void putpixel(int x, int y, int colour) {
    if (!openDriver) return;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(openWidth) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(openHeight))
        return;
    openDriver->putPixel(x, y, deviceColour(colour));
}

void setfillstyle(int pattern, int colour) {
    noteCall("setfillstyle", pattern, colour);
    fillPattern = pattern;
    fillColour = colour;
}

void bar(int left, int top, int right, int bottom) {
    noteCall("bar", left, top, right, bottom);
    if (!openDriver) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const FrameBuffer& frame = openDriver->frame();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, frame.width - 1);
    bottom = std::min(bottom, frame.height - 1);
    const uint8_t colour = fillPattern == EMPTY_FILL ? 0 : deviceColour(fillColour);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) openDriver->putPixel(x, y, colour);
}
