// The roles behind the console's plain state (screen memory, cursor, key
// buffer, speaker ports): a screen that shows changed cells, key sources the
// console waits on together, and a speaker. Every operation has a harmless
// default, so a back end provides only what it has. Internal to the platform
// layer.
#pragma once

#include <array>
#include <cstddef>

#include "platform/console.h"

// The BIOS keyboard buffer holds 15 keys, and a key typed while it is full is
// lost, as on the PC: the console's buffer is one of 15. A device that
// takes keys faster than the program reads them (a paste into a terminal)
// holds what waits behind the buffer in a longer queue of its own, up to
// typedAheadKeys, and feeds the buffer as it drains; beyond that bound keys
// are lost, so that a paste of any length leaves a bounded amount to work
// through.
constexpr std::size_t biosKeyBufferKeys = 15;
constexpr std::size_t typedAheadKeys = 4096;

template <std::size_t capacity> class BoundedKeyQueue {
  public:
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == capacity; }
    std::size_t size() const { return count_; }
    BiosKey front() const { return keys_[first_]; }
    // A key pushed into a full queue is dropped.
    void push(BiosKey key) {
        if (full()) return;
        keys_[(first_ + count_) % capacity] = key;
        ++count_;
    }
    void pop() {
        if (empty()) return;
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    void clear() { first_ = count_ = 0; }

  private:
    std::array<BiosKey, capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};
using KeyQueue = BoundedKeyQueue<biosKeyBufferKeys>;

// Ctrl-C (character 03h) is no key here but the user's interrupt.
constexpr bool isInterruptKey(BiosKey key) {
    return (key & 0xFF) == 0x03;
}

// Ctrl-C requests the quit SIGINT requests: true when `key` was one.
bool takeInterrupt(BiosKey key);

// A key as it arrives from a device (the terminal, the window): Ctrl-C
// requests the quit (it never waits behind other keys, nor reaches a
// field); anything else joins `queue`, or is lost when the queue is full.
// The console hands on what its sources give as it is, so that a test's
// script may hold any key word.
template <std::size_t capacity> void takeTypedKey(BoundedKeyQueue<capacity>& queue, BiosKey key) {
    if (!takeInterrupt(key)) queue.push(key);
}

// The screen: cells that changed since the last flush, then the cursor
// (1-based column and row, its BIOS shape; 2000h hides it) and a flush.
struct ConsoleScreen {
    virtual ~ConsoleScreen() = default;
    virtual void drawCell(int /*column*/, int /*row*/, uint8_t /*character*/,
                          uint8_t /*attribute*/) {}
    virtual void placeCursor(int /*column*/, int /*row*/, uint16_t /*shape*/) {}
    virtual void flush() {}
    // True when the screen lost what it showed (a resize, a window that
    // covered it) and wants every cell again at the next flush.
    virtual bool needsFullRedraw() { return false; }

    // While `covered`, something else owns the terminal's screen (a picture
    // drawn in it): nothing is drawn, not even after a resize (which the
    // screen reports with coveredScreenLost). Uncovered, what the terminal
    // showed is lost: the next flush clears it and paints every cell again.
    virtual void screenCovered(bool /*covered*/) {}

    // INT 10h facts.
    virtual uint8_t videoMode() { return 3; }
    virtual bool videoStateSupported() { return true; }
    virtual uint8_t activeDisplayCode() { return 8; } // VGA, analogue colour
};

// A source of keys. The console looks at every source without waiting and,
// when none has a key, sleeps in one poll() on the descriptors of all of
// them until one becomes readable or the time is up.
struct KeySource {
    virtual ~KeySource() = default;
    // A source that has no descriptor to wait on waits by itself, in pollKey.
    static constexpr int asksToWait = -1;

    // The descriptor that becomes readable when a key may have come, or
    // asksToWait.
    virtual int waitDescriptor() { return asksToWait; }
    // Takes one key, decoded into a BIOS key word; false when none came. A
    // source with a descriptor is only ever asked to look (timeout_ms 0);
    // one without waits up to timeout_ms (-1: for ever) for a key.
    virtual bool pollKey(int /*timeout_ms*/, BiosKey& /*key*/) { return false; }
    // Called right before the console sleeps: output the source keeps up to
    // date while keys are polled (a window's picture) is brought up to date.
    // True when a key may already be there that the descriptor will not
    // show (taken off the connection by that output): the console then
    // looks again instead of sleeping.
    virtual bool beforeWait() { return false; }
    // The descriptor reported a hang-up or an error and no key was left.
    virtual void descriptorHungUp() {}
};

// The speaker: a square wave of `frequency` hertz until toneOff; the delay.
struct ConsoleSpeaker {
    virtual ~ConsoleSpeaker() = default;
    virtual void toneOn(unsigned /*frequency*/) {}
    virtual void toneOff() {}
    virtual void sleep(unsigned /*milliseconds*/) {}
};

// A console back end plays all three roles for one device (a terminal, the
// tests' script) and gives the device back on the way out.
struct ConsoleBackend : ConsoleScreen, KeySource, ConsoleSpeaker {
    // Give the terminal back; called once on the way out.
    virtual void shutdown() {}
};

// Makes `backend` the one in force (the console does not own it): its
// screen, its speaker and its keys (first of the key sources; the others
// stay). The next flush redraws every cell. nullptr: a console that shows
// nothing, has no keys of its own and stays silent.
void setConsoleBackend(ConsoleBackend* backend);
ConsoleBackend& consoleBackend();

// A further key source besides the back end's (the display window), waited
// on together with it until it is removed. Adding one twice adds it once.
void addKeySource(KeySource* source);
void removeKeySource(KeySource* source);

// While a display window shows a picture the terminal does not show the
// text screen, as a PC's monitor did not: it shows `notice` (one line,
// centred) instead, and the text screen again once the window is gone. With
// no notice the picture is in the terminal itself: nothing is drawn until
// showTextScreen, which then repaints the terminal whole.
void hideTextScreen(const char* notice);
void showTextScreen();
// The terminal lost what the picture that covers it showed (it was resized):
// said by the screen, taken by the picture, which then draws itself again.
void coveredScreenLost();
bool takeCoveredScreenLost();

// Set from a signal handler (every signal that would end the program) or
// for Ctrl-C: the next key look or screen update ends the program cleanly
// (exitIfQuitRequested: exitProgram, status 128 + the signal's number).
void requestQuit(int signalNumber);
// The same for a way out that is no signal (Esc while the terminal is too
// small to show anything): the program ends with `status`.
void requestExit(int status);
// Runs the crash cleanup (setCrashCleanup, console.h) once, from a crash
// signal's handler.
void runCrashCleanup();
// The status the program will end with (quitRequested, console.h: whether
// a quit is requested).
int requestedExitStatus();
