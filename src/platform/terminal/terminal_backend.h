// The console shown in a terminal through ncursesw: the cells of screen
// memory as code page 437 glyphs in the PC's colours, keys decoded into BIOS
// key words, the speaker as SDL2 audio or the bell, and the terminal put back
// as it was on the way out.
//
// The terminal is given as a pair of file descriptors, so that tests and the
// benchmark can run the real back end on a pseudo-terminal.
#pragma once

#include <termios.h>

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console/backend.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_keys.h"

struct screen; // ncurses' SCREEN

struct TerminalOptions {
    const char* terminalType = nullptr; // null: $TERM
    bool audio = true;                  // try an SDL2 audio device at the first tone
};

struct TerminalBackend final : ConsoleBackend {
    ~TerminalBackend() override;

    // Takes over the terminal on inputFd/outputFd. False, with the reason in
    // lastError(), when it cannot be used (unknown terminal type, say).
    bool open(int inputFd, int outputFd, const TerminalOptions& options = {});
    bool isOpen() const { return screen_ != nullptr; }
    const std::string& lastError() const { return error_; }

    // True while the terminal has at least 80 columns and 25 rows. A smaller
    // one shows a request to enlarge it instead of the screen, and drops
    // keys but Esc (the program ends, status 0) and Ctrl-C (as SIGINT);
    // while a picture covers the screen, the request shows instead of the
    // picture and keys are taken as ever (Esc closes the picture).
    bool isLargeEnough() const { return !tooSmall_; }
    // Shows the request to enlarge the terminal until it is large enough.
    // False when a quit signal, Esc or Ctrl-C ended the wait (the status to
    // end with: requestedExitStatus, or 128 + pendingQuitSignal).
    bool waitForSize();

    ColourDepth colourDepth() const { return depth_; }

    void drawCell(int column, int row, uint8_t character, uint8_t attribute) override;
    void placeCursor(int column, int row, uint16_t shape) override;
    void flush() override;
    bool needsFullRedraw() override;
    void screenCovered(bool covered) override;
    // The console waits on the input descriptor; pollKey also waits by
    // itself when asked to (the tests and the benchmark call it directly).
    int waitDescriptor() override { return screen_ ? inputFd_ : asksToWait; }
    bool pollKey(int timeout_ms, BiosKey& key) override;
    // Bytes typed at the terminal that another reader took off it (the
    // picture questions' reader at start-up): decoded as keys, ahead of
    // any that follow.
    void takeTypedAhead(std::string_view bytes);
    // The terminal hung up and its last bytes are read: end as if it had
    // sent SIGHUP (it may not have).
    void descriptorHungUp() override;
    void toneOn(unsigned frequency) override;
    void toneOff() override;
    void sleep(unsigned milliseconds) override;
    uint8_t videoMode() override;
    void shutdown() override;

    // Puts the terminal back from a crash signal handler.
    static void emergencyRestore();

  private:
    bool readInput(int timeout_ms, TerminalKey& input);
    // One input taken in: a resize, or a key into typed_.
    void takeInput(TerminalKey input);
    // After an Esc, or CSI or APC as a character (a terminal's C1 controls
    // in UTF-8): true when `first` began a terminal's reply (arriving after
    // the questions' reader stopped waiting), which is then dropped whole;
    // else what was read after it waits in pending_ again.
    bool dropReply(TerminalKey first);
    void pushPending(TerminalKey input);
    void bindKeys();
    void initColours(bool noColour);
    void updateSize();
    void showSizeRequest();
    void repaintAll();
    void putCell(int index);

    screen* screen_ = nullptr;
    FILE* input_ = nullptr;
    FILE* output_ = nullptr;
    int inputCopy_ = -1; // the descriptors ncurses' streams are made of
    int outputCopy_ = -1;
    int inputFd_ = -1;
    termios savedTermios_{};
    bool haveSavedTermios_ = false;
    std::string error_;

    ColourDepth depth_ = ColourDepth::mono;
    std::array<CellStyle, 256> styles_{};
    KeyDecoderSettings keys_;
    std::deque<TerminalKey> pending_; // inputs read ahead, to be taken in first
    // Keys taken in and not yet handed on: a paste waits here whole (up to
    // typedAheadKeys) while the console's 15-key buffer drains.
    BoundedKeyQueue<typedAheadKeys> typed_;

    // What the screen shows, kept to repaint it after a resize.
    std::array<uint16_t, screenColumns * screenRows> cells_{};
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    uint16_t cursorShape_ = normalCursorShape;
    int cursorVisibility_ = -1; // what curs_set was last given
    bool tooSmall_ = false;
    bool fullRedrawWanted_ = false;
    bool covered_ = false; // a picture owns the screen: draw nothing
    bool bellOnly_ = true;
    bool termiosTaken_ = false; // ncurses changed the settings: put them back
    bool audioUntried_ = false; // the audio device is tried at the first tone
};
