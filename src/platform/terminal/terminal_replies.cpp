// Terminal replies told apart from keys; see terminal_replies.h.
#include "platform/terminal/terminal_replies.h"

namespace {

constexpr char escape = '\033';

bool isParameterByte(char c) {
    return (c >= '0' && c <= '9') || c == ';';
}

// A control sequence: ESC [, an optional '?', parameters, the final byte.
ReplyScan scanControlSequence(std::string_view bytes) {
    std::size_t i = 2;
    const bool private_ = i < bytes.size() && bytes[i] == '?';
    if (private_) ++i;
    while (i < bytes.size() && i < longestReply_bytes && isParameterByte(bytes[i])) ++i;
    if (i >= longestReply_bytes) return {};
    if (i >= bytes.size()) return {ReplyMatch::partial, 0};
    const char final = bytes[i];
    // Window reports carry numbers ("4;585;720t"); a bare CSI t is no reply.
    const bool reply = private_ ? (final == 'c' || final == 'S') : (final == 't' && i > 2);
    if (!reply) return {};
    return {ReplyMatch::complete, i + 1};
}

// An application program command of kitty graphics: ESC _ G ... ESC \ .
ReplyScan scanKittyReply(std::string_view bytes) {
    if (bytes.size() < 3) return {ReplyMatch::partial, 0};
    if (bytes[2] != 'G') return {};
    const std::size_t end = bytes.find("\033\\", 3);
    if (end == std::string_view::npos) {
        if (bytes.size() >= longestReply_bytes) return {};
        return {ReplyMatch::partial, 0};
    }
    if (end + 2 > longestReply_bytes) return {};
    return {ReplyMatch::complete, end + 2};
}

} // namespace

ReplyScan scanTerminalReply(std::string_view bytes) {
    if (bytes.empty() || bytes[0] != escape) return {};
    if (bytes.size() < 2) return {ReplyMatch::partial, 0};
    if (bytes[1] == '[') return scanControlSequence(bytes);
    if (bytes[1] == '_') return scanKittyReply(bytes);
    return {};
}
