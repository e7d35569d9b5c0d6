// Where an encoder puts the printer's bytes: a buffer that goes out to a
// destination in pieces, and a watch asked between bands whether the page
// is to be abandoned. Once the destination fails or the watch says stop,
// every further byte is dropped and band() answers false, so an encoder
// only has to stop at its next band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace printers {

class PrintOutput {
  public:
    // Takes bytes; false when they could not be delivered.
    using Destination = std::function<bool(const uint8_t* bytes, std::size_t count)>;
    // True when the page is to be abandoned.
    using Watch = std::function<bool()>;

    enum class State { sending, cancelled, failed };

    PrintOutput(Destination destination, Watch watch = {});

    void put(uint8_t byte) {
        if (state == State::sending) buffer.push_back(byte);
    }
    void put(const uint8_t* bytes, std::size_t count);
    void put(std::string_view text) {
        put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // printf-style text (short pieces: commands and numbers).
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void putWordLE(unsigned value) {
        put(static_cast<uint8_t>(value & 0xFF));
        put(static_cast<uint8_t>(value >> 8 & 0xFF));
    }

    // Between bands: sends what has piled up when it is enough, asks the
    // watch. False when the page is to go no further.
    bool band();
    // After the last byte: sends the rest. True when all of it went out.
    bool finish();
    // The end of every job: form feed, the printer's reset (ESC `reset`:
    // "@" on Epson printers, "E" in PCL), one last look at the watch, then
    // the rest.
    void endJob(char reset);

    State status() const { return state; }
    // Bytes handed to the destination so far.
    std::uint64_t bytesSent() const { return sent; }

  private:
    bool send();

    Destination destination;
    Watch watch;
    std::vector<uint8_t> buffer;
    State state = State::sending;
    std::uint64_t sent = 0;
};

} // namespace printers
