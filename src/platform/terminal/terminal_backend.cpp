// The ncursesw console back end; see terminal_backend.h.
//
// Input is read in no-delay mode and waited for with poll() on the input
// descriptor, so that a signal (a quit request, a resize) ends a wait at
// once and the time-outs are ours. ncurses still decodes the sequences and
// waits its short Esc delay for the rest of one.
#include "platform/terminal/terminal_backend.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <langinfo.h>
#include <optional>
#include <vector>

#include "platform/console/cp437.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/terminal/terminal_replies.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr int escapeDelay_ms = 25; // ncurses' default of 1000 ms feels like a hang
constexpr uint8_t backspaceByte = 0x08;
constexpr uint8_t deleteByte = 0x7F;
constexpr BiosKey escapeKey = biosKey(0x01, 27);
// How many inputs one look takes in at most, so that a terminal that never
// stops sending (a device, not a typist) cannot hold the program in a look.
constexpr int maxInputsPerLook = 4096;
// How long the rest of a terminal's reply is waited for once its first
// bytes are in (it is sent in one write).
constexpr int replyRestWait_ms = 50;
// Longer than any key sequence ncurses is given.
constexpr std::size_t longestKeySequence = 16;
// Codes of our own for key sequences the terminfo lacks; far above the codes
// ncurses hands out for extended capabilities (from KEY_MAX + 1 upwards).
constexpr int privateKeyCodeBase = 0x1000;

TerminalBackend* activeTerminal = nullptr;

// Sequences terminals send that their terminfo entries often leave out.
struct AlternateSequence {
    const char* sequence;
    int code;
};
constexpr std::array<AlternateSequence, 34> alternateSequences = {{
    {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},   {"\033[7~", KEY_HOME},  {"\033[8~", KEY_END},
    {"\033[H", KEY_HOME},   {"\033[F", KEY_END},    {"\033OH", KEY_HOME},   {"\033OF", KEY_END},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
    {"\033[Z", KEY_BTAB},   {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},
    {"\033OS", KEY_F(4)},   {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)}, {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)},
}};

bool isCapString(const char* s) {
    return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

// The terminal must be able to show the code page's glyphs: a UTF-8 locale.
void chooseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr ||
        (std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "utf8") != 0))
        std::setlocale(LC_ALL, "C.UTF-8");
}

bool noColourRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

// A stream made of a copied descriptor, or the copy alone when fdopen failed.
void closeStream(FILE*& stream, int& copy) {
    if (stream)
        std::fclose(stream);
    else if (copy >= 0)
        ::close(copy);
    stream = nullptr;
    copy = -1;
}

long long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

TerminalBackend::~TerminalBackend() {
    shutdown();
}

bool TerminalBackend::open(int inputFd, int outputFd, const TerminalOptions& options) {
    if (screen_) return true;
    error_.clear();
    inputFd_ = inputFd;
    haveSavedTermios_ = tcgetattr(inputFd, &savedTermios_) == 0;
    keys_ = KeyDecoderSettings{};
    if (haveSavedTermios_) {
        const cc_t erase = savedTermios_.c_cc[VERASE];
        keys_.eraseByte = erase == backspaceByte ? backspaceByte : deleteByte;
    }
    // The audio device is opened at the first tone (openSpeaker keeps the
    // sound system's complaints off the screen): a run that sounds none
    // never loads SDL.
    bellOnly_ = true;
    audioUntried_ = options.audio;

    chooseUtf8Locale();
    use_tioctl(TRUE); // the window's size wins over LINES and COLUMNS
    inputCopy_ = ::dup(inputFd);
    outputCopy_ = ::dup(outputFd);
    input_ = inputCopy_ >= 0 ? fdopen(inputCopy_, "r") : nullptr;
    output_ = outputCopy_ >= 0 ? fdopen(outputCopy_, "w") : nullptr;
    if (!input_ || !output_) {
        error_ = "cannot use the terminal's input and output";
        shutdown();
        return false;
    }
    screen_ = newterm(options.terminalType, output_, input_);
    if (!screen_) {
        const char* type = options.terminalType ? options.terminalType : std::getenv("TERM");
        error_ = std::string("unknown terminal type \"") + (type ? type : "") + "\"";
        shutdown();
        return false;
    }
    termiosTaken_ = haveSavedTermios_;
    set_term(screen_);
    // A terminal that cannot place the cursor (TERM=dumb, a printing
    // terminal) cannot show the screen at all: said, not a blank screen.
    if (const char* move = tigetstr(const_cast<char*>("cup"));
        move == nullptr || move == reinterpret_cast<char*>(-1)) {
        const char* type = options.terminalType ? options.terminalType : std::getenv("TERM");
        error_ = std::string("the terminal type \"") + (type ? type : "") +
                 "\" cannot place the cursor: the setup screen needs one that can (such as "
                 "xterm-256color)";
        shutdown();
        return false;
    }
    raw(); // Ctrl-S and Ctrl-Q reach us, Ctrl-Z and Ctrl-C do not stop us
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    typeahead(-1); // finish every screen update even while keys wait
    set_escdelay(escapeDelay_ms);
    initColours(noColourRequested());
    bindKeys();

    for (int i = 0; i < 256; ++i) styles_[i] = styleForAttribute(static_cast<uint8_t>(i), depth_);
    cells_.fill(static_cast<uint16_t>(0x07 << 8 | ' '));
    cursorVisibility_ = -1;
    pending_.clear();
    typed_.clear();
    fullRedrawWanted_ = true;
    activeTerminal = this;
    setEmergencyRestore(&TerminalBackend::emergencyRestore);
    erase();
    updateSize();
    flush();
    return true;
}

void TerminalBackend::initColours(bool noColour) {
    depth_ = ColourDepth::mono;
    if (noColour || !has_colors() || start_color() != OK) return;
    depth_ = depthFor(COLORS, COLOR_PAIRS, false);
    for (int pair = 1; pair <= pairsNeeded(depth_); ++pair) {
        const PairColours colours = coloursOfPair(pair, depth_);
        init_pair(static_cast<short>(pair), colours.foreground, colours.background);
    }
}

void TerminalBackend::bindKeys() {
    const char* kbs = tigetstr(const_cast<char*>("kbs"));
    if (isCapString(kbs) && kbs[1] == '\0') keys_.backspaceCapByte = static_cast<uint8_t>(kbs[0]);

    for (const AlternateSequence& alternate : alternateSequences)
        if (key_defined(alternate.sequence) == 0) define_key(alternate.sequence, alternate.code);

    int privateCode = privateKeyCodeBase;
    for (const ModifiedKeyCap& cap : modifiedKeyCaps) {
        const char* sequence = tigetstr(const_cast<char*>(cap.capability));
        int code = isCapString(sequence) ? key_defined(sequence) : 0;
        if (code <= 0) {
            code = key_defined(cap.sequence);
            if (code == 0) {
                code = privateCode++;
                define_key(cap.sequence, code);
            }
        }
        if (code > 0) keys_.addExtended(code, cap.scanCode);
    }
}

void TerminalBackend::updateSize() {
    tooSmall_ = LINES < screenRows || COLS < screenColumns;
    if (covered_) {
        // ncurses has put its own (blank) screen back; the picture draws
        // itself again, and the text waits until the picture goes. Too
        // small a terminal shows the request instead, over the whole
        // screen cleared for real (the picture takes itself down).
        coveredScreenLost();
        if (tooSmall_) {
            clearok(curscr, TRUE);
            showSizeRequest();
        }
        return;
    }
    if (tooSmall_)
        showSizeRequest();
    else
        repaintAll();
}

void TerminalBackend::showSizeRequest() {
    char text[96];
    std::snprintf(text, sizeof text, "Please enlarge the terminal to at least %dx%d (now %dx%d).",
                  screenColumns, screenRows, COLS, LINES);
    erase();
    attrset(A_NORMAL);
    mvaddnstr(0, 0, text, COLS);
    if (LINES > 1) mvaddnstr(1, 0, "Esc quits the program.", COLS);
    curs_set(0);
    cursorVisibility_ = 0;
    refresh();
}

void TerminalBackend::putCell(int index) {
    const auto character = static_cast<uint8_t>(cells_[index] & 0xFF);
    const CellStyle& style = styles_[cells_[index] >> 8];
    wchar_t glyph[2] = {static_cast<wchar_t>(style.blankGlyph ? U' ' : cp437ToUnicode[character]),
                        L'\0'};
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    if (style.underline) attributes |= A_UNDERLINE;
    cchar_t cell;
    setcchar(&cell, glyph, attributes, style.pair, nullptr);
    mvadd_wch(index / screenColumns, index % screenColumns, &cell);
}

void TerminalBackend::repaintAll() {
    erase();
    for (int i = 0; i < screenColumns * screenRows; ++i) putCell(i);
    fullRedrawWanted_ = true;
    cursorVisibility_ = -1;
    placeCursor(cursorColumn_, cursorRow_, cursorShape_);
    flush();
}

void TerminalBackend::drawCell(int column, int row, uint8_t character, uint8_t attribute) {
    if (column < 1 || column > screenColumns || row < 1 || row > screenRows) return;
    const int index = screenCellOffset(column, row) / 2;
    cells_[index] = static_cast<uint16_t>(attribute << 8 | character);
    if (screen_ && !tooSmall_ && !covered_) putCell(index);
}

void TerminalBackend::placeCursor(int column, int row, uint16_t shape) {
    cursorColumn_ = column;
    cursorRow_ = row;
    cursorShape_ = shape;
}

void TerminalBackend::flush() {
    if (!screen_ || tooSmall_ || covered_) return;
    // Bit 5 of the start line (2000h) turns the PC's cursor off.
    const int visibility = (cursorShape_ & hiddenCursorShape) ? 0 : 1;
    if (visibility != cursorVisibility_) {
        curs_set(visibility);
        cursorVisibility_ = visibility;
    }
    if (cursorColumn_ >= 1 && cursorColumn_ <= screenColumns && cursorRow_ >= 1 &&
        cursorRow_ <= screenRows)
        move(cursorRow_ - 1, cursorColumn_ - 1);
    refresh();
}

bool TerminalBackend::needsFullRedraw() {
    const bool wanted = fullRedrawWanted_;
    fullRedrawWanted_ = false;
    return wanted;
}

void TerminalBackend::screenCovered(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    if (!screen_) return;
    if (covered) {
        // Through ncurses, so that it knows to show the cursor again later.
        curs_set(0);
        cursorVisibility_ = 0;
        // ncurses' own screen made blank without a word to the terminal: what
        // it paints by itself (after a resize) is then nothing, not the text
        // under the picture.
        erase();
        wnoutrefresh(stdscr);
        return;
    }
    // The terminal shows the picture's leftovers, not what ncurses thinks:
    // clear it for real and paint everything.
    clearok(curscr, TRUE);
    updateSize();
}

bool TerminalBackend::readInput(int timeout_ms, TerminalKey& input) {
    if (!pending_.empty()) {
        input = pending_.front();
        pending_.pop_front();
        return true;
    }
    const long long deadline = timeout_ms > 0 ? nowMilliseconds() + timeout_ms : 0;
    bool hungUp = false;
    for (;;) {
        wint_t ch = 0;
        const int got = wget_wch(stdscr, &ch);
        if (got == KEY_CODE_YES) {
            input = functionKey(static_cast<int>(ch));
            return true;
        }
        if (got == OK) {
            input = characterKey(static_cast<uint32_t>(ch));
            return true;
        }
        if (hungUp) {
            // The terminal is gone and its last bytes are read: end as if it
            // had hung up on us (it may not have sent SIGHUP).
            requestQuit(SIGHUP);
            return false;
        }
        if (pendingQuitSignal() || quitRequested()) return false;
        int wait_ms = -1;
        if (timeout_ms == 0) return false;
        if (timeout_ms > 0) {
            wait_ms = static_cast<int>(deadline - nowMilliseconds());
            if (wait_ms <= 0) return false;
        }
        pollfd ready{inputFd_, POLLIN, 0};
        const int n = ::poll(&ready, 1, wait_ms);
        if (n < 0) {
            if (errno == EINTR) continue; // a resize shows up as KEY_RESIZE above
            return false;
        }
        if (n == 0) return false;
        hungUp = (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
}

// Every look takes in all the terminal has sent so far, as the PC's keyboard
// interrupt took each key as it was typed (Ctrl-C acts at once): a paste
// waits whole behind the console's buffer, up to typedAheadKeys, and what
// comes beyond that is gone instead of being worked through for minutes.
bool TerminalBackend::pollKey(int timeout_ms, BiosKey& key) {
    if (!screen_) return false;
    const long long deadline = timeout_ms > 0 ? nowMilliseconds() + timeout_ms : 0;
    for (;;) {
        TerminalKey input;
        for (int taken = 0; taken < maxInputsPerLook && readInput(0, input); ++taken)
            takeInput(input);
        if (!typed_.empty()) {
            key = typed_.front();
            typed_.pop();
            return true;
        }
        if (timeout_ms == 0 || quitRequested()) return false;
        int remaining_ms = -1;
        if (timeout_ms > 0) {
            remaining_ms = static_cast<int>(deadline - nowMilliseconds());
            if (remaining_ms <= 0) return false;
        }
        if (!readInput(remaining_ms, input)) return false;
        takeInput(input);
    }
}

void TerminalBackend::pushPending(TerminalKey input) {
    if (pending_.size() < typedAheadKeys) pending_.push_back(input);
}

void TerminalBackend::takeTypedAhead(std::string_view bytes) {
    if (!screen_) return;
    std::mbstate_t state{};
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\033') {
            // The key sequence ncurses knows that starts here: the shortest
            // string it names a key by (it names a key by any string that
            // begins with one, too).
            int code = 0;
            std::size_t length = 0;
            std::string sequence;
            for (std::size_t j = i; j < bytes.size() && j - i < longestKeySequence; ++j) {
                sequence += bytes[j];
                code = key_defined(sequence.c_str());
                if (code > 0) {
                    length = sequence.size();
                    break;
                }
            }
            if (code > 0) {
                pushPending(functionKey(code));
                i += length;
                continue;
            }
        }
        wchar_t ch = 0;
        const std::size_t used = std::mbrtowc(&ch, bytes.data() + i, bytes.size() - i, &state);
        if (used == 0 || used > bytes.size() - i) {
            // A byte no character starts with, or one cut off: skipped.
            state = std::mbstate_t{};
            ++i;
            continue;
        }
        pushPending(characterKey(static_cast<uint32_t>(ch)));
        i += used;
    }
}

namespace {

// The C1 controls of replies, as a terminal speaking UTF-8 sends them:
// characters U+009B (CSI), U+009F (APC), U+009C (ST).
constexpr uint32_t controlSequenceC1 = 0x9B;
constexpr uint32_t programCommandC1 = 0x9F;
constexpr uint32_t stringTerminatorC1 = 0x9C;

// The input a reply may begin with: Esc, CSI or APC.
bool mayBeginReply(TerminalKey input) {
    return wantsLookAhead(input) ||
           (!input.function && (input.code == controlSequenceC1 || input.code == programCommandC1));
}

// An input of a reply after its introducer: ASCII, or ST.
bool mayContinueReply(TerminalKey input) {
    return !input.function && (input.code < 0x80 || input.code == stringTerminatorC1);
}

} // namespace

bool TerminalBackend::dropReply(TerminalKey first) {
    // C1 characters are scanned as their 8-bit bytes.
    std::string bytes(1, static_cast<char>(first.code));
    std::vector<TerminalKey> gathered; // the inputs read after the Esc
    bool foreign = false;              // one of them cannot be part of a reply
    ReplyScan scan = scanTerminalReply(bytes);
    while (scan.match == ReplyMatch::partial) {
        TerminalKey next;
        // A reply arrives in one piece: the rest of one begun waits briefly.
        if (!readInput(bytes.size() > 1 ? replyRestWait_ms : 0, next)) break;
        gathered.push_back(next);
        if (!mayContinueReply(next)) {
            foreign = true;
            break;
        }
        bytes += static_cast<char>(next.code);
        scan = scanTerminalReply(bytes);
    }
    if (!foreign && scan.match == ReplyMatch::complete) return true;
    pending_.insert(pending_.begin(), gathered.begin(), gathered.end());
    return false;
}

void TerminalBackend::takeInput(TerminalKey input) {
    if (input.function && input.code == static_cast<uint32_t>(KEY_RESIZE)) {
        updateSize();
        return;
    }
    if (input.function && input.code == static_cast<uint32_t>(KEY_MOUSE)) return;
    if (mayBeginReply(input) && dropReply(input)) return;
    std::optional<TerminalKey> next;
    TerminalKey following;
    if (wantsLookAhead(input) && readInput(0, following)) next = following;
    const DecodedKey decoded = decodeTerminalKey(keys_, input, next);
    if (next && !decoded.usedLookAhead) pending_.push_front(*next);
    if (!decoded.valid) return;
    if (tooSmall_ && !covered_) {
        // Keys for a screen nobody can see are dropped; the ways out stay:
        // Ctrl-C, and Esc, which ends the program as Esc on the setup
        // screen does (status 0, through the usual way out). Over a
        // picture, keys keep their meaning: a key closes it, and the
        // request stays until the terminal is large enough.
        if (isInterruptKey(decoded.key))
            requestQuit(SIGINT);
        else if (decoded.key == escapeKey)
            requestExit(0);
        return;
    }
    takeTypedKey(typed_, decoded.key);
}

void TerminalBackend::descriptorHungUp() {
    requestQuit(SIGHUP);
}

bool TerminalBackend::waitForSize() {
    while (screen_ && tooSmall_) {
        if (pendingQuitSignal() || quitRequested()) return false;
        TerminalKey input;
        // A resize, or Esc or Ctrl-C as a way out.
        if (readInput(-1, input)) takeInput(input);
    }
    return !pendingQuitSignal() && !quitRequested();
}

void TerminalBackend::toneOn(unsigned frequency) {
    if (!screen_) return;
    if (audioUntried_) {
        audioUntried_ = false;
        bellOnly_ = !openSpeaker();
    }
    if (bellOnly_)
        beep();
    else
        speakerOn(frequency);
}

void TerminalBackend::toneOff() {
    if (!bellOnly_) speakerOff();
}

void TerminalBackend::sleep(unsigned milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        if (pendingQuitSignal()) return;
}

uint8_t TerminalBackend::videoMode() {
    constexpr uint8_t colourTextMode = 3;
    constexpr uint8_t monochromeTextMode = 7;
    return depth_ == ColourDepth::mono ? monochromeTextMode : colourTextMode;
}

// The one way back, from a whole open and from any part of one that failed.
void TerminalBackend::shutdown() {
    if (activeTerminal == this) {
        setEmergencyRestore(nullptr);
        activeTerminal = nullptr;
    }
    if (screen_) {
        set_term(screen_);
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
    }
    closeStream(input_, inputCopy_);
    closeStream(output_, outputCopy_);
    if (termiosTaken_) tcsetattr(inputFd_, TCSADRAIN, &savedTermios_);
    termiosTaken_ = false;
    if (!bellOnly_) closeSpeaker();
    bellOnly_ = true;
    audioUntried_ = false;
}

void TerminalBackend::emergencyRestore() {
    TerminalBackend* terminal = activeTerminal;
    if (!terminal || !terminal->screen_) return;
    endwin();
    if (terminal->haveSavedTermios_)
        tcsetattr(terminal->inputFd_, TCSANOW, &terminal->savedTermios_);
}

// ncurses keeps the half-made screen of a failed newterm (an unknown
// terminal type) for good; LeakSanitizer is told that this one is known.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:new_prescr\n";
}
