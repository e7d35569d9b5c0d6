// Arbitrary bytes as the terminal's replies to the picture questions (they
// come from outside: whatever the terminal, or a program pretending to be
// one, writes to our input). The first byte says where the replies are cut
// in two, as two reads may bring them: read in two pieces as the question
// reads them (the unfinished tail of the first piece read again with the
// second), they must give what they give all at once, and the count of
// bytes taken never passes the end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal_picture/terminal_query.h"

namespace {

bool same(const TerminalGraphics& a, const TerminalGraphics& b) {
    return a.answered == b.answered && a.sixel == b.sixel && a.kitty == b.kitty &&
           a.cellWidth_px == b.cellWidth_px && a.cellHeight_px == b.cellHeight_px &&
           a.textAreaWidth_px == b.textAreaWidth_px && a.textAreaHeight_px == b.textAreaHeight_px &&
           a.colourRegisters == b.colourRegisters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view replies(reinterpret_cast<const char*>(data + 1), size - 1);

    TerminalGraphics whole;
    const std::size_t taken = parseTerminalReplies(replies, whole);
    if (taken > replies.size()) std::abort();

    const std::size_t cut = replies.empty() ? 0 : data[0] % (replies.size() + 1);
    TerminalGraphics pieces;
    std::size_t parsed = parseTerminalReplies(replies.substr(0, cut), pieces);
    if (parsed > cut) std::abort();
    parsed += parseTerminalReplies(replies.substr(parsed), pieces);
    if (parsed != taken || !same(whole, pieces)) std::abort();
    return 0;
}
