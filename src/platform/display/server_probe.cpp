// The display server probe; see server_probe.h.
#include "platform/display/server_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace {

using Clock = std::chrono::steady_clock;

// The X server of display N listens on the socket /tmp/.X11-unix/XN (on
// Linux also under that name in the abstract namespace, tried first as
// Xlib does) and on TCP port 6000 + N.
constexpr const char* x11SocketFolder = "/tmp/.X11-unix/X";
constexpr int x11TcpBasePort = 6000;
constexpr int largestTcpPort = 65535;
constexpr long largestDisplayNumber = 1L << 30;
// An X connection setup: little-endian, protocol 11.0, no authorisation.
constexpr uint8_t x11Setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A socket that closes itself.
struct Socket {
    int fd = -1;
    explicit Socket(int family) : fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

// Waits until fd has `events`, the deadline passes (false) or a quit
// signal comes (the program ends).
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready > 0) return true; // readable, writable, hung up or in error: no more waiting
        if (ready < 0 && errno != EINTR) return false;
        exitIfQuitRequested();
    }
}

// Connects, says `hello` and waits for any reply, all before the deadline.
bool answersOn(int family, const sockaddr* address, socklen_t length, const uint8_t* hello,
               std::size_t helloBytes, Clock::time_point deadline) {
    Socket socket(family);
    if (socket.fd < 0) return false;
    ::fcntl(socket.fd, F_SETFL, ::fcntl(socket.fd, F_GETFL) | O_NONBLOCK);
    if (::connect(socket.fd, address, length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return false;
        if (!waitFor(socket.fd, POLLOUT, deadline)) return false;
        int error = 0;
        socklen_t errorLength = sizeof error;
        if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0)
            return false;
    }
    if (::send(socket.fd, hello, helloBytes, MSG_NOSIGNAL) != static_cast<ssize_t>(helloBytes))
        return false;
    return waitFor(socket.fd, POLLIN, deadline);
}

bool answersOnPath(const std::string& path, bool abstract, const uint8_t* hello,
                   std::size_t helloBytes, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0; // the abstract name begins with a 0 byte
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // The name and its end: the 0 byte after a path, the 0 byte before an
    // abstract name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return answersOn(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, hello,
                     helloBytes, deadline);
}

// "[host][/unix]:N[.S]": the host ("" or "unix" for the local sockets) and N.
struct X11Display {
    std::string host;
    int number = 0;
};
std::optional<X11Display> readX11Display(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || name[0] == '/') return std::nullopt;
    X11Display display;
    display.host = name.substr(0, colon);
    if (display.host.ends_with("/unix")) display.host = "unix";
    const char* digits = name.c_str() + colon + 1;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(digits, &end, 10);
    if (end == digits || errno != 0 || number < 0 || number > largestDisplayNumber ||
        (*end != '\0' && *end != '.'))
        return std::nullopt;
    display.number = static_cast<int>(number);
    return display;
}

std::optional<bool> x11Answers(const std::string& name, Clock::time_point deadline) {
    const std::optional<X11Display> display = readX11Display(name);
    if (!display) return std::nullopt;
    if (display->host.empty() || display->host == "unix") {
        const std::string path = x11SocketFolder + std::to_string(display->number);
        return answersOnPath(path, true, x11Setup, sizeof x11Setup, deadline) ||
               answersOnPath(path, false, x11Setup, sizeof x11Setup, deadline);
    }
    if (display->number > largestTcpPort - x11TcpBasePort) return false; // no such port
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(x11TcpBasePort + display->number);
    if (::getaddrinfo(display->host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool answered = false;
    for (const addrinfo* at = found; at && !answered; at = at->ai_next)
        answered = answersOn(at->ai_family, at->ai_addr, at->ai_addrlen, x11Setup, sizeof x11Setup,
                             deadline);
    ::freeaddrinfo(found);
    return answered;
}

// A Wayland compositor's socket: the name itself when it is a path, else
// the name in $XDG_RUNTIME_DIR. The request wl_display.sync (object 1,
// opcode 0, 12 bytes, new callback 2) in the machine's byte order is
// answered by the callback's done event.
std::optional<bool> waylandAnswers(const std::string& name, Clock::time_point deadline) {
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket) return std::nullopt;
    std::string path = name;
    if (name[0] != '/') {
        const char* folder = std::getenv("XDG_RUNTIME_DIR");
        if (!folder || !*folder) return std::nullopt;
        path = std::string(folder) + "/" + name;
    }
    const uint32_t sync[3] = {1, uint32_t{12} << 16 | 0, 2};
    uint8_t hello[sizeof sync];
    std::memcpy(hello, sync, sizeof sync);
    return answersOnPath(path, false, hello, sizeof hello, deadline);
}

} // namespace

bool displayServerAnswers(const char* environment, int timeout_ms) {
    const char* value = std::getenv(environment);
    if (!value || !*value) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::optional<bool> answered;
    if (std::strcmp(environment, "DISPLAY") == 0) answered = x11Answers(value, deadline);
    if (std::strcmp(environment, "WAYLAND_DISPLAY") == 0)
        answered = waylandAnswers(value, deadline);
    return answered.value_or(true);
}
