// The window a display driver shows its frame buffer in. The display drivers
// always draw into memory; when a window is set (the program sets the SDL2
// one at start-up), opening a display mode also opens the window, and a
// window that cannot open makes initgraph fail with grNotDetected. Without
// one (the tests), displays live in memory only.
#pragma once

#include "platform/graphics/graphics_driver.h"
#include "platform/graphics/palettes.h"

struct DisplayWindow {
    virtual ~DisplayWindow() = default;
    // Opens a window showing `frame` (which stays valid and is drawn on until
    // close) with `palette`. False when no window can be had.
    virtual bool open(const FrameBuffer& frame, const Palette& palette, const char* title) = 0;
    // Shows the frame as it is now (called at close and whenever convenient;
    // the window may also refresh by itself while keys are polled).
    virtual void refresh() {}
    // The frame's colours changed (setrgbpalette): shown from now on.
    virtual void setPalette(const Palette&) {}
    virtual void close() = 0;
    // True when the window is the terminal itself: while it is open the text
    // screen is not drawn at all (not even a notice).
    virtual bool coversTerminal() const { return false; }
    // Why the last open failed: the graphics error initgraph reports
    // (grNotDetected, or grInvalidMode for a mode that cannot be shown), and
    // a text that says what to do instead of the library's own, or nullptr.
    virtual int failure() const { return grNotDetected; }
    virtual const char* failureText() const { return nullptr; }
    // Why the window went before it was closed (its display connection
    // lost, say), told by closegraph as a graphics error; nullptr when it
    // did not. Asked once after close.
    virtual const char* lostText() const { return nullptr; }
};

void setDisplayWindow(DisplayWindow* window);

// The frame of the display opened last; it stays readable after closegraph
// until the next initgraph (tests read the picture from it).
const FrameBuffer& lastDisplayFrame();
