// The headless console: keys from a script, tones and delays recorded, no
// sleeping. Tests read the screen memory directly. Part of the test-support
// library: tests, benchmarks and fuzz targets link it, the program does not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/console/backend.h"
#include "platform/console/bios_keys.h"
#include "support/headless.h"

namespace {

// Answers the console's reads from a queue of scripted keys and records what the program does
// between them. Taking a scripted key stores a copy of the screen's characters and then runs the
// action set for that key, if there is one. One static back end holds the script, the records and
// the video answers, and the free functions below work on that same object. Call start before
// scripting anything, because it empties the queue and the actions as well as the records.
constexpr int exhaustedReadLimit = 1000;
constexpr BiosKey escapeKey = biosKeyWord(scanEscape, BiosShift::plain).word;

struct ScriptedKey {
    BiosKey key;
    int hiddenPolls;
};

struct HeadlessBackend final : ConsoleBackend {
    std::deque<ScriptedKey> script;
    std::vector<headless::Tone> tones;
    std::vector<unsigned> delays;
    std::vector<std::string> screens;
    std::map<std::size_t, std::function<void()>> actions;
    bool sounding = false;
    int exhausted = 0;
    int emptyPolls = 0;
    // With a limit of 3, two empty looks find nothing and the third counts as a read that gets
    // Esc.
    int emptyPollLimit = 0; // 0: looks without waiting never count as reads
    uint8_t mode = 3;
    bool stateSupported = true;
    uint8_t display = 8;

    bool pollKey(int timeout_ms, BiosKey& key) override {
        if (script.empty()) {
            // Only a read that waits takes the script's Esc; a look without
            // waiting finds nothing, unless a test set a busy-poll guard.
            if (timeout_ms == 0 && (emptyPollLimit == 0 || ++emptyPolls < emptyPollLimit))
                return false;
            emptyPolls = 0;
            // The count rises before the test, so 1000 reads get Esc and the next one aborts.
            if (++exhausted > exhaustedReadLimit) {
                std::fprintf(stderr,
                             "headless console: the key script ran out %d times; the "
                             "code under test waits for ever\n",
                             exhausted);
                std::abort();
            }
            key = escapeKey;
            return true;
        }
        // A scripted key, even a hidden one, ends the run of empty looks.
        emptyPolls = 0;
        ScriptedKey& next = script.front();
        // With hiddenPolls 2, two looks miss the key and the third takes it.
        if (timeout_ms == 0 && next.hiddenPolls > 0) {
            --next.hiddenPolls;
            return false;
        }
        // The key is copied first because next refers to the queue's front, which pop_front
        // destroys.
        key = next.key;
        script.pop_front();
        // What the user saw when pressing this key.
        std::string shown(screenColumns * screenRows, ' ');
        // Screen memory alternates character and attribute bytes, so the characters are at the
        // even offsets.
        for (int cell = 0; cell < screenColumns * screenRows; ++cell)
            shown[cell] = static_cast<char>(textScreenMemory[cell * 2]);
        screens.push_back(std::move(shown));
        // The copy just stored gives the key its number: the first key is 0. Actions stay in the
        // map after they have run.
        const auto action = actions.find(screens.size() - 1);
        if (action != actions.end()) action->second();
        return true;
    }
    void toneOn(unsigned frequency) override {
        // The duration starts at 0 and grows in sleep: a tone followed by delays of 100 and 50 ms
        // ends with 150.
        tones.push_back({frequency, 0});
        sounding = true;
    }
    void toneOff() override { sounding = false; }
    void sleep(unsigned milliseconds) override {
        delays.push_back(milliseconds);
        if (sounding) tones.back().duration_ms += milliseconds;
    }
    uint8_t videoMode() override { return mode; }
    bool videoStateSupported() override { return stateSupported; }
    uint8_t activeDisplayCode() override { return display; }
};

HeadlessBackend& instance() {
    // Built at first use and kept until the program ends, so the pointer that start hands to the
    // console stays valid between tests.
    static HeadlessBackend backend;
    return backend;
}

// The scan codes of the keys a test names by KeyCode; characters carry the
// scan code of their usual key where the system might look (it does not).
BiosKey keyFromCode(int16_t keyCode) {
    // -72 gives scan code 72 with character 0, while 65 gives character 65 with scan code 0.
    if (keyCode < 0) return biosKey(static_cast<uint8_t>(-keyCode), 0);
    return biosKey(0, static_cast<uint8_t>(keyCode));
}

} // namespace

namespace headless {

void start() {
    HeadlessBackend& backend = instance();
    backend.script.clear();
    backend.tones.clear();
    backend.delays.clear();
    backend.screens.clear();
    backend.actions.clear();
    backend.sounding = false;
    backend.exhausted = 0;
    backend.emptyPolls = 0;
    backend.emptyPollLimit = 0;
    backend.mode = 3;
    backend.stateSupported = true;
    backend.display = 8;
    // Installed before the drain below, so that the looks for leftover keys meet the emptied
    // script and not another back end.
    setConsoleBackend(&backend);
    // Drain whatever an earlier test left in the BIOS buffer.
    BiosKey key;
    while (biosKeyAvailable(key)) biosReadKey();
    // Reset again so that nothing the drain did counts against the test.
    backend.exhausted = 0;
    for (int cell = 0; cell < screenColumns * screenRows; ++cell) {
        textScreenMemory[cell * 2] = ' ';
        textScreenMemory[cell * 2 + 1] = 0x07;
    }
    biosSetCursorPosition(0, 0);
    biosSetCursorShape(normalCursorShape);
    outportb(speakerControlPort, 0);
}

void pushKey(BiosKey key, int afterPolls) {
    instance().script.push_back({key, afterPolls});
}
void pushKeyCode(int16_t keyCode, int afterPolls) {
    pushKey(keyFromCode(keyCode), afterPolls);
}
void typeText(std::string_view text) {
    // Each byte becomes one key, and unsigned char keeps the bytes above 127 in the range
    // 128..255.
    for (unsigned char ch : text) pushKey(biosKey(0, ch));
}
std::size_t pendingKeys() {
    return instance().script.size();
}
int exhaustedReads() {
    return instance().exhausted;
}
void setBusyPollGuard(int looks) {
    instance().emptyPollLimit = looks;
    // Looks made before the guard was set do not count towards it.
    instance().emptyPolls = 0;
}

const std::vector<Tone>& tones() {
    // This is the live record, so later tones, delays and clearing show through the reference.
    return instance().tones;
}
const std::vector<unsigned>& delays() {
    return instance().delays;
}
const std::vector<std::string>& screensAtKeys() {
    return instance().screens;
}

std::string screenRowAtKey(std::size_t key, int row) {
    const std::vector<std::string>& screens = instance().screens;
    if (key >= screens.size()) return {};
    // Row 2 starts at offset 80. Rows outside 1..25 are not checked for.
    return screens[key].substr(static_cast<std::size_t>(row - 1) * screenColumns, screenColumns);
}

void atKey(std::size_t key, std::function<void()> action) {
    // A second action for the same key replaces the first.
    instance().actions[key] = std::move(action);
}

void clearRecords() {
    instance().tones.clear();
    instance().delays.clear();
    // Dropping the screens also restarts the key numbers at 0 for screenRowAtKey and atKey. The
    // script, the actions and the count of exhausted reads stay as they are.
    instance().screens.clear();
}

void setVideoMode(uint8_t mode) {
    instance().mode = mode;
}
void setVideoState(bool supported, uint8_t activeDisplay) {
    instance().stateSupported = supported;
    instance().display = activeDisplay;
}

uint8_t characterAt(int column, int row) {
    return textScreenMemory[screenCellOffset(column, row)];
}
uint8_t attributeAt(int column, int row) {
    return textScreenMemory[screenCellOffset(column, row) + 1];
}
std::string rowText(int row) {
    return textAt(1, row, screenColumns);
}
std::string textAt(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        // The offset counts bytes, two to a cell, so half of it is the cell's index. Reading stops
        // after the last cell of the screen, which can make the text shorter than length.
        const int cell = screenCellOffset(column + i, row) / 2;
        if (cell >= screenColumns * screenRows) break;
        text += static_cast<char>(textScreenMemory[cell * 2]);
    }
    return text;
}

} // namespace headless
