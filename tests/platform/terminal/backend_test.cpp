// The real terminal back end on a pseudo-terminal: keys typed as a terminal
// sends them, what reaches the screen, the size request, and the terminal
// given back as it was on every way out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/console/backend.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_signals.h"
#include "pty_fixture.h"

namespace {

constexpr int keyWait_ms = 1000; // generous: only a broken decoder waits this long

class TerminalOnPty : public ::testing::TestWithParam<const char*> {
  protected:
    void openTerminal(int columns = 80, int rows = 25, cc_t erase = 0x7F,
                      const char* type = nullptr) {
        ASSERT_TRUE(pty.open(columns, rows, erase));
        TerminalOptions options;
        options.terminalType = type ? type : GetParam();
        options.audio = false;
        ASSERT_TRUE(terminal.open(pty.slave, pty.slave, options)) << terminal.lastError();
        openOutput = pty.written();
    }
    void TearDown() override { terminal.shutdown(); }

    // The KeyCode of the next key, or 0 when none came.
    int nextKeyCode(int timeout_ms = keyWait_ms) {
        BiosKey key = 0;
        if (!terminal.pollKey(timeout_ms, key)) return 0;
        return keyCodeOf(key);
    }

    Pty pty;
    TerminalBackend terminal;
    std::string openOutput; // what taking over the terminal wrote
};

struct TypedKey {
    const char* name;
    const char* bytes;
    int keyCode;
};

// What tmux sends for each key of the system's table, whatever TERM says.
const TypedKey typedKeys[] = {
    {"F1", "\033OP", -59},
    {"F2", "\033OQ", -60},
    {"F4", "\033OS", -62},
    {"F5", "\033[15~", -63},
    {"F9", "\033[20~", -67},
    {"F10", "\033[21~", -68},
    {"Up", "\033OA", -72},
    {"Down", "\033OB", -80},
    {"Left", "\033OD", -75},
    {"Right", "\033OC", -77},
    {"Up (normal mode)", "\033[A", -72},
    {"Home", "\033[1~", -71},
    {"End", "\033[4~", -79},
    {"Home (xterm)", "\033[H", -71},
    {"End (xterm)", "\033[F", -79},
    {"PgUp", "\033[5~", -73},
    {"PgDn", "\033[6~", -81},
    {"Ins", "\033[2~", -82},
    {"Del", "\033[3~", -83},
    {"Shift-Tab", "\033[Z", -15},
    {"Ctrl-PgUp", "\033[5;5~", -132},
    {"Ctrl-PgDn", "\033[6;5~", -118},
    {"Alt-X", "\033x", -45},
    {"Alt-A", "\033a", -30},
    {"Ctrl-S", "\x13", 19},
    {"Enter", "\r", 13},
    {"Tab", "\t", 9},
    {"Esc", "\033", 27},
    {"Backspace", "\x7f", 8},
    {"Ctrl-Backspace", "\x08", 127},
    {"blank", " ", 32},
    {"letter", "q", 'q'},
    {"e acute", "\xc3\xa9", 0x82},
    {"light shade", "\xe2\x96\x91", 0xB0},
};

TEST_P(TerminalOnPty, EveryKeyOfTheTableArrivesAsItsKeyCode) {
    openTerminal();
    for (const TypedKey& typed : typedKeys) {
        pty.type(typed.bytes);
        EXPECT_EQ(nextKeyCode(), typed.keyCode) << typed.name;
        EXPECT_EQ(nextKeyCode(0), 0) << "left over after " << typed.name;
    }
}

TEST_P(TerminalOnPty, KeysTypedTogetherComeOneByOneInOrder) {
    openTerminal();
    // Esc, then F1 at once: a lone Esc (F1 is no Alt key), then F1.
    pty.type("ab\033\033OP\033x\r");
    for (int expected : {int{'a'}, int{'b'}, 27, -59, -45, 13}) EXPECT_EQ(nextKeyCode(), expected);
    EXPECT_EQ(nextKeyCode(0), 0);
}

TEST_P(TerminalOnPty, EraseCharacterTellsBackspaceFromCtrlBackspace) {
    openTerminal(80, 25, 0x08);
    pty.type("\x08");
    EXPECT_EQ(nextKeyCode(), 8);
    pty.type("\x7f");
    EXPECT_EQ(nextKeyCode(), 127);
}

TEST_P(TerminalOnPty, NoKeyWithinTheTimeOut) {
    openTerminal();
    EXPECT_EQ(nextKeyCode(0), 0);
    EXPECT_EQ(nextKeyCode(20), 0);
}

TEST_P(TerminalOnPty, CellsShowAsUtf8GlyphsAndNoControlByteGetsThrough) {
    openTerminal();
    for (int i = 0; i < 256; ++i)
        terminal.drawCell(i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i), 0x17);
    terminal.flush();
    const std::string out = pty.written();
    for (const char* glyph : {"☺", "☻", "←", "⌂", "░", "╔", "═", "\xc2\xa0"})
        EXPECT_NE(out.find(glyph), std::string::npos) << glyph;
    // Bytes a screen would act upon; ncurses' own moves may use BS, TAB, CR,
    // LF and SI/SO, and ESC starts its sequences.
    for (unsigned char ch : out) {
        const bool allowed = ch >= 0x20 || ch == 0x1B || ch == '\b' || ch == '\t' || ch == '\r' ||
                             ch == '\n' || ch == 0x0E || ch == 0x0F;
        EXPECT_TRUE(allowed) << "control byte " << int(ch);
        if (!allowed) break;
    }
}

TEST_P(TerminalOnPty, ScreenCornerCellIsDrawn) {
    openTerminal();
    terminal.drawCell(80, 25, 0xDB, 0x07);
    terminal.flush();
    EXPECT_NE(pty.written().find("█"), std::string::npos);
}

TEST_P(TerminalOnPty, CursorShape2000hHidesTheCursor) {
    openTerminal();
    terminal.placeCursor(5, 5, hiddenCursorShape);
    terminal.flush();
    EXPECT_NE(pty.written().find("\033[?25l"), std::string::npos);
    terminal.placeCursor(5, 5, normalCursorShape);
    terminal.flush();
    EXPECT_NE(pty.written().find("\033[?25h"), std::string::npos);
}

TEST_P(TerminalOnPty, ToneWithoutAudioRingsTheBellOnce) {
    openTerminal();
    terminal.toneOn(2000);
    terminal.toneOff();
    const std::string out = pty.written();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
}

TEST_P(TerminalOnPty, ShutdownGivesTheTerminalBackAsItWas) {
    ASSERT_TRUE(pty.open(80, 25));
    termios before{};
    tcgetattr(pty.slave, &before);
    TerminalOptions options;
    options.terminalType = GetParam();
    options.audio = false;
    ASSERT_TRUE(terminal.open(pty.slave, pty.slave, options));
    termios during{};
    tcgetattr(pty.slave, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u); // raw while ours
    terminal.shutdown();
    terminal.shutdown(); // a second time does nothing
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VERASE], before.c_cc[VERASE]);
    EXPECT_NE(pty.written().find("\033[?1049l"), std::string::npos); // left the alternate screen
}

TEST_P(TerminalOnPty, SmallTerminalAsksToBeEnlargedUntilItIs) {
    openTerminal(60, 20);
    EXPECT_FALSE(terminal.isLargeEnough());
    EXPECT_NE(openOutput.find("Please enlarge the terminal to at least 80x25 (now 60x20)."),
              std::string::npos);
    terminal.drawCell(1, 1, 'X', 0x07); // kept for later, not shown now
    terminal.flush();
    EXPECT_EQ(pty.written().find('X'), std::string::npos);
    pty.type("a"); // keys for a hidden screen are dropped
    EXPECT_EQ(nextKeyCode(50), 0);

    pty.resize(80, 25);
    std::raise(SIGWINCH); // what the kernel sends the terminal's foreground
    EXPECT_EQ(nextKeyCode(50), 0);
    EXPECT_TRUE(terminal.isLargeEnough());
    EXPECT_TRUE(terminal.needsFullRedraw());
    EXPECT_NE(pty.written().find('X'), std::string::npos); // the screen is back

    pty.resize(70, 25);
    std::raise(SIGWINCH);
    EXPECT_EQ(nextKeyCode(50), 0);
    EXPECT_FALSE(terminal.isLargeEnough());
}

TEST_P(TerminalOnPty, APasteWaitsWholeBehindTheBiosBuffer) {
    openTerminal();
    // Far more characters than the BIOS buffer holds, all at once.
    const std::string paste = "/home/someone/maps/" + std::string(200, 'a') + ".PCX";
    pty.type(paste);
    std::string got;
    for (std::size_t i = 0; i < paste.size(); ++i) got += static_cast<char>(nextKeyCode());
    EXPECT_EQ(got, paste);
    EXPECT_EQ(nextKeyCode(50), 0);
}

TEST_P(TerminalOnPty, APasteBeyondTheBoundLosesTheRestAndTheProgramGoesOn) {
    openTerminal();
    // 20,000 characters pushed at the terminal as fast as it takes them,
    // while the program reads a key now and then.
    constexpr std::size_t pasted = 20000;
    std::thread paster([this] {
        const std::string bytes(pasted, 'a');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(pty.master, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                pollfd room{pty.master, POLLOUT, 0};
                ::poll(&room, 1, 100);
            }
        }
    });
    std::size_t received = 0;
    while (nextKeyCode(200) == 'a') ++received;
    paster.join();
    while (nextKeyCode(200) == 'a') ++received;
    EXPECT_GE(received, typedAheadKeys);
    EXPECT_LT(received, pasted / 2) << "the paste was not bounded";
    pty.type("z"); // room again
    EXPECT_EQ(nextKeyCode(), 'z');
}

TEST_P(TerminalOnPty, KeysTypedAheadComeFirstDecodedAsTyped) {
    openTerminal();
    // What the picture questions' reader took off the terminal: letters, F1,
    // Up, a letter beyond ASCII, Alt-X, Esc; then a key typed later.
    terminal.takeTypedAhead("ab\033OP\033OA\xc3\xa9\033\033x");
    pty.type("c");
    for (int expected : {int{'a'}, int{'b'}, -59, -72, 0x82, 27, -45, int{'c'}})
        EXPECT_EQ(nextKeyCode(), expected);
    EXPECT_EQ(nextKeyCode(0), 0);
}

TEST_P(TerminalOnPty, RepliesArrivingLateAreDroppedAndKeysAroundThemKept) {
    openTerminal();
    pty.type("\033[?63;1;2;4;6;9;15;22c"
             "x"
             "\033[6;16;8t\033[4;585;720t"
             "\033_Gi=31;OK\033\\"
             "\033[?1;0;256S\033[?2;0;1000;845S"
             "y\033OP");
    for (int expected : {int{'x'}, int{'y'}, -59}) EXPECT_EQ(nextKeyCode(), expected);
    EXPECT_EQ(nextKeyCode(100), 0) << "a reply became keys";
    // Keys that begin as a reply would are still keys.
    pty.type("\033[Z\033[5;5~");
    for (int expected : {-15, -132}) EXPECT_EQ(nextKeyCode(), expected);
    pty.type("\033_"); // Alt with the key of '_', no reply begun for good
    EXPECT_LT(nextKeyCode(), 0);
    EXPECT_EQ(nextKeyCode(100), 0);
}

// A terminal that sends its controls as C1 characters (U+009B CSI,
// U+009F APC, U+009C ST in UTF-8) answers in those forms: its late replies
// are dropped as the 7-bit ones are. Its 8-bit C1 bytes, which are no
// UTF-8, never become keys either (the terminal library drops them).
TEST_P(TerminalOnPty, RepliesInC1FormsArrivingLateAreDroppedToo) {
    openTerminal();
    pty.type("\xc2\x9b"
             "6;20;10t"
             "x"
             "\xc2\x9b"
             "4;800;1000t"
             "\xc2\x9fGi=31;OK\xc2\x9c"
             "\xc2\x9b?62;c"
             "y\033OP");
    for (int expected : {int{'x'}, int{'y'}, -59}) EXPECT_EQ(nextKeyCode(), expected);
    EXPECT_EQ(nextKeyCode(100), 0) << "a reply became keys";
    pty.type("\x9b"
             "6;20;10t\033OP");
    EXPECT_EQ(nextKeyCode(), -59);
    EXPECT_EQ(nextKeyCode(100), 0) << "a reply became keys";
}

// The way out a key takes, each in a process of its own: the console is the
// terminal, and the program ends through exitProgram with `status`.
struct KeyWayOut {
    const char* what;
    int columns;
    const char* typed;
    int status;
};

TEST_P(TerminalOnPty, CtrlCEndsTheProgramAndEscDoesInATooSmallTerminal) {
    const KeyWayOut cases[] = {
        {"Ctrl-C", 80, "\x03", 130},
        {"Ctrl-C behind a full buffer", 80, "aaaaaaaaaaaaaaaaaaaaaaaaa\x03", 130},
        {"Ctrl-C in a too small terminal", 60, "a\x03", 130},
        {"Esc in a too small terminal", 60, "a\033", 0},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const KeyWayOut& way : cases) {
        EXPECT_EXIT(
            {
                openTerminal(way.columns, 25);
                setConsoleBackend(&terminal);
                pty.type(way.typed);
                // Whatever keys come before it, the way out ends the reads.
                for (int i = 0; i < 30; ++i) {
                    const BiosKey key = biosReadKey();
                    if ((key & 0xFF) == 0x03) std::exit(3); // Ctrl-C read as a key
                }
                std::exit(2);
            },
            ::testing::ExitedWithCode(way.status), "")
            << way.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalOnPty, ::testing::Values("tmux-256color", "screen"),
                         [](const auto& testCase) {
                             std::string name = testCase.param;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

TEST(TerminalColourDepth, FollowsTheTerminalAndNoColor) {
    struct Case {
        const char* type;
        const char* noColor;
        ColourDepth depth;
        uint8_t mode;
    };
    const Case cases[] = {
        {"tmux-256color", nullptr, ColourDepth::palette256, 3},
        {"screen", nullptr, ColourDepth::eight, 3},
        {"tmux-256color", "1", ColourDepth::mono, 7},
        {"tmux-256color", "", ColourDepth::palette256, 3}, // empty NO_COLOR means nothing
        {"vt100", nullptr, ColourDepth::mono, 7},
    };
    for (const Case& c : cases) {
        if (c.noColor)
            setenv("NO_COLOR", c.noColor, 1);
        else
            unsetenv("NO_COLOR");
        Pty pty;
        ASSERT_TRUE(pty.open(80, 25));
        TerminalBackend terminal;
        TerminalOptions options;
        options.terminalType = c.type;
        options.audio = false;
        ASSERT_TRUE(terminal.open(pty.slave, pty.slave, options)) << c.type;
        EXPECT_EQ(terminal.colourDepth(), c.depth) << c.type;
        EXPECT_EQ(terminal.videoMode(), c.mode) << c.type;
        terminal.shutdown();
    }
    unsetenv("NO_COLOR");
}

TEST(TerminalOpen, UnknownTerminalTypeIsRefusedWithItsName) {
    Pty pty;
    ASSERT_TRUE(pty.open(80, 25));
    TerminalBackend terminal;
    TerminalOptions options;
    options.terminalType = "no-such-terminal-type";
    options.audio = false;
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    termios before{};
    tcgetattr(pty.slave, &before);
    const auto descriptorsBefore = openDescriptors();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(terminal.open(pty.slave, pty.slave, options));
        EXPECT_NE(terminal.lastError().find("no-such-terminal-type"), std::string::npos);
        EXPECT_FALSE(terminal.isOpen());
    }
    // The failed opens left nothing behind: no descriptor, the settings as they were.
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // And the terminal still opens.
    options.terminalType = "xterm-256color";
    EXPECT_TRUE(terminal.open(pty.slave, pty.slave, options));
    terminal.shutdown();
}

// Ways out that end the process run in a child; the parent holds the pty
// and checks what the child left behind.
// Whether process `pid` sleeps in poll, ppoll, nanosleep or clock_nanosleep
// (x86-64 system call numbers).
bool sleepsInAWait(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(syscall >> number)) return false;
    return number == 7 || number == 271 || number == 35 || number == 230;
}

class TerminalWayOut : public ::testing::Test {
  protected:
    // Runs `body` in a child that has the terminal open on the pty; returns
    // the child's wait status.
    template <typename Body> int runChild(Body body, int signalToSend = 0) {
        const pid_t child = fork();
        if (child == 0) {
            installSignalHandlers();
            static TerminalBackend terminal;
            TerminalOptions options;
            options.terminalType = "tmux-256color";
            options.audio = false;
            if (!terminal.open(pty.slave, pty.slave, options)) _exit(99);
            setConsoleBackend(&terminal);
            body();
            _exit(98);
        }
        std::string out;
        if (signalToSend) {
            // Wait until the child has taken the terminal (its first output)
            // and sleeps in its wait (a key's, a delay's); a loop that never
            // sleeps is given a short while.
            out += pty.drain(2000);
            const auto deadline = loadScaledDeadline(std::chrono::milliseconds(300));
            while (!sleepsInAWait(child) && std::chrono::steady_clock::now() < deadline)
                out += pty.drain(5);
            kill(child, signalToSend);
        }
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) out += pty.drain(20);
        output = out + pty.written();
        return status;
    }
    void expectRestored() {
        termios after{};
        tcgetattr(pty.slave, &after);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_NE(output.find("\033[?1049l"), std::string::npos);
    }
    void SetUp() override {
        ASSERT_TRUE(pty.open(80, 25));
        tcgetattr(pty.slave, &before);
    }
    Pty pty;
    termios before{};
    std::string output;
};

// Every signal whose default action ends the program, the crashes aside.
TEST_F(TerminalWayOut, QuitSignalsEndTheKeyWaitAndRestoreTheTerminal) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        const int status = runChild([] { biosReadKey(); }, signalNumber);
        ASSERT_TRUE(WIFEXITED(status)) << signalNumber;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        expectRestored();
    }
}

// A long job that only shows its progress (an import, a printer plot) ends
// at its next row.
TEST_F(TerminalWayOut, QuitSignalEndsALoopThatOnlyShowsProgress) {
    const int status = runChild(
        [] {
            for (;;) presentScreen();
        },
        SIGUSR1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGUSR1);
    expectRestored();
}

TEST_F(TerminalWayOut, QuitSignalEndsADelayEarly) {
    const int status = runChild(
        [] {
            delay(60 * 1000);
            exitProgram(5);
        },
        SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    expectRestored();
}

TEST_F(TerminalWayOut, ExitProgramRestoresTheTerminal) {
    const int status = runChild([] { exitProgram(3); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    expectRestored();
}

TEST_F(TerminalWayOut, CrashSignalRestoresTheTerminalAndKeepsItsDefaultAction) {
    for (int signalNumber : {SIGSEGV, SIGABRT, SIGFPE}) {
        const int status = runChild([signalNumber] { std::raise(signalNumber); });
        ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        expectRestored();
    }
}

} // namespace
