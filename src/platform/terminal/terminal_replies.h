// The replies a terminal sends to the questions asked at start-up (the
// picture questions: device attributes, cell and text area sizes, sixel
// graphics settings, the kitty graphics query), told apart from typed keys.
// The questions' reader drops them, and so does the key decoder when one
// arrives late (a slow link), so that a reply never becomes Esc and text.
#pragma once

#include <cstddef>
#include <string_view>

enum class ReplyMatch {
    none,     // the bytes do not begin with a reply
    partial,  // they begin a reply that is not complete yet
    complete, // they begin with a whole reply of `length` bytes
};

struct ReplyScan {
    ReplyMatch match = ReplyMatch::none;
    std::size_t length = 0;
    // Of a complete reply: the bytes of its introducer (ESC [, or CSI as one
    // byte, ...) and of what ends it (the final byte, or ST in its forms);
    // what lies between is its body.
    std::size_t introducer_bytes = 0;
    std::size_t terminator_bytes = 0;
};

// The replies known: CSI ? ... c (device attributes), CSI ... t (window
// reports), CSI ? ... S (sixel graphics settings), APC G ... ST (kitty
// graphics), each control in its 7-bit form (ESC [, ESC _, ESC \), as an
// 8-bit C1 byte (9B, 9F, 9C) or as that C1 control in UTF-8 (C2 9B, ...).
// A reply longer than longestReply_bytes is taken for none.
inline constexpr std::size_t longestReply_bytes = 512;
ReplyScan scanTerminalReply(std::string_view bytes);
// Whether a reply can begin with this byte (ESC, CSI, APC, or the first
// byte of a C1 control in UTF-8).
bool beginsTerminalReply(unsigned char byte);
