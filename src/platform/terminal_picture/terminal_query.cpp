// The terminal's answers about pictures; see terminal_query.h.
#include "platform/terminal_picture/terminal_query.h"

#include "platform/terminal/terminal_replies.h"
#include "platform/terminal_picture/tmux_passthrough.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int sixelAttribute = 4; // "4" among the device attributes: sixel graphics
constexpr int kittyQueryId = 31;  // the image id of our query, echoed in the reply

long long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Larger numbers than any true reply holds stop growing here, so that a
// reply of many digits cannot overflow.
constexpr int largestParameter = 99999999;

// The numbers of a parameter string "1;2;3" (empty fields count as 0).
std::vector<int> parameters(std::string_view text) {
    std::vector<int> values{0};
    for (char c : text) {
        if (c == ';')
            values.push_back(0);
        else if (c >= '0' && c <= '9' && values.back() <= largestParameter)
            values.back() = values.back() * 10 + (c - '0');
    }
    return values;
}

void readControlSequence(bool private_, std::string_view params, char final,
                         TerminalGraphics& graphics) {
    const std::vector<int> values = parameters(params);
    if (private_ && final == 'c') {
        graphics.answered = true;
        for (std::size_t i = 1; i < values.size(); ++i)
            if (values[i] == sixelAttribute) graphics.sixel = true;
        if (values.size() == 1 && values[0] == sixelAttribute) graphics.sixel = true;
    } else if (!private_ && final == 't' && values.size() >= 3) {
        if (values[0] == 6) {
            graphics.cellHeight_px = values[1];
            graphics.cellWidth_px = values[2];
        } else if (values[0] == 4) {
            graphics.textAreaHeight_px = values[1];
            graphics.textAreaWidth_px = values[2];
        }
    } else if (private_ && final == 'S' && values.size() >= 3) {
        // XTSMGRAPHICS: item 1 (colour registers) or 2 (the largest image),
        // status 0 (success), the value(s).
        if (values[0] == 1 && values[1] == 0) graphics.colourRegisters = values[2];
        if (values[0] == 2 && values[1] == 0 && values.size() >= 4) {
            graphics.maxImageWidth_px = values[2];
            graphics.maxImageHeight_px = values[3];
        }
    }
}

// One whole reply (scanTerminalReply): what it says goes into `graphics`.
void readReply(std::string_view reply, const ReplyScan& scan, TerminalGraphics& graphics) {
    const std::string_view body = reply.substr(
        scan.introducer_bytes, reply.size() - scan.introducer_bytes - scan.terminator_bytes);
    if (body.empty()) return;
    if (body[0] == 'G') { // kitty's: APC G ... ST
        const std::string idField = "Gi=" + std::to_string(kittyQueryId);
        if (body.rfind(idField, 0) == 0 && body.find(";OK") != std::string_view::npos)
            graphics.kitty = true;
        return;
    }
    const bool private_ = body[0] == '?';
    readControlSequence(private_, body.substr(private_ ? 1 : 0), reply.back(), graphics);
}

} // namespace

const std::string_view terminalGraphicsQueries =
    "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\" // kitty: can an image be had?
    "\033[16t"                                   // the cell size in pixels
    "\033[14t"                                   // the text area in pixels
    "\033[?1;1;0S"                               // how many colour registers
    "\033[?2;1;0S"                               // the largest sixel image
    "\033[c";                                    // primary device attributes

const std::string_view largestSixelImageQueries = "\033[?2;1;0S\033[c";

std::size_t parseTerminalReplies(std::string_view input, TerminalGraphics& graphics) {
    std::size_t i = 0;
    while (i < input.size()) {
        if (!beginsTerminalReply(static_cast<uint8_t>(input[i]))) {
            graphics.typed += input[i++];
            continue;
        }
        const ReplyScan scan = scanTerminalReply(input.substr(i));
        if (scan.match == ReplyMatch::partial) break; // the rest may still come
        if (scan.match == ReplyMatch::none) {
            graphics.typed += input[i++]; // a key's sequence: the terminal decodes it
            continue;
        }
        readReply(input.substr(i, scan.length), scan, graphics);
        i += scan.length;
    }
    return i;
}

TerminalGraphics queryTerminalGraphics(int inputFd, int outputFd, int timeout_ms, bool throughTmux,
                                       std::string_view questions) {
    TerminalGraphics graphics;
    termios saved{};
    if (tcgetattr(inputFd, &saved) != 0) return graphics;
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    quiet.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(inputFd, TCSANOW, &quiet) != 0) return graphics;

    std::string queries;
    if (throughTmux)
        appendTmuxPassthrough(queries, questions);
    else
        queries = questions;
    std::size_t written = 0;
    while (written < queries.size()) {
        const ssize_t n = ::write(outputFd, queries.data() + written, queries.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }

    std::string replies;
    std::size_t parsed = 0;
    const long long deadline = nowMilliseconds() + timeout_ms;
    while (written == queries.size() && !graphics.answered) {
        const int left_ms = static_cast<int>(deadline - nowMilliseconds());
        if (left_ms <= 0) break;
        pollfd ready{inputFd, POLLIN, 0};
        const int n = ::poll(&ready, 1, left_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(inputFd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        replies.append(buffer, static_cast<std::size_t>(got));
        parsed += parseTerminalReplies(std::string_view(replies).substr(parsed), graphics);
    }
    // The beginning of a reply that never came whole was typed after all.
    graphics.typed.append(replies, parsed);
    tcsetattr(inputFd, TCSANOW, &saved);
    return graphics;
}

bool terminalNotToBeAsked() {
    const char* tmux = std::getenv("TMUX");
    if (tmux && *tmux) return true;
    const char* sty = std::getenv("STY");
    if (sty && *sty) return true;
    const char* term = std::getenv("TERM");
    if (!term || !*term) return true;
    for (const char* prefix : {"screen", "tmux", "linux", "dumb", "cons25"})
        if (std::strncmp(term, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}
