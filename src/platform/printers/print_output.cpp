// The encoders' output buffer.
#include "platform/printers/print_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace printers {
namespace {
// Bytes gathered before they go out: large enough that a pipe or a file
// gets few writes, small enough to keep a page's memory low.
constexpr std::size_t sendThreshold = 64 * 1024;
} // namespace

PrintOutput::PrintOutput(Destination to, Watch abandonWatch)
    : destination(std::move(to)), watch(std::move(abandonWatch)) {
    // The spare 4096 bytes take what a band adds past the threshold, so a small overshoot does not
    // reallocate; clear() keeps the capacity for the next piece.
    buffer.reserve(sendThreshold + 4096);
}

void PrintOutput::put(const uint8_t* bytes, std::size_t count) {
    if (state == State::sending) buffer.insert(buffer.end(), bytes, bytes + count);
}

void PrintOutput::print(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text needed, so a 300-character result is cut to the
    // 255 that fit before the terminator; an error, being negative, puts nothing.
    if (length > 0) put(std::string_view(text, std::min<std::size_t>(length, sizeof text - 1)));
}

bool PrintOutput::send() {
    if (state != State::sending) return false;
    if (buffer.empty()) return true;
    if (!destination(buffer.data(), buffer.size())) {
        state = State::failed;
        buffer.clear();
        return false;
    }
    // Counted only after the destination accepts the piece, so a failed one is left out.
    sent += buffer.size();
    buffer.clear();
    return true;
}

bool PrintOutput::band() {
    if (state != State::sending) return false;
    if (buffer.size() >= sendThreshold && !send()) return false;
    // Asked after the send, so cancelling drops only what is still buffered.
    if (watch && watch()) {
        state = State::cancelled;
        buffer.clear();
        return false;
    }
    return true;
}

void PrintOutput::endJob(char reset) {
    constexpr uint8_t formFeed = 0x0C;
    constexpr uint8_t escape = 0x1B;
    put(formFeed);
    put(escape);
    put(static_cast<uint8_t>(reset));
    // The result is dropped here; callers learn of a failure from status().
    if (band()) finish();
}

bool PrintOutput::finish() {
    return send();
}

} // namespace printers
