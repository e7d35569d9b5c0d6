// The picture in the terminal on a pseudo-terminal whose far end answers the
// start-up questions as a kitty terminal does (or as a terminal without
// graphics does) and records everything the program sends: the kitty
// commands decoded there give back the frame the program drew, the keys
// typed meanwhile reach the console, and a terminal without graphics gets
// no picture data at all. The sixel bands, decoded by libsixel, give back
// the frame too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sixel.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "kitty_decoder.h"
#include "platform/console/backend.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"
#include "platform/start/display_choice.h"
#include "platform/terminal/pty_fixture.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal_picture/terminal_picture.h"
#include "support/load_deadline.h"
#include "support/scratch_directory.h"

namespace {

constexpr int columns = 100;
constexpr int rows = 40;
constexpr int cellWidth_px = 8; // told by CSI 16 t: the window size carries no pixels
constexpr int cellHeight_px = 16;

// What the far end of the pty answers as: a terminal without graphics, a
// kitty terminal, or xterm as a VT340 (sixel, 256 colour registers, its
// largest image its window's size up to 1000x1000, asked anew each time).
enum class Terminal { plain, kitty, xterm };

// The far end of the pty: answers the questions after the last one (the
// device attributes; a plain or kitty terminal the first time only), and
// keeps all the program wrote.
class FarEnd {
  public:
    // `typed`: keys typed at the terminal while it answers, among the replies.
    // `replyDelay_ms`: how long the replies take to come (a slow link).
    FarEnd(const Pty& pty, Terminal kind, std::string typed = "", int replyDelay_ms = 0)
        : pty_(pty), kind_(kind), typed_(std::move(typed)), replyDelay_ms_(replyDelay_ms) {
        thread_ = std::thread([this] { run(); });
    }
    ~FarEnd() { stop(); }
    // Everything sent up to now taken, then the far end stops; what was
    // still on its way is read once more after it has.
    void stop() {
        if (!thread_.joinable()) return;
        sync();
        stopping_ = true;
        thread_.join();
        const std::string last = pty_.drain(0);
        std::lock_guard<std::mutex> lock(mutex_);
        output_ += last;
    }
    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_.size();
    }
    // Waits until all the program has written so far has come (the
    // program writes from the test's own thread: a mark written after it
    // comes behind it, and is taken out again); returns how much that is.
    std::size_t sync() {
        const std::string mark = "\033]mirl-sync-" + std::to_string(++marks_) + "\007";
        const ssize_t written = ::write(pty_.slave, mark.data(), mark.size());
        EXPECT_EQ(written, static_cast<ssize_t>(mark.size()));
        const auto deadline = loadScaledDeadline(std::chrono::seconds(10));
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const std::size_t at = output_.find(mark);
                if (at != std::string::npos) {
                    output_.erase(at, mark.size());
                    if (at < asked_) asked_ -= mark.size();
                    return output_.size();
                }
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the far end never got what was written";
                return size();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

  private:
    // The replies to the questions in `asked`.
    std::string replies(std::string_view asked, bool first) const {
        std::string reply = first ? typed_.substr(0, typed_.size() / 2) : "";
        const auto askedFor = [asked](std::string_view question) {
            return asked.find(question) != std::string_view::npos;
        };
        const std::string cellSize =
            "\033[6;" + std::to_string(cellHeight_px) + ";" + std::to_string(cellWidth_px) + "t";
        if (kind_ == Terminal::kitty) {
            if (askedFor("\033_Gi=31,")) reply += "\033_Gi=31;OK\033\\";
            if (askedFor("\033[16t")) reply += cellSize;
        } else if (kind_ == Terminal::xterm) {
            if (askedFor("\033[16t")) reply += cellSize;
            if (askedFor("\033[?1;1;0S")) reply += "\033[?1;0;256S";
            winsize size{};
            ioctl(pty_.master, TIOCGWINSZ, &size);
            constexpr int largest = 1000;
            if (askedFor("\033[?2;1;0S"))
                reply += "\033[?2;0;" +
                         std::to_string(std::min(size.ws_col * cellWidth_px, largest)) + ";" +
                         std::to_string(std::min(size.ws_row * cellHeight_px, largest)) + "S";
        }
        if (first) reply += typed_.substr(typed_.size() / 2);
        reply += kind_ == Terminal::plain   ? "\033[?1;2c"
                 : kind_ == Terminal::kitty ? "\033[?62;c"
                                            : "\033[?63;1;2;4;6;9;15;22c";
        return reply;
    }
    void run() {
        bool answered = false;
        while (!stopping_) {
            const std::string got = pty_.drain(5);
            std::lock_guard<std::mutex> lock(mutex_);
            output_ += got;
            if (answered && kind_ != Terminal::xterm) continue;
            const std::size_t last = output_.find("\033[c", asked_);
            if (last == std::string::npos) continue;
            const std::string reply =
                replies(std::string_view(output_).substr(asked_, last - asked_), !answered);
            answered = true;
            asked_ = last + 3;
            if (replyDelay_ms_ > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(replyDelay_ms_));
            pty_.type(reply);
        }
    }
    const Pty& pty_;
    Terminal kind_;
    std::size_t asked_ = 0; // questions before this are answered
    std::string typed_;
    int replyDelay_ms_;
    int marks_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string output_;
    std::thread thread_;
};

// The terminal's output without its graphics commands (kitty's APC and
// sixel's DCS strings, whose data may hold any letter).
std::string withoutGraphics(const std::string& sent) {
    std::string text;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent.compare(i, 2, "\033_") == 0 || sent.compare(i, 2, "\033P") == 0) {
            const std::size_t end = sent.find("\033\\", i + 2);
            if (end == std::string::npos) break;
            i = end + 1;
            continue;
        }
        text += sent[i];
    }
    return text;
}

// What is wrong with the kitty images in `decoded`, put where the cursor
// was before each, as `frame` enlarged `scale` times, every dot exactly in
// the colours of `palette`: "" when nothing.
std::string kittyDifference(const KittyOutput& decoded, const FrameBuffer& frame, int scale,
                            const Palette& palette = vgaDefaultPalette()) {
    const int width = frame.width * scale, height = frame.height * scale;
    std::vector<uint32_t> canvas(static_cast<std::size_t>(width) * height, 0xFFFFFFFF);
    for (const KittyImage& image : decoded.images) {
        if (!image.chunksValid) return "an image's chunks are not valid";
        if (image.width != width) return "an image " + std::to_string(image.width) + " wide";
        const int top = (image.cursorRow - 1) * cellHeight_px;
        if (top < 0 || top + image.height > height) return "an image beyond the picture";
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* rgb = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                canvas[static_cast<std::size_t>(top + y) * width + x] =
                    uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
            }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas[static_cast<std::size_t>(y) * width + x] !=
                palette[frame.at(x / scale, y / scale)])
                return "the terminal shows dot " + std::to_string(x) + "," + std::to_string(y) +
                       " wrong";
    return "";
}

void expectKittyShows(const KittyOutput& decoded, const FrameBuffer& frame, int scale,
                      const Palette& palette = vgaDefaultPalette()) {
    EXPECT_EQ(kittyDifference(decoded, frame, scale, palette), "");
}

// What was sent to tmux itself (bare) and what through its passthrough to
// the terminal it runs in (inner, the doubled ESCs single again).
struct ThroughTmux {
    std::string bare;
    std::string inner;
};
ThroughTmux splitPassthrough(const std::string& sent) {
    ThroughTmux split;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent.compare(i, 7, "\033Ptmux;") != 0) {
            split.bare += sent[i];
            continue;
        }
        std::size_t j = i + 7;
        for (; j + 1 < sent.size() && sent.compare(j, 2, "\033\\") != 0; ++j) {
            if (sent[j] == '\033') ++j; // the doubled ESC
            split.inner += sent[j];
        }
        i = j + 1;
    }
    return split;
}

class PictureOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "TMUX", "STY", "MIRL_DISPLAY"})
            unsetenv(name);
        setenv("TERM", "xterm-256color", 1);
        ASSERT_TRUE(pty.open(columns, rows));
        registerfarbgidriver(svga16DriverImage());
        registerfarbgidriver(svga256DriverImage());
        graphresult();
    }
    void startTerminal() {
        TerminalOptions options;
        options.terminalType = "xterm-256color";
        options.audio = false;
        ASSERT_TRUE(terminal.open(pty.slave, pty.slave, options)) << terminal.lastError();
        setConsoleBackend(&terminal);
    }
    void TearDown() override {
        closegraph();
        setDisplayWindow(nullptr);
        setConsoleBackend(nullptr);
        terminal.shutdown();
    }

    // Draws a picture of all 256 colours row by row (rows first to last - 1),
    // looking for keys after each row as the plot does.
    static void plotRows(int first = 0, int last = -1) {
        uint32_t state = 12345;
        for (int skipped = 0; skipped < first * (getmaxx() + 1); ++skipped)
            state = state * 22695477u + 1;
        for (int y = first; y <= (last < 0 ? getmaxy() : last - 1); ++y) {
            for (int x = 0; x <= getmaxx(); ++x) {
                state = state * 22695477u + 1;
                putpixel(x, y, static_cast<int>(state >> 16 & 0xFF));
            }
            BiosKey key;
            biosKeyAvailable(key);
        }
    }

    // Looks for keys, as the console does while a picture shows (the bands
    // go out meanwhile), until what the far end got from `from` on shows
    // what `difference` wants ("" from it), or a deadline passes; returns
    // the last difference.
    template <typename Difference>
    static std::string lookUntilShown(FarEnd& farEnd, std::size_t from, Difference difference) {
        const auto deadline = loadScaledDeadline(std::chrono::seconds(10));
        for (;;) {
            waitForKeyOrTimeout(10);
            farEnd.sync();
            const std::string wrong = difference(farEnd.output().substr(from));
            if (wrong.empty() || std::chrono::steady_clock::now() > deadline) return wrong;
        }
    }
    static std::string lookUntilKittyShows(FarEnd& farEnd, std::size_t from, int scale,
                                           const Palette& palette = vgaDefaultPalette()) {
        return lookUntilShown(farEnd, from, [&](const std::string& sent) {
            return kittyDifference(decodeKitty(sent), lastDisplayFrame(), scale, palette);
        });
    }

    // The finished picture waits for a key, as after a plot: one is typed
    // while the console waits.
    void keyTypedWhileWaiting(char key) {
        std::thread typist([this, key] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pty.type(std::string(1, key));
        });
        EXPECT_EQ(keyCodeOf(biosReadKey()), key);
        typist.join();
    }

    // The picture set up by hand, on a terminal that told `abilities` and
    // the far end's cell size.
    void setUpPicture(TerminalAbilities abilities) {
        abilities.cellWidth_px = cellWidth_px;
        abilities.cellHeight_px = cellHeight_px;
        picture = std::make_unique<TerminalPicture>(pty.slave, abilities);
        setDisplayWindow(picture.get());
    }

    Pty pty;
    TerminalBackend terminal;
    std::unique_ptr<TerminalPicture> picture; // set up by hand; outlives TearDown's closegraph
};

TEST_F(PictureOnPty, KittyTerminalGetsTheFrameAndKeysStillArrive) {
    FarEnd farEnd(pty, Terminal::kitty);
    startTerminal();
    ASSERT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    BiosKey pending;
    EXPECT_FALSE(biosKeyAvailable(pending)) << "a reply reached the keys";
    // A mark on the text screen, shown before the picture covers it.
    screenAddress(colourTextSegment, 0)[0] = 'Q';
    presentScreen();

    const std::size_t before = farEnd.size();
    int driver = svga256DriverNumber, mode = 0; // 320x200: twice on 800x640
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    plotRows();
    EXPECT_EQ(lookUntilKittyShows(farEnd, before, 2), "");
    // The finished picture waits for a key, as after a plot.
    keyTypedWhileWaiting('x');
    const FrameBuffer frame = lastDisplayFrame();
    closegraph();
    biosKeyAvailable(pending); // the text screen comes back at the next look
    farEnd.stop();
    const std::string sent = farEnd.output().substr(before);

    const KittyOutput decoded = decodeKitty(sent);
    ASSERT_FALSE(decoded.images.empty());
    expectKittyShows(decoded, frame, 2);
    ASSERT_FALSE(decoded.otherCommands.empty());
    EXPECT_EQ(decoded.otherCommands.back().at("a"), "d") << "the picture is removed at close";
    EXPECT_EQ(decoded.otherCommands.back().at("d"), "A");
    const std::size_t removed = sent.rfind("\033_Ga=d");
    EXPECT_NE(sent.find('Q', removed), std::string::npos)
        << "the text screen is painted again whole, the mark included";
}

// A resize while the picture shows, during the plot and after it: the
// picture is sent again at the new size (the same whole-number rule), the
// text screen never shows through, and comes back when the key does.
TEST_F(PictureOnPty, AResizeDuringAndAfterThePlotKeepsThePicture) {
    FarEnd farEnd(pty, Terminal::kitty);
    startTerminal();
    ASSERT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    screenAddress(colourTextSegment, 0)[0] = 'Q';
    presentScreen();
    int driver = svga256DriverNumber, mode = 0; // 320x200: twice on 800x640
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    const auto resizeTo = [this](int newColumns, int newRows) {
        pty.resize(newColumns, newRows);
        std::raise(SIGWINCH);
        BiosKey pending;
        biosKeyAvailable(pending); // the terminal takes the resize in
    };
    plotRows(0, 100);
    std::size_t resized = farEnd.sync();
    resizeTo(120, 40); // 960x640: three times
    plotRows(100);
    // The plot is over: every band goes out. What counts is what was sent
    // from the picture's new start on (bands that waited from before the
    // resize may go first, at the old size).
    const auto shownAgain = [&farEnd](std::size_t from, int scale) {
        return lookUntilShown(farEnd, from, [scale](const std::string& sent) {
            const std::size_t start = sent.find(kittyDeleteAll);
            if (start == std::string::npos) return std::string("the picture did not start again");
            return kittyDifference(decodeKitty(sent.substr(start)), lastDisplayFrame(), scale);
        });
    };
    EXPECT_EQ(shownAgain(resized, 3), "") << "resized during the plot";
    EXPECT_EQ(withoutGraphics(farEnd.output().substr(resized)).find('Q'), std::string::npos)
        << "the text screen came back over the picture";

    resized = farEnd.sync();
    resizeTo(columns, rows); // back to twice
    EXPECT_EQ(shownAgain(resized, 2), "") << "resized after the plot";
    EXPECT_EQ(withoutGraphics(farEnd.output().substr(resized)).find('Q'), std::string::npos)
        << "the text screen came back over the picture";

    keyTypedWhileWaiting('x');
    const std::size_t beforeClose = farEnd.size();
    closegraph();
    BiosKey pending;
    biosKeyAvailable(pending);
    farEnd.sync();
    EXPECT_NE(farEnd.output().find('Q', beforeClose), std::string::npos)
        << "the text screen is back once the picture goes";
}

// Inside tmux the graphics go through its passthrough, placed at the pane's
// place in the outer terminal; nothing of them reaches tmux bare, and at
// close the picture is removed there too.
TEST_F(PictureOnPty, InsideTmuxThePictureGoesThroughToThePanesPlace) {
    FarEnd farEnd(pty, Terminal::plain); // takes the output; the picture is set up by hand
    startTerminal();
    TerminalAbilities abilities;
    abilities.protocol = PictureProtocol::kitty;
    abilities.pane = {true, 2, 3};
    setUpPicture(abilities);
    const std::size_t before = farEnd.size();
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    plotRows();
    waitForKeyOrTimeout(100);
    closegraph();
    farEnd.stop();
    const std::string sent = farEnd.output().substr(before);

    const auto [bare, inner] = splitPassthrough(sent);
    EXPECT_EQ(bare.find("\033_G"), std::string::npos) << "kitty graphics reached tmux bare";
    EXPECT_NE(sent.find("\033Ptmux;\033\033[3;4H\033\033_Ga=T"), std::string::npos)
        << "the first band goes to the pane's place, in the passthrough of its picture";
    const KittyOutput decoded = decodeKitty(inner);
    ASSERT_FALSE(decoded.images.empty());
    for (const KittyImage& image : decoded.images) EXPECT_TRUE(image.chunksValid);
    ASSERT_FALSE(decoded.otherCommands.empty());
    EXPECT_EQ(decoded.otherCommands.back().at("a"), "d") << "the picture is removed at close";
}

// Inside tmux a resize while the picture shows: tmux redraws the pane and
// drops passthrough sent meanwhile, so the picture goes again only once
// the size has held (0.8 s), then whole at the new size.
TEST_F(PictureOnPty, InsideTmuxThePictureGoesAgainOnceTheResizeHasSettled) {
    FarEnd farEnd(pty, Terminal::plain);
    startTerminal();
    TerminalAbilities abilities;
    abilities.protocol = PictureProtocol::kitty;
    abilities.pane = {true, 0, 0};
    setUpPicture(abilities);
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    plotRows();
    const auto shownThroughTmux = [](int scale) {
        return [scale](const std::string& sent) {
            const std::string inner = splitPassthrough(sent).inner;
            const std::size_t start = inner.rfind(kittyDeleteAll);
            if (start == std::string::npos) return std::string("no picture began");
            return kittyDifference(decodeKitty(inner.substr(start)), lastDisplayFrame(), scale);
        };
    };
    ASSERT_EQ(lookUntilShown(farEnd, 0, shownThroughTmux(2)), "");

    const std::size_t resized = farEnd.sync();
    const auto resizedAt = std::chrono::steady_clock::now();
    pty.resize(120, 40); // three times
    std::raise(SIGWINCH);
    std::chrono::steady_clock::time_point firstBandAt{};
    const std::string wrong = lookUntilShown(farEnd, resized, [&](const std::string& sent) {
        if (firstBandAt == std::chrono::steady_clock::time_point{} &&
            sent.find("a=T") != std::string::npos)
            firstBandAt = std::chrono::steady_clock::now();
        return shownThroughTmux(3)(sent);
    });
    EXPECT_EQ(wrong, "");
    EXPECT_GE(firstBandAt - resizedAt, std::chrono::milliseconds(800))
        << "the picture went again while tmux was still redrawing";
}

// Made smaller than the text screen while the picture shows: the picture
// comes down (its kitty bands deleted) and the request to enlarge the
// terminal shows; Esc still closes the picture (not the program), and the
// request shows again over the setup screen's place.
TEST_F(PictureOnPty, ATerminalMadeTooSmallShowsTheRequestAndEscClosesThePicture) {
    FarEnd farEnd(pty, Terminal::kitty);
    startTerminal();
    ASSERT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    plotRows();
    ASSERT_EQ(lookUntilKittyShows(farEnd, 0, 2), "");

    const std::size_t shrunk = farEnd.sync();
    pty.resize(60, 20);
    std::raise(SIGWINCH);
    EXPECT_EQ(lookUntilShown(farEnd, shrunk,
                             [](const std::string& sent) {
                                 if (sent.find("Please enlarge") == std::string::npos)
                                     return "no request to enlarge the terminal";
                                 if (sent.find("\033_Ga=d,d=I,q=2,i=19785\033\\") ==
                                     std::string::npos)
                                     return "the picture's first band stayed";
                                 return "";
                             }),
              "");
    const std::size_t request = farEnd.sync();
    EXPECT_EQ(decodeKitty(farEnd.output().substr(request)).images.size(), 0u)
        << "nothing of the picture is sent while the terminal is too small";

    // In a process of its own: Esc taken as the program's end would end it.
    EXPECT_EXIT(
        {
            pty.type("\033");
            const auto deadline = loadScaledDeadline(std::chrono::seconds(10));
            BiosKey key = 0;
            while (!biosKeyAvailable(key) && std::chrono::steady_clock::now() < deadline) {
                waitForKeyOrTimeout(10);
            }
            if (keyCodeOf(key) != 27) std::_Exit(3);
            biosReadKey();
            closegraph();
            biosKeyAvailable(key);
            std::_Exit(quitRequested() ? 4 : 7);
        },
        ::testing::ExitedWithCode(7), "");
}

// Ended by Ctrl-C, SIGTERM or SIGHUP inside tmux with the kitty picture
// open: the terminal tmux runs in is told to delete the picture's bands
// (through the passthrough), which would otherwise stay over the shell.
TEST_F(PictureOnPty, EndedInsideTmuxTheKittyPictureIsDeletedInTheTerminal) {
    const struct {
        const char* name;
        int signal;
        bool typed; // Ctrl-C typed at the terminal, else the signal sent
    } ways[] = {{"Ctrl-C", SIGINT, true}, {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}};
    ScratchDirectory scratch("mirl-tmux-picture");
    {
        std::ofstream tmux(scratch.path() / "tmux");
        tmux << "#!/bin/sh\nprintf '1|0|0|off|bottom\\n'\n";
    }
    chmod((scratch.path() / "tmux").c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (scratch.path().string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    setenv("TMUX", "/tmp/tmux-test/default,1,0", 1);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        FarEnd farEnd(pty, Terminal::kitty);
        const std::size_t before = farEnd.sync();
        EXPECT_EXIT(
            {
                startTerminal();
                installSignalHandlers();
                if (startDisplay(pty.slave, pty.slave, &terminal) != DisplayChoice::terminal)
                    std::_Exit(3);
                int driver = svga256DriverNumber;
                int mode = 0;
                initgraph(&driver, &mode, "");
                plotRows();
                waitForKeyOrTimeout(50);
                if (way.typed)
                    pty.type("\003");
                else
                    std::raise(way.signal);
                const auto deadline = loadScaledDeadline(std::chrono::seconds(10));
                while (std::chrono::steady_clock::now() < deadline) waitForKeyOrTimeout(10);
                std::_Exit(4);
            },
            ::testing::ExitedWithCode(128 + way.signal), "");
        farEnd.sync();
        const std::string sent = farEnd.output().substr(before);
        ASSERT_NE(sent.find("\033\033_Ga=T"), std::string::npos) << "no picture";
        const std::size_t lastBand = sent.rfind("\033\033_Ga=T");
        EXPECT_NE(sent.find("\033Ptmux;\033\033_Ga=d,d=I,q=2,i=19785\033\033\\", lastBand),
                  std::string::npos)
            << "the first band stayed in the terminal";
    }
    unsetenv("TMUX");
}

// A palette set after the mode opened (a textured plot's colours from its
// tile) is the one the terminal shows, exactly.
TEST_F(PictureOnPty, KittyTerminalShowsThePaletteSetAfterTheModeOpened) {
    FarEnd farEnd(pty, Terminal::kitty);
    startTerminal();
    ASSERT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    const std::size_t before = farEnd.size();
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    Palette colours = vgaDefaultPalette();
    for (int k = 1; k < 256; ++k) {
        colours[static_cast<std::size_t>(k)] =
            static_cast<uint32_t>((k * 3 & 0xFF) << 16 | k << 8 | (255 - k));
        setrgbpalette(k, k * 3 & 0xFF, k, 255 - k);
    }
    plotRows();
    EXPECT_EQ(lookUntilKittyShows(farEnd, before, 2, colours), "");
    keyTypedWhileWaiting('x');
    const FrameBuffer frame = lastDisplayFrame();
    closegraph();
    farEnd.stop();
    expectKittyShows(decodeKitty(farEnd.output().substr(before)), frame, 2, colours);
}

// A quit signal during a plot ends the program with the picture open: the
// console gives the terminal back (the user's own screen again), then the
// picture is destroyed. It must draw nothing there: no clearing of the
// user's screen, no removal of the user's own kitty pictures.
TEST_F(PictureOnPty, APictureLeftOpenAtTheEndDrawsNothingOnTheUsersScreen) {
    for (const PictureProtocol protocol : {PictureProtocol::kitty, PictureProtocol::sixel}) {
        FrameBuffer frame;
        frame.reset(64, 32, 16);
        TerminalAbilities abilities;
        abilities.protocol = protocol;
        abilities.cellWidth_px = cellWidth_px;
        abilities.cellHeight_px = cellHeight_px;
        auto shown = std::make_unique<TerminalPicture>(pty.slave, abilities);
        ASSERT_TRUE(shown->open(frame, vgaDefaultPalette(), ""));
        pty.written();
        shown.reset();
        EXPECT_EQ(pty.written(), "") << (protocol == PictureProtocol::kitty ? "kitty" : "sixel");
    }
}

// A terminal that takes nothing more (its buffer full, nobody reading) and
// tells of huge cells: the picture is one of bounded bands, and a quit
// signal ends the program while the writing waits.
TEST_F(PictureOnPty, AQuitSignalEndsTheWritingToATerminalThatTakesNothing) {
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(99); // still writing
            }).detach();
            FrameBuffer frame;
            frame.reset(320, 200, 256);
            TerminalAbilities huge;
            huge.protocol = PictureProtocol::kitty;
            huge.cellWidth_px = huge.cellHeight_px = 99999999;
            TerminalPicture shown(pty.slave, huge);
            if (!shown.open(frame, vgaDefaultPalette(), "")) std::_Exit(98);
            ::fcntl(pty.slave, F_SETFL, ::fcntl(pty.slave, F_GETFL) | O_NONBLOCK);
            const std::string filler(4096, 'x');
            while (::write(pty.slave, filler.data(), filler.size()) > 0) {
            }
            std::fill(frame.pixels.begin(), frame.pixels.end(), uint8_t{7});
            requestQuit(SIGTERM);
            shown.beforeWait(); // every band out now
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST_F(PictureOnPty, ModeLargerThanTheTerminalSaysWhatToDoAndSendsNothing) {
    FarEnd farEnd(pty, Terminal::kitty);
    startTerminal();
    ASSERT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    const std::size_t before = farEnd.size();
    int driver = svga16DriverNumber, mode = 5; // 1024x768 on 800x640
    initgraph(&driver, &mode, "");
    const int error = graphresult();
    EXPECT_EQ(error, grInvalidMode);
    EXPECT_STREQ(grapherrormsg(error),
                 "Mode too big for the terminal: enlarge it or pick a smaller mode");
    EXPECT_EQ(openGraphicsDriver(), nullptr);
    BiosKey pending;
    biosKeyAvailable(pending);
    farEnd.stop();
    const std::string sent = farEnd.output().substr(before);
    EXPECT_EQ(sent.find("\033_G"), std::string::npos) << "nothing is drawn half";
    EXPECT_EQ(sent.find("\033[2J"), std::string::npos) << "the text screen stays";

    // The next mode that fits opens as ever: the text is the failed open's only.
    driver = svga256DriverNumber;
    mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_STREQ(grapherrormsg(grInvalidMode), "Invalid graphics mode for selected driver");
}

TEST_F(PictureOnPty, TerminalWithoutGraphicsGetsNoPictureData) {
    FarEnd farEnd(pty, Terminal::plain);
    startTerminal();
    EXPECT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::window);
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected) << "no display server, no terminal pictures";
    BiosKey pending;
    EXPECT_FALSE(biosKeyAvailable(pending)) << "a reply reached the keys";
    farEnd.stop();
    const std::string sent = farEnd.output();
    const KittyOutput decoded = decodeKitty(sent);
    EXPECT_TRUE(decoded.images.empty());
    EXPECT_EQ(sent.find("\033P"), std::string::npos) << "no sixel data";
    for (const auto& command : decoded.otherCommands) EXPECT_EQ(command.at("a"), "q");
}

TEST_F(PictureOnPty, KeysTypedWhileTheTerminalIsAskedReachTheConsoleInOrder) {
    for (const bool kitty : {true, false}) {
        SCOPED_TRACE(kitty ? "kitty" : "no graphics");
        FarEnd farEnd(pty, kitty ? Terminal::kitty : Terminal::plain, "MIRL\033OA.PCX");
        startTerminal();
        startDisplay(pty.slave, pty.slave, &terminal);
        pty.type("\r");
        std::string keys;
        for (int i = 0; i < 10; ++i) {
            const int code = keyCodeOf(biosReadKey());
            keys += code == -72 ? std::string("<Up>") : std::string(1, static_cast<char>(code));
        }
        EXPECT_EQ(keys, "MIRL<Up>.PCX\r");
        BiosKey pending;
        EXPECT_FALSE(biosKeyAvailable(pending)) << "a reply reached the keys";
        farEnd.stop();
        setDisplayWindow(nullptr);
        setConsoleBackend(nullptr);
        terminal.shutdown();
    }
}

TEST_F(PictureOnPty, ASlowLinkStillGetsThePictureAndKeepsTheKeys) {
    FarEnd farEnd(pty, Terminal::kitty, "ab", 600);
    startTerminal();
    EXPECT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    EXPECT_EQ(keyCodeOf(biosReadKey()), 'a');
    EXPECT_EQ(keyCodeOf(biosReadKey()), 'b');
    BiosKey pending;
    EXPECT_FALSE(biosKeyAvailable(pending));
}

TEST_F(PictureOnPty, TerminalSettingWithoutGraphicsFindsNoHardware) {
    FarEnd farEnd(pty, Terminal::plain);
    startTerminal();
    setenv("MIRL_DISPLAY", "terminal", 1);
    EXPECT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::none);
    unsetenv("MIRL_DISPLAY");
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
}

} // namespace

namespace {

// The sixel bands in `sent`, each decoded by libsixel and put where the
// cursor was sent before it, into a canvas of width x height.
std::vector<uint32_t> sixelCanvas(const std::string& sent, int width, int height) {
    std::vector<uint32_t> canvas(static_cast<std::size_t>(width) * height, 0xFFFFFFFF);
    sixel_allocator_t* allocator = nullptr;
    if (sixel_allocator_new(&allocator, nullptr, nullptr, nullptr, nullptr) != SIXEL_OK)
        return canvas;
    int row = 1;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent.compare(i, 2, "\033[") == 0) {
            std::size_t j = i + 2;
            int number = 0;
            while (j < sent.size() && std::isdigit(static_cast<unsigned char>(sent[j])))
                number = number * 10 + (sent[j++] - '0');
            if (sent.compare(j, 3, ";1H") == 0) row = number;
            continue;
        }
        if (sent.compare(i, 2, "\033P") != 0) continue;
        const std::size_t end = sent.find("\033\\", i);
        if (end == std::string::npos) break;
        std::string band = sent.substr(i, end + 2 - i);
        unsigned char* pixels = nullptr;
        unsigned char* palette = nullptr;
        int bandWidth = 0, bandHeight = 0, colours = 0;
        if (sixel_decode_raw(reinterpret_cast<unsigned char*>(band.data()),
                             static_cast<int>(band.size()), &pixels, &bandWidth, &bandHeight,
                             &palette, &colours, allocator) == SIXEL_OK) {
            const int top = (row - 1) * cellHeight_px;
            for (int y = 0; y < bandHeight && top + y < height; ++y)
                for (int x = 0; x < std::min(bandWidth, width); ++x) {
                    const int index = pixels[y * bandWidth + x];
                    canvas[static_cast<std::size_t>(top + y) * width + x] =
                        uint32_t{palette[index * 3]} << 16 | uint32_t{palette[index * 3 + 1]} << 8 |
                        palette[index * 3 + 2];
                }
            sixel_allocator_free(allocator, pixels);
            sixel_allocator_free(allocator, palette);
        }
        i = end + 1;
    }
    sixel_allocator_unref(allocator);
    return canvas;
}

// What is wrong with the frame, twice as large, in the colours of the
// palette, as the sixels sent paint it (each channel within the 1.3 of
// sixel's percent levels): "" when nothing.
std::string sixelDifference(const std::string& sent, const FrameBuffer& frame,
                            const Palette& palette) {
    constexpr int scale = 2;
    const int width = frame.width * scale, height = frame.height * scale;
    const std::vector<uint32_t> canvas = sixelCanvas(sent, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t shown = canvas[static_cast<std::size_t>(y) * width + x];
            const uint32_t wanted = palette[frame.at(x / scale, y / scale)];
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs(static_cast<int>(shown >> shift & 0xFF) -
                             static_cast<int>(wanted >> shift & 0xFF)) > 2)
                    return "the terminal shows dot " + std::to_string(x) + "," + std::to_string(y) +
                           " wrong";
        }
    return "";
}

TEST_F(PictureOnPty, SixelTerminalShowsTheFrameAndRefusesModesOfMoreColoursThanItHas) {
    FarEnd farEnd(pty, Terminal::plain); // takes the output; the picture is set up by hand
    startTerminal();
    TerminalAbilities abilities;
    abilities.colourRegisters = 16;
    setUpPicture(abilities);

    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    int error = graphresult();
    EXPECT_EQ(error, grInvalidMode) << "256 colours on 16 colour registers";
    EXPECT_STREQ(grapherrormsg(error),
                 "The terminal has 16 colour registers: lower Maximum colors to 16");
    // The colours the plot can use decide, not the mode's.
    const struct {
        int plotColours;
        int result;
    } limits[] = {{2, grOk}, {16, grOk}, {17, grInvalidMode}, {256, grInvalidMode}};
    for (const auto& limit : limits) {
        setPlotColourLimit(limit.plotColours);
        driver = svga256DriverNumber;
        mode = 0;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), limit.result) << limit.plotColours << " colours";
        closegraph();
    }
    setPlotColourLimit(0);

    const std::size_t before = farEnd.size();
    driver = svga16DriverNumber; // 320x200 in 16 colours: twice, in 39 rows of 16
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    plotRows();
    EXPECT_EQ(lookUntilShown(farEnd, before,
                             [](const std::string& sent) {
                                 return sixelDifference(sent, lastDisplayFrame(), egaPalette());
                             }),
              "");
    keyTypedWhileWaiting(' ');
    pollfd wake{picture->waitDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 0) << "all is sent: nothing keeps the console awake";
    const FrameBuffer frame = lastDisplayFrame();
    closegraph();
    farEnd.stop();

    EXPECT_EQ(sixelDifference(farEnd.output().substr(before), frame, egaPalette()), "");
}

// A palette set after the mode opened (a textured plot's colours from its
// tile) is the one the terminal shows: the sixel registers carry it.
TEST_F(PictureOnPty, SixelTerminalShowsThePaletteSetAfterTheModeOpened) {
    FarEnd farEnd(pty, Terminal::plain);
    startTerminal();
    TerminalAbilities abilities;
    abilities.colourRegisters = 256;
    setUpPicture(abilities);
    const std::size_t before = farEnd.size();
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    Palette colours = vgaDefaultPalette();
    for (int k = 1; k < 256; ++k) {
        colours[static_cast<std::size_t>(k)] =
            static_cast<uint32_t>(k << 16 | (255 - k) << 8 | (k * 7 & 0xFF));
        setrgbpalette(k, k, 255 - k, k * 7 & 0xFF);
    }
    plotRows();
    EXPECT_EQ(lookUntilShown(farEnd, before,
                             [&colours](const std::string& sent) {
                                 return sixelDifference(sent, lastDisplayFrame(), colours);
                             }),
              "");
    keyTypedWhileWaiting(' ');
    const FrameBuffer frame = lastDisplayFrame();
    closegraph();
    farEnd.stop();

    EXPECT_EQ(sixelDifference(farEnd.output().substr(before), frame, colours), "");
}

// The width of the first sixel band in `sent` (its raster attributes), or 0.
int firstSixelWidth(const std::string& sent) {
    const std::size_t start = sent.find("q\"1;1;");
    return start == std::string::npos ? 0 : std::atoi(sent.c_str() + start + 6);
}

// xterm's largest sixel image follows its window: started at 80x25 it
// answers 640x400; grown to 180x64 it draws 640x480, and 320x200 three
// times (as its 1000x1000 limit allows); past that limit no window size
// helps, and the words say so.
TEST_F(PictureOnPty, TheLargestSixelImageIsAskedAgainForEachPicture) {
    pty.resize(80, 25);
    FarEnd farEnd(pty, Terminal::xterm);
    startTerminal();
    ASSERT_EQ(startDisplay(pty.slave, pty.slave, &terminal), DisplayChoice::terminal);
    int driver = svga256DriverNumber, mode = 2; // 640x480
    initgraph(&driver, &mode, "");
    int error = graphresult();
    EXPECT_EQ(error, grInvalidMode);
    EXPECT_STREQ(grapherrormsg(error),
                 "Mode too big for the terminal: enlarge it or pick a smaller mode");

    pty.resize(180, 64); // 1440x1024
    std::raise(SIGWINCH);
    BiosKey pending;
    biosKeyAvailable(pending);
    driver = svga256DriverNumber;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk) << "640x480 in the grown terminal";
    closegraph();

    const std::size_t before = farEnd.sync();
    mode = 0; // 320x200
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    plotRows();
    EXPECT_EQ(lookUntilShown(farEnd, before,
                             [](const std::string& sent) {
                                 const int width = firstSixelWidth(sent);
                                 return width == 960 ? std::string()
                                                     : "a band " + std::to_string(width) + " wide";
                             }),
              "")
        << "320x200 three times";
    closegraph();

    driver = svga16DriverNumber;
    mode = 5; // 1024x768: the window holds it, xterm's limit does not
    initgraph(&driver, &mode, "");
    error = graphresult();
    EXPECT_EQ(error, grInvalidMode);
    EXPECT_STREQ(grapherrormsg(error),
                 "Beyond the largest image: smaller mode or raise maxGraphicSize");
}

} // namespace
