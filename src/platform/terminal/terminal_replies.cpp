// Terminal replies told apart from keys; see terminal_replies.h.
#include "platform/terminal/terminal_replies.h"

#include <array>

namespace {

constexpr char escape = '\033';

// A reply's introducer: the 7-bit form (ESC and a letter), the 8-bit C1
// byte, and the C1 control as UTF-8 (U+0080-U+009F are C2 80 to C2 9F).
struct Introducer {
    char sevenBit;    // after ESC
    unsigned char c1; // the 8-bit control
};
constexpr Introducer controlSequence{'[', 0x9B};
constexpr Introducer programCommand{'_', 0x9F};
constexpr Introducer stringTerminator{'\\', 0x9C};
constexpr unsigned char utf8C1Lead = 0xC2;

// The length of the introducer `form` at the start of `bytes`: 0 for none,
// npos when the bytes may yet become it.
constexpr std::size_t incomplete = std::string_view::npos;
std::size_t introducerLength(std::string_view bytes, const Introducer& form) {
    if (bytes.empty()) return incomplete;
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == form.c1) return 1;
    if (bytes[0] != escape && first != utf8C1Lead) return 0;
    if (bytes.size() < 2) return incomplete;
    const bool second = bytes[0] == escape ? bytes[1] == form.sevenBit
                                           : static_cast<unsigned char>(bytes[1]) == form.c1;
    return second ? 2 : 0;
}

bool isParameterByte(char c) {
    return (c >= '0' && c <= '9') || c == ';';
}

// A control sequence: its introducer, an optional '?', parameters, the final byte.
ReplyScan scanControlSequence(std::string_view bytes, std::size_t start) {
    std::size_t i = start;
    const bool private_ = i < bytes.size() && bytes[i] == '?';
    if (private_) ++i;
    while (i < bytes.size() && i < longestReply_bytes && isParameterByte(bytes[i])) ++i;
    if (i >= longestReply_bytes) return {};
    if (i >= bytes.size()) return {ReplyMatch::partial, 0};
    const char final = bytes[i];
    // Window reports carry numbers ("4;585;720t"); a bare CSI t is no reply.
    const bool reply = private_ ? (final == 'c' || final == 'S') : (final == 't' && i > start);
    if (!reply) return {};
    return {ReplyMatch::complete, i + 1, start, 1};
}

// An application program command of kitty graphics: APC G ... ST.
ReplyScan scanKittyReply(std::string_view bytes, std::size_t start) {
    if (bytes.size() <= start) return {ReplyMatch::partial, 0};
    if (bytes[start] != 'G') return {};
    for (std::size_t at = start + 1; at < bytes.size() && at < longestReply_bytes; ++at) {
        const std::size_t end = introducerLength(bytes.substr(at), stringTerminator);
        if (end == incomplete) break;
        if (end == 0) continue;
        if (at + end > longestReply_bytes) return {};
        return {ReplyMatch::complete, at + end, start, end};
    }
    if (bytes.size() >= longestReply_bytes) return {};
    return {ReplyMatch::partial, 0};
}

} // namespace

bool beginsTerminalReply(unsigned char byte) {
    return byte == escape || byte == controlSequence.c1 || byte == programCommand.c1 ||
           byte == utf8C1Lead;
}

ReplyScan scanTerminalReply(std::string_view bytes) {
    if (bytes.empty() || !beginsTerminalReply(static_cast<unsigned char>(bytes[0]))) return {};
    const std::size_t sequence = introducerLength(bytes, controlSequence);
    const std::size_t command = introducerLength(bytes, programCommand);
    if (sequence == incomplete || command == incomplete) return {ReplyMatch::partial, 0};
    if (sequence > 0) return scanControlSequence(bytes, sequence);
    if (command > 0) return scanKittyReply(bytes, command);
    return {};
}
