// The seam between the console's plain state (screen memory, cursor, key
// buffer, speaker ports) and a back end that shows it and supplies keys.
// Every method has a harmless default, so a back end overrides only what it
// has. Internal to the platform layer.
#pragma once

#include "platform/console.h"

struct ConsoleBackend {
    virtual ~ConsoleBackend() = default;

    // The screen: cells that changed since the last flush, then the cursor
    // (1-based column and row, its BIOS shape; 2000h hides it) and a flush.
    virtual void drawCell(int /*column*/, int /*row*/, uint8_t /*character*/,
                          uint8_t /*attribute*/) {}
    virtual void placeCursor(int /*column*/, int /*row*/, uint16_t /*shape*/) {}
    virtual void flush() {}
    // True when the back end lost what it showed (a resize, a window that
    // covered it) and wants every cell again at the next flush.
    virtual bool needsFullRedraw() { return false; }

    // While `covered`, something else owns the terminal's screen (a picture
    // drawn in it): nothing is drawn. Uncovered, what the terminal showed is
    // lost: the next flush clears it and paints every cell again.
    virtual void screenCovered(bool /*covered*/) {}

    // Keys: waits up to timeout_ms (-1: for ever, 0: just look) for one key
    // and decodes it into a BIOS key word. False when none came.
    virtual bool pollKey(int /*timeout_ms*/, BiosKey& /*key*/) { return false; }

    // The speaker: a square wave of `frequency` hertz until toneOff.
    virtual void toneOn(unsigned /*frequency*/) {}
    virtual void toneOff() {}
    virtual void sleep(unsigned /*milliseconds*/) {}

    // INT 10h facts.
    virtual uint8_t videoMode() { return 3; }
    virtual bool videoStateSupported() { return true; }
    virtual uint8_t activeDisplayCode() { return 8; } // VGA, analogue colour

    // Give the terminal back; called once on the way out.
    virtual void shutdown() {}
};

// Makes `backend` the one in force (the console does not own it) and has the
// next flush redraw every cell.
void setConsoleBackend(ConsoleBackend* backend);
ConsoleBackend& consoleBackend();

// A second source of keys besides the back end: the display window. It is
// polled without waiting whenever the console looks for keys; while one is
// set, key waits poll both every few milliseconds. nullptr removes it.
using ExtraKeySource = bool (*)(BiosKey& key);
void setExtraKeySource(ExtraKeySource source);

// While a display window shows a picture the terminal does not show the
// text screen, as a PC's monitor did not: it shows `notice` (one line,
// centred) instead, and the text screen again once the window is gone. With
// no notice the picture is in the terminal itself: nothing is drawn until
// showTextScreen, which then repaints the terminal whole.
void hideTextScreen(const char* notice);
void showTextScreen();

// Set from a signal handler (SIGINT, SIGTERM, SIGHUP): the next key wait
// ends the program cleanly instead of waiting on.
void requestQuit(int signalNumber);
