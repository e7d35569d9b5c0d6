// The display window drawn in the terminal itself, as sixel graphics or
// kitty graphics: at open the text screen gives way to the picture, at the
// terminal's top-left corner, enlarged by the largest whole factor that fits
// the terminal's pixel area (sixel keeps the bottom text row free: a sixel
// picture that reaches the last row would scroll the screen). A mode that
// does not fit even unenlarged fails with grInvalidMode.
//
// The picture goes out in bands one text row high, each placed at the start
// of its row. The picture is a key source of the console that never has a
// key (the terminal's keys reach the console through its back end as ever):
// whenever the console looks for keys the frame is compared with what was
// sent (at most every compareInterval_ms), and a band that changed is sent
// once the plot has moved past it (or the console is about to sleep: the
// plot is over), at most outputBudget_bytes a look, so that a slow terminal
// slows the plot and a key is seen between two pieces. While bands wait,
// the picture's wake-up descriptor (a timer of its own, expired) is readable, so the
// console looks again at once instead of sleeping; it also wakes the console
// when the picture is due to go again after a resize. At close the picture is
// removed and the console repaints the text screen whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/backend.h"
#include "platform/graphics/display_window.h"
#include "platform/terminal_picture/picture_encoders.h"
#include "platform/terminal_picture/terminal_query.h"
#include "platform/terminal_picture/tmux_passthrough.h"

enum class PictureProtocol { sixel, kitty };

// The size of the terminal in text cells and pixels, and the largest image
// it draws (0: no limit told).
struct TerminalPixels {
    int columns = 0;
    int rows = 0;
    int cellWidth_px = 0;
    int cellHeight_px = 0;
    int maxImageWidth_px = 0;
    int maxImageHeight_px = 0;
};

// What the terminal told of itself at start-up.
struct TerminalAbilities {
    PictureProtocol protocol = PictureProtocol::sixel;
    // The cell size told, used where the window size carries no pixels.
    int cellWidth_px = 0;
    int cellHeight_px = 0;
    int colourRegisters = 0;  // sixel colour registers; 0: not told
    int maxImageWidth_px = 0; // the largest sixel image; 0: not told
    int maxImageHeight_px = 0;
    // The tmux pane the program runs in, if any: with passthrough the
    // graphics go through tmux to the terminal it runs in, placed at the
    // pane's place there.
    TmuxPane pane;
    // Asks the terminal `queries` again and gives its answer (the keys
    // typed meanwhile handed on to the console); null: not asked again.
    // The largest sixel image is asked again before each picture and after
    // each resize, where the terminal told one: xterm's follows its
    // window's size.
    TerminalGraphics (*askAgain)(std::string_view queries) = nullptr;
    bool throughTmux() const { return pane.passthrough; }
};

// The colour registers a plot on a mode of `modeColours` needs, when it
// draws with at most `plotColours` of them (0: all): as many as its
// highest colour index + 1 (a two-colour plot on a larger mode draws 0 and
// 15, a brighter second colour).
int sixelRegistersNeeded(int modeColours, int plotColours);

// The whole enlargement of a width x height mode on `terminal`; 0 when it
// does not fit at all (in the terminal's text area, or beyond the largest
// image it draws).
int terminalScaleFactor(const TerminalPixels& terminal, PictureProtocol protocol, int width,
                        int height);

class TerminalPicture final : public DisplayWindow, public KeySource {
  public:
    // The terminal on outputFd, as it told of itself. A mode that does not
    // fit, or that needs more colour registers than it has, fails with
    // grInvalidMode.
    TerminalPicture(int outputFd, const TerminalAbilities& abilities);
    ~TerminalPicture() override;
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    bool open(const FrameBuffer& frame, const Palette& palette, const char* title) override;
    // Bands already sent go again in the new colours (sixel: its registers).
    void setPalette(const Palette& palette) override;
    void close() override;
    bool coversTerminal() const override { return true; }
    int failure() const override { return failure_; }
    const char* failureText() const override;

    // Readable while bands wait to be sent, or once the picture is due to
    // go again after a resize.
    int waitDescriptor() override { return wakeFd_; }
    // One look: sends what changed, within the budget; never a key.
    bool pollKey(int timeout_ms, BiosKey& key) override;
    // The console is about to sleep: the band the plot was in is ready too.
    bool beforeWait() override;

  private:
    // Measures the terminal, works out the scale anew and sends the whole
    // picture again (the terminal was resized and lost it).
    void drawAgain();
    void takeResize();
    void deleteKittyBands();
    void wakeAt(long long at_ms);
    void setBands(const TerminalPixels& terminal);
    void askLargestImage();
    std::string refusal(const TerminalPixels& terminal, const FrameBuffer& frame,
                        int plotColours) const;
    void clearScreen();
    void eraseInTerminal();
    void compare(bool frameSettled);
    void sendReadyBands(std::size_t budget_bytes);
    void keepAwake(bool bandsWait);
    bool writeAll(const std::string& bytes);
    TerminalPixels measure() const;

    int outputFd_;
    TerminalAbilities told_;

    const FrameBuffer* frame_ = nullptr;
    Palette palette_{};
    int failure_ = 0;
    std::string failureText_; // what to do instead, with grInvalidMode
    int scale_ = 1;
    int cellHeight_px_ = 1;
    int bandCount_ = 0;
    std::vector<uint8_t> sent_;  // the frame as compared last
    std::vector<uint8_t> dirty_; // per band: changed since sent
    std::vector<uint8_t> busy_;  // per band: the plot is still in it
    long long lastCompare_ms_ = 0;
    bool broken_ = false;       // the terminal stopped taking output
    int sentBands_ = 0;         // kitty: the band ids sent since open
    long long redrawAt_ms_ = 0; // inside tmux: when the picture goes again; 0: not due
    int wakeFd_ = -1;           // a timer, expired while bands wait
    long long wakeAt_ms_ = 0;   // what it is set to; 0: disarmed
    // What goes to the terminal itself, not to tmux: wrapped in its
    // passthrough inside tmux, else appended as it is.
    void appendToTerminal(std::string_view sequence);
    void placeBand(int band, std::string& out) const;

    std::string out_;
    std::string band_; // one band's graphics, before they join out_
    SixelEncoder sixel_;
    KittyEncoder kitty_;
};
