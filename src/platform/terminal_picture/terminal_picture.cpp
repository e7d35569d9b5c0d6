// The picture in the terminal; see terminal_picture.h.
#include "platform/terminal_picture/terminal_picture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/console.h"
#include "platform/console/backend.h"
#include "platform/graphics.h"

namespace {

constexpr int compareInterval_ms = 15;
constexpr std::size_t outputBudget_bytes = 128 * 1024; // per key look
// And the dots encoded per look: compressed, a band of few colours comes
// out small, so the output alone would not bound a look's work.
constexpr long long encodeBudget_dots = 4 * 1024 * 1024;
constexpr int sixelFreeRows = 1; // see terminal_picture.h
// Beyond any real screen (a 320 x 200 mode 20480 pixels wide): a terminal
// that claims larger cells gets no picture bigger than this.
constexpr int maxScaleFactor = 64;
// What a terminal can have: cells of at most 512 pixels a side, a text area
// of at most 16384 pixels a side. A reply beyond that is taken at the bound,
// so that neither a band (a cell high) nor the picture grows past it.
constexpr int largestCell_px = 512;
constexpr long long largestTextArea_px = 16384;
constexpr uint32_t firstBandImageId = 0x4D49; // kitty image ids of the bands
// tmux drops passthrough sent right after a resize, while it redraws: the
// picture goes again once the size has held this long (the picture sent
// at once was lost 4 times in 6, at 0.2 s once, at 0.8 s never).
constexpr int tmuxSettle_ms = 800;
// What to do instead, on the message line after "GRAPHICS ERROR: " (64
// columns at most). Beyond the largest image the terminal draws at all
// (xterm's maxGraphicSize, 1000x1000 unless set), enlarging the window
// cannot help.
constexpr const char* tooBigText =
    "Mode too big for the terminal: enlarge it or pick a smaller mode";
constexpr const char* beyondLargestImageText =
    "Beyond the largest image: smaller mode or raise maxGraphicSize";
constexpr const char* tooFewColoursText =
    "The terminal has too few colours for this mode: pick another";

long long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

int sixelRegistersNeeded(int modeColours, int plotColours) {
    const int used = plotColours > 0 ? std::min(plotColours, modeColours) : modeColours;
    constexpr int twoColourBright = 15;
    if (used == 2 && modeColours > 2) return twoColourBright + 1;
    return used;
}

int terminalScaleFactor(const TerminalPixels& terminal, PictureProtocol protocol, int width,
                        int height) {
    if (width <= 0 || height <= 0) return 0;
    const int usableRows = terminal.rows - (protocol == PictureProtocol::sixel ? sixelFreeRows : 0);
    // In 64 bits: the cell sizes may come from the terminal's own replies.
    const long long byWidth =
        std::min(1LL * terminal.columns * terminal.cellWidth_px, largestTextArea_px) / width;
    const long long byHeight =
        std::min(1LL * std::max(usableRows, 0) * terminal.cellHeight_px, largestTextArea_px) /
        height;
    long long scale = std::min({byWidth, byHeight, 1LL * maxScaleFactor});
    if (terminal.maxImageWidth_px > 0)
        scale = std::min(scale, 1LL * terminal.maxImageWidth_px / width);
    if (terminal.maxImageHeight_px > 0)
        scale = std::min(scale, 1LL * terminal.maxImageHeight_px / height);
    return static_cast<int>(std::max(0LL, scale));
}

TerminalPicture::TerminalPicture(int outputFd, const TerminalAbilities& abilities)
    : outputFd_(outputFd), told_(abilities),
      wakeFd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

// Destroyed with a picture still open, the program is ending (a quit
// signal during a plot) and the console has given the terminal back: the
// screen is the user's own again, where the picture was never drawn; so
// nothing is sent (no clearing, no removal of the user's kitty pictures).
// Inside tmux the terminal itself never left the screen tmux draws on: the
// kitty bands (and those alone) are deleted there.
TerminalPicture::~TerminalPicture() {
    if (frame_) {
        removeKeySource(this);
        if (told_.throughTmux() && told_.protocol == PictureProtocol::kitty) {
            out_.clear();
            deleteKittyBands();
            writeAll(out_);
        }
        frame_ = nullptr;
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Every band id sent at any size: at most the bands of the largest
// picture, one a text row.
void TerminalPicture::deleteKittyBands() {
    std::string deletes;
    for (int band = 0; band < sentBands_; ++band) {
        deletes += "\033_Ga=d,d=I,q=2,i=";
        appendDecimal(deletes, firstBandImageId + static_cast<uint32_t>(band));
        deletes += "\033\\";
    }
    appendToTerminal(deletes);
}

TerminalPixels TerminalPicture::measure() const {
    TerminalPixels terminal;
    winsize size{};
    if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0) return terminal;
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0) {
        terminal.cellWidth_px = size.ws_xpixel / size.ws_col;
        terminal.cellHeight_px = size.ws_ypixel / size.ws_row;
    } else {
        terminal.cellWidth_px = told_.cellWidth_px;
        terminal.cellHeight_px = told_.cellHeight_px;
    }
    if (told_.protocol == PictureProtocol::sixel) {
        terminal.maxImageWidth_px = told_.maxImageWidth_px;
        terminal.maxImageHeight_px = told_.maxImageHeight_px;
    }
    terminal.cellWidth_px = std::min(terminal.cellWidth_px, largestCell_px);
    terminal.cellHeight_px = std::min(terminal.cellHeight_px, largestCell_px);
    return terminal;
}

const char* TerminalPicture::failureText() const {
    return failure_ == grInvalidMode ? failureText_.c_str() : nullptr;
}

// The terminal's answer now, where it told one at start-up; kept as it was
// when it does not answer.
void TerminalPicture::askLargestImage() {
    if (told_.protocol != PictureProtocol::sixel || told_.maxImageWidth_px <= 0 || !told_.askAgain)
        return;
    const TerminalGraphics answer = told_.askAgain(largestSixelImageQueries);
    if (!answer.answered || answer.maxImageWidth_px <= 0 || answer.maxImageHeight_px <= 0) return;
    told_.maxImageWidth_px = answer.maxImageWidth_px;
    told_.maxImageHeight_px = answer.maxImageHeight_px;
}

// Why a mode cannot be shown, in words that say what helps.
std::string TerminalPicture::refusal(const TerminalPixels& terminal, const FrameBuffer& frame,
                                     int plotColours) const {
    const int registers = told_.colourRegisters;
    if (told_.protocol == PictureProtocol::sixel && registers > 0 &&
        registers < sixelRegistersNeeded(frame.colours, plotColours)) {
        // As many colours as registers may fit (not a bright second colour
        // on fewer than 16).
        const int fewer = std::min(registers, 256);
        if (sixelRegistersNeeded(frame.colours, fewer) > registers) return tooFewColoursText;
        const bool lower = plotColours <= 0 || plotColours > fewer;
        return "The terminal has " + std::to_string(registers) +
               " colour registers: " + (lower ? "lower" : "set") + " Maximum colors to " +
               std::to_string(fewer);
    }
    if (terminalScaleFactor(terminal, told_.protocol, frame.width, frame.height) >= 1) return "";
    TerminalPixels unlimited = terminal;
    unlimited.maxImageWidth_px = unlimited.maxImageHeight_px = 0;
    return terminalScaleFactor(unlimited, told_.protocol, frame.width, frame.height) >= 1
               ? beyondLargestImageText
               : tooBigText;
}

bool TerminalPicture::open(const FrameBuffer& frame, const Palette& palette, const char*) {
    if (frame_) close();
    failure_ = grNotDetected;
    askLargestImage();
    const TerminalPixels terminal = measure();
    if (terminal.cellWidth_px <= 0 || terminal.cellHeight_px <= 0) return false;
    scale_ = terminalScaleFactor(terminal, told_.protocol, frame.width, frame.height);
    failureText_ = refusal(terminal, frame, plotColourLimit());
    if (!failureText_.empty()) {
        failure_ = grInvalidMode;
        return false;
    }
    failure_ = grOk;
    frame_ = &frame;
    palette_ = palette;
    setBands(terminal);
    sent_.assign(frame.pixels.begin(), frame.pixels.end());
    lastCompare_ms_ = 0;
    broken_ = false;
    redrawAt_ms_ = 0;
    sentBands_ = 0;
    clearScreen();
    addKeySource(this);
    return true;
}

// The terminal becomes the monitor: cursor off, all of it colour 0.
void TerminalPicture::clearScreen() {
    out_.clear();
    out_ += "\033[0m\033[?25l";
    if (told_.protocol == PictureProtocol::sixel)
        appendToTerminal("\033[?80l"); // sixels at the cursor
    if (told_.protocol == PictureProtocol::kitty)
        appendToTerminal(kittyDeleteAll); // an earlier size
    out_ += "\033[48;2;";
    appendDecimal(out_, palette_[0] >> 16 & 0xFF);
    out_ += ';';
    appendDecimal(out_, palette_[0] >> 8 & 0xFF);
    out_ += ';';
    appendDecimal(out_, palette_[0] & 0xFF);
    out_ += "m\033[H\033[2J";
    writeAll(out_);
}

void TerminalPicture::setBands(const TerminalPixels& terminal) {
    cellHeight_px_ = std::max(terminal.cellHeight_px, 1);
    bandCount_ = scale_ < 1 ? 0 : (frame_->height * scale_ + cellHeight_px_ - 1) / cellHeight_px_;
    dirty_.assign(static_cast<std::size_t>(bandCount_), 0);
    busy_.assign(static_cast<std::size_t>(bandCount_), 0);
}

// The same whole-number rule at the new size; a terminal now too small for
// the mode shows colour 0 until it is large enough again. One smaller than
// the text screen shows the console's request to enlarge it instead (drawn
// by the console, which clears the screen for it): the kitty bands, which
// would stay over the text, are deleted, and nothing else is sent until it
// is large enough again.
void TerminalPicture::drawAgain() {
    askLargestImage();
    const TerminalPixels terminal = measure();
    if (terminal.columns < screenColumns || terminal.rows < screenRows) {
        scale_ = 0;
        setBands(terminal);
        out_.clear();
        if (told_.protocol == PictureProtocol::kitty) deleteKittyBands();
        writeAll(out_);
        return;
    }
    scale_ = terminal.cellWidth_px > 0 && terminal.cellHeight_px > 0
                 ? terminalScaleFactor(terminal, told_.protocol, frame_->width, frame_->height)
                 : 0;
    setBands(terminal);
    // What was compared is sent again whole; what changed since follows as ever.
    std::fill(dirty_.begin(), dirty_.end(), 1);
    clearScreen();
}

// After a resize: at once, or inside tmux once the size has held (each
// resize meanwhile puts it off again).
void TerminalPicture::takeResize() {
    const long long now = nowMilliseconds();
    if (takeCoveredScreenLost()) {
        if (!told_.throughTmux()) {
            drawAgain();
            return;
        }
        redrawAt_ms_ = now + tmuxSettle_ms;
    }
    if (redrawAt_ms_ > 0 && now >= redrawAt_ms_) {
        redrawAt_ms_ = 0;
        drawAgain();
    }
}

void TerminalPicture::setPalette(const Palette& palette) {
    if (!frame_) return;
    palette_ = palette;
    std::fill(dirty_.begin(), dirty_.end(), 1);
}

bool TerminalPicture::pollKey(int, BiosKey&) {
    if (!frame_ || broken_) return false;
    takeResize();
    const long long now = nowMilliseconds();
    if (now - lastCompare_ms_ >= compareInterval_ms) {
        lastCompare_ms_ = now;
        compare(false);
    }
    sendReadyBands(outputBudget_bytes);
    return false;
}

bool TerminalPicture::beforeWait() {
    if (!frame_ || broken_) return false;
    takeResize();
    compare(true);
    sendReadyBands(outputBudget_bytes);
    return false;
}

// The timer expired (readable) while bands wait: the console's poll returns
// at once and it looks again; set for the picture that goes again after a
// resize; else disarmed and read, so that the console sleeps.
void TerminalPicture::wakeAt(long long at_ms) {
    if (wakeFd_ < 0 || at_ms == wakeAt_ms_) return;
    wakeAt_ms_ = at_ms;
    itimerspec when{};
    if (at_ms > 0) {
        when.it_value.tv_sec = static_cast<time_t>(at_ms / 1000);
        when.it_value.tv_nsec = static_cast<long>(at_ms % 1000) * 1000000L;
    }
    timerfd_settime(wakeFd_, TFD_TIMER_ABSTIME, &when, nullptr);
    if (at_ms == 0) {
        uint64_t expiries = 0; // none when it had not expired
        const ssize_t taken = ::read(wakeFd_, &expiries, sizeof expiries);
        (void)taken;
    }
}

void TerminalPicture::keepAwake(bool bandsWait) {
    // An expired time (the clock's start) is one the timer reports at once.
    constexpr long long atOnce = 1;
    wakeAt(bandsWait ? atOnce : redrawAt_ms_);
}

// Marks the bands whose rows changed since the last comparison; the band the
// plot is in (the lowest changed row) waits, unless the frame has settled.
void TerminalPicture::compare(bool frameSettled) {
    const int width = frame_->width;
    int lowestChanged = -1;
    for (int row = 0; row < frame_->height; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * width;
        if (std::memcmp(&frame_->pixels[start], &sent_[start], width) == 0) continue;
        std::memcpy(&sent_[start], &frame_->pixels[start], width);
        if (bandCount_ == 0) continue; // nothing shown at this size
        const int firstBand = row * scale_ / cellHeight_px_;
        const int lastBand = ((row + 1) * scale_ - 1) / cellHeight_px_;
        for (int band = firstBand; band <= lastBand; ++band) dirty_[band] = 1;
        lowestChanged = row;
    }
    std::fill(busy_.begin(), busy_.end(), 0);
    if (lowestChanged < 0 || frameSettled || bandCount_ == 0) return;
    const int firstBand = lowestChanged * scale_ / cellHeight_px_;
    const int lastBand = ((lowestChanged + 1) * scale_ - 1) / cellHeight_px_;
    for (int band = firstBand; band <= lastBand; ++band) busy_[band] = 1;
}

void TerminalPicture::appendToTerminal(std::string_view sequence) {
    if (told_.throughTmux())
        appendTmuxPassthrough(out_, sequence);
    else
        out_ += sequence;
}

// The cursor at the start of the band's text row, onto `out`. Inside tmux
// the terminal itself is told, at the pane's place, in the same passthrough
// as what follows: tmux puts the terminal's cursor home after each one.
void TerminalPicture::placeBand(int band, std::string& out) const {
    out += "\033[";
    appendDecimal(out,
                  static_cast<uint32_t>(band + 1 + (told_.throughTmux() ? told_.pane.top : 0)));
    out += ';';
    appendDecimal(out, static_cast<uint32_t>(1 + (told_.throughTmux() ? told_.pane.left : 0)));
    out += 'H';
}

void TerminalPicture::sendReadyBands(std::size_t budget_bytes) {
    out_.clear();
    if (redrawAt_ms_ > 0) {
        keepAwake(false); // nothing goes until the picture goes again
        return;
    }
    const int scaledHeight = frame_->height * scale_;
    long long encoded_dots = 0;
    for (int band = 0;
         band < bandCount_ && out_.size() < budget_bytes && encoded_dots < encodeBudget_dots;
         ++band) {
        if (!dirty_[band] || busy_[band]) continue;
        exitIfQuitRequested(); // a long picture holds no quit signal up either
        dirty_[band] = 0;
        sentBands_ = std::max(sentBands_, band + 1);
        const int firstRow = band * cellHeight_px_;
        const int rowCount = std::min(cellHeight_px_, scaledHeight - firstRow);
        encoded_dots += 1LL * frame_->width * scale_ * rowCount;
        band_.clear();
        placeBand(band, band_);
        if (told_.protocol == PictureProtocol::sixel)
            sixel_.encodeBand(*frame_, palette_, scale_, firstRow, rowCount, band_);
        else
            kitty_.encodeBand(*frame_, palette_, scale_, firstRow, rowCount,
                              firstBandImageId + static_cast<uint32_t>(band), band_);
        // tmux takes the terminal's cursor to be shown after a passthrough,
        // and leaves it so at its home, over the picture: hidden again here.
        if (told_.throughTmux()) band_ += "\033[?25l";
        appendToTerminal(band_);
    }
    if (!out_.empty()) writeAll(out_);
    bool bandsWait = false;
    for (int band = 0; band < bandCount_ && !bandsWait; ++band)
        bandsWait = dirty_[band] && !busy_[band];
    keepAwake(bandsWait && !broken_);
}

bool TerminalPicture::writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (!broken_ && done < bytes.size()) {
        const ssize_t n = ::write(outputFd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // A terminal slow to take the picture holds no quit signal up.
            const int failure = errno;
            exitIfQuitRequested();
            if (failure == EINTR) continue;
            pollfd ready{outputFd_, POLLOUT, 0};
            ::poll(&ready, 1, 100);
        } else {
            broken_ = true; // the terminal is gone: the console finds out itself
        }
    }
    return !broken_;
}

void TerminalPicture::close() {
    if (!frame_) return;
    removeKeySource(this);
    redrawAt_ms_ = 0;
    keepAwake(false);
    out_ = "\033[0m";
    if (told_.protocol == PictureProtocol::kitty) appendToTerminal(kittyDeleteAll);
    if (told_.throughTmux() && told_.protocol == PictureProtocol::sixel) eraseInTerminal();
    out_ += "\033[H\033[2J";
    writeAll(out_);
    frame_ = nullptr;
}

// tmux does not know the picture is there: its rows are erased in the
// terminal itself, within the pane.
void TerminalPicture::eraseInTerminal() {
    winsize size{};
    if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0) return;
    band_.clear();
    for (int row = 0; row < bandCount_ && row < size.ws_row; ++row) {
        placeBand(row, band_);
        band_ += "\033[";
        appendDecimal(band_, size.ws_col);
        band_ += 'X';
    }
    appendToTerminal(band_);
}
