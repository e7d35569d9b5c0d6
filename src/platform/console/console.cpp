// The console's plain state: screen memory and what the screen last showed,
// the cursor, the BIOS keyboard buffer and the speaker's timer ports. The
// roles in force (backend.h) only receive changed cells, tones and delays,
// and hand over decoded keys; every key source is waited on in one poll().
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <poll.h>

#include "platform/console/backend.h"

uint8_t textScreenMemory[screenBytes];

namespace {

// What the back end shows now; cells that differ are pushed at the next flush.
uint8_t shownScreen[screenBytes];
bool redrawAll = true;
// What the terminal shows instead of the text screen while a display window
// is open, or nullptr.
uint8_t noticeScreen[screenBytes];
bool textScreenHidden = false;
bool terminalCovered = false; // a picture in the terminal: draw nothing
bool coverLost = false;       // ... and the terminal lost it

// The cursor as the back end was last told it.
struct ShownCursor {
    uint8_t column = 0xFF, row = 0xFF;
    uint16_t shape = 0;
    bool operator==(const ShownCursor&) const = default;
};
ShownCursor shownCursor;

uint16_t cursorShape = normalCursorShape;
uint8_t cursorRow = 0;
uint8_t cursorColumn = 0;

KeyQueue keyBuffer;
ConsoleBackend* backend = nullptr;
// The key sources besides the back end's; a few at most (the window).
constexpr std::size_t maxAddedSources = 4;
std::array<KeySource*, maxAddedSources> addedSources{};
std::size_t addedCount = 0;
// A quit request and the status it ends the program with; set from signal
// handlers too.
volatile std::sig_atomic_t quitAsked = 0;
volatile std::sig_atomic_t quitStatus = 0;
bool exiting = false; // exitProgram has begun: what runs at exit must not exit again

// The 8253 timer's counter 2 and the speaker gate bits of port 61h.
constexpr uint32_t timerClock_hz = 1193280;
uint16_t counter2Divisor = 0;
bool counter2HighByteNext = false;
uint8_t speakerBits = 0;
bool toneSounding = false;
bool inRetrace = false;

// How long a source without a descriptor waits at a time while others
// are waited on too.
constexpr int askingSlice_ms = 5;

void updateSpeaker() {
    const bool on = (speakerBits & 0x03) == 0x03 && counter2Divisor != 0;
    if (on == toneSounding) return;
    toneSounding = on;
    if (on)
        consoleBackend().toneOn(timerClock_hz / counter2Divisor);
    else
        consoleBackend().toneOff();
}

long long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The sources in the order they are looked at: the added ones (a window the
// user is looking at), then the back end's. Fixed room: a look at the keys
// allocates nothing, as a plot looks once per row.
struct KeySources {
    std::array<KeySource*, maxAddedSources + 1> list{};
    std::size_t count = 0;
    KeySource** begin() { return list.data(); }
    KeySource** end() { return list.data() + count; }
    std::size_t size() const { return count; }
    KeySource* front() const { return list[0]; }
};

KeySources keySources() {
    KeySources sources;
    for (std::size_t i = 0; i < addedCount; ++i) sources.list[sources.count++] = addedSources[i];
    if (backend) sources.list[sources.count++] = backend;
    return sources;
}

// Takes one key into the buffer when the buffer is empty; waits up to
// timeout_ms (-1: until one comes) for it. One key at a time: the next is
// taken when the program looks again, so what it drew in between is on the
// screen when that key comes.
void collectKeys(int timeout_ms) {
    if (!keyBuffer.empty()) return;
    KeySources sources = keySources();
    BiosKey key;
    int asking = 0;
    for (KeySource* source : sources)
        if (source->waitDescriptor() < 0) ++asking;
    exitIfQuitRequested();
    if (sources.size() == 1 && asking == 1) {
        // A lone source that waits by itself gets the whole wait.
        if (sources.front()->pollKey(timeout_ms, key)) keyBuffer.push(key);
        exitIfQuitRequested();
        return;
    }
    const long long deadline = timeout_ms > 0 ? nowMilliseconds() + timeout_ms : 0;
    std::array<KeySource*, maxAddedSources + 1> hungUp{};
    std::size_t hungUpCount = 0;
    for (;;) {
        for (KeySource* source : sources)
            if (source->pollKey(0, key)) {
                keyBuffer.push(key);
                exitIfQuitRequested();
                return;
            }
        for (std::size_t i = 0; i < hungUpCount; ++i) hungUp[i]->descriptorHungUp();
        hungUpCount = 0;
        exitIfQuitRequested();
        int wait_ms = timeout_ms;
        if (timeout_ms > 0) {
            wait_ms = static_cast<int>(deadline - nowMilliseconds());
            if (wait_ms <= 0) return;
        }
        if (timeout_ms == 0) return;
        // Sources without a descriptor wait in turns of askingSlice_ms each.
        if (asking > 0 && (wait_ms < 0 || wait_ms > askingSlice_ms)) wait_ms = askingSlice_ms;
        std::array<pollfd, maxAddedSources + 1> descriptors{};
        std::array<KeySource*, maxAddedSources + 1> owners{};
        std::size_t descriptorCount = 0;
        bool keyMayBeThere = false;
        for (KeySource* source : sources) {
            if (source->beforeWait()) keyMayBeThere = true;
            const int fd = source->waitDescriptor();
            if (fd < 0) continue;
            descriptors[descriptorCount] = {fd, POLLIN, 0};
            owners[descriptorCount++] = source;
        }
        const bool sleeps = asking == 0 && !keyMayBeThere;
        const int ready = ::poll(descriptors.data(), descriptorCount, sleeps ? wait_ms : 0);
        if (ready < 0 && errno != EINTR) return;
        for (std::size_t i = 0; ready > 0 && i < descriptorCount; ++i)
            if (descriptors[i].revents & (POLLHUP | POLLERR | POLLNVAL))
                hungUp[hungUpCount++] = owners[i];
        if (ready != 0 || asking == 0 || keyMayBeThere) continue;
        for (KeySource* source : sources)
            if (source->waitDescriptor() < 0 && source->pollKey(wait_ms, key)) {
                keyBuffer.push(key);
                exitIfQuitRequested();
                return;
            }
    }
}

} // namespace

void setConsoleBackend(ConsoleBackend* newBackend) {
    backend = newBackend;
    redrawAll = true;
}

ConsoleBackend& consoleBackend() {
    static ConsoleBackend nothing;
    return backend ? *backend : nothing;
}

void addKeySource(KeySource* source) {
    const auto added = addedSources.begin() + addedCount;
    if (std::find(addedSources.begin(), added, source) != added) return;
    if (addedCount < maxAddedSources) addedSources[addedCount++] = source;
}

void removeKeySource(KeySource* source) {
    const auto added = addedSources.begin() + addedCount;
    const auto kept = std::remove(addedSources.begin(), added, source);
    addedCount = static_cast<std::size_t>(kept - addedSources.begin());
}

namespace {
void (*volatile crashCleanup)() = nullptr;
} // namespace

void setCrashCleanup(void (*cleanup)()) {
    crashCleanup = cleanup;
}

void runCrashCleanup() {
    void (*const cleanup)() = crashCleanup;
    crashCleanup = nullptr;
    if (cleanup) cleanup();
}

void requestQuit(int signalNumber) {
    requestExit(128 + signalNumber);
}

void requestExit(int status) {
    quitStatus = status;
    quitAsked = 1;
}

bool quitRequested() {
    return quitAsked != 0;
}

int requestedExitStatus() {
    return quitStatus;
}

bool takeInterrupt(BiosKey key) {
    if (!isInterruptKey(key)) return false;
    requestQuit(SIGINT);
    return true;
}

uint8_t* screenAddress(uint16_t /*segment*/, uint16_t offset) {
    return textScreenMemory + offset % screenBytes;
}

uint8_t inportb(uint16_t port) {
    switch (port) {
    case statusPort:
        // Retrace and display time take turns on every read, so that both
        // halves of a retrace wait (out of the retrace, then into the next)
        // end at once.
        inRetrace = !inRetrace;
        return inRetrace ? 0x09 : 0x00;
    case speakerControlPort:
        return speakerBits;
    default:
        return 0xFF;
    }
}

void outportb(uint16_t port, uint8_t value) {
    switch (port) {
    case timerCommandPort:
        // Counter 2, low byte then high byte: the divisor follows.
        if ((value & 0xC0) == 0x80) counter2HighByteNext = false;
        break;
    case timerCounter2Port:
        if (counter2HighByteNext)
            counter2Divisor = static_cast<uint16_t>((counter2Divisor & 0x00FF) | value << 8);
        else
            counter2Divisor = static_cast<uint16_t>((counter2Divisor & 0xFF00) | value);
        counter2HighByteNext = !counter2HighByteNext;
        if (toneSounding) { // a new divisor while sounding changes the pitch
            toneSounding = false;
            updateSpeaker();
        }
        break;
    case speakerControlPort:
        speakerBits = value;
        updateSpeaker();
        break;
    default:
        break;
    }
}

uint8_t biosVideoMode() {
    return consoleBackend().videoMode();
}
bool biosVideoStateSupported() {
    return consoleBackend().videoStateSupported();
}
uint8_t biosActiveDisplayCode() {
    return consoleBackend().activeDisplayCode();
}

uint16_t biosCursorShape() {
    return cursorShape;
}
void biosCursorPosition(uint8_t& row, uint8_t& column) {
    row = cursorRow;
    column = cursorColumn;
}
void biosSetCursorShape(uint16_t shape) {
    cursorShape = shape;
}
void biosSetCursorPosition(uint8_t row, uint8_t column) {
    cursorRow = row;
    cursorColumn = column;
}

void presentScreen() {
    exitIfQuitRequested();
    if (terminalCovered) return;
    // Without a back end nobody sees the screen (a plot from the command
    // line): nothing to compare; the next back end is drawn whole anyway.
    if (!backend) return;
    ConsoleBackend& out = consoleBackend();
    if (out.needsFullRedraw()) redrawAll = true;
    bool changed = redrawAll;
    constexpr int rowBytes = screenColumns * 2;
    const uint8_t* const source = textScreenHidden ? noticeScreen : textScreenMemory;
    for (int row = 0; row < screenRows; ++row) {
        const uint8_t* now = source + row * rowBytes;
        uint8_t* shown = shownScreen + row * rowBytes;
        // Most looks find the screen as it was: compare whole rows first.
        if (!redrawAll && std::memcmp(now, shown, rowBytes) == 0) continue;
        for (int column = 0; column < screenColumns; ++column) {
            const uint8_t ch = now[column * 2];
            const uint8_t attr = now[column * 2 + 1];
            if (redrawAll || shown[column * 2] != ch || shown[column * 2 + 1] != attr) {
                out.drawCell(column + 1, row + 1, ch, attr);
                shown[column * 2] = ch;
                shown[column * 2 + 1] = attr;
            }
        }
        changed = true;
    }
    redrawAll = false;
    const ShownCursor cursor = textScreenHidden ? ShownCursor{0, 0, hiddenCursorShape}
                                                : ShownCursor{cursorColumn, cursorRow, cursorShape};
    if (!changed && cursor == shownCursor) return;
    shownCursor = cursor;
    out.placeCursor(cursor.column + 1, cursor.row + 1, cursor.shape);
    out.flush();
}

void hideTextScreen(const char* notice) {
    if (!notice) {
        terminalCovered = true;
        consoleBackend().screenCovered(true);
        return;
    }
    constexpr uint8_t noticeAttribute = 0x07;
    for (int cell = 0; cell < screenColumns * screenRows; ++cell) {
        noticeScreen[cell * 2] = ' ';
        noticeScreen[cell * 2 + 1] = noticeAttribute;
    }
    const std::size_t length = std::min<std::size_t>(std::strlen(notice), screenColumns);
    const std::size_t start = (screenRows / 2) * screenColumns + (screenColumns - length) / 2;
    for (std::size_t i = 0; i < length; ++i)
        noticeScreen[(start + i) * 2] = static_cast<uint8_t>(notice[i]);
    textScreenHidden = true;
    presentScreen();
}

void coveredScreenLost() {
    coverLost = true;
}

bool takeCoveredScreenLost() {
    const bool lost = coverLost;
    coverLost = false;
    return lost;
}

void showTextScreen() {
    if (terminalCovered) {
        terminalCovered = false;
        consoleBackend().screenCovered(false);
        redrawAll = true;
        shownCursor = ShownCursor{};
    }
    textScreenHidden = false;
    presentScreen();
}

bool biosKeyAvailable(BiosKey& key) {
    exitIfQuitRequested(); // also when keys wait in the buffer
    if (keyBuffer.empty()) {
        presentScreen();
        collectKeys(0);
    }
    if (keyBuffer.empty()) return false;
    key = keyBuffer.front();
    return true;
}

BiosKey biosReadKey() {
    if (keyBuffer.empty()) {
        presentScreen();
        while (keyBuffer.empty()) collectKeys(-1);
    }
    const BiosKey key = keyBuffer.front();
    keyBuffer.pop();
    return key;
}

void waitForKeyOrTimeout(unsigned milliseconds) {
    if (!keyBuffer.empty()) return;
    presentScreen();
    collectKeys(static_cast<int>(milliseconds));
}

void delay(unsigned milliseconds) {
    presentScreen();
    consoleBackend().sleep(milliseconds);
}

namespace {
// Copies the rectangle between screen memory and a buffer, either way.
bool copyRectangle(int left, int top, int right, int bottom, uint8_t* buffer, bool toScreen) {
    if (left < 1 || top < 1 || right > screenColumns || bottom > screenRows || left > right ||
        top > bottom)
        return false;
    const int rowBytes = (right - left + 1) * 2;
    for (int row = top; row <= bottom; ++row) {
        uint8_t* cells = textScreenMemory + screenCellOffset(left, row);
        if (toScreen)
            std::memcpy(cells, buffer, rowBytes);
        else
            std::memcpy(buffer, cells, rowBytes);
        buffer += rowBytes;
    }
    return true;
}
} // namespace

int gettext(int left, int top, int right, int bottom, void* buffer) {
    return copyRectangle(left, top, right, bottom, static_cast<uint8_t*>(buffer), false) ? 1 : 0;
}

int puttext(int left, int top, int right, int bottom, const void* buffer) {
    return copyRectangle(left, top, right, bottom, static_cast<uint8_t*>(const_cast<void*>(buffer)),
                         true)
               ? 1
               : 0;
}

void stopConsole() {
    if (toneSounding) {
        toneSounding = false;
        consoleBackend().toneOff();
    }
    consoleBackend().shutdown();
}

void exitIfQuitRequested() {
    if (quitAsked && !exiting) exitProgram(quitStatus);
}

void exitProgram(int status) {
    exiting = true;
    stopConsole();
    std::exit(status);
}
