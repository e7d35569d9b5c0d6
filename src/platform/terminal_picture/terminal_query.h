// Asking the terminal whether it draws pictures, and how large its cells are
// in pixels. The questions are escape sequences a terminal either answers or
// ignores: the kitty graphics query, the cell and text area sizes (CSI 16 t,
// CSI 14 t), the number of sixel colour registers and the largest sixel
// image (XTSMGRAPHICS), and last
// the primary device attributes (CSI c), which every terminal of the VT100
// family answers: replies come in order, so once that reply is in, every
// other answer that will come has come. A terminal that answers nothing
// costs the time-out (2 s, a slow link's round trip and more) and shows
// nothing.
#pragma once

#include <string>
#include <string_view>

struct TerminalGraphics {
    bool answered = false; // the device attributes reply came
    bool sixel = false;    // a 4 among the device attributes
    bool kitty = false;    // the kitty graphics query was answered OK
    int cellWidth_px = 0;  // 0: not told
    int cellHeight_px = 0;
    int textAreaWidth_px = 0;
    int textAreaHeight_px = 0;
    int colourRegisters = 0;  // 0: not told
    int maxImageWidth_px = 0; // the largest sixel image; 0: not told
    int maxImageHeight_px = 0;
    std::string typed; // the bytes that were no reply: keys typed meanwhile, in order
};

// The questions, in one write.
extern const std::string_view terminalGraphicsQueries;
// The largest sixel image alone (xterm's follows its window's size), and
// the device attributes after it.
extern const std::string_view largestSixelImageQueries;

// Reads the replies in `input` into `graphics` and the bytes that are no
// reply (typed keys, their sequences whole) onto graphics.typed; returns
// how many leading bytes it took (the rest is the beginning of a reply that
// may still be arriving).
std::size_t parseTerminalReplies(std::string_view input, TerminalGraphics& graphics);

// Asks the terminal on inputFd/outputFd (a terminal device): its input is
// put in raw mode without echo for the exchange, so that no reply shows or
// reaches the keys, and given back as it was. Waits at most timeout_ms for
// the device attributes reply. The bytes typed meanwhile come back in
// `typed`, to be decoded as keys before any that follow. `throughTmux`:
// the questions go through tmux's passthrough to the terminal it runs in.
// `queries`: the questions asked, the device attributes last.
TerminalGraphics queryTerminalGraphics(int inputFd, int outputFd, int timeout_ms,
                                       bool throughTmux = false,
                                       std::string_view queries = terminalGraphicsQueries);

// Under tmux or GNU screen, which keep pictures from reaching the terminal
// unless told otherwise (tmux with passthrough is asked through it, see
// tmux_passthrough.h), and on terminals known to show a question they do
// not understand as text (the Linux console, a dumb terminal).
bool terminalNotToBeAsked();
