// What the terminal's answers say, which back end a session gets, and how
// far a mode is enlarged in the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/start/display_choice.h"
#include "platform/terminal_picture/terminal_picture.h"
#include "platform/terminal_picture/terminal_query.h"
#include "platform/terminal_picture/tmux_passthrough.h"

namespace {

// Checks, mostly from tables of cases, the steps from a terminal's raw answers to the picture it
// can be sent. parseTerminalReplies turns bytes into a TerminalGraphics, chooseDisplay gets such
// an answer through a callback and picks a back end, and sixelRegistersNeeded and
// terminalScaleFactor settle colours and enlargement. The tmux wrapping, the pane position and the
// environment check behind terminalNotToBeAsked are covered too. The display choice cases talk to
// their callback through two file-level flags, set anew for each case.
struct ReplyCase {
    const char* name;
    std::string replies;
    TerminalGraphics wanted;
};

TEST(TerminalReplies, AreReadIntoWhatTheTerminalCanDo) {
    // Width comes before height here, while the replies ending in t carry the height first:
    // \033[6;13;6t is a cell 6 wide and 13 high. The image limit in \033[?2;0;1000;845S is width
    // first. A size of 0 means the terminal did not report one.
    auto graphics = [](bool answered, bool sixel, bool kitty, int cw, int ch, int aw, int ah,
                       int registers, int maxWidth = 0, int maxHeight = 0) {
        TerminalGraphics g;
        g.answered = answered;
        g.sixel = sixel;
        g.kitty = kitty;
        g.cellWidth_px = cw;
        g.cellHeight_px = ch;
        g.textAreaWidth_px = aw;
        g.textAreaHeight_px = ah;
        g.colourRegisters = registers;
        g.maxImageWidth_px = maxWidth;
        g.maxImageHeight_px = maxHeight;
        return g;
    };
    // The 4 among the device attributes is what sets sixel: ?62;4c does, ?62;c does not. The
    // second number of an S reply is a status, and anything but 0 there is a refusal that leaves
    // the values at 0.
    const ReplyCase cases[] = {
        {"xterm as a VT340",
         "\033[6;13;6t\033[4;585;720t\033[?1;0;256S\033[?2;0;1000;845S\033[?63;1;2;4;6;9;15;22c",
         graphics(true, true, false, 6, 13, 720, 585, 256, 1000, 845)},
        {"largest image refused", "\033[?2;3;0S\033[?62;4c",
         graphics(true, true, false, 0, 0, 0, 0, 0)},
        {"kitty", "\033_Gi=31;OK\033\\\033[6;20;10t\033[4;800;1000t\033[?62;c",
         graphics(true, false, true, 10, 20, 1000, 800, 0)},
        {"no graphics", "\033[?1;2c", graphics(true, false, false, 0, 0, 0, 0, 0)},
        {"a kitty error is no kitty", "\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62c",
         graphics(true, false, false, 0, 0, 0, 0, 0)},
        {"registers refused", "\033[?1;3;0S\033[?62;4c",
         graphics(true, true, false, 0, 0, 0, 0, 0)},
        {"typed keys among the replies", "ab\033[?64;4c",
         graphics(true, true, false, 0, 0, 0, 0, 0)},
        {"nothing yet", "", graphics(false, false, false, 0, 0, 0, 0, 0)},
        // The same replies with their controls as 8-bit C1 bytes, and as
        // those C1 controls in UTF-8.
        {"kitty in C1",
         "\x9fGi=31;OK\x9c\x9b"
         "6;20;10t\x9b"
         "4;800;1000t\x9b?62;c",
         graphics(true, false, true, 10, 20, 1000, 800, 0)},
        {"kitty in UTF-8 C1",
         "\xc2\x9fGi=31;OK\xc2\x9c\xc2\x9b"
         "6;20;10t\xc2\x9b"
         "4;800;1000t\xc2\x9b?62;c",
         graphics(true, false, true, 10, 20, 1000, 800, 0)},
        {"xterm in C1", "\x9b?1;0;256S\x9b?63;1;2;4;6;9;15;22c",
         graphics(true, true, false, 0, 0, 0, 0, 256)},
        {"numbers of many digits stop growing", "\033[6;99999999999999999999;12t\033[?62c",
         graphics(true, false, false, 12, 999999999, 0, 0, 0)},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalGraphics got;
        EXPECT_EQ(parseTerminalReplies(c.replies, got), c.replies.size());
        EXPECT_EQ(got.answered, c.wanted.answered);
        EXPECT_EQ(got.sixel, c.wanted.sixel);
        EXPECT_EQ(got.kitty, c.wanted.kitty);
        EXPECT_EQ(got.cellWidth_px, c.wanted.cellWidth_px);
        EXPECT_EQ(got.cellHeight_px, c.wanted.cellHeight_px);
        EXPECT_EQ(got.textAreaWidth_px, c.wanted.textAreaWidth_px);
        EXPECT_EQ(got.textAreaHeight_px, c.wanted.textAreaHeight_px);
        EXPECT_EQ(got.colourRegisters, c.wanted.colourRegisters);
        EXPECT_EQ(got.maxImageWidth_px, c.wanted.maxImageWidth_px);
        EXPECT_EQ(got.maxImageHeight_px, c.wanted.maxImageHeight_px);
    }
}

TEST(TerminalReplies, BytesThatAreNoReplyAreHandedBackAsTyped) {
    // 0xC2 leads both the UTF-8 form of the C1 controls and ordinary letters: C2 9B opens a
    // control sequence, while C2 A3 and C2 B0 must come back in typed unchanged. Likewise
    // \033[5;5~ begins like a reply and is told apart by its last byte.
    const struct {
        const char* name;
        std::string input;
        std::string typed;
    } cases[] = {
        {"letters around the replies", "ab\033[6;16;8tc\033[?62;4cd", "abcd"},
        {"key sequences whole", "\033OA\033[A\033[5;5~\033x\033[?62;4c",
         "\033OA\033[A\033[5;5~\033x"},
        {"a letter beyond ASCII", "\xc3\xa9\033[?62;4c", "\xc3\xa9"},
        {"letters of the C1 lead byte", "\xc2\xa3\xc2\x9b?62;4c\xc2\xb0", "\xc2\xa3\xc2\xb0"},
        {"a lone C1 that is no reply",
         "\x9b"
         "5;5~x\x9b?62;4c",
         "\x9b"
         "5;5~x"},
        {"every reply dropped",
         "\033_Gi=31;OK\033\\\033[4;585;720t\033[?1;0;256S\033[?2;0;1000;845S\033[?62c", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalGraphics got;
        EXPECT_EQ(parseTerminalReplies(c.input, got), c.input.size());
        EXPECT_EQ(got.typed, c.typed);
        EXPECT_TRUE(got.answered);
    }
}

TEST(TerminalReplies, AReplyCutInTwoIsReadWhenWhole) {
    // The second string mixes a bare C1 byte with a UTF-8 one, so one cut falls between 0xC2 and
    // 0x9B, inside a single control.
    for (const std::string replies : {"\033[6;16;8t\033[?62;4c", "\x9b"
                                                                 "6;16;8t\xc2\x9b?62;4c"})
        for (std::size_t cut = 1; cut < replies.size(); ++cut) {
            SCOPED_TRACE(replies + " cut at " + std::to_string(cut));
            TerminalGraphics got;
            // The return value is the number of bytes used up; the caller puts the rest in front
            // of what arrives next. The same got must go into both calls: with the first string
            // cut at 9, the cell size is complete in the first call and the attributes come only
            // in the second.
            const std::size_t used = parseTerminalReplies(replies.substr(0, cut), got);
            EXPECT_LE(used, cut);
            parseTerminalReplies(replies.substr(used), got);
            EXPECT_TRUE(got.answered);
            EXPECT_TRUE(got.sixel);
            EXPECT_EQ(got.cellHeight_px, 16);
            EXPECT_EQ(got.cellWidth_px, 8);
        }
}

TEST(TerminalQueries, EndWithTheDeviceAttributesEveryTerminalAnswers) {
    const std::string_view queries = terminalGraphicsQueries;
    // In the reply cases answered becomes true only with the reply ending in c, so this question
    // has to come last: its answer then means that the earlier ones have had their turn.
    EXPECT_EQ(queries.substr(queries.size() - 3), "\033[c");
    EXPECT_NE(queries.find("a=q"), std::string_view::npos);
    EXPECT_NE(queries.find("\033[16t"), std::string_view::npos);
}

// Whether the terminal was asked is checked apart from the result, because questions sent to a
// terminal that does not understand them can show up on it.
struct ChoiceCase {
    const char* setting;
    bool displayServer, terminalConsole, notToBeAsked;
    bool terminalDraws; // what the terminal would answer
    DisplayChoice wanted;
    bool asked;
    bool unreachable = false; // tmux without passthrough
};

bool answerPictures = false;
bool wasAsked = false;
// Takes the place of the real query. It sets sixel alone and leaves kitty at its default, so one
// protocol has to be enough for a terminal to count as able to draw.
TerminalGraphics fakeAnswer() {
    wasAsked = true;
    TerminalGraphics graphics;
    graphics.answered = true;
    graphics.sixel = answerPictures;
    return graphics;
}

// A MIRL_DISPLAY that names no back end is told in one line naming it and
// the ones there are; the known ones and none at all say nothing.
TEST(DisplayChoice, AnUnknownSettingIsOneWarning) {
    for (const char* known : {"", "window", "terminal"})
        EXPECT_EQ(displaySettingWarning(known), "") << known;
    for (const char* unknown : {"sdl", "Window", "none"}) {
        const std::string warning = displaySettingWarning(unknown);
        EXPECT_EQ(warning, std::string("MIRL_DISPLAY=") + unknown +
                               " names no display (window or terminal): the display is chosen "
                               "as without it");
    }
}

TEST(DisplayChoice, FollowsTheSettingThenTheDisplayServerThenTheTerminal) {
    // With no setting, a terminal that cannot draw falls back to the window; an explicit
    // "terminal" gives none instead. The explicit setting also overrides notToBeAsked, but neither
    // a missing terminal console nor unreachable.
    const ChoiceCase cases[] = {
        {"", true, true, false, true, DisplayChoice::window, false},
        {"", false, true, false, true, DisplayChoice::terminal, true},
        {"", false, true, false, false, DisplayChoice::window, true},
        {"", false, true, true, true, DisplayChoice::window, false},   // tmux is not asked
        {"", false, false, false, true, DisplayChoice::window, false}, // no terminal to ask
        {"window", false, true, false, true, DisplayChoice::window, false},
        {"terminal", true, true, false, true, DisplayChoice::terminal, true},
        {"terminal", true, true, true, true, DisplayChoice::terminal, true},
        {"terminal", true, true, false, false, DisplayChoice::none, true},
        {"terminal", true, false, false, true, DisplayChoice::none, false},
        // tmux without passthrough: the questions would become the pane's title.
        {"", false, true, false, true, DisplayChoice::window, false, true},
        {"terminal", false, true, false, true, DisplayChoice::none, false, true},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "setting '" << c.setting << "' server " << c.displayServer << " terminal "
                     << c.terminalConsole << " not to be asked " << c.notToBeAsked << " draws "
                     << c.terminalDraws);
        answerPictures = c.terminalDraws;
        // Cleared for each case, since fakeAnswer only ever sets it.
        wasAsked = false;
        DisplaySituation situation;
        situation.setting = c.setting;
        situation.displayServer = c.displayServer;
        situation.terminalConsole = c.terminalConsole;
        situation.notToBeAsked = c.notToBeAsked;
        situation.unreachable = c.unreachable;
        EXPECT_EQ(chooseDisplay(situation, fakeAnswer), c.wanted);
        EXPECT_EQ(wasAsked, c.asked);
    }
}

TEST(SixelRegisters, AreThoseOfTheColoursThePlotCanUse) {
    // The wanted number is the smaller of the two counts, with two exceptions: 0 plot colours set
    // no limit, and 2 plot colours give 16 unless the mode itself has only 2.
    const struct {
        int modeColours, plotColours, wanted;
    } cases[] = {
        {256, 0, 256}, {256, 256, 256}, {256, 100, 100}, {256, 2, 16}, {256, 3, 3},
        {16, 256, 16}, {16, 2, 16},     {2, 2, 2},       {2, 256, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sixelRegistersNeeded(c.modeColours, c.plotColours), c.wanted)
            << c.modeColours << "-colour mode, " << c.plotColours << " colours";
}

// Columns and rows count cells, the other sizes are in dots. A wanted factor of 0 means the mode
// does not fit even unenlarged, and a largest image of 0 means no known limit.
struct ScaleCase {
    int columns, rows, cellWidth, cellHeight;
    PictureProtocol protocol;
    int width, height;
    int wanted;
    int maxImageWidth = 0, maxImageHeight = 0; // the largest image the terminal draws
};

TEST(TerminalScaleFactor, IsTheLargestWholeFactorThatFits) {
    // In the second case the text area is 120 * 6 = 720 by 45 * 13 = 585 dots, and sixel gives up
    // one row, leaving 572. 320x200 fits twice as 640x400, but three times would need 960x600. In
    // the first 1000x1000 case the window has 1200x897 usable dots, enough for 1024x768, so only
    // the image limit makes the factor 0.
    const ScaleCase cases[] = {
        {120, 45, 6, 13, PictureProtocol::sixel, 640, 400, 1},
        {120, 45, 6, 13, PictureProtocol::sixel, 320, 200, 2},
        {120, 45, 6, 13, PictureProtocol::sixel, 1024, 768, 0},
        {100, 40, 8, 16, PictureProtocol::kitty, 320, 200, 2}, // 800x640: 3 is too wide
        {100, 25, 8, 16, PictureProtocol::kitty, 320, 200, 2}, // 400 rows: kitty may use all
        {100, 25, 8, 16, PictureProtocol::sixel, 320, 200, 1}, // sixel keeps the last row free
        {80, 25, 9, 16, PictureProtocol::kitty, 720, 348, 1},
        {80, 25, 8, 16, PictureProtocol::kitty, 720, 348, 0},
        // Cells a terminal claims beyond any screen: no overflow, a factor
        // bounded by a text area of 16384 dots a side (16384 / 320).
        {65535, 65535, 65535, 65535, PictureProtocol::kitty, 320, 200, 51},
        {80, 25, 999999999, 999999999, PictureProtocol::kitty, 320, 200, 51},
        {80, 25, 99999999, 99999999, PictureProtocol::kitty, 1024, 768, 16},
        // xterm's largest sixel image, 1000x1000 by default, in a window that holds more.
        {200, 70, 6, 13, PictureProtocol::sixel, 1024, 768, 0, 1000, 1000},
        {200, 70, 6, 13, PictureProtocol::sixel, 800, 600, 1, 1000, 1000},
        {200, 70, 6, 13, PictureProtocol::sixel, 320, 200, 3, 1000, 1000},
        {200, 70, 6, 13, PictureProtocol::sixel, 640, 480, 1, 1000, 845},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x"
                     << c.cellHeight << ", mode " << c.width << "x" << c.height);
        const TerminalPixels terminal{c.columns,    c.rows,          c.cellWidth,
                                      c.cellHeight, c.maxImageWidth, c.maxImageHeight};
        EXPECT_EQ(terminalScaleFactor(terminal, c.protocol, c.width, c.height), c.wanted);
    }
}

TEST(TmuxPassthrough, WrapsASequenceWithEveryEscDoubled) {
    std::string out;
    // tmux takes a single ESC followed by a backslash as the end of the passthrough. Doubling each
    // inner ESC keeps the kitty command's own terminator from closing the wrapper early; only the
    // final, undoubled one does.
    appendTmuxPassthrough(out, "\033_Ga=d\033\\\033[c");
    EXPECT_EQ(out, "\033Ptmux;\033\033_Ga=d\033\033\\\033\033[c\033\\");
}

TEST(TmuxPassthrough, TheAnswerOfTmuxGivesThePaneAndWhetherItPassesThrough) {
    // The answer's fields are the passthrough option, the pane's top and left, the status setting
    // and its position. A status line at the top pushes the pane down by its height: top 3 becomes
    // 4 with "on" and 5 with "2", while "off" or a position at the bottom adds nothing.
    const struct {
        const char* answer;
        bool passthrough;
        int top, left;
    } cases[] = {
        {"1|0|0|on|bottom\n", true, 0, 0},
        {"0|0|0|on|bottom\n", false, 0, 0},
        {"on|12|40|on|bottom\n", true, 12, 40},
        {"all|3|0|on|top\n", true, 4, 0}, // a status line above the pane
        {"1|3|0|2|top\n", true, 5, 0},
        {"1|3|0|off|top\n", true, 3, 0},
        {"|0|0|on|bottom\n", false, 0, 0}, // tmux before 3.3 has no such option
        {"", false, 0, 0},
        {"garbage", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const TmuxPane pane = parseTmuxPane(c.answer);
        EXPECT_EQ(pane.passthrough, c.passthrough);
        if (!c.passthrough) continue;
        EXPECT_EQ(pane.top, c.top);
        EXPECT_EQ(pane.left, c.left);
    }
}

} // namespace

namespace {

// A null tmux or sty stands for an unset variable, not an empty one.
struct SessionCase {
    const char* term;
    const char* tmux;
    const char* sty;
    bool notToBeAsked;
};

TEST(TerminalNotToBeAsked, AreMultiplexersAndTerminalsThatWouldShowTheQuestions) {
    // TERM alone does not decide: it can still say xterm-256color inside a multiplexer, so a set
    // TMUX or STY is enough by itself. Conversely, the tmux and screen types have to be recognised
    // with both variables unset.
    const SessionCase cases[] = {
        {"xterm-256color", nullptr, nullptr, false},
        {"xterm-kitty", nullptr, nullptr, false},
        {"foot", nullptr, nullptr, false},
        {"xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, true},
        {"xterm-256color", nullptr, "1234.pts-0.host", true},
        {"tmux-256color", nullptr, nullptr, true},
        {"screen.xterm-256color", nullptr, nullptr, true},
        {"linux", nullptr, nullptr, true},
        {"dumb", nullptr, nullptr, true},
        {"", nullptr, nullptr, true},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "TERM=" << c.term << " TMUX=" << (c.tmux ? c.tmux : "")
                                        << " STY=" << (c.sty ? c.sty : ""));
        setenv("TERM", c.term, 1);
        // Unsetting matters as much as setting: a value left by the previous case, or by running
        // the tests inside tmux, would turn an expected false into true.
        if (c.tmux)
            setenv("TMUX", c.tmux, 1);
        else
            unsetenv("TMUX");
        if (c.sty)
            setenv("STY", c.sty, 1);
        else
            unsetenv("STY");
        EXPECT_EQ(terminalNotToBeAsked(), c.notToBeAsked);
    }
    unsetenv("TMUX");
    unsetenv("STY");
}

} // namespace
