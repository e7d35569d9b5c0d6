// The choice of display back end; see display_choice.h.
#include "platform/start/display_choice.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/display/sdl_display.h"
#include "platform/graphics/display_window.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal_picture/terminal_picture.h"
#include "platform/terminal_picture/tmux_passthrough.h"

namespace {

// The device attributes reply ends the wait the moment it comes; this long
// it is waited for at most, for a slow link (replies after it are dropped
// by the key decoder).
constexpr int queryTimeout_ms = 2000;

// The back end of a setting that cannot be met: no graphics hardware.
struct NoDisplay final : DisplayWindow {
    bool open(const FrameBuffer&, const Palette&, const char*) override { return false; }
    void close() override {}
};

int queryInputFd = -1;
int queryOutputFd = -1;
bool queryThroughTmux = false;
TerminalGraphics askTerminal() {
    return queryTerminalGraphics(queryInputFd, queryOutputFd, queryTimeout_ms, queryThroughTmux);
}

// The terminal asked again while the program runs (before a picture): the
// keys typed meanwhile go to the console, ahead of any that follow.
TerminalBackend* typedAheadTo = nullptr;
TerminalGraphics askAgain(std::string_view queries) {
    TerminalGraphics answer = queryTerminalGraphics(queryInputFd, queryOutputFd, queryTimeout_ms,
                                                    queryThroughTmux, queries);
    if (typedAheadTo) typedAheadTo->takeTypedAhead(answer.typed);
    return answer;
}

TerminalGraphics lastAnswer;
TerminalGraphics rememberAnswer() {
    lastAnswer = askTerminal();
    return lastAnswer;
}

} // namespace

std::string displaySettingWarning(std::string_view setting) {
    if (setting.empty() || setting == "window" || setting == "terminal") return {};
    return "MIRL_DISPLAY=" + std::string(setting) +
           " names no display (window or terminal): the display is chosen as without it";
}

bool terminalShowsPictures(const TerminalGraphics& graphics) {
    return graphics.kitty || graphics.sixel;
}

DisplayChoice chooseDisplay(const DisplaySituation& situation, TerminalGraphics (*ask)()) {
    if (situation.setting == "window") return DisplayChoice::window;
    if (situation.setting == "terminal")
        return situation.terminalConsole && !situation.unreachable && terminalShowsPictures(ask())
                   ? DisplayChoice::terminal
                   : DisplayChoice::none;
    if (situation.displayServer) return DisplayChoice::window;
    if (situation.terminalConsole && !situation.notToBeAsked && !situation.unreachable &&
        terminalShowsPictures(ask()))
        return DisplayChoice::terminal;
    return DisplayChoice::window;
}

DisplayChoice startDisplay(int inputFd, int outputFd, TerminalBackend* terminal) {
    static NoDisplay noDisplay;
    static std::unique_ptr<TerminalPicture> picture;
    const char* setting = std::getenv("MIRL_DISPLAY");
    DisplaySituation situation;
    situation.setting = setting ? setting : "";
    situation.terminalConsole = isatty(inputFd) && isatty(outputFd);
    situation.notToBeAsked = terminalNotToBeAsked();
    // The environment is read first: the look for a display server is the
    // one SDL call, made only when the setting leaves the choice open.
    const bool settingDecides = situation.setting == "window" || situation.setting == "terminal";
    situation.displayServer = !settingDecides && displayServerReachable();
    // Inside tmux the terminal is asked through its passthrough, or not at all.
    TmuxPane pane;
    const bool answerMatters = situation.setting == "terminal" ||
                               (situation.setting != "window" && !situation.displayServer);
    if (insideTmux() && situation.terminalConsole && answerMatters) {
        pane = askTmuxPane();
        situation.notToBeAsked = false;
        situation.unreachable = !pane.passthrough;
    }
    queryInputFd = inputFd;
    queryOutputFd = outputFd;
    queryThroughTmux = pane.passthrough;
    lastAnswer = TerminalGraphics{};
    const DisplayChoice choice = chooseDisplay(situation, rememberAnswer);
    if (terminal) terminal->takeTypedAhead(lastAnswer.typed);
    switch (choice) {
    case DisplayChoice::window:
        useDisplayWindows();
        break;
    case DisplayChoice::none:
        setDisplayWindow(&noDisplay);
        break;
    case DisplayChoice::terminal: {
        int cellWidth = lastAnswer.cellWidth_px;
        int cellHeight = lastAnswer.cellHeight_px;
        winsize size{};
        if ((cellWidth <= 0 || cellHeight <= 0) && ioctl(outputFd, TIOCGWINSZ, &size) == 0 &&
            size.ws_col > 0 && size.ws_row > 0) {
            cellWidth = lastAnswer.textAreaWidth_px / size.ws_col;
            cellHeight = lastAnswer.textAreaHeight_px / size.ws_row;
        }
        TerminalAbilities abilities;
        abilities.protocol = lastAnswer.kitty ? PictureProtocol::kitty : PictureProtocol::sixel;
        abilities.cellWidth_px = cellWidth;
        abilities.cellHeight_px = cellHeight;
        abilities.colourRegisters = lastAnswer.colourRegisters;
        abilities.maxImageWidth_px = lastAnswer.maxImageWidth_px;
        abilities.maxImageHeight_px = lastAnswer.maxImageHeight_px;
        abilities.pane = pane;
        abilities.askAgain = askAgain;
        typedAheadTo = terminal;
        picture = std::make_unique<TerminalPicture>(outputFd, abilities);
        setDisplayWindow(picture.get());
        break;
    }
    }
    return choice;
}
