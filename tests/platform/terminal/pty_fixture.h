// A pseudo-terminal for running the real terminal back end in a test: the
// back end gets the slave side, the test types into and reads from the
// master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/console.h"
#include "support/load_deadline.h"

struct Pty {
    int master = -1;
    int slave = -1;

    // A pty of columns x rows with the kernel's usual line settings and the
    // given erase character.
    bool open(int columns, int rows, cc_t erase = 0x7F) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
        termios settings{};
        tcgetattr(slave, &settings);
        settings.c_cc[VERASE] = erase;
        tcsetattr(slave, TCSANOW, &settings);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }
    ~Pty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    void resize(int columns, int rows) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master, TIOCSWINSZ, &size);
    }
    // Types bytes at the terminal, in one write.
    void type(std::string_view bytes) const {
        const ssize_t written = ::write(master, bytes.data(), bytes.size());
        (void)written;
    }
    // Everything the back end (in this process, or one that has ended)
    // wrote so far, whole: a mark written behind it on the same terminal
    // comes last, and is left out. Empty when it wrote nothing; "(the mark
    // never came)" past a deadline that grows with the machine's load.
    std::string written() const {
        static int marks = 0;
        const std::string mark = "\033]mirl-written-" + std::to_string(++marks) + "\007";
        if (::write(slave, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size()))
            return "(no mark written)";
        std::string out;
        const auto deadline = loadScaledDeadline(std::chrono::seconds(10));
        for (;;) {
            out += drain(10);
            const std::size_t at = out.find(mark);
            if (at != std::string::npos) return out.erase(at, mark.size());
            if (std::chrono::steady_clock::now() > deadline) return out + "(the mark never came)";
        }
    }
    // What the back end wrote so far as far as it has come through; waits
    // up to wait_ms for a first byte.
    std::string drain(int wait_ms = 0) const {
        std::string out;
        char buffer[4096];
        pollfd ready{master, POLLIN, 0};
        if (wait_ms > 0) ::poll(&ready, 1, wait_ms);
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
};

// The system's KeyCode of a BIOS key word: the character, or minus the scan code.
inline int keyCodeOf(BiosKey key) {
    const int character = key & 0xFF;
    return character != 0 ? character : -(key >> 8);
}
