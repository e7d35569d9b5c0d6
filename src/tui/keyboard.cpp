// Keys, the key history, the message line and the speaker tones.
#include "tui/keyboard.h"

#include <cstdio>
#include <new>

#include "platform/console.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr uint32_t speakerClock_hz = 1193280;
constexpr uint8_t timerCounter2SquareWave = 0xB6;
constexpr uint8_t speakerGateBits = 0x03;
constexpr uint16_t highBeep_hz = 2000;
constexpr uint16_t lowBuzz_hz = 100;
constexpr unsigned tone_ms = 50;
// A key, a signal or the window's events end the idle wait at once; the
// time-out only bounds a wait nothing ended, so it can be long.
constexpr unsigned idleWait_ms = 1000;

KeyCode toKeyCode(BiosKey key) {
    const uint8_t character = key & 0xFF;
    if (character != 0) return character;
    return static_cast<KeyCode>(-(key >> 8));
}

} // namespace

KeyCode keyWaiting() {
    BiosKey key;
    return biosKeyAvailable(key) ? toKeyCode(key) : 0;
}

KeyCode readKey() {
    return toKeyCode(biosReadKey());
}

KeyCode keySourceHook() {
    return 0;
}
// The keyboard is polled; between two looks the wait for a key sleeps in
// the platform instead of spinning, so an idle program costs no processor
// time. A key ends the wait at once.
void idleHook() {
    waitForKeyOrTimeout(idleWait_ms);
}
bool keyFilterHook() {
    return false;
}

KeyCode getKey() {
    if (keyHistory.empty()) {
        // Without the history the keys still work; they just go unrecorded.
        try {
            keyHistory.assign(keyHistorySize, 0);
        } catch (const std::bad_alloc&) {
        }
        keyHistoryIndex = -1;
    }
    for (;;) {
        KeyCode hookKey = keySourceHook();
        while (hookKey == 0 && keyWaiting() == 0) {
            idleHook();
            hookKey = keySourceHook();
        }
        lastKey = hookKey != 0 ? hookKey : readKey();
        keyHistoryIndex = static_cast<int16_t>((keyHistoryIndex + 1) % keyHistorySize);
        if (!keyHistory.empty()) keyHistory[static_cast<std::size_t>(keyHistoryIndex)] = lastKey;
        if (!keyFilterHook()) return lastKey;
    }
}

int16_t cursorColumn() {
    uint8_t row, column;
    biosCursorPosition(row, column);
    return static_cast<int16_t>(column + 1);
}

int16_t cursorRow() {
    uint8_t row, column;
    biosCursorPosition(row, column);
    return static_cast<int16_t>(row + 1);
}

void showMessage(const char* text) {
    char line[screenColumns + 1];
    if (text[0] != '\0') {
        centreText(text, line, screenColumns);
        putText(1, 25, attrReverse, line);
    } else {
        centreText("", line, screenColumns);
        putText(1, 25, attrNormal, line);
    }
}

void errorMessage(const char* text) {
    std::snprintf(tuiState.lastError.data(), tuiState.lastError.size(), "%s", text);
    showMessage(text);
    beepHigh();
}

const char* lastErrorText() {
    return tuiState.lastError.data();
}

void warnMessage(const char* text) {
    showMessage(text);
    buzzLow();
}

void toneOn(uint16_t frequency) {
    constexpr uint16_t lowestFrequency_hz = 19; // the divisor must fit 16 bits
    if (frequency < lowestFrequency_hz) frequency = lowestFrequency_hz;
    const uint16_t divisor = static_cast<uint16_t>(speakerClock_hz / frequency);
    outportb(timerCommandPort, timerCounter2SquareWave);
    outportb(timerCounter2Port, static_cast<uint8_t>(divisor & 0xFF));
    outportb(timerCounter2Port, static_cast<uint8_t>(divisor >> 8));
    outportb(speakerControlPort, inportb(speakerControlPort) | speakerGateBits);
}

void toneOff() {
    outportb(speakerControlPort, inportb(speakerControlPort) & ~speakerGateBits);
}

void beepHigh() {
    toneOn(highBeep_hz);
    delay(tone_ms);
    toneOff();
}

void buzzLow() {
    toneOn(lowBuzz_hz);
    delay(tone_ms);
    toneOff();
}
